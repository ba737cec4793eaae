#pragma once

// Plugs the salon's screens into the home dashboard's "Services" and sales cards and its
// "Coiffeurs" entry, and the receipt opened after a sale. Calling it again changes nothing.
void raccorderSalon();
