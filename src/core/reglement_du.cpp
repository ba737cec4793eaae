/*
 * Judges amounts against a bound in whole cents, so that binary fractions do not decide a
 * comparison, and builds the French texts shown to the user. verifier fills the Issue that
 * question and questionReste then put into words; refusRemise holds the discount rule, and
 * exigerRemise turns its text into an exception.
 */
#include "core/reglement_du.h"

#include "core/erreur.h"
#include "core/montants.h"

namespace reglementDu {

// A negative debt counts as zero. With 50.00 received for 45.50, r is 5000 and d is 4550: refuse
// throws, while aConfirmer returns reste 0 and exces 4.50.
Issue verifier(double recu, double du, const QString& devise, Exces regle, const QString& champ) {
  const qint64 r = montants::centimes(recu);
  const qint64 d = std::max<qint64>(0, montants::centimes(du));
  Issue i;
  i.recu = recu;
  i.reste = double(std::max<qint64>(0, d - r)) / 100.0;
  if (r <= d) return i;
  if (regle == Exces::refuse)
    throw ErreurMeruva(champ + QStringLiteral(" : il dépasse ce qui reste dû (") +
                       montants::formatMontant(double(d) / 100.0, devise) + QStringLiteral(")."));
  i.exces = double(r - d) / 100.0;
  return i;
}

// The amount owed is rebuilt from the issue, 50.00 - 4.50 = 45.50, so the caller need not pass it.
QString question(const Issue& issue, const QString& devise) {
  return QStringLiteral("Le montant reçu (") + montants::formatMontant(issue.recu, devise) +
         QStringLiteral(") dépasse de ") + montants::formatMontant(issue.exces, devise) +
         QStringLiteral(" ce qui reste dû (") +
         montants::formatMontant(montants::arrondi(issue.recu - issue.exces), devise) +
         QStringLiteral("). Enregistrer l'excédent ?");
}

QString questionReste(const Issue& issue, double du, const QString& devise) {
  return QStringLiteral("Le montant reçu (") + montants::formatMontant(issue.recu, devise) +
         QStringLiteral(") est inférieur au montant dû (") + montants::formatMontant(du, devise) +
         QStringLiteral(") : il reste ") + montants::formatMontant(issue.reste, devise) +
         QStringLiteral(" à payer. Enregistrer ce reste dû ?");
}

// A discount equal to the base passes; a negative base counts as zero, which refuses a discount of
// even one cent.
QString refusRemise(double remise, double base, const QString& devise, const QString& champ) {
  const qint64 b = std::max<qint64>(0, montants::centimes(base));
  if (montants::centimes(remise) <= b) return {};
  return champ + QStringLiteral(" : elle ne peut pas dépasser ") +
         montants::formatMontant(double(b) / 100.0, devise) + QStringLiteral(".");
}

void exigerRemise(double remise, double base, const QString& devise, const QString& champ) {
  const QString refus = refusRemise(remise, base, devise, champ);
  if (!refus.isEmpty()) throw ErreurMeruva(refus);
}

}  // namespace reglementDu
