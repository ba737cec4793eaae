/*
 * Reads the device's preferences through the shared PreferencesStore, giving the caller's default
 * when the store has no usable value.
 */
#include "core/preference.h"

#include "core/preferences_store.h"

namespace preference {
QString texte(const QString& cle, const QString& defaut) {
  return PreferencesStore::instance().texte(cle, defaut);
}
QString renseigne(const QString& cle, const QString& defaut) {
  const QString v = texte(cle);
  return v.isEmpty() ? defaut : v;
}
// A text getBool does not recognise, such as "peut-être", gives `defaut` too.
bool oui(const QString& cle, bool defaut) {
  return PreferencesStore::instance().getBool(cle).value_or(defaut);
}
// Exact match: a setting stored as a bool reads as "true", so it is false here while `oui` gives
// true.
bool estOui(const QString& cle) { return texte(cle) == QLatin1String("oui"); }
qint64 entier(const QString& cle, qint64 defaut) {
  return PreferencesStore::instance().getInt(cle).value_or(defaut);
}
double nombre(const QString& cle, double defaut) {
  return PreferencesStore::instance().getDouble(cle).value_or(defaut);
}
QString nomSuccursale() { return nomSuccursale(texte(QStringLiteral("nomsuccursale"))); }
QString nomSuccursale(const QString& nom) {
  const QString n = nom.trimmed();
  // " NULL " is trimmed, then matched whatever its case.
  if (n.isEmpty() || n.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Ma succursale");
  return n;
}
}  // namespace preference
