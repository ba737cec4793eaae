/*
 * Fills the page registry with the tax screens, each under the name by which the navigator finds
 * it. The names are plain strings, so one changed here must also change wherever that page is
 * opened.
 */
#include "secteurs/taxes/raccordement_taxes.h"

#include "secteurs/taxes/chercher_recu_taxes_screen.h"
#include "secteurs/taxes/contribuables_taxes_screen.h"
#include "secteurs/taxes/dashboard_taxes_screen.h"
#include "secteurs/taxes/imprimer_recu_taxes_screen.h"
#include "secteurs/taxes/libelles_taxes_screen.h"
#include "secteurs/taxes/services_taxes_screen.h"
#include "ui/navigateur.h"

void raccorderTaxes() {
  // The lambda ignores its arguments and builds a new screen at each call, so no state passes from
  // one opening to the next.
  Pages::enregistrer(QStringLiteral("ServicesTaxesScreen"),
                     [](const QVariantMap&) { return new ServicesTaxesScreen; });
  Pages::enregistrer(QStringLiteral("ContribuablesTaxesScreen"),
                     [](const QVariantMap&) { return new ContribuablesTaxesScreen; });
  Pages::enregistrer(QStringLiteral("LibellesTaxesScreen"),
                     [](const QVariantMap&) { return new LibellesTaxesScreen; });
  // This page depends on its arguments, so its own factory receives them.
  Pages::enregistrer(QStringLiteral("ImprimerRecuTaxesScreen"), &ImprimerRecuTaxesScreen::depuisArguments);
  Pages::enregistrer(QStringLiteral("DashboardTaxesScreen"),
                     [](const QVariantMap&) { return new DashboardTaxesScreen; });
  Pages::enregistrer(QStringLiteral("ChercherRecuTaxesScreen"),
                     [](const QVariantMap&) { return new ChercherRecuTaxesScreen; });
}
