#pragma once

// Plugs the exchange desk into the shop at start-up: its till as the cashier's cash source of
// expenses, the exchange counter page, and its profile section "Change et mobile money". Calling
// it again changes nothing.
void raccorderChange();
