/*
 * Fills the page registry with one factory per co-operative page, keyed by the name used to open
 * it. Registering builds no widget: each factory creates a new page when it runs. Only the receipt
 * and operations pages use the argument map; the others ignore it.
 */
#include "secteurs/cooperative/raccordement_cooperative.h"

#include "secteurs/cooperative/dashboard_cooperative.h"
#include "secteurs/cooperative/impression_transaction.h"
#include "secteurs/cooperative/membres_epargne_screen.h"
#include "secteurs/cooperative/operations_screen.h"
#include "secteurs/cooperative/produits_screen.h"
#include "secteurs/cooperative/recouvrement_membres_screen.h"
#include "ui/navigateur.h"

void raccorderCooperative() {
  Pages::enregistrer(QStringLiteral("MembresEpargneScreen"),
                     [](const QVariantMap&) { return new MembresEpargneScreen; });
  Pages::enregistrer(QStringLiteral("ProduitEpargneScreen"),
                     [](const QVariantMap&) { return new ProduitEpargneScreen; });
  Pages::enregistrer(QStringLiteral("ProduitCreditScreen"),
                     [](const QVariantMap&) { return new ProduitCreditScreen; });
  Pages::enregistrer(QStringLiteral("RecouvrementMembresScreen"),
                     [](const QVariantMap&) { return new RecouvrementMembresScreen; });
  // ProduitsCoopScreen passes this same name to its top bar, so the two texts must change
  // together.
  Pages::enregistrer(QStringLiteral("DashboardPage"),
                     [](const QVariantMap&) -> QWidget* { return new DashboardPage; });
  Pages::enregistrer(QStringLiteral("ImpressionTransaction"),
                     [](const QVariantMap& a) -> QWidget* { return new ImpressionTransaction(a); });
  Pages::enregistrer(QStringLiteral("OperationsScreen"),
                     [](const QVariantMap& a) { return new OperationsScreen(a); });
}
