#pragma once

// Registers the customer and supplier screens in the page registry.
void enregistrerPagesClients();
