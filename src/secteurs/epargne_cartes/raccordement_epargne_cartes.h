#pragma once

// Registers the savings-card screens under their names: the sector's home, which the home router
// opens, and the members screen. Calling it again changes nothing.
void raccorderEpargneCartes();
