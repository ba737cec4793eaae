/*
 * Reads, applies and saves the choice of invoicing in francs, held as the text "oui" or "non".
 * Saving goes through `enregistrerReglageFacture`, which leaves its reason for a failure in one
 * string of this file. `message` reads that string, so it belongs after the `enregistrer` it
 * reports on.
 */
#include "core/conversion_fc_service.h"

#include "core/devise_defaut_service.h"
#include "core/preferences_store.h"

const QString ConversionFcService::kChemin = QStringLiteral("/meruva/mob/api_facture_reglages.php");

namespace {
QString& raisonConversionFc() {
  static QString raison;
  return raison;
}
}  // namespace

std::optional<bool> ConversionFcService::lire(const QVariant& valeur) {
  // " Oui " gives true; a boolean true becomes the text "true" and therefore gives false.
  const QString texte = valeur.toString().trimmed().toLower();
  if (texte.isEmpty() || texte == QLatin1String("null")) return std::nullopt;
  return texte == QLatin1String("oui");
}

void ConversionFcService::appliquerDepuisServeur(PreferencesStore& prefs, const QVariant& valeur) {
  // A value that says nothing leaves the device's preference as it was.
  if (const auto enFrancs = lire(valeur))
    prefs.setString(QStringLiteral("convertir_enfc"),
                    *enFrancs ? QStringLiteral("oui") : QStringLiteral("non"));
}

QCoro::Task<bool> ConversionFcService::enregistrer(bool enFrancs) {
  ReglageFacture reglage{
      QStringLiteral("convertir_enfc"), enFrancs ? QStringLiteral("oui") : QStringLiteral("non"),
      QStringLiteral("ecrire_convertir_enfc"), QStringLiteral("ConversionFc"),
      QStringLiteral("Appliqué sur ce poste seulement : seul l'administrateur règle la facture "
                     "de toute l'entreprise.")};
  // The reason is a static string, so the pointer stays valid while the coroutine is suspended.
  co_return co_await enregistrerReglageFacture(std::move(reglage), &raisonConversionFc());
}

QString ConversionFcService::message(bool resultat, bool enFrancs) {
  const QString s = enFrancs ? QStringLiteral("Les factures en dollars seront libellées en francs")
                             : QStringLiteral("Les factures garderont la devise des articles");
  if (resultat)
    return s + QStringLiteral(
                   ". Enregistré pour l'entreprise : les autres postes l'appliqueront dans la minute.");
  // The reason is empty when no save has failed, hence the trim of the trailing space.
  return (s + QStringLiteral(" sur ce poste. ") + raisonConversionFc()).trimmed();
}

QString ConversionFcService::raisonDerniereSauvegarde() { return raisonConversionFc(); }

void ConversionFcService::reinitialiserEtat() { raisonConversionFc().clear(); }
