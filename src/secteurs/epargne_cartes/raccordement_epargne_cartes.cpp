/*
 * Binds three page names to factories, each building a new screen when invoked. Only the
 * card-printing page receives the caller's argument map; the other two ignore it, so data passed
 * to them has no effect.
 */
#include "secteurs/epargne_cartes/raccordement_epargne_cartes.h"

#include "secteurs/epargne_cartes/dashboard_epargne_carte.h"
#include "secteurs/epargne_cartes/imprimer_carte_epargne.h"
#include "secteurs/epargne_cartes/membres_epargne_carte_screen.h"
#include "ui/navigateur.h"

void raccorderEpargneCartes() {
  Pages::enregistrer(QStringLiteral("DashboardEpargneCarteScreen"),
                     [](const QVariantMap&) { return new DashboardEpargneCarteScreen; });
  Pages::enregistrer(QStringLiteral("MembresEpargneCarteScreen"),
                     [](const QVariantMap&) { return new MembresEpargneCarteScreen; });
  Pages::enregistrer(QStringLiteral("ImprimerCarteEpargne"),
                     [](const QVariantMap& donnees) { return new ImprimerCarteEpargne(donnees); });
}
