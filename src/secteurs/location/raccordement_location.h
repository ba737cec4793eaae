#pragma once

// Registers the goods board by name; the home screen, the receipt and the sales history open it.
void raccorderLocation();
