/*
 * Ties screen names to the factories that build them, so that a screen can be opened by its name.
 * The factories here ignore the parameters they receive and return a new widget at each call.
 */
#include "depenses/pages_depenses.h"

#include "depenses/approvision_caisse_page.h"
#include "depenses/budget_depenses_screen.h"
#include "depenses/categories_depenses_screen.h"
#include "depenses/depenses_screen.h"
#include "depenses/rapport_depenses_dialogue.h"
#include "depenses/retrait_screen.h"
#include "depenses/solde_caisse_screen.h"
#include "ui/navigateur.h"

void enregistrerPagesDepenses() {
  Pages::enregistrer(QStringLiteral("DepensesScreen"), [](const QVariantMap&) { return new DepensesScreen; });
  Pages::enregistrer(QStringLiteral("CategoriesDepensesScreen"),
                     [](const QVariantMap&) { return new CategoriesDepensesScreen; });
  Pages::enregistrer(QStringLiteral("BudgetDepensesScreen"),
                     [](const QVariantMap&) { return new BudgetDepensesScreen; });
  // The report registers itself through its own function instead of a factory written here.
  // Renaming a key in this list also means changing the places that open the screen by it.
  rapportDepenses::enregistrerPage();
  Pages::enregistrer(QStringLiteral("RetraitScreen"), [](const QVariantMap&) { return new RetraitScreen; });
  Pages::enregistrer(QStringLiteral("ApprovisionCaissePage"),
                     [](const QVariantMap&) { return new ApprovisionCaissePage; });
  Pages::enregistrer(QStringLiteral("SoldeCaisseScreen"),
                     [](const QVariantMap&) { return new SoldeCaisseScreen; });
}
