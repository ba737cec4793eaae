#pragma once

// Registers the bank's screens in Pages. Calling it again changes nothing.
void raccorderBanqueCoop();
