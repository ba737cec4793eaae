#pragma once

// Requests to the account server still under way, and stopping them all (each ends as a failure and
// its task runs to its end): a test program's part lets no request outlive it.
namespace serveurClientSuivi {
int requetesEnCours();
void abandonnerTout();
}  // namespace serveurClientSuivi
