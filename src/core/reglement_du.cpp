#include "core/reglement_du.h"

#include "core/erreur.h"
#include "core/montants.h"

namespace reglementDu {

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

QString question(const Issue& issue, const QString& devise) {
  return QStringLiteral("Le montant reçu (") + montants::formatMontant(issue.recu, devise) +
         QStringLiteral(") dépasse de ") + montants::formatMontant(issue.exces, devise) +
         QStringLiteral(" ce qui reste dû (") +
         montants::formatMontant(montants::arrondi(issue.recu - issue.exces), devise) +
         QStringLiteral("). Enregistrer l'excédent ?");
}

}  // namespace reglementDu
