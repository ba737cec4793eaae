#pragma once

// Registers the gym's screens under their names. Calling it again changes nothing.
void raccorderSalleSport();
