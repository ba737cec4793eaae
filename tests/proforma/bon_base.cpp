/*
 * Sets up and takes down the fixture the purchase-order tests derive from, and gives them direct
 * access to the tables. SetUp builds on the proforma fixture, then registers the order pages;
 * TearDown undoes this in reverse. Tests write lines with ligneBon and read the result back with
 * bons and fournisseurs.
 */
#include "bon_base.h"

#include "core/executor.h"
#include "proforma/bon_pages.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"

void BaseBons::SetUp() {
  BaseProforma::SetUp();
  enregistrerPagesBons();
}

void BaseBons::TearDown() {
  for (const char* n : {"BonEntreesScreen", "AppercuBonVentes", "ImprimerBonScreen", "HistoriqueBonScreen",
                        "ImprimerBonEncoreScreen"})
    Pages::retirer(n);
  // Puts the theme back before the base teardown, so a test that switched it does not affect the
  // next.
  theme::appliquer(false);
  BaseProforma::TearDown();
}

qint64 BaseBons::ligneBon(const QString& produit, double qte, double pa, const QString& num,
                          const QVariant& fournisseur, const QString& idm, const QString& idSuc,
                          const QString& date) {
  // The product id is fixed at "1" and pv is twice pa (4 gives 8); a test needing another product
  // updates the row afterwards.
  return db->insert(QStringLiteral("bons_commandes"), {{"produit", produit},
                                                       {"id_produit", "1"},
                                                       {"operation", "Entree"},
                                                       {"qte", qte},
                                                       {"pa", pa},
                                                       {"pv", pa * 2},
                                                       {"status", "0"},
                                                       {"idm", idm},
                                                       {"id_suc", idSuc},
                                                       {"num", num},
                                                       {"fournisseur", fournisseur},
                                                       {"date_operation", date}});
}

Rows BaseBons::bons(const QString& where, const QVariantList& args) {
  // The condition is pasted into the SQL, values go through args, and sorting by id keeps
  // insertion order.
  return db->rawQuery(
      QStringLiteral("SELECT * FROM bons_commandes WHERE ") + where + QStringLiteral(" ORDER BY id"), args);
}

Rows BaseBons::fournisseurs(const QString& where, const QVariantList& args) {
  return db->rawQuery(
      QStringLiteral("SELECT * FROM fournisseurs WHERE ") + where + QStringLiteral(" ORDER BY id"), args);
}

void capturerBon(QWidget* w, const QString& nom) { capturerDeuxThemes(w, QStringLiteral("bon_") + nom, 150); }
