/*
 * Gives Pages one factory per screen of the bank, keyed by a text name, and each factory turns the
 * QVariantMap it receives into a newly allocated screen.
 */
#include "secteurs/banque_coop/raccordement_banque_coop.h"

#include "secteurs/banque_coop/dashboard_coopec_screen.h"
#include "secteurs/banque_coop/detail_coopec_screen.h"
#include "secteurs/banque_coop/impression_coopec_screen.h"
#include "secteurs/banque_coop/membres_coopec_screen.h"
#include "secteurs/banque_coop/produit_coopec_screen.h"
#include "ui/navigateur.h"

void raccorderBanqueCoop() {
  // Without "membre" the QVariant is invalid and toMap() gives an empty map, so the screen is
  // still built, with no member data.
  Pages::enregistrer(QStringLiteral("DetailCoopecScreen"), [](const QVariantMap& a) {
    return new DetailCoopecScreen(a.value(QStringLiteral("membre")).toMap());
  });
  // An absent "estDuplicata" reads as false, so a caller must pass it to have a print treated as a
  // duplicate.
  Pages::enregistrer(QStringLiteral("ImpressionCoopecScreen"), [](const QVariantMap& a) {
    return new ImpressionCoopecScreen(a.value(QStringLiteral("transaction")).toMap(),
                                      a.value(QStringLiteral("estDuplicata")).toBool());
  });
  Pages::enregistrer(QStringLiteral("MembresCoopecScreen"),
                     [](const QVariantMap&) { return new MembresCoopecScreen; });
  Pages::enregistrer(QStringLiteral("DashboardCoopecScreen"),
                     [](const QVariantMap&) { return new DashboardCoopecScreen; });
  Pages::enregistrer(QStringLiteral("ProduitEpargneCoopecScreen"),
                     [](const QVariantMap&) { return new ProduitEpargneCoopecScreen; });
  Pages::enregistrer(QStringLiteral("ProduitCreditCoopecScreen"),
                     [](const QVariantMap&) { return new ProduitCreditCoopecScreen; });
}
