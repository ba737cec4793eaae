#pragma once

// Registers the tax registers' screens by name (the tax home opens them).
void raccorderTaxes();
