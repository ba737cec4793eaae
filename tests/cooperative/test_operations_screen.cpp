/*
 * Drives the co-op's operations screen through its widgets, as a cashier would, once per theme.
 * Setup connects the sector, seeds one savings and one credit product and opens a navigator; each
 * test then pushes the screen, opens its entry sheet and picks values from pop-up windows found by
 * object name. Results are read back from the screen's state, the last notice and the rows in the
 * shared DatabaseService, so seeding has to come before the screen is pushed. The three cases
 * cover a savings deposit with its receipt, opening a credit account under the ONG sector, and the
 * ceiling on a loan repayment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "cooperative_support.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/operations_screen.h"
#include "secteurs/cooperative/raccordement_cooperative.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace operationsScreenTest {

namespace {
void capturer(QWidget* w, const QString& nom) { capturerWidget(w, QStringLiteral("operations_") + nom, 150); }
template <class T = QPushButton>
T* dans(QWidget* w, const char* nom) {
  // Null when the parent is null, or when no child has both this name and type T. Tests rely on
  // that null to show that a field is absent, so T must match the real widget: the default finds
  // buttons, not labels or edits.
  return w ? w->findChild<T*>(QString::fromLatin1(nom)) : nullptr;
}
// Clicks the entry `i` of the open picker `nom`.
bool choisir(const char* nom, int i) {
  // The picker may not be up yet when the caller has just clicked, hence the wait. Failure comes
  // back as false, so the caller's ASSERT_TRUE stops the test at the right line.
  if (!attendreQue([&] { return fenetreOuverte(nom) != nullptr; })) return false;
  // Entries are named by position from zero: 0 gives "choix_0", the first one.
  auto* b = dans(fenetreOuverte(nom), QString("choix_%1").arg(i).toLatin1().constData());
  if (!b) return false;
  b->click();
  // Callers inspect the sheet right after this returns, without a wait of their own.
  epuiserEvenements();
  return true;
}
}  // namespace

// The bool parameter is the theme passed to theme::appliquer; the tests don't read it themselves.
class EcranOperations : public TestCooperative, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TestCooperative::SetUp();
    theme::appliquer(GetParam());
    raccorderCooperative();
    auto& db = DatabaseService::instance();
    // One product per kind, so entry 0 of the product picker is PE2 for savings and PC10 for
    // credit. A second product of either kind could shift the positions the tests click.
    db.insert("produit_epargne", {{"iu", "PE2"},
                                  {"produit", "Epargne 2%"},
                                  {"pourcentage_retrait", 2.0},
                                  {"pourcentage_dat", 5.0},
                                  {"frequence_interet", "Mensuelle"},
                                  {"idm", "M1"},
                                  {"status", "0"}});
    db.insert("produit_credit", {{"iu", "PC10"},
                                 {"produit", "Credit 10%"},
                                 {"taux", 10.0},
                                 {"pourcentage_penalite", 1.0},
                                 {"mode_remboursement", "Mensuel"},
                                 {"idm", "M1"},
                                 {"status", "0"}});
    _nav = ouvrirNavigateur(900, 760);
  }
  void TearDown() override {
    // The reverse of SetUp: the screen goes before the base fixture is torn down.
    fermerEcran(_nav);
    TestCooperative::TearDown();
  }
  // Pushes the screen for member IU-Bora. The sector is empty unless given; "ONG" changes the
  // sheet's default type and hides the product terms.
  OperationsScreen* ouvrir(const QString& secteur = {}) {
    auto* e = qobject_cast<QWidget*>(_nav->push("OperationsScreen", {{"iu", "IU-Bora"},
                                                                     {"telephone", "0990"},
                                                                     {"nom", "Bora P Jean"},
                                                                     {"type_membre", "Effectif"},
                                                                     {"secteur", secteur},
                                                                     {"id_suc", "S1"},
                                                                     {"nom_succursal", "Goma"}}));
    auto* ecran = dynamic_cast<OperationsScreen*>(e);
    EXPECT_NE(ecran, nullptr);
    // Tests click as soon as they get the screen, so the initial load is waited for here.
    attendreQue([&] { return !ecran->etat()->_chargement; });
    return ecran;
  }
  Navigateur* _nav = nullptr;
};

TEST_P(EcranOperations, SaisieEnregistrementEtRecuAuDessusDeLaFeuille) {
  OperationsScreen* ecran = ouvrir();
  capturer(_nav, "ecran_vide");
  EXPECT_NE(dans<QLabel>(ecran, "aucuneOperation"), nullptr);
  dans(ecran, "nouvelleOperation")->click();
  QDialog* f = ecran->feuille();
  ASSERT_NE(f, nullptr);
  epuiserEvenements();
  EXPECT_EQ(dans(f, "champOperation"), nullptr);  // no product yet
  dans(f, "champProduit")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("choixProduit") != nullptr; }));
  capturer(fenetreOuverte("choixProduit"), "choix_produit");
  ASSERT_TRUE(choisir("choixProduit", 0));
  ASSERT_NE(dans(f, "champOperation"), nullptr);
  // The test never picks an operation: choosing the product preselects the deposit that is saved
  // below.
  EXPECT_TRUE(dans(f, "champOperation")->text().startsWith("Dépôt"));
  ASSERT_NE(dans<QFrame>(f, "detailsProduit"), nullptr);
  dans(f, "champDevise")->click();
  ASSERT_TRUE(choisir("choixDevise", 1));  // USD
  auto* montant = dans<QLineEdit>(f, "montant");
  montant->setText("150,5");
  // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal is sent
  // by hand.
  Q_EMIT montant->textEdited("150,5");
  capturer(f, "feuille_epargne");
  dans(f, "enregistrerOperation")->click();
  // Saving pushes the receipt, so the navigator's current page is no longer this screen.
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() != ecran; }));
  EXPECT_FALSE(f->isVisible());  // the receipt covers the sheet
  _nav->back();
  // The sheet was hidden, not destroyed: going back shows the same dialog again, and f stays
  // valid.
  ASSERT_TRUE(attendreQue([&] { return f->isVisible(); }));
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT * FROM operations").size(), 1);
  f->reject();
  ASSERT_TRUE(attendreQue([&] {
    // The sheet's input is also called "montant"; asking for a QLabel gets the screen's figure
    // instead. The typed 150,5 is shown with two decimals and a non-breaking space.
    auto* m = ecran->findChild<QLabel*>("montant");
    return m && m->text() == "150,50\u00a0USD";
  }));
  capturer(_nav, "ecran_chiffres");
}

TEST_P(EcranOperations, CreditOngEtOuvertureDeCompte) {
  OperationsScreen* ecran = ouvrir("ONG");
  dans(ecran, "nouvelleOperation")->click();
  QDialog* f = ecran->feuille();
  epuiserEvenements();
  EXPECT_TRUE(dans(f, "champType")->text().startsWith("Cotisation"));
  dans(f, "champType")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("choixType") != nullptr; }));
  capturer(fenetreOuverte("choixType"), "choix_type");
  ASSERT_TRUE(choisir("choixType", 2));  // Credit
  EXPECT_EQ(ecran->etat()->_typeOperation, "Credit");
  bool provisoire = false;
  for (QLabel* l : f->findChildren<QLabel*>())
    provisoire |= l->text() == "Numéro de compte crédit (provisoire)";
  EXPECT_TRUE(provisoire);
  dans(f, "champProduit")->click();
  ASSERT_TRUE(choisir("choixProduit", 0));
  EXPECT_EQ(dans<QFrame>(f, "detailsProduit"), nullptr);  // ONG: no terms card
  capturer(f, "feuille_credit");
  dans<QToolButton>(f, "ajouterCompte")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("feuilleOuvertureCompte") != nullptr; }));
  QDialog* o = fenetreOuverte("feuilleOuvertureCompte");
  EXPECT_TRUE(dans<QLineEdit>(o, "numeroCompte")->text().startsWith("3"));  // no currency in the form yet
  dans(o, "champDeviseCompte")->click();
  ASSERT_TRUE(choisir("choixDeviseCompte", 1));
  capturer(o, "ouverture_compte");
  dans(o, "creerCompte")->click();
  // The sheet closes once the account is created; if it stays open, the last notice is printed
  // with the failure.
  ASSERT_TRUE(attendreQue([&] { return !fenetreOuverte("feuilleOuvertureCompte"); }))
      << Avis::dernier().toStdString();
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT * FROM comptes_credit").size(), 1);
  // The field is looked up afresh at each check, and tested for null first, as it may not be there
  // yet.
  ASSERT_TRUE(
      attendreQue([&] { return dans(f, "champCompte") && dans(f, "champCompte")->text().contains("  ▾"); }));
  dans(f, "champCompte")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("choixCompte") != nullptr; }));
  // The new account has no operations, so its balance is zero, in the currency picked at opening.
  EXPECT_TRUE(dans(fenetreOuverte("choixCompte"), "choix_0")->text().contains("Solde: 0,00\u00a0USD"));
  capturer(fenetreOuverte("choixCompte"), "choix_compte_credit");
}

// A repayment typed above what the loan still owes: the sheet stays open with the figure said and
// nothing written; what is owed exactly is recorded and its receipt opens.
TEST_P(EcranOperations, UnRemboursementAuDelaDuPretEstRefuseSurLaFeuille) {
  auto& db = DatabaseService::instance();
  semis(db).insert("comptes_credit", {{"iu_membre", "IU-Bora"},
                                      {"iu_produit", "PC10"},
                                      {"numero_compte", "C-1"},
                                      {"devise", "USD"},
                                      {"status", "0"}});
  // What remains due is 500 granted + 50 interest - 100 repaid = 450 USD. Each row's iu is built
  // from its operation, such as "C-octroi", which keeps the three distinct.
  for (auto [operation, montant] : {std::pair{"octroi", 500.0}, {"Taux interet", 50.0}, {"rembours", 100.0}})
    semis(db).insert("operations", {{"iu_membre", "IU-Bora"},
                                    {"iu_produit", "PC10"},
                                    {"numero_compte", "C-1"},
                                    {"type", "Credit"},
                                    {"devise", "USD"},
                                    {"operation", operation},
                                    {"montant", montant},
                                    {"iu", QString("C-") + operation},
                                    {"idm", "M1"},
                                    {"status", "0"}});
  OperationsScreen* ecran = ouvrir();
  dans(ecran, "nouvelleOperation")->click();
  QDialog* f = ecran->feuille();
  ASSERT_NE(f, nullptr);
  epuiserEvenements();
  dans(f, "champType")->click();
  ASSERT_TRUE(choisir("choixType", 2));  // Credit
  dans(f, "champProduit")->click();
  ASSERT_TRUE(choisir("choixProduit", 0));
  dans(f, "champOperation")->click();
  ASSERT_TRUE(choisir("choixOperation", 1));  // Remboursement
  dans(f, "champDevise")->click();
  ASSERT_TRUE(choisir("choixDevise", 1));  // USD
  // The picker shows a label, while the state holds the code stored in the operation column, the
  // same one as in the seeded repayment.
  ASSERT_EQ(ecran->etat()->_operationChoisie.value_or(""), "rembours");
  auto* montant = dans<QLineEdit>(f, "montant");
  // One cent above the 450,00 due, the smallest excess.
  montant->setText("450,01");
  Q_EMIT montant->textEdited("450,01");
  dans(f, "enregistrerOperation")->click();
  ASSERT_TRUE(attendreQue([] {
    return Avis::dernier() ==
           QString::fromUtf8("Remboursement : il dépasse ce qui reste dû (450,00\u00a0USD).");
  })) << Avis::dernier().toStdString();
  EXPECT_EQ(_nav->courant(), ecran);
  EXPECT_TRUE(f->isVisible());
  // The one row is the seeded repayment of 100; the refused entry added none.
  EXPECT_EQ(db.rawQuery("SELECT * FROM operations WHERE operation = 'rembours'").size(), 1);
  // Fetched again, so the test does not depend on the refusal having kept the same input widget.
  montant = dans<QLineEdit>(f, "montant");
  montant->setText("450");
  Q_EMIT montant->textEdited("450");
  dans(f, "enregistrerOperation")->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() != ecran; })) << Avis::dernier().toStdString();
  // The seeded repayment plus the new one. The filter on C-1 also shows that the entry went to the
  // member's existing account, though the test never chose one.
  EXPECT_EQ(
      db.rawQuery("SELECT * FROM operations WHERE operation = 'rembours' AND numero_compte = 'C-1'").size(),
      2);
}

// Runs each TEST_P twice; the suffix names the theme in the results, false giving "Clair" and true
// "Sombre".
INSTANTIATE_TEST_SUITE_P(Themes, EcranOperations, ::testing::Values(false, true), [](const auto& i) {
  return i.param ? std::string("Sombre") : std::string("Clair");
});

}  // namespace operationsScreenTest
