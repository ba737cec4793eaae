#include "core/ecart_paiement.h"

#include "core/conversion_devise.h"
#include "core/montants.h"

namespace ecartPaiement {

double du(double montant, const QString& deviseDu, const QString& deviseRecu, double taux) {
  return montants::arrondi(convertirVersDeviseTotal(deviseDu, deviseRecu, montant, taux));
}

Ecart calculer(double recu, const QString& deviseRecu, double montantDu, const QString& deviseDu,
               double taux) {
  return {deviseRecu,
          montants::centimes(recu) - montants::centimes(du(montantDu, deviseDu, deviseRecu, taux))};
}

}  // namespace ecartPaiement
