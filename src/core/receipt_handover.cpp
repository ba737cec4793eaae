/*
 * Carries a receipt's details from one screen to another through the preferences store, as one
 * string per field. Reading and writing the whole record both walk the same table of keys and
 * members, so a field added there is handled in both directions. Two narrower writers touch only
 * the points or the table being served, and leave the other keys as they were.
 */
#include "core/receipt_handover.h"

#include <utility>
#include <vector>

#include "core/preferences_store.h"

namespace {
// Key and field, in one table so that reading and writing never drift apart.
std::vector<std::pair<const char*, QString ReceiptHandover::*>> clesRemise() {
  // The key is the stored name and can differ from the member, as with tel_client and telClient.
  // Renaming a key makes values already stored under the old one unreachable.
  return {{"facture", &ReceiptHandover::facture},
          {"client", &ReceiptHandover::client},
          {"tel_client", &ReceiptHandover::telClient},
          {"modepai", &ReceiptHandover::modepai},
          {"iup", &ReceiptHandover::iup},
          {"ann", &ReceiptHandover::ann},
          {"serveur", &ReceiptHandover::serveur},
          {"tab", &ReceiptHandover::tab},
          {"frequence", &ReceiptHandover::frequence},
          {"datedebut", &ReceiptHandover::datedebut},
          {"heuredebut", &ReceiptHandover::heuredebut},
          {"expirationdate", &ReceiptHandover::expirationdate},
          {"expirationheure", &ReceiptHandover::expirationheure},
          {"pointFacture", &ReceiptHandover::pointFacture},
          {"soldePointsRestant", &ReceiptHandover::soldePointsRestant},
          {"validitePoints", &ReceiptHandover::validitePoints}};
}
}  // namespace

ReceiptHandover ReceiptHandover::lire() {
  const auto& prefs = PreferencesStore::instance();
  ReceiptHandover r;
  // The field's own initial value is passed as the fallback for its key.
  for (const auto& [cle, champ] : clesRemise()) r.*champ = prefs.texte(QString::fromLatin1(cle), r.*champ);
  return r;
}

void ReceiptHandover::ecrire() const {
  auto& prefs = PreferencesStore::instance();
  // Written between two sales: the disk is not waited for.
  prefs.ecrireEnFond([&] {
    // Every field is written, empty ones included, so nothing of the preceding receipt survives
    // under these keys.
    for (const auto& [cle, champ] : clesRemise()) prefs.setString(QString::fromLatin1(cle), this->*champ);
  });
}

void ReceiptHandover::ecrirePoints(const std::optional<QString>& pointFacture,
                                   const std::optional<QString>& validitePoints,
                                   const std::optional<QString>& soldePointsRestant) {
  auto& prefs = PreferencesStore::instance();
  // Written at the end of a sale: the disk is not waited for.
  prefs.ecrireEnFond([&] {
    // An absent value leaves its key alone, whereas a present but empty string overwrites it. With
    // only pointFacture given as "12", the stored validity and balance stay as they were.
    if (pointFacture) prefs.setString(QStringLiteral("pointFacture"), *pointFacture);
    if (validitePoints) prefs.setString(QStringLiteral("validitePoints"), *validitePoints);
    if (soldePointsRestant) prefs.setString(QStringLiteral("soldePointsRestant"), *soldePointsRestant);
  });
}

void ReceiptHandover::retenirTable(const QString& serveur, const std::optional<QString>& tab) {
  auto& prefs = PreferencesStore::instance();
  prefs.setString(QStringLiteral("serveur"), serveur);
  // Without a tab, the one stored earlier remains beside the new serveur.
  if (tab) prefs.setString(QStringLiteral("tab"), *tab);
}
