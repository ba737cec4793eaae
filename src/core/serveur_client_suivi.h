#pragma once

#include <QStringList>
#include <functional>

// Requests to the account server still under way, and stopping them all (each ends as a failure and
// its task runs to its end): a test program's part lets no request outlive it.
namespace serveurClientSuivi {
int requetesEnCours();
// Their addresses, for a test that says what it still waits on.
QStringList adressesEnCours();
void abandonnerTout();
// Called on the UI thread each time the account server answers a request with HTTP 200: a sign that
// the link is back, whichever screen or service asked. One listener; an empty one stops it.
void surReponse(std::function<void()> ecouteur);
}  // namespace serveurClientSuivi
