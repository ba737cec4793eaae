#pragma once

// Plugs the subscription services into the shop at start-up, by name: the zones and mobile-money
// screens and the service receipt screen, which the hotel's receipts open too. Calling it again
// changes nothing.
void raccorderAbonnements();
