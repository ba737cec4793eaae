/*
 * Drives the operations screen through its named widgets, from the entry sheet to the rows written
 * in the database, once in each theme. `ouvrir` pushes the page on the fixture's navigator and
 * waits for its loading; the tests then click fields and let `choisirOE` answer the picker each
 * one opens. Windows appear and close through the event loop, so a step that depends on one waits
 * for a condition first. Images of the main states are captured on the way.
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
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
void capturerOE(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("operations_") + nom, 150);
}
// Null comes back for a null `w`, for an unknown name and for a widget of another class than `T`;
// tests also use that null to prove that a field is absent.
template <class T = QPushButton>
T* dansOE(QWidget* w, const char* nom) {
  return w ? w->findChild<T*>(QString::fromLatin1(nom)) : nullptr;
}
// Clicks the entry `i` of the open picker `nom`.
bool choisirOE(const char* nom, int i) {
  if (!attendreQue([&] { return fenetreOuverte(nom) != nullptr; })) return false;
  // Entries count from 0, so `i` = 1 looks for "choix_1". The temporary bytes live until the end
  // of this statement, long enough because `dansOE` copies the name into a string.
  auto* b = dansOE(fenetreOuverte(nom), QString("choix_%1").arg(i).toLatin1().constData());
  if (!b) return false;
  b->click();
  // Lets the choice reach the sheet before the caller looks at its fields.
  epuiserEvenements();
  return true;
}
}  // namespace

// The parameter is the theme, true for the dark one; everything else is the same in both runs.
class EcranOperations : public TestCooperative, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TestCooperative::SetUp();
    theme::appliquer(GetParam());
    raccorderCooperative();
    auto& db = DatabaseService::instance();
    // One product of each kind is added for firm M1, the one signed in, and the tests pick entry 0
    // of the product list.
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
    // The screens close while the base fixture's database and clock are still in place.
    fermerEcran(_nav);
    TestCooperative::TearDown();
  }
  // Opens the page on a member described by the arguments alone: no row is seeded for IU-Bora.
  // `secteur` is empty unless a test needs the wording and types of another sector.
  OperationsScreen* ouvrir(const QString& secteur = {}) {
    auto* e = qobject_cast<QWidget*>(_nav->push("OperationsScreen", {{"iu", "IU-Bora"},
                                                                     {"telephone", "0990"},
                                                                     {"nom", "Bora P Jean"},
                                                                     {"type_membre", "Effectif"},
                                                                     {"secteur", secteur},
                                                                     {"id_suc", "S1"},
                                                                     {"nom_succursal", "Goma"}}));
    auto* ecran = dynamic_cast<OperationsScreen*>(e);
    // ASSERT_NE cannot stand here: it returns without a value, and this helper returns a pointer.
    EXPECT_NE(ecran, nullptr);
    attendreQue([&] { return !ecran->etat()->_chargement; });
    return ecran;
  }
  Navigateur* _nav = nullptr;
};

// Follows one savings deposit through three layers: the sheet hides under the receipt, returns
// when the receipt is left, and the screen shows the new amount once the sheet is closed.
TEST_P(EcranOperations, SaisieEnregistrementEtRecuAuDessusDeLaFeuille) {
  OperationsScreen* ecran = ouvrir();
  capturerOE(_nav, "ecran_vide");
  EXPECT_NE(dansOE<QLabel>(ecran, "aucuneOperation"), nullptr);
  dansOE(ecran, "nouvelleOperation")->click();
  QDialog* f = ecran->feuille();
  ASSERT_NE(f, nullptr);
  epuiserEvenements();
  EXPECT_EQ(dansOE(f, "champOperation"), nullptr);  // no product yet
  dansOE(f, "champProduit")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("choixProduit") != nullptr; }));
  capturerOE(fenetreOuverte("choixProduit"), "choix_produit");
  ASSERT_TRUE(choisirOE("choixProduit", 0));
  // Choosing the product brings up the operation field, already set to a deposit.
  ASSERT_NE(dansOE(f, "champOperation"), nullptr);
  EXPECT_TRUE(dansOE(f, "champOperation")->text().startsWith("Dépôt"));
  ASSERT_NE(dansOE<QFrame>(f, "detailsProduit"), nullptr);
  dansOE(f, "champDevise")->click();
  ASSERT_TRUE(choisirOE("choixDevise", 1));  // USD
  auto* montant = dansOE<QLineEdit>(f, "montant");
  montant->setText("150,5");
  // `setText` does not emit `textEdited`, which Qt keeps for the user's typing, so the signal is
  // sent by hand. The comma is the decimal mark: "150,5" must end up as 150.50.
  Q_EMIT montant->textEdited("150,5");
  capturerOE(f, "feuille_epargne");
  dansOE(f, "enregistrerOperation")->click();
  // The receipt becomes the current page, which marks the end of the recording.
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() != ecran; }));
  EXPECT_FALSE(f->isVisible());  // the receipt covers the sheet
  _nav->back();
  ASSERT_TRUE(attendreQue([&] { return f->isVisible(); }));
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT * FROM operations").size(), 1);
  f->reject();
  // The label is looked up again at each try and may be null until the figures are there. A
  // no-break space joins amount and currency; a plain space in the expected text would not match.
  ASSERT_TRUE(attendreQue([&] {
    auto* m = ecran->findChild<QLabel*>("montant");
    return m && m->text() == "150.50\u00a0USD";
  }));
  capturerOE(_nav, "ecran_chiffres");
}

// Opens a credit account from inside the entry sheet, then finds it in the account picker with its
// currency and a zero balance.
TEST_P(EcranOperations, CreditOngEtOuvertureDeCompte) {
  OperationsScreen* ecran = ouvrir("ONG");
  dansOE(ecran, "nouvelleOperation")->click();
  QDialog* f = ecran->feuille();
  epuiserEvenements();
  EXPECT_TRUE(dansOE(f, "champType")->text().startsWith("Cotisation"));
  dansOE(f, "champType")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("choixType") != nullptr; }));
  capturerOE(fenetreOuverte("choixType"), "choix_type");
  ASSERT_TRUE(choisirOE("choixType", 2));  // Credit
  EXPECT_EQ(ecran->etat()->_typeOperation, "Credit");
  // One label with this text is enough: `|=` keeps a match whatever labels come after it.
  bool provisoire = false;
  for (QLabel* l : f->findChildren<QLabel*>())
    provisoire |= l->text() == "Numéro de compte crédit (provisoire)";
  EXPECT_TRUE(provisoire);
  dansOE(f, "champProduit")->click();
  ASSERT_TRUE(choisirOE("choixProduit", 0));
  EXPECT_EQ(dansOE<QFrame>(f, "detailsProduit"), nullptr);  // ONG: no terms card
  capturerOE(f, "feuille_credit");
  dansOE<QToolButton>(f, "ajouterCompte")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("feuilleOuvertureCompte") != nullptr; }));
  QDialog* o = fenetreOuverte("feuilleOuvertureCompte");
  EXPECT_TRUE(dansOE<QLineEdit>(o, "numeroCompte")->text().startsWith("3"));  // no currency in the form yet
  dansOE(o, "champDeviseCompte")->click();
  ASSERT_TRUE(choisirOE("choixDeviseCompte", 1));
  capturerOE(o, "ouverture_compte");
  dansOE(o, "creerCompte")->click();
  // On a time-out the last notice shown is printed with the failure, as a hint to what held the
  // creation back.
  ASSERT_TRUE(attendreQue([&] { return !fenetreOuverte("feuilleOuvertureCompte"); }))
      << Avis::dernier().toStdString();
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT * FROM comptes_credit").size(), 1);
  // The account field may be missing or still without its arrow, so both are awaited before the
  // click.
  ASSERT_TRUE(attendreQue(
      [&] { return dansOE(f, "champCompte") && dansOE(f, "champCompte")->text().contains("  ▾"); }));
  dansOE(f, "champCompte")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("choixCompte") != nullptr; }));
  // USD comes from entry 1 of the currency picker in the opening window, not from the sheet, where
  // no currency was chosen.
  EXPECT_TRUE(dansOE(fenetreOuverte("choixCompte"), "choix_0")->text().contains("Solde: 0.0\u00a0USD"));
  capturerOE(fenetreOuverte("choixCompte"), "choix_compte_credit");
}

// The suffix makes each run's name readable and unique, as GoogleTest requires: false gives
// "Clair", true "Sombre".
INSTANTIATE_TEST_SUITE_P(Themes, EcranOperations, ::testing::Values(false, true), [](const auto& i) {
  return i.param ? std::string("Sombre") : std::string("Clair");
});
