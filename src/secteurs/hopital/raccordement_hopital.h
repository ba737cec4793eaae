#pragma once

// Plugs the hospital registers into the home dashboard's "Médecins" card and "Personnels" entry.
// Calling it again changes nothing.
void raccorderHopital();
