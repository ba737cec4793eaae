/*
 * Carries a sale's details from a paying screen to its receipt through the preference store, one
 * string per key. ecrire and lire walk the same key table, while ecrirePoints and retenirTable
 * touch a few of those keys. The last write wins, so ecrirePoints has to come after ecrire, which
 * would replace the points with its own fields.
 */
#include "core/transmission_recu.h"

#include <utility>
#include <vector>

#include "core/preferences_store.h"

namespace {
// Key and field, in one table so that reading and writing never drift apart.
std::vector<std::pair<const char*, QString TransmissionRecu::*>> clesRemise() {
  return {{"facture", &TransmissionRecu::facture},
          {"client", &TransmissionRecu::client},
          {"tel_client", &TransmissionRecu::telClient},
          {"modepai", &TransmissionRecu::modepai},
          {"iup", &TransmissionRecu::iup},
          {"ann", &TransmissionRecu::ann},
          {"serveur", &TransmissionRecu::serveur},
          {"tab", &TransmissionRecu::tab},
          {"frequence", &TransmissionRecu::frequence},
          {"datedebut", &TransmissionRecu::datedebut},
          {"heuredebut", &TransmissionRecu::heuredebut},
          {"expirationdate", &TransmissionRecu::expirationdate},
          {"expirationheure", &TransmissionRecu::expirationheure},
          {"pointFacture", &TransmissionRecu::pointFacture},
          {"soldePointsRestant", &TransmissionRecu::soldePointsRestant},
          {"validitePoints", &TransmissionRecu::validitePoints}};
}
}  // namespace

TransmissionRecu TransmissionRecu::lire() {
  const auto& prefs = PreferencesStore::instance();
  TransmissionRecu r;
  // The field's initial value is passed as the fallback, so a store without `frequence` reads back
  // "non" and the other keys read back empty.
  for (const auto& [cle, champ] : clesRemise()) r.*champ = prefs.texte(QString::fromLatin1(cle), r.*champ);
  return r;
}

void TransmissionRecu::ecrire() const {
  auto& prefs = PreferencesStore::instance();
  // Written between two sales: the disk is not waited for.
  prefs.ecrireEnFond([&] {
    // The lambda reads the fields through this, so the object must stay alive until the lambda has
    // run.
    for (const auto& [cle, champ] : clesRemise()) prefs.setString(QString::fromLatin1(cle), this->*champ);
  });
}

void TransmissionRecu::ecrirePoints(const std::optional<QString>& pointFacture,
                                    const std::optional<QString>& validitePoints,
                                    const std::optional<QString>& soldePointsRestant) {
  auto& prefs = PreferencesStore::instance();
  // Written at the end of a sale: the disk is not waited for.
  prefs.ecrireEnFond([&] {
    // A present but empty string is still written and blanks the key; nullopt leaves the stored
    // value as it was.
    if (pointFacture) prefs.setString(QStringLiteral("pointFacture"), *pointFacture);
    if (validitePoints) prefs.setString(QStringLiteral("validitePoints"), *validitePoints);
    if (soldePointsRestant) prefs.setString(QStringLiteral("soldePointsRestant"), *soldePointsRestant);
  });
}

// ecrire replaces both keys with its own fields, so values kept here survive it only if they were
// read with lire into the object being written.
void TransmissionRecu::retenirTable(const QString& serveur, const std::optional<QString>& tab) {
  auto& prefs = PreferencesStore::instance();
  prefs.setString(QStringLiteral("serveur"), serveur);
  if (tab) prefs.setString(QStringLiteral("tab"), *tab);
}
