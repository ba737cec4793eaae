/*
 * Keeps the current school year as one trimmed text under a single preference key, which both
 * readers and both writers share.
 */
#include "core/annee_scolaire.h"

#include <QVariant>

#include "core/preferences_store.h"

namespace anneeScolaire {
namespace {
const QString kCle = QStringLiteral("annee");
}  // namespace

QString courante() { return courante(PreferencesStore::instance()); }

QString courante(const PreferencesStore& prefs) { return prefs.texte(kCle); }

void definir(const QString& nom) { PreferencesStore::instance().setString(kCle, nom.trimmed()); }

bool appliquerDepuisServeur(PreferencesStore& prefs, const QVariant& valeur) {
  const QString nom = valeur.toString().trimmed();
  // Comparing with the stored text makes a repeated answer write nothing and return false.
  if (nom.isEmpty() || nom == QLatin1String("null") || nom == prefs.texte(kCle)) return false;
  prefs.setString(kCle, nom);
  return true;
}
}  // namespace anneeScolaire
