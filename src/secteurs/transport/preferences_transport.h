#pragma once

#include <QString>

// The preferences every transport register reads at each use.
namespace preferencesTransport {
QString lire(const char* cle);  // "" when absent
bool enLigne();                 // internet_only = "oui"
}  // namespace preferencesTransport
