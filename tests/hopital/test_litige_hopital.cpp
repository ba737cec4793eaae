/*
 * Follows a hospital stay from an occupied bed to the collection of the unpaid balance, then tests
 * the balances screen on its own. The fixture admits one patient through the real admission code
 * and moves the clock three days on, so the amounts come from the application's own reckoning. The
 * first test is one long chain in which each step needs the previous one: care, part payment,
 * discharge, listing, reprint and final payment. Printed documents are counted in the spool, and
 * that count also serves to wait for each print. The other tests cover deletion by role, the
 * detail dialog and the choice of paper size.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWidgetAction>

#include "accueil/menu_dashboard.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "dossier_lit_fixture.h"
#include "impression/imprimantes_choisies.h"
#include "lignes_hopital.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/chambres_lits.h"
#include "secteurs/hopital/detail_lit.h"
#include "secteurs/hopital/litige_hopital_screen.h"
#include "secteurs/hopital/raccordement_hopital.h"
#include "secteurs/hopital/sejour_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "secteurs/hopital/traitement_patient.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace litigeHopitalTest {

namespace {
// Waits for a visible dialog of that name and returns null if none appears in time, so callers
// assert on the result. Hidden dialogs are skipped, since one already closed may still exist under
// the same name.
QDialog* dialogue(const QString& nom) {
  QDialog* d = nullptr;
  attendreQue([&] {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* x = qobject_cast<QDialog*>(w); x && x->objectName() == nom && x->isVisible()) {
        d = x;
        return true;
      }
    return false;
  });
  return d;
}

// Looks once, without waiting: it suits checks that a dialog is still open or already gone, where
// dialogue() would wait for one to appear.
bool ouvert(const QString& nom) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* x = qobject_cast<QDialog*>(w); x && x->objectName() == nom && x->isVisible()) return true;
  return false;
}

void cliquer(QWidget* d, const char* nom) {
  auto* b = d->findChild<QAbstractButton*>(nom);
  ASSERT_TRUE(b) << nom;
  b->click();
}

// Compares the entry's whole text and returns null when the menu has no such entry.
QAction* entree(QMenu* m, const QString& texte) {
  for (QAction* a : m->actions())
    if (a->text() == texte) return a;
  return nullptr;
}
}  // namespace

// Marie admitted to bed L1 of room C1 (50 a day) on 7 March by the admission itself, then everything
// on 10 March at 10:00 through the screens.
class LitigeHopitalTest : public DossierLitTest {
 protected:
  void SetUp() override {
    DossierLitTest::SetUp();
    reglerPreferences({"role=Admin"});
    raccorder();
    essaiHopital::marie({{"historique", ""}});
    essaiHopital::lit("L1", "C1", "no", {{"description", "Lit 1"}});
    // The clock is set before the admission and moved after it. From 7 to 10 March makes the
    // "Durée : 3 jour(s)" expected on the discharge slip.
    horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(9, 0, 0)));
    attendre(soinsPatient::admettre({"P1", "Kabila", "Marie", "C1", "L1", "5", "2025-03-07"}));
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(10, 0, 0)));
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
  }
  // Writes a balance straight into the table, owing montant - paye, and returns its id. The iu is
  // BS7 on each call, so rows made here are told apart by id or patient.
  static qint64 autreLitige(double montant, double paye, const QString& patient) {
    return semis(DatabaseService::instance())
        .insert("litigeHopital", {{"patient", patient},
                                  {"idpatient", "P7"},
                                  {"iu_hospital", "UH7"},
                                  {"montant", montant},
                                  {"paye", paye},
                                  {"status", 0},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"},
                                  {"iu", "BS7"}});
  }
};

// Administer, pay, discharge (a dismissed confirmation writes nothing), then collect the balance on
// the balances screen, which hands the new invoice to the receipt screen.
TEST_F(LitigeHopitalTest, DuLitAuSoldeEncaisse) {
  Traitementpatient* dossier = ouvrirDossier();
  ASSERT_TRUE(dossier);
  const LitSejour lit = dossier->lit();
  EXPECT_TRUE(lit.iuHospital.startsWith("UH"));
  SaisieSoin s;
  s.description = "Perfusion";
  s.prix = "10";
  s.quantite = "3";
  s.jours = "2";
  s.forme = "Injection";
  // The care is written directly to the database, so the open file has to be reloaded before
  // soinsAffiches() can offer it.
  sejourHopital::ajouterSoin(lit, s);
  dossier->_loadSoins();
  QDialog* d = dossier->pointer(dossier->soinsAffiches().value(0));
  ASSERT_TRUE(dialogue("dialogueAdministration"));
  d->findChild<QLineEdit*>("paiement")->setText("Ajouter à la facture");
  cliquer(d, "enregistrer");
  d = dossier->_openPayer();
  ASSERT_TRUE(dialogue("dialoguePayer"));
  d->findChild<QLineEdit*>("montant")->setText("30");
  cliquer(d, "valider");
  // The payment prints the first document of this test. The discharge brings the count to 2 and
  // the reprint to 3, so an extra print would upset the later waits.
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 1; }));  // the bill

  // The balance shown in the menu and the dialog counts that payment.
  QMenu* m = dossier->construireMenu();
  // 165 due less the 30 just paid leaves 135. The amount and its currency are joined by a no-break
  // space, which the expected text must contain too.
  EXPECT_EQ(m->findChild<QLabel*>("soldeMenu")->text(), "Solde : 135,00\u00a0USD");
  m->findChild<QWidgetAction*>("marquerSortie")->trigger();
  d = dialogue("dialogueSortie");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLabel*>("totalAPayer")->text(), "Total à payer : 165,00\u00a0USD");
  EXPECT_EQ(d->findChild<QLabel*>("solde")->text(), "Solde : 135,00\u00a0USD");
  EXPECT_EQ(d->findChild<QLabel*>("dateDebut")->text(), "Date debut : 2025-03-07");
  essaiHopital::capturer(d, "sortie_patient");
  cliquer(d, "valider");
  QDialog* q = dialogue("confirmationSortie");
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->findChildren<QLabel*>().size() > 0);
  cliquer(q, "non");
  laisserPasserTempsReel(50);  // a record, were one made, would be written meanwhile
  EXPECT_TRUE(essaiHopital::lignes("litigeHopital").isEmpty());
  // Refusing the confirmation leaves the discharge dialog open, so the same d can be validated
  // again below.
  EXPECT_TRUE(ouvert("dialogueSortie"));
  // Drops the requests received so far; otherwise those caused by the care or the payment could
  // satisfy the endpoint checks that follow the discharge.
  serveurEssai().oublierRequetes();
  cliquer(d, "valider");
  q = dialogue("confirmationSortie");
  ASSERT_TRUE(q);
  cliquer(q, "oui");
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 2; }));
  EXPECT_TRUE(essaiHopital::textePdf(_spool->dialogues.back().pdf).contains("Durée : 3 jour(s)"));
  EXPECT_FALSE(ouvert("dialogueSortie"));
  for (const char* chemin : {"sync_soins.php", "sync_admissions_hopital.php", "sync_patients.php",
                             "sync_factures_patient.php", "sync_litiges_hopital.php"})
    EXPECT_TRUE(attendreQue([&] {
      return !serveurEssai().requetesRecues(QString("/meruva/mob/") + chemin).isEmpty();
    })) << chemin;
  const Rows litiges = essaiHopital::lignes("litigeHopital");
  ASSERT_EQ(litiges.size(), 1);
  // The balance row keeps the full bill and the amount paid side by side; the 135 still owed is
  // their difference.
  EXPECT_DOUBLE_EQ(litiges[0].value("montant").toDouble(), 165);
  EXPECT_DOUBLE_EQ(litiges[0].value("paye").toDouble(), 30);
  EXPECT_EQ(essaiHopital::lignes("admissionHopital").value(0).value("codepatient").toString(), "no");
  // Discharged: her file takes no more care, and back in the room her bed shows empty.
  try {
    // A try block lets the refusal's message be compared; reaching ADD_FAILURE means the care was
    // accepted.
    sejourHopital::ajouterSoin(lit, s);
    ADD_FAILURE() << "care added after the discharge";
  } catch (const RefusHopital& e) {
    EXPECT_EQ(e.message(), sejourHopital::kSortieFaite);
  }
  EXPECT_EQ(essaiHopital::lignes("soins").size(), 1);
  EXPECT_FALSE(dossier->findChild<QPushButton*>("ajouter")->isEnabled());
  _nav->back();
  auto* chambre = qobject_cast<DetailLit*>(_nav->courant());
  ASSERT_TRUE(chambre);
  // The room page was opened before the discharge, so it must refresh on return; pending events
  // are run before its beds are read.
  epuiserEvenements();
  for (const Row& l : chambre->lits())
    if (l.value("code") == "L1") {
      EXPECT_EQ(l.value("nompatient").toString(), "no");
    }
  for (const Row& l : chambre->affiches())
    if (l.value("code") == "L1") {
      EXPECT_TRUE(chambresLits::litVide(l));
    }

  // The balances screen lists it; the title counts a row paid beyond its bill too.
  autreLitige(100, 120, "Mbuyi");
  auto* e = qobject_cast<LitigeHopitalScreen*>(_nav->push("LitigeHopitalScreen"));
  ASSERT_TRUE(e);
  ASSERT_EQ(e->affiches().size(), 1);
  // 135 is owed by Marie and 100 - 120 = -20 comes from the overpaid row, hence 115. That second
  // row weighs on the title although the list shows just one line.
  EXPECT_EQ(e->findChild<QLabel*>("totalLitiges")->text(), "115,00\u00a0USD");
  e->findChild<QLineEdit*>("recherche")->setText("zzz");
  EXPECT_TRUE(e->findChild<QLabel*>("aucunLitige")->isVisible());
  e->findChild<QLineEdit*>("recherche")->setText("BS");
  EXPECT_EQ(e->affiches().size(), 1);

  QTest::mouseClick(e->liste()->viewport(), Qt::LeftButton, {}, e->rectMenu(0).center());
  QMenu* menu = nullptr;
  // The lambda stores the menu as it tests it, so the pointer is ready for use once the wait
  // succeeds.
  ASSERT_TRUE(attendreQue([&] { return (menu = e->findChild<QMenu*>("menuLitige")) && menu->isVisible(); }));
  QStringList entrees;
  for (QAction* a : menu->actions()) entrees << a->text();
  EXPECT_EQ(entrees, QStringList({"Imprimer Bon de Sortie", "Payer", "Afficher détail", "Supprimer"}));
  entree(menu, "Imprimer Bon de Sortie")->trigger();
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 3; }));
  const QString reimpression = essaiHopital::textePdf(_spool->dialogues.back().pdf);
  // Unlike the slip printed at the discharge, the reprint gives no length of stay; the balance is
  // still on it.
  EXPECT_FALSE(reimpression.contains("Durée"));
  EXPECT_TRUE(reimpression.contains("Solde : 135,00 USD"));

  d = e->_openPayer(e->affiches().value(0));
  ASSERT_TRUE(dialogue("dialoguePayerLitige"));
  EXPECT_EQ(d->findChild<QLineEdit*>("montant")->text(), "135,00");
  essaiHopital::capturer(d, "payer_litige");
  // The field starts with the whole balance. Each bad entry gets its own message and leaves the
  // dialog open, so the loop can go on with the same d.
  for (const auto& [texte, message] :
       {std::pair{QString(""), QString("Montant : montant requis.")},
        std::pair{QString("-3"), QString("Montant : un montant ne peut pas être négatif.")},
        std::pair{QString("abc"), QString("Montant : « abc » n'est pas un nombre.")}}) {
    d->findChild<QLineEdit*>("montant")->setText(texte);
    cliquer(d, "valider");
    EXPECT_EQ(Avis::dernier(), message) << texte.toStdString();
  }
  // More than the balance is allowed, once the excess is named and confirmed: "Corriger" writes nothing.
  const int ventesAvant = essaiHopital::nombre("ventes");
  d->findChild<QLineEdit*>("montant")->setText("150");
  cliquer(d, "valider");
  QDialog* exces = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (exces = dialogue("dialogueExces")) != nullptr; }));
  QStringList textes;
  for (QLabel* l : exces->findChildren<QLabel*>()) textes << l->text();
  EXPECT_TRUE(textes.join('|').contains(
      "(150,00\u00a0USD) dépasse de 15,00\u00a0USD ce qui reste dû (135,00\u00a0USD)"))
      << textes.join('|').toStdString();
  cliquer(exces, "non");
  epuiserEvenements();
  EXPECT_EQ(essaiHopital::nombre("ventes"), ventesAvant);
  EXPECT_TRUE(d->isVisible());
  d->findChild<QLineEdit*>("montant")->setText("135");
  cliquer(d, "valider");
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "ImprimerScreen"; }));
  const QString facture = PreferencesStore::instance().texte("facture");
  EXPECT_EQ(PreferencesStore::instance().texte("client"), "Kabila Marie");
  // The new invoice number reaches the receipt screen through the preferences, and the same number
  // must lead to exactly one sale.
  const Rows ligne = essaiHopital::lignes("ventes", "facture = '" + facture + "'");
  ASSERT_EQ(ligne.size(), 1);
  EXPECT_EQ(ligne[0].value("produit").toString(), "Paiement Litige hospitalisation");
  EXPECT_EQ(_sons->sons().last(), "livechat");
  EXPECT_TRUE(e->affiches().isEmpty());
  // Marie's balance is now 0 and what remains is 100 - 120 = -20, so the title can be negative
  // above an empty list.
  EXPECT_EQ(e->findChild<QLabel*>("totalLitiges")->text(), "-20,00\u00a0USD");
}

// Only an Admin deletes, the others are told why and the question stays; the detail shows NULL as null.
TEST_F(LitigeHopitalTest, SuppressionEtDetail) {
  const qint64 id = autreLitige(80, 10, "Mbuyi");
  PreferencesStore::instance().setString("role", "Caissier");
  auto* e = qobject_cast<LitigeHopitalScreen*>(_nav->push("LitigeHopitalScreen"));
  ASSERT_TRUE(e);
  // Added after the screen has loaded, so _initDatabase() is called to bring it into the list.
  autreLitige(300, 50, "Kabila Marie");
  e->_initDatabase();
  essaiHopital::capturer(_nav, "litiges");
  QDialog* det = e->_showDetailDialog(e->affiches().value(0));
  ASSERT_TRUE(dialogue("dialogueDetailLitige"));
  // autreLitige() gives no user, so that column is the NULL being shown.
  EXPECT_EQ(det->findChild<QLabel*>("valeur_user")->text(), "null");
  EXPECT_EQ(det->findChild<QLabel*>("valeur_patient")->text(), "Mbuyi");
  essaiHopital::capturer(det, "detail_litige");
  det->accept();

  QDialog* d = e->demanderConfirmationSuppression(id);
  ASSERT_TRUE(dialogue("dialogueSupprimerLitige"));
  cliquer(d, "supprimer");
  EXPECT_EQ(Avis::dernier(),
            "Vous n'êtes pas autorisé à supprimer. Seul Administrateur a cette possibilité.");
  EXPECT_TRUE(ouvert("dialogueSupprimerLitige"));
  d->reject();
  PreferencesStore::instance().setString("role", "Admin");
  // The screen was opened while the role was "Caissier"; this call comes between the change of
  // role and the second attempt, which then succeeds.
  e->lireNombreVentes();
  d = e->demanderConfirmationSuppression(id);
  ASSERT_TRUE(dialogue("dialogueSupprimerLitige"));
  cliquer(d, "supprimer");
  EXPECT_TRUE(attendreQue([e] { return e->affiches().size() == 1; }));
  EXPECT_EQ(essaiHopital::lignes("litigeHopital").value(0).value("status").toString(), "1");
  // The two balances were 80 - 10 = 70 and 300 - 50 = 250; the deleted one no longer counts,
  // although its row stays in the table with status "1".
  EXPECT_EQ(e->findChild<QLabel*>("totalLitiges")->text(), "250,00\u00a0USD");
  d = e->demanderConfirmationSuppression(e->affiches().value(0).value("id").toLongLong());
  ASSERT_TRUE(dialogue("dialogueSupprimerLitige"));
  cliquer(d, "supprimer");
  EXPECT_TRUE(attendreQue([e] { return e->affiches().isEmpty(); }));
  EXPECT_EQ(e->findChild<QLabel*>("totalLitiges")->text(), "0,00\u00a0USD");
  EXPECT_TRUE(e->findChild<QLabel*>("aucunLitige")->isVisible());
}

// The home menu's list goes to an A5 document printer on an A4 page.
TEST_F(LitigeHopitalTest, ListeDesSoinsSurImprimanteA5) {
  ImprimantesChoisies::choisirDocument("BrivexPrinter D-A5");
  menuDashboard::_openBonsdeSortie(_nav);  // the home menu's entry, as raccorderHopital set it
  // With a document printer chosen, the list arrives among the spool's jobs and not among its
  // print dialogs; the first job is the file 1.pdf.
  ASSERT_TRUE(attendreQue([this] { return _spool->travaux().size() == 1; }));
  QFile pdf(QDir(_spool->dossier()).filePath("1.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  QSizeF page;
  EXPECT_TRUE(essaiHopital::textePdf(pdf.readAll(), &page).contains("Liste des soins à administrer"));
  // 595.28 points is the width of A4, 210 mm; an A5 page would measure about 420.
  EXPECT_NEAR(page.width(), 595.28, 1);
}

}  // namespace litigeHopitalTest
