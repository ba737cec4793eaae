/*
 * Copies the seller's preferences into a plain struct, one store read per field; later changes to
 * the store do not reach that copy.
 */
#include "core/preferences_session.h"

#include "core/preferences_store.h"

PreferencesSession PreferencesSession::lire(const QString& idmAbsent) {
  const auto& s = PreferencesStore::instance();
  PreferencesSession p;
  p.id = s.texte(QStringLiteral("id"));
  p.idm = s.texte(QStringLiteral("idm"), idmAbsent);
  p.idSuc = s.texte(QStringLiteral("idsuc"));
  p.nom = s.texte(QStringLiteral("nom"));
  p.devise = s.texte(QStringLiteral("devise"));
  return p;
}
