#pragma once

#include <QString>
#include <string>

#include "core/preferences_store.h"

// "Accorder des remises" (the flag `tva`; the Admin always may): the users every discount path is tried
// with, an unset flag written both ways the sign-in leaves it.
struct CasDroitRemise {
  const char* role;
  const char* tva;
  bool accorde;
  std::string nom() const { return std::string(role) + "/" + tva; }
};
inline constexpr CasDroitRemise kCasDroitRemise[] = {{"User", "oui", true},
                                                     {"User", "non", false},
                                                     {"User", "null", false},
                                                     {"User", "", false},
                                                     {"Admin", "non", true}};

// The case's user signed in, as far as the right goes.
inline void appliquerDroitRemise(const CasDroitRemise& c) {
  PreferencesStore::instance().setString(QStringLiteral("role"), QString::fromLatin1(c.role));
  PreferencesStore::instance().setString(QStringLiteral("tva"), QString::fromLatin1(c.tva));
}
