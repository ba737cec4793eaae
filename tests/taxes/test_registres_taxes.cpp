/*
 * Drives the two tax register screens, services and taxpayers, the way a user would: widgets are
 * found by object name, filled and clicked, and the outcome is read from the listed rows, the last
 * notice and SQL counts. The fixture supplies a ready database, a test server, a frozen clock and
 * a navigator onto which each test pushes its screens. Rows, preferences and server behaviours are
 * set before the screen or action that must see them. Saves, exports and imports finish through
 * the event loop, so tests wait on a condition or a task before checking.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "secteurs/taxes/contribuables_taxes_screen.h"
#include "secteurs/taxes/services_taxes_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace registresTaxesTest {

namespace {
void capturer(QWidget* w, const QString& nom) {
  // The sheet over the screen, when one is open.
  capturerImage([w] { return dessusOuFenetre(w)->grab(); }, QStringLiteral("taxes_") + nom, 150);
}

}  // namespace

class RegistresTaxes : public TestServeurEssai {
 protected:
  // The database is opened before preferences are written, and the navigator comes last so that
  // screens start with firm M1, role Admin and the light theme in place. The frozen time,
  // 2026-03-04 09:08:07, is what makes the default taxpayer code predictable.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "role=Admin", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)));
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
  }
  // The screens close before the base fixture takes down what they work on.
  void TearDown() override {
    fermerEcran(_nav);
    TestServeurEssai::TearDown();
  }
  // Pushes a new screen and returns it once its stacked widget has left page 0. The check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value, so a
  // timeout is reported but the screen is still returned.
  template <typename T>
  T* ouvrir() {
    auto* e = new T;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->template findChild<QStackedWidget*>()->currentIndex() != 0; }));
    return e;
  }
  // Inserts one row for firm M1, with at most one extra column. With extra "code_contribuable" the
  // statement becomes INSERT INTO contribuables (nom_contribuable, iu, idm, code_contribuable)
  // VALUES (?, ?, 'M1', ?). Table and column names are concatenated as they are, while the values
  // are bound.
  static void semer(const QString& table, const QString& nomCol, const QString& nom, const QString& iu,
                    const QString& extra = {}, const QString& valeur = {}) {
    QString sql = "INSERT INTO " + table + " (" + nomCol + ", iu, idm" +
                  (extra.isEmpty() ? "" : ", " + extra) + ") VALUES (?, ?, 'M1'" +
                  (extra.isEmpty() ? "" : ", ?") + ")";
    QVariantList args{nom, iu};
    if (!extra.isEmpty()) args << valeur;
    DatabaseService::instance().execute(sql, args);
  }
  // The query must name its count n; a result without that column reads as 0.
  static int compter(const QString& sql) {
    return DatabaseService::instance().rawQuery(sql).value(0).value("n").toInt();
  }
  // Looks for the form right after the click, with no wait, so it must already be open when
  // click() returns. It is null if the button did not open it.
  static QDialog* formulaire(RegistreTaxesScreen* e) {
    e->findChild<QPushButton*>("ajouter")->click();
    QDialog* d = dialogueNomme("formulaireTaxes");
    EXPECT_TRUE(d);
    return d;
  }
  static void repondre(const char* bouton) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueSupprimer") != nullptr; }));
    dialogueNomme("dialogueSupprimer")->findChild<QPushButton*>(bouton)->click();
  }
  Navigateur* _nav = nullptr;
};

// Opens both screens under four roles, eight openings in all. Only the exact text "Admin" brings
// the management buttons: "admin" in lower case counts as an ordinary user.
TEST_F(RegistresTaxes, SeulLeRoleExactAdminGereLesRegistres) {
  semer("services_taxes", "nom_service", "Voirie", "S1");
  semer("contribuables", "nom_contribuable", "Kabongo", "C1", "code_contribuable", "K1");
  for (const QString role : {"Admin", "admin", "User", ""}) {
    // Set before the screen is built, since the buttons are looked up on that new screen.
    PreferencesStore::instance().setString("role", role);
    const bool admin = role == "Admin";
    for (int ecran = 0; ecran < 2; ++ecran) {
      RegistreTaxesScreen* e = ecran == 0
                                   ? static_cast<RegistreTaxesScreen*>(ouvrir<ServicesTaxesScreen>())
                                   : static_cast<RegistreTaxesScreen*>(ouvrir<ContribuablesTaxesScreen>());
      SCOPED_TRACE((e->objectName() + " " + role).toStdString());
      EXPECT_EQ(e->affichees().size(), 1);
      // The buttons must be absent from the widget tree, not merely hidden: findChild would still
      // return a hidden one.
      EXPECT_EQ(e->findChild<QToolButton*>("menuRegistre") != nullptr, admin);
      EXPECT_EQ(e->findChild<QPushButton*>("ajouter") != nullptr, admin);
      EXPECT_EQ(e->findChild<QToolButton*>("modifier") != nullptr, admin);
      EXPECT_EQ(e->findChild<QToolButton*>("supprimer") != nullptr, admin);
      capturer(e, e->objectName() + "_role_" + (role.isEmpty() ? QString("vide") : role));
      // Searching stays open to every role; "zzz" matches neither seeded row, so the list empties.
      e->findChild<QLineEdit*>("recherche")->setText("zzz");
      EXPECT_TRUE(e->affichees().isEmpty());
      _nav->back();
    }
  }
}

TEST_F(RegistresTaxes, ServicesAjoutVideRenommageSuppression) {
  auto* e = ouvrir<ServicesTaxesScreen>();
  EXPECT_TRUE(e->findChild<QLabel*>("vide")->isVisible());
  QDialog* d = formulaire(e);
  // A name of spaces counts as empty: the notice asks for one and the form stays open.
  d->findChild<QLineEdit*>("nom")->setText("   ");
  d->findChild<QPushButton*>("enregistrer")->click();
  EXPECT_EQ(Avis::dernier(), "Nom requis");
  EXPECT_TRUE(d->isVisible());
  // The outer spaces must be gone from the stored name, which is checked below.
  d->findChild<QLineEdit*>("nom")->setText(" Taxe de Marché ");
  capturer(e, "services_formulaire");
  theme::appliquer(true);
  capturer(e, "services_formulaire");
  theme::appliquer(false);
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return e->affichees().size() == 1; }));
  EXPECT_EQ(Avis::dernier(), "Service ajouté");
  // Kept to prove later that renaming changes this row instead of creating another.
  const QString iu = e->affichees()[0]["iu"].toString();
  EXPECT_EQ(e->affichees()[0]["nom_service"].toString(), "Taxe de Marché");

  e->findChild<QToolButton*>("modifier")->click();
  d = dialogueNomme("formulaireTaxes");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLineEdit*>("nom")->text(), "Taxe de Marché");
  d->findChild<QLineEdit*>("nom")->setText("Marché central");
  d->findChild<QPushButton*>("enregistrer")->click();
  // Waits on the notice because the list holds one row both before and after the edit, so its size
  // says nothing.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Service modifié"; }));
  EXPECT_EQ(e->affichees()[0]["iu"].toString(), iu);

  e->findChild<QToolButton*>("supprimer")->click();
  repondre("non");
  // Lets pending work run first, so that a deletion started in spite of "non" would show in the
  // count.
  epuiserEvenements();
  EXPECT_EQ(compter("SELECT COUNT(*) n FROM services_taxes WHERE status='0'"), 1);
  e->findChild<QToolButton*>("supprimer")->click();
  repondre("oui");
  ASSERT_TRUE(attendreQue([e] { return e->affichees().isEmpty(); }));
  EXPECT_EQ(Avis::dernier(), "Service supprimé");
}

// Follows a taxpayer through the form: required fields, default code, duplicate code, search and
// edit.
TEST_F(RegistresTaxes, ContribuablesValidationsCodeParDefautEtDoublon) {
  auto* e = ouvrir<ContribuablesTaxesScreen>();
  QDialog* d = formulaire(e);
  // The code is the frozen time as two-digit year, month, day, hour, minute and second: 26 03 04
  // 09 08 07.
  EXPECT_EQ(d->findChild<QLineEdit*>("code")->text(), "260304090807");
  // The code is already filled in, so the missing name is what stops this save.
  d->findChild<QPushButton*>("enregistrer")->click();
  EXPECT_EQ(Avis::dernier(), "Nom requis");
  d->findChild<QLineEdit*>("nom")->setText("éloi Mukendi");
  d->findChild<QLineEdit*>("code")->setText("  ");
  d->findChild<QPushButton*>("enregistrer")->click();
  EXPECT_EQ(Avis::dernier(), "Code contribuable requis");
  d->findChild<QLineEdit*>("code")->setText("ABC");
  d->findChild<QLineEdit*>("telephone")->setText("0812 345 678");
  d->findChild<QLineEdit*>("categorie")->setText("Commerce");
  d->findChild<QLineEdit*>("adresse")->setText("Av. Lumumba");
  capturer(e, "contribuables_formulaire");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return e->affichees().size() == 1; }));
  // The badge shows the first letter of the name in upper case, accent included: "éloi" gives "É".
  EXPECT_EQ(e->findChild<QLabel*>("badge")->text(), "É");

  d = formulaire(e);
  d->findChild<QLineEdit*>("nom")->setText("Autre");
  d->findChild<QLineEdit*>("code")->setText("ABC");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Code contribuable déjà utilisé"; }));
  EXPECT_TRUE(d->isVisible());
  // A refused save must also release the busy state, or the screen would stay blocked behind the
  // open form.
  EXPECT_FALSE(e->occupe());
  EXPECT_EQ(compter("SELECT COUNT(*) n FROM contribuables"), 1);
  d->close();

  // The phone is searched as typed, spaces included: "345 6" is found inside "0812 345 678" but
  // "345678" is not.
  e->findChild<QLineEdit*>("recherche")->setText("345 6");
  EXPECT_EQ(e->affichees().size(), 1);
  e->findChild<QLineEdit*>("recherche")->setText("345678");
  EXPECT_EQ(e->affichees().size(), 0);

  // The list reads only some columns: the edit form must still get every field.
  e->findChild<QLineEdit*>("recherche")->clear();
  e->findChild<QToolButton*>("modifier")->click();
  d = dialogueNomme("formulaireTaxes");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLineEdit*>("nom")->text(), "éloi Mukendi");
  EXPECT_EQ(d->findChild<QLineEdit*>("categorie")->text(), "Commerce");
  // When editing, the code appears in a label instead of an input, so it can be read but not
  // changed.
  EXPECT_EQ(d->findChild<QLabel*>("codeFixe")->text(), "Code contribuable (non modifiable)\nABC");
  EXPECT_EQ(d->findChild<QLineEdit*>("telephone")->text(), "0812 345 678");
  EXPECT_EQ(d->findChild<QLineEdit*>("adresse")->text(), "Av. Lumumba");
}

TEST_F(RegistresTaxes, ExportImportEtModeEnLigne) {
  semer("services_taxes", "nom_service", "Voirie", "S1");
  auto* e = ouvrir<ServicesTaxesScreen>();
  attendre(e->exporter());
  EXPECT_EQ(Avis::dernier(), "1 service(s) exporté(s)");
  // The test server gives back the service exported just before, hence a count of 1.
  attendre(e->importer());
  EXPECT_EQ(Avis::dernier(), "1 service(s) importé(s)");
  _nav->back();

  auto* c = ouvrir<ContribuablesTaxesScreen>();
  attendre(c->importer());
  // An empty register on the server is a successful import of 0, not an error.
  EXPECT_EQ(Avis::dernier(), "0 contribuable(s) importé(s)");
  _nav->back();

  PreferencesStore::instance().setString("internet_only", "oui");
  const QString chemin = "/meruva/mob/api_taxes_mobile.php";
  serveurEssai().setComportement(chemin, {0, 500, "x"});
  // Pushed by hand instead of through ouvrir(), because the event to wait for here is the failure
  // notice.
  e = new ServicesTaxesScreen;
  _nav->push(e);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Erreur chargement"); }));
  EXPECT_EQ(Avis::dernier(), "Erreur chargement: Exception: HTTP 500");
  attendre(e->exporter());
  EXPECT_EQ(Avis::dernier(), "Données déjà en mode en ligne");
  // A failed load must not prevent adding: the form still opens, and when the save fails too it
  // stays open with the typed name.
  QDialog* d = formulaire(e);
  d->findChild<QLineEdit*>("nom")->setText("Parking");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur: Exception: HTTP 500"; }));
  EXPECT_TRUE(d->isVisible());
  serveurEssai().effacerComportements();
  _nav->back();

  // HTTP 200 can still carry a refusal. With status "error" and no message, the text falls back to
  // "Erreur".
  serveurEssai().setComportement(chemin, {0, 200, R"({"status":"error"})", "application/json", 1});
  c = new ContribuablesTaxesScreen;
  _nav->push(c);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur: Exception: Erreur"; }));
  attendre(c->importer());
  EXPECT_EQ(Avis::dernier(), "Déjà en mode en ligne");
}

TEST_F(RegistresTaxes, RequeteSansReponseAbandonneeApres15Secondes) {
  horloge::simulerDelais(true);  // the time-out runs only when the test moves the clock
  PreferencesStore::instance().setString("internet_only", "oui");
  // Opened before the slow answer is set, so that the loading itself is not held up.
  auto* e = ouvrir<ServicesTaxesScreen>();
  // The answer would take 60000 ms, well past the 15-second limit, so the time-out must come
  // first.
  serveurEssai().setComportement("/meruva/mob/api_taxes_mobile.php", {60000, 0, {}, {}, 1});
  QDialog* d = formulaire(e);
  d->findChild<QLineEdit*>("nom")->setText("Parking");
  d->findChild<QPushButton*>("enregistrer")->click();
  // Just short of the limit the save still waits.
  ASSERT_TRUE(expirerRequetes(14999));
  epuiserEvenements();
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);
  EXPECT_TRUE(e->occupe());
  // 14999 ms plus this one makes exactly 15000, the moment the request is given up.
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Délai d’attente de la requête dépassé");
  EXPECT_TRUE(d->isVisible());
}

TEST_F(RegistresTaxes, CoucheDAttenteEtThemeSombre) {
  theme::appliquer(true);
  semer("contribuables", "nom_contribuable", "Kabongo", "C1", "code_contribuable", "K1");
  auto* e = ouvrir<ContribuablesTaxesScreen>();
  capturer(e, "contribuables_admin");
  auto* s = ouvrir<ServicesTaxesScreen>();
  capturer(s, "services_admin");
  _nav->back();
  QDialog* d = formulaire(e);
  capturer(e, "contribuables_formulaire");
  d->close();
  // The 400 ms delay keeps the export running long enough to see the waiting layer.
  serveurEssai().setComportement("/meruva/mob/api_taxes_mobile.php", {400, 0});
  bool fini = false;
  // The screen and the flag are parameters, not captures: a coroutine keeps its parameters in its
  // frame, while captures would die with the temporary lambda at the first suspension. The flag is
  // held by reference, so it must outlive the export.
  auto t = [](RegistreTaxesScreen* s, bool& f) -> QCoro::Task<> {
    co_await s->exporter();
    f = true;
  }(e, fini);
  ASSERT_TRUE(attendreQue([e] { return e->occupe(); }));
  EXPECT_TRUE(e->findChild<QWidget*>("voileTaxes")->isVisible());
  capturer(e, "contribuables_attente");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(e->findChild<QWidget*>("voileTaxes")->isVisible());
  theme::appliquer(false);
}

// A long register holds all its rows at once but draws their cards in batches as the list is
// scrolled.
TEST_F(RegistresTaxes, GrandRegistreDessineParTranchesAuDefilement) {
  DatabaseService::instance().transaction([](Executor& ex) {
    for (int i = 0; i < 150; ++i)
      ex.execute(
          "INSERT INTO contribuables (nom_contribuable, code_contribuable, idm, iu) VALUES (?, ?, 'M1', ?)",
          {QString("Nom %1").arg(i, 3, 10, QChar('0')), QString("K%1").arg(i), QString("I%1").arg(i)});
  });
  auto* e = ouvrir<ContribuablesTaxesScreen>();
  EXPECT_EQ(e->affichees().size(), 150);
  const auto cartes = [e] { return e->findChildren<QFrame*>("carte").size(); };
  EXPECT_LT(cartes(), 150);
  auto* barre = e->findChild<QScrollArea*>("liste")->verticalScrollBar();
  // Pending events run first so that the scroll range takes in the cards just added. Five turns at
  // most, so a list that stops growing fails the test instead of hanging it.
  for (int i = 0; i < 5 && cartes() < 150; ++i) {
    epuiserEvenements();
    barre->setValue(barre->maximum());
  }
  EXPECT_EQ(cartes(), 150);
  // Names are padded to three digits, so "Nom 14" matches "Nom 140" to "Nom 149", ten cards, and
  // not "Nom 014".
  e->findChild<QLineEdit*>("recherche")->setText("Nom 14");
  EXPECT_EQ(cartes(), 10);
}

}  // namespace registresTaxesTest
