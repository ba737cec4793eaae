/*
 * Applies a settings map from the server to the device's preferences and tells whether a followed
 * value moved. The map's entries go to the service that owns each setting, between two snapshots
 * of the keys in clesSuivies; if the snapshots differ, the shared instance emits change and the
 * caller gets true.
 */
#include "core/reglages_entreprise.h"

#include <QJsonObject>
#include <QList>
#include <optional>

#include "core/annee_scolaire.h"
#include "core/conversion_fc_service.h"
#include "core/devise_defaut_service.h"
#include "core/fidelite_cles.h"
#include "core/preferences_store.h"

namespace reglagesEntreprise {
namespace {
const QStringList& clesJournee() {
  static const QStringList cles{QStringLiteral("jc_actif"), QStringLiteral("jc_heure"),
                                QStringLiteral("jc_depuis")};
  return cles;
}

// A key missing from this list can still be written, but its change alone neither emits the signal
// nor returns true.
const QStringList& clesSuivies() {
  static const QStringList cles =
      QStringList{QStringLiteral("convertir_enfc"), QStringLiteral("devise"), QStringLiteral("annee")} +
      clesJournee() + fideliteCles::reglages();
  return cles;
}

// Values are compared by position, so both snapshots must walk the same list in the same order.
QList<std::optional<QString>> photo(const PreferencesStore& prefs) {
  QList<std::optional<QString>> valeurs;
  for (const QString& cle : clesSuivies()) valeurs << prefs.getString(cle);
  return valeurs;
}
}  // namespace
}  // namespace reglagesEntreprise

ReglagesEntreprise& ReglagesEntreprise::instance() {
  static ReglagesEntreprise reglages;
  return reglages;
}

bool ReglagesEntreprise::appliquer(PreferencesStore& prefs, const QVariantMap& reglages) {
  const auto avant = reglagesEntreprise::photo(prefs);
  ConversionFcService::appliquerDepuisServeur(prefs, reglages.value(QStringLiteral("convertir_enfc")));
  DeviseDefautService::appliquerDepuisServeur(prefs, reglages.value(QStringLiteral("devise")));
  anneeScolaire::appliquerDepuisServeur(prefs, reglages.value(QStringLiteral("annee")));
  const QVariant journee = reglages.value(QStringLiteral("journee_reglages"));
  if (journee.typeId() == QMetaType::QVariantMap) {
    const QVariantMap j = journee.toMap();
    // A missing key reads as an empty string and is skipped: {"jc_actif": " 1 ", "jc_heure": ""}
    // stores "1" and leaves jc_heure and jc_depuis as they were.
    for (const QString& cle : reglagesEntreprise::clesJournee()) {
      const QString valeur = j.value(cle).toString().trimmed();
      if (!valeur.isEmpty()) prefs.setString(cle, valeur);
    }
  }
  const QVariant fidelite = reglages.value(QStringLiteral("fidelite_reglages"));
  if (fidelite.typeId() == QMetaType::QVariantMap)
    fideliteCles::appliquerDepuisServeur(prefs, QJsonObject::fromVariantMap(fidelite.toMap()));
  // Receiving the same settings again ends here, without a signal.
  if (reglagesEntreprise::photo(prefs) == avant) return false;
  Q_EMIT instance().change();
  return true;
}
