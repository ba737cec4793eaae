/*
 * Looks preferences up by key at each call; only the exact text "oui" turns online-only work on.
 */
#include "secteurs/transport/preferences_transport.h"

#include "core/preferences_store.h"

namespace preferencesTransport {
QString lire(const char* cle) {
  return PreferencesStore::instance().getString(QString::fromLatin1(cle)).value_or(QString());
}

bool enLigne() { return lire("internet_only") == QLatin1String("oui"); }
}  // namespace preferencesTransport
