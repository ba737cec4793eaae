#include "secteurs/abonnements/raccordement_abonnements.h"

#include "secteurs/abonnements/imprimer_prestation_abonne.h"
#include "ui/navigateur.h"

void raccorderAbonnements() {
  Pages::enregistrer(QStringLiteral("ImprimerPrestationAbonne"), &ImprimerPrestationAbonne::depuisArguments);
}
