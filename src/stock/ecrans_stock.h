#pragma once

// Registers the inventory and stock-report screens in Pages.
void enregistrerEcransStock();
