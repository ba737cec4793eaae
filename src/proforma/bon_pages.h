#pragma once

// Registers the purchase-order screens in the page registry.
void enregistrerPagesBons();
