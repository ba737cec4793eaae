/*
 * Converts invoice amounts between dollars and francs and settles which currency a typed amount
 * counts in. `convertirVersDeviseTotal` cleans the codes and the rate first, while the functions
 * of `conversionDevise` take both as given. `paiementMobile` adds its own rate test and a rounding
 * around `usdFc`.
 */
#include "core/conversion_devise.h"
#include "core/montants.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"

double convertirVersDeviseTotal(const QString& deviseMontant, const QString& deviseCible, double montant,
                                double taux) {
  const QString de = deviseMontant.trimmed().toUpper();
  const QString vers = deviseCible.trimmed().toUpper();
  if (de.isEmpty() || vers.isEmpty() || de == vers) return montant;
  // Replaced before both branches, since the second one divides by it. At 2000, 10 USD gives 20000
  // FC and 5000 FC gives 2.5 USD.
  taux = tauxChange::effectif(taux);
  if (de == QLatin1String("USD") && vers == QLatin1String("FC")) return montant * taux;
  if (de == QLatin1String("FC") && vers == QLatin1String("USD")) return montant / taux;
  return montant;
}

namespace conversionDevise {

namespace {
bool versFrancs(const QString& de, const QString& vers) {
  return de == QLatin1String("USD") && vers == QLatin1String("FC");
}
bool versDollars(const QString& de, const QString& vers) {
  return de == QLatin1String("FC") && vers == QLatin1String("USD");
}
}  // namespace

double usdFc(double montant, const QString& de, const QString& vers, double taux) {
  if (versFrancs(de, vers)) return montant * taux;
  if (versDollars(de, vers)) return taux > 0 ? montant / taux : montant;
  return montant;
}

double paiementMobile(double montant, const QString& de, const QString& vers, double taux) {
  // The rate is tested here for both directions, because `usdFc` guards only its division and
  // would turn 10 USD into 0 at rate 0. An amount that is not converted comes back unrounded.
  const bool convertit = taux > 0 && (versFrancs(de, vers) || versDollars(de, vers));
  return convertit ? montants::arrondi(usdFc(montant, de, vers, taux)) : montant;
}

}  // namespace conversionDevise

bool secteurAvecSelecteurDeviseMontant(const QString& secteur) {
  // A clinic takes dollars and francs as a restaurant does: an amount without its currency would be
  // counted in the invoice's.
  return secteurParmi(secteur, {u"RESTAURANT", u"SUPERMARCHE", u"SALON DE COIFFURE MIXTE"}) ||
         secteurMedical(secteur);
}

QString deviseSaisieEffective(const QString& deviseChoisie, const QString& deviseTotal,
                              const QString& secteur) {
  return secteurAvecSelecteurDeviseMontant(secteur) ? deviseChoisie : deviseTotal;
}
