#pragma once

// Plugs the subscription services into the shop at start-up: the service receipt screen, by name,
// which the hotel's receipts open too. Calling it again changes nothing.
void raccorderAbonnements();
