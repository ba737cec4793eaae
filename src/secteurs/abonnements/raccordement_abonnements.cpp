/*
 * Ties page names to the functions that build the pages, so that Pages can open a subscription
 * screen from its name alone. Screens that take nothing from their opener are built by a lambda
 * that ignores the argument map, while the others receive that map in their own depuisArguments.
 * The registered strings are the contract: a name changed here must change wherever the page is
 * asked for by that name.
 */
#include "secteurs/abonnements/raccordement_abonnements.h"

#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/dashboard_service_abonnement.h"
#include "secteurs/abonnements/formule_screen.h"
#include "secteurs/abonnements/imprimer_prestation_abonne.h"
#include "secteurs/abonnements/paiement_abonne_screen.h"
#include "secteurs/abonnements/paiement_mobile_abonne.h"
#include "secteurs/abonnements/zones_abonnes_screen.h"
#include "ui/navigateur.h"

void raccorderAbonnements() {
  Pages::enregistrer(QStringLiteral("AbonnesServiceScreen"),
                     [](const QVariantMap&) -> QWidget* { return new AbonnesServiceScreen; });
  Pages::enregistrer(QStringLiteral("ImprimerPrestationAbonne"), &ImprimerPrestationAbonne::depuisArguments);
  Pages::enregistrer(QStringLiteral("PaiementMobileAbonne"), &PaiementMobileAbonne::depuisArguments);
  Pages::enregistrer(QStringLiteral("DashboardServiceAbonnement"),
                     [](const QVariantMap&) -> QWidget* { return new DashboardServiceAbonnement; });
  Pages::enregistrer(QStringLiteral("ZonesAbonnesScreen"),
                     [](const QVariantMap&) -> QWidget* { return new ZonesAbonnesScreen; });
  Pages::enregistrer(QStringLiteral("FormuleScreen"),
                     [](const QVariantMap&) -> QWidget* { return new FormuleScreen; });
  Pages::enregistrer(QStringLiteral("PaiementAbonneScreen"), &PaiementAbonneScreen::depuisArguments);
}
