/*
 * Drives the staff management screen through its widgets, on a database for firm M1 and branch S1
 * with the clock pinned. The tests open the screen with ouvrir, which waits for the first load,
 * then act on controls found by object name and check the rows shown, the rows stored and the last
 * notice. Those object names are therefore something the screen has to keep. Rows seeded after the
 * opening appear once charger has run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/personnel/gestion_personnel.h"
#include "secteurs/personnel/raccordement_personnel.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Searches all widgets of the application, so the dialog's parent does not matter. Hidden dialogs
// are skipped, which keeps a closed form that is not yet deleted from being taken for the open
// one; null means that none is showing.
QDialog* dialogueGPT(const QString& nom) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
  return nullptr;
}

// Does nothing unless MERUVA_CAPTURES names a folder, so an ordinary run skips the theme changes
// and the waits.
void capturerGPT(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Lets the new theme be painted before the picture is taken.
    pomper(150);
    QWidget* cible = w->window();
    // A dialog is a top-level widget of its own and would not appear in a grab of the main window,
    // so a visible one is captured instead.
    for (QWidget* haut : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(haut) && haut->isVisible()) cible = haut;
    cible->grab().save(dossier + "/personnel_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
  }
  // The loop ends on the dark theme; the rest of the test expects the light one set by SetUp.
  theme::appliquer(false);
}
}  // namespace

class GestionPersonnelTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("nomsuccursale", "Gombe");
    // With automatic sending on, a background pass could add to the requests that the saving test
    // counts.
    p.setString("auto_sync_active", "non");
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(9, 8, 7)));
    theme::appliquer(false);
    raccorderPersonnel();
    _nav = new Navigateur;
    _nav->resize(1000, 700);
    _nav->show();
  }
  void TearDown() override {
    // A test that stops halfway can leave a dialog open; it is closed before the navigator is
    // deleted.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) w->close();
    delete _nav;
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  GestionPersonnel* ouvrir() {
    auto* e = qobject_cast<GestionPersonnel*>(_nav->push(QStringLiteral("GestionPersonnel")));
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Writes straight to the table, past the form and its checks. The total shown for such a row is
  // salary plus bonus, 1000 + 200.
  static void semer(const QString& nom, const QString& iu, const QString& suc = "S1") {
    DatabaseService::instance().insert("travailleurs", Row{{"nom", nom},
                                                           {"iu", iu},
                                                           {"civilite", "Mme"},
                                                           {"fonction", "Comptable"},
                                                           {"salaire", 1000.0},
                                                           {"prime", 200.0},
                                                           {"devise", "USD"},
                                                           {"idm", "M1"},
                                                           {"id_suc", suc},
                                                           {"status", "0"},
                                                           {"photo", "no"}});
  }
  Navigateur* _nav = nullptr;
};

TEST_F(GestionPersonnelTest, TableauDesHuitCentVingtEtCartesEnDessous) {
  auto* e = ouvrir();
  EXPECT_EQ(e->findChild<QLabel*>("vide")->text(), "Aucun travailleur enregistré");
  capturerGPT(e, "vide");
  semer("Kalala Mbuyi", "250310000012");
  semer("Ngoy", "777");
  // The screen was opened on an empty table, so it has to reload to see the two rows.
  attendre(e->charger());
  auto* pile = e->findChild<QStackedWidget*>();
  _nav->resize(820, 700);
  // The switch between table and cards follows the resize through the event loop, so the events
  // have to run before checking.
  pomper(50);
  ASSERT_GE(e->width(), 820);
  EXPECT_EQ(pile->currentWidget()->objectName(), "tableTravailleurs");
  auto* t = e->findChild<QTableView*>("tableTravailleurs");
  ASSERT_EQ(t->model()->rowCount(), 2);
  EXPECT_EQ(t->model()->index(0, 4).data().toString(), "1200.00 USD");
  EXPECT_EQ(t->model()->index(0, 5).data().toString(), "—");
  capturerGPT(e, "tableau");
  // One pixel less, from 820 to 819, is enough: 820 is the smallest width that still shows the
  // table.
  _nav->resize(_nav->width() - 1, 700);
  pomper(50);
  EXPECT_EQ(e->width(), 819);
  EXPECT_EQ(pile->currentWidget()->objectName(), "cartesTravailleurs");
  capturerGPT(e, "cartes");
  // The search covers the number as well as the name: 12 occurs in 250310000012 and in neither
  // name. The total 1200.00, common to both rows, is not searched, or both would match.
  e->findChild<QLineEdit*>("recherche")->setText("12");
  EXPECT_EQ(e->affiches().size(), 1);
  e->findChild<QLineEdit*>("recherche")->setText("zzz");
  // A search without a match has its own message, distinct from the one for a firm with no staff.
  EXPECT_EQ(e->findChild<QLabel*>("vide")->text(), "Aucun résultat trouvé");
}

TEST_F(GestionPersonnelTest, ChoixDeSuccursaleSeulementPourAdmin) {
  for (const QString role : {"admin", "ADMIN", "Admin", "caissier", ""}) {
    // The role is set before the screen opens, and each turn opens a new one. An empty role gets
    // no branch choice, like a cashier.
    PreferencesStore::instance().setString("role", role);
    auto* e = ouvrir();
    // isVisibleTo asks whether the button would show within the screen, so the answer does not
    // depend on the window itself being on display.
    EXPECT_EQ(e->findChild<QToolButton*>("choixSuccursale")->isVisibleTo(e), role.toLower() == "admin")
        << role.toStdString();
    EXPECT_EQ(e->findChild<QLabel*>("succursale")->text(), "Gombe");
    _nav->back();
  }
}

TEST_F(GestionPersonnelTest, EnregistrementRefuseGardeLaSaisiePuisEnvoi) {
  // This name is taken on purpose: the first save runs into it.
  semer("Kalala", "111111111111");
  auto* e = ouvrir();
  e->findChild<QPushButton*>("ajouterTravailleur")->click();
  QDialog* d = dialogueGPT("formulaireTravailleur");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLineEdit*>("matricule")->text().size(), 12);
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentText(), "USD");
  EXPECT_EQ(d->findChild<QComboBox*>("etatCivil")->currentText(), "Célibataire");
  d->findChild<QLineEdit*>("nom")->setText("Kalala");
  // A decimal comma is accepted; the amount is stored as 1500.5.
  d->findChild<QLineEdit*>("salaire")->setText("1500,50");
  d->findChild<QLineEdit*>("fonction")->setText("Chauffeur");
  capturerGPT(e, "formulaire");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Nom déjà enregistré");
  // After a refusal the form stays open with its contents and an active button, so the user
  // corrects the name alone.
  ASSERT_TRUE(d->isVisible());
  EXPECT_EQ(d->findChild<QLineEdit*>("fonction")->text(), "Chauffeur");
  EXPECT_TRUE(d->findChild<QPushButton*>("enregistrer")->isEnabled());

  d->findChild<QLineEdit*>("nom")->setText("Kalala Jean");
  // The dialog may be deleted once the save succeeds; the QPointer then reads null, where the
  // plain pointer would dangle.
  const QPointer<QDialog> garde(d);
  d->findChild<QPushButton*>("enregistrer")->click();
  // Both conditions are needed, because the new row may be listed while the sending is still under
  // way.
  ASSERT_TRUE(attendreQue([e] { return e->affiches().size() == 2 && !e->occupe(); }));
  // The sheet closes and goes.
  ASSERT_TRUE(attendreQue([&garde] { return !garde || !garde->isVisible(); }));
  const Rows r = DatabaseService::instance().rawQuery("SELECT * FROM travailleurs WHERE nom='Kalala Jean'");
  ASSERT_EQ(r.size(), 1);
  EXPECT_DOUBLE_EQ(r[0].value("salaire").toDouble(), 1500.5);
  EXPECT_EQ(r[0].value("etat").toString(), "no");
  // A single request in all: the refused attempt sent nothing.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_travailleurs.php").size(), 1);
  EXPECT_EQ(Avis::dernier(), "Synchronisation réussie");
}

TEST_F(GestionPersonnelTest, DesactivationApresConfirmation) {
  semer("Kalala", "1");
  auto* e = ouvrir();
  const qint64 id = e->affiches().value(0).value("id").toLongLong();
  bool fini = false;
  // desactiver waits for an answer to its dialog, so blocking on it here would leave nobody to
  // click. It runs alongside the test and the flag tells when it has finished.
  auto t = [](GestionPersonnel* g, qint64 i, bool& f) -> QCoro::Task<> {
    co_await g->desactiver(i);
    f = true;
  }(e, id, fini);
  ASSERT_TRUE(attendreQue([] { return dialogueGPT("dialogueDesactiver") != nullptr; }));
  capturerGPT(e, "desactiver");
  dialogueGPT("dialogueDesactiver")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(e->affiches().isEmpty());
  // The row stays in the table with status 1; it is the screen's list that leaves it out.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT status FROM travailleurs")
                .value(0)
                .value("status")
                .toString(),
            "1");
  EXPECT_EQ(Avis::dernier(), "Travailleur désactivé");
}
