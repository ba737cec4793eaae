#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/personnel/gestion_personnel.h"
#include "secteurs/personnel/liste_travailleurs.h"
#include "secteurs/personnel/personnel_service.h"
#include "secteurs/personnel/raccordement_personnel.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace gestionPersonnelTest {

namespace {
// Returns before doing anything unless MERUVA_CAPTURES is set, so a normal run skips the grabs.
// The deferred deletions flushed here are skipped too, so no check in a test may count on them.
void capturer(QWidget* w, const QString& nom) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
  // Veils of closed pickers go on the next loop turn; clicks from the test body come before any.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  capturerDessusDeuxThemes(w, QStringLiteral("personnel_") + nom, 150, false, false);
}

// A picture of one colour where the avatars look for it.
void image(const QString& chemin, QColor couleur) {
  QImage i(80, 80, QImage::Format_RGB32);
  i.fill(couleur);
  // ASSERT leaves this helper, not the test that called it: a failed save is recorded as a
  // failure, but the caller carries on without its picture.
  ASSERT_TRUE(i.save(chemin, "JPG"));
}

// Avatars are painted in column 0 and are not widgets, so the colour is read from a grab of the
// viewport. The row has to be scrolled into view, since the grab covers just the visible part.
QColor centreAvatar(QTableView* t, int rang) {
  const QPoint c = t->visualRect(t->model()->index(rang, 0)).center();
  return t->viewport()->grab().toImage().pixelColor(c);
}

// JPEG is lossy, so a file filled with Qt::red may not come back as exactly 255, 0, 0. The margins
// accept such drift and still reject the other avatars and the background.
bool rouge(const QColor& c) { return c.red() > 200 && c.green() < 70 && c.blue() < 70; }

// The row buttons are painted, so findChild cannot reach them. The list's own zoneBouton gives the
// rectangle, in viewport coordinates, and a real mouse click goes to its centre; an invalid
// rectangle fails here rather than clicking at a meaningless point. It takes table and card view
// alike, through their common base class.
void cliquer(QAbstractItemView* v, int rang, listeTravailleurs::Bouton b) {
  const QRect z = listeTravailleurs::zoneBouton(v, rang, b);
  ASSERT_TRUE(z.isValid());
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, z.center());
}

// Every message still shown, oldest first as far as the stack tells.
QStringList avis() {
  QStringList t;
  // Looks through the widgets of the whole application, since Avis::dernier() returns a single
  // message while one save can raise several.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* l = qobject_cast<QLabel*>(w); l && l->objectName() == "avis") t << l->text();
  return t;
}

// The line of a branch sheet whose id (or "toutes") is `cle`.
QListWidgetItem* ligneSuccursale(QListWidget* l, const QString& cle) {
  // The branch key sits in the item's AccessibleTextRole, apart from the displayed name. An
  // unknown key gives nullptr, which the caller has to test.
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->data(Qt::AccessibleTextRole).toString() == cle) return l->item(i);
  return nullptr;
}
}  // namespace

// Fixture shared by the tests below. Those that need another role, currency or online mode change
// the preferences before calling ouvrir(), so that the screen is built with them.
class GestionPersonnelTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "nomsuccursale=Gombe", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(9, 8, 7)));
    theme::appliquer(false);
    raccorderPersonnel();
    // The card designer lives in another domain: here it only keeps what it was given.
    Pages::enregistrer("CarteTravailleurScreen", [this](const QVariantMap& a) {
      // Kept so that a test can check what the staff screen handed over, without building the real
      // card page.
      _argsCarte = a;
      return new QWidget;
    });
    for (const char* nom : {"PresencesTravailleurScreen", "SortiesTravailleurScreen"})
      Pages::enregistrer(nom, [this](const QVariantMap& a) {
        _argsEcran = a;
        return new QWidget;
      });
    _nav = ouvrirNavigateur(1000, 700);
  }
  void TearDown() override {
    fermerDialogues();
    // Dialogs are closed first, then the navigator is deleted with its pages, while the base
    // fixture is still in place; its TearDown comes last.
    delete _nav;
    // The factories captured this and write into the fixture's fields. GoogleTest creates a new
    // fixture object for each test, so a factory left registered would later write into a
    // destroyed one.
    for (const char* nom :
         {"CarteTravailleurScreen", "PresencesTravailleurScreen", "SortiesTravailleurScreen"})
      Pages::retirer(nom);
    // The frozen time belongs to horloge and not to the fixture, so it would otherwise carry over
    // into later tests.
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Returns once the first load has ended, so affiches() can be read straight away. EXPECT is used
  // because ASSERT macros need a function returning void.
  GestionPersonnel* ouvrir() {
    auto* e = qobject_cast<GestionPersonnel*>(_nav->push(QStringLiteral("GestionPersonnel")));
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Writes straight to the local table, without telling a screen that is already open. Status "0"
  // marks an active worker, and deactivating turns it into "1". The amounts, 1000 of salary and
  // 200 of bonus, are the ones that later show as a total of 1200.
  static void semer(const QString& nom, const QString& iu, const QString& suc = "S1",
                    const QString& photo = "no") {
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
                                                           {"photo", photo}});
  }
  Navigateur* _nav = nullptr;
  // Arguments of the last page opened: one map for the card page, one shared by the two attendance
  // pages, where the second opening overwrites the first.
  QVariantMap _argsCarte, _argsEcran;
};

// Checks the width at which the table gives way to cards, the formatting of the total and the
// search on the matricule.
TEST_F(GestionPersonnelTest, TableauDesHuitCentVingtEtCartesEnDessous) {
  auto* e = ouvrir();
  EXPECT_EQ(e->findChild<QLabel*>("vide")->text(), "Aucun travailleur enregistré");
  capturer(e, "vide");
  semer("Kalala Mbuyi", "250310000012");
  semer("Ngoy", "777");
  // The two rows were inserted behind the open screen's back, so it has to be told to reload.
  attendre(e->charger());
  auto* pile = e->findChild<QStackedWidget*>();
  _nav->resize(820, 700);
  epuiserEvenements();
  ASSERT_GE(e->width(), 820);
  EXPECT_EQ(pile->currentWidget()->objectName(), "tableTravailleurs");
  auto* t = e->findChild<QTableView*>("tableTravailleurs");
  ASSERT_EQ(t->model()->rowCount(), 2);
  // 1000 + 200 gives 1200, written with a narrow no-break space (U+202F) between thousands and a
  // no-break space (U+00A0) before the currency. Ordinary spaces look much the same but would fail
  // the comparison.
  EXPECT_EQ(t->model()->index(0, 4).data().toString(), QString("1") + QChar(0x202F) + "200,00\u00a0USD");
  EXPECT_EQ(t->model()->index(0, 5).data().toString(), "—");
  capturer(e, "tableau");
  // One pixel less than before. Together with the 819 expected below, this shows that the page was
  // exactly 820 wide: the table still holds at 820 and the cards start at 819.
  _nav->resize(_nav->width() - 1, 700);
  epuiserEvenements();
  EXPECT_EQ(e->width(), 819);
  EXPECT_EQ(pile->currentWidget()->objectName(), "cartesTravailleurs");
  capturer(e, "cartes");
  // "12" is found in the matricule 250310000012 and in neither the name nor the matricule of Ngoy,
  // 777, so one row is left.
  e->findChild<QLineEdit*>("recherche")->setText("12");
  EXPECT_EQ(e->affiches().size(), 1);
  e->findChild<QLineEdit*>("recherche")->setText("zzz");
}

// The branch picker depends on the role compared without regard to case: three spellings of admin
// show it, while "caissier" and an empty role hide it. The current branch name stays visible in
// all five cases.
TEST_F(GestionPersonnelTest, ChoixDeSuccursaleSeulementPourAdmin) {
  for (const QString role : {"admin", "ADMIN", "Admin", "caissier", ""}) {
    PreferencesStore::instance().setString("role", role);
    auto* e = ouvrir();
    // isVisibleTo(e) asks whether the button would show if the page did, so the result does not
    // depend on whether the page itself is on screen.
    EXPECT_EQ(e->findChild<QToolButton*>("choixSuccursale")->isVisibleTo(e), role.toLower() == "admin")
        << role.toStdString();
    EXPECT_EQ(e->findChild<QLabel*>("succursale")->text(), "Gombe");
    // Leaves the page so that the next turn builds a new one under the next role.
    _nav->back();
  }
}

// Saves the same form twice. The first attempt uses a name already in the table and must leave the
// sheet open with its text; the second changes the name alone and must go through to the table and
// the server.
TEST_F(GestionPersonnelTest, EnregistrementRefuseGardeLaSaisiePuisEnvoi) {
  semer("Kalala", "111111111111");
  auto* e = ouvrir();
  e->findChild<QPushButton*>("ajouterTravailleur")->click();
  QDialog* d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  // A matricule of 12 characters is already proposed before anything is typed.
  EXPECT_EQ(d->findChild<QLineEdit*>("matricule")->text().size(), 12);
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentText(), "FC");  // the firm's, none set
  EXPECT_EQ(d->findChild<QComboBox*>("etatCivil")->currentText(), "Célibataire");
  d->findChild<QLineEdit*>("nom")->setText("Kalala");
  // Typed with a decimal comma; the row read back below must hold 1500.5 as a number.
  d->findChild<QLineEdit*>("salaire")->setText("1500,50");
  d->findChild<QLineEdit*>("fonction")->setText("Chauffeur");
  capturer(e, "formulaire");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Nom déjà enregistré");
  ASSERT_TRUE(d->isVisible());
  EXPECT_EQ(d->findChild<QLineEdit*>("fonction")->text(), "Chauffeur");
  // The button has to come back to life after the refusal, otherwise the corrected form could not
  // be sent.
  EXPECT_TRUE(d->findChild<QPushButton*>("enregistrer")->isEnabled());

  d->findChild<QLineEdit*>("nom")->setText("Kalala Jean");
  // Once accepted, the sheet may be deleted as well as hidden. The QPointer turns null in that
  // case, where the raw pointer would dangle in the wait below.
  const QPointer<QDialog> garde(d);
  d->findChild<QPushButton*>("enregistrer")->click();
  // Two conditions are needed: the new row can be listed while the save is still busy, and the
  // request count and final message are checked just after.
  ASSERT_TRUE(attendreQue([e] { return e->affiches().size() == 2 && !e->occupe(); }));
  // The sheet closes and goes.
  ASSERT_TRUE(attendreQue([&garde] { return !garde || !garde->isVisible(); }));
  const Rows r = DatabaseService::instance().rawQuery("SELECT * FROM travailleurs WHERE nom='Kalala Jean'");
  ASSERT_EQ(r.size(), 1);
  EXPECT_DOUBLE_EQ(r[0].value("salaire").toDouble(), 1500.5);
  EXPECT_EQ(r[0].value("etat").toString(), "no");
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_travailleurs.php").size(), 1);
  EXPECT_EQ(Avis::dernier(), "Synchronisation réussie");
}

// The one currency list, the firm's proposed for a new worker; a stored salary shows as typed and
// is saved back unchanged.
TEST_F(GestionPersonnelTest, DevisesDeLaFirmeEtSalaireCommeTape) {
  // Stored in lower case on purpose: the form must still select the "USD" entry of its list.
  PreferencesStore::instance().setString("devise", "usd");
  semer("Kalala", "111111111111");
  auto* e = ouvrir();
  e->ouvrirFormulaire();
  QDialog* d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  auto* devise = d->findChild<QComboBox*>("devise");
  QStringList offertes;
  for (int i = 0; i < devise->count(); ++i) offertes << devise->itemText(i);
  EXPECT_EQ(offertes, QStringList({"FC", "USD", "EURO", "FCFA"}));
  EXPECT_EQ(devise->currentText(), "USD");
  EXPECT_EQ(d->findChild<QLineEdit*>("salaire")->text(), "");
  // Closed before the second form opens, because dialogueNomme finds a dialog by its name and both
  // carry the same one.
  d->close();

  Row l = e->affiches().value(0);
  // Changes a copy of the row, as text; the table still holds 1000. The form shows 18 000,50, so
  // finding 18000.5 in the table after saving proves that the displayed text was parsed back,
  // thousands separator included.
  l["salaire"] = "18000.5";
  e->ouvrirFormulaire(l);
  d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLineEdit*>("salaire")->text(), QString("18") + QChar(0x202F) + "000,50");
  EXPECT_EQ(d->findChild<QLineEdit*>("prime")->text(), "200,00");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));
  const Rows r =
      DatabaseService::instance().rawQuery("SELECT salaire, prime FROM travailleurs WHERE iu='111111111111'");
  ASSERT_EQ(r.size(), 1);
  EXPECT_DOUBLE_EQ(r[0].value("salaire").toDouble(), 18000.5);
  EXPECT_DOUBLE_EQ(r[0].value("prime").toDouble(), 200);
}

// Deactivating asks for confirmation, removes the worker from the list and keeps the row in the
// table with status "1".
TEST_F(GestionPersonnelTest, DesactivationApresConfirmation) {
  semer("Kalala", "1");
  auto* e = ouvrir();
  const qint64 id = e->affiches().value(0).value("id").toLongLong();
  bool fini = false;
  // The values are passed as parameters because a coroutine copies its parameters into its frame.
  // Captures would live in the lambda object, a temporary already gone when the coroutine resumes
  // after the dialog. The flag is passed by reference, so fini has to outlive the coroutine.
  auto t = [](GestionPersonnel* g, qint64 i, bool& f) -> QCoro::Task<> {
    co_await g->desactiver(i);
    f = true;
  }(e, id, fini);
  // The coroutine is now suspended on the question; t must stay alive until fini is set, since it
  // holds the running task.
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueDesactiver") != nullptr; }));
  capturer(e, "desactiver");
  dialogueNomme("dialogueDesactiver")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(e->affiches().isEmpty());
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT status FROM travailleurs")
                .value(0)
                .value("status")
                .toString(),
            "1");
  EXPECT_EQ(Avis::dernier(), "Travailleur désactivé");
}

// Follows painted rows through both views. Kalala is row 0 without a photo, Ngoy row 1 with a red
// one, so an action applied to the wrong row shows up in the matricule it carries.
TEST_F(GestionPersonnelTest, ListePeinteBoutonsPhotoEtClavier) {
  const QString photo = personnel::dossierPhotos() + "/trav_1.jpg";
  image(photo, Qt::red);
  semer("Kalala Mbuyi", "111111111111");
  semer("Ngoy", "222222222222", "S1", photo);
  auto* e = ouvrir();
  auto* t = e->findChild<QTableView*>("tableTravailleurs");
  ASSERT_TRUE(t->isVisible());
  // Row 0 is the control: a red pixel there would mean that the colour comes from something other
  // than the photo.
  EXPECT_FALSE(rouge(centreAvatar(t, 0)));
  EXPECT_TRUE(rouge(centreAvatar(t, 1)));

  // Each painted button acts on its own row.
  cliquer(t, 1, listeTravailleurs::Modifier);
  QDialog* d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLineEdit*>("matricule")->text(), "222222222222");
  // The matricule can be typed for a new worker, but is locked when an existing one is edited.
  EXPECT_TRUE(d->findChild<QLineEdit*>("matricule")->isReadOnly());
  d->close();
  cliquer(t, 0, listeTravailleurs::Carte);
  EXPECT_EQ(_nav->courant()->objectName(), "CarteTravailleurScreen");
  EXPECT_EQ(_argsCarte.value("travailleur").toMap().value("iu").toString(), "111111111111");
  _nav->back();
  cliquer(t, 0, listeTravailleurs::Desactiver);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueDesactiver") != nullptr; }));
  // Refusing must leave Kalala active; the single row left at the end of the test confirms it.
  dialogueNomme("dialogueDesactiver")->findChild<QPushButton*>("non")->click();
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueDesactiver") == nullptr; }));

  // The cards: the same model narrowed by the search, the same actions, Enter edits.
  _nav->resize(700, 700);
  epuiserEvenements();
  auto* c = e->findChild<QListView*>("cartesTravailleurs");
  ASSERT_TRUE(c->isVisible());
  e->findChild<QLineEdit*>("recherche")->setText("2222");
  ASSERT_EQ(c->model()->rowCount(), 1);
  // The search leaves Ngoy alone, at position 0 of the cards although he was row 1 of the table.
  // The button must therefore go by the filtered model: using the full list would hand over
  // Kalala's matricule.
  cliquer(c, 0, listeTravailleurs::Carte);
  EXPECT_EQ(_argsCarte.value("travailleur").toMap().value("iu").toString(), "222222222222");
  _nav->back();
  epuiserEvenements();
  c->setFocus();
  // The key press and the action triggered further down name no row, so the current index has to
  // be set first.
  c->setCurrentIndex(c->model()->index(0, 0));
  QTest::keyClick(c, Qt::Key_Return);
  d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLineEdit*>("nom")->text(), "Ngoy");
  d->close();
  c->findChild<QAction*>("desactiver")->trigger();
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueDesactiver") != nullptr; }));
  dialogueNomme("dialogueDesactiver")->findChild<QPushButton*>("oui")->click();
  // The reload shows every loaded row again, the search text aside.
  ASSERT_TRUE(attendreQue([e] { return !e->occupe() && e->affiches().size() == 1; }));
  EXPECT_EQ(c->model()->index(0, 3).data().toString(), "111111111111");
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT status FROM travailleurs WHERE iu='222222222222'")
                .value(0)
                .value("status")
                .toString(),
            "1");
}

// Goes through loading, adding, a refusal, a rejected photo and deactivation in online mode. The
// server has its own table, seeded apart, and the local one must still be empty at the end.
TEST_F(GestionPersonnelTest, EnLigneChaqueActionAuServeurLaTableLocaleIntacte) {
  PreferencesStore::instance().setString("internet_only", "oui");
  const QString chemin = QString::fromLatin1(personnel::kChemin);
  const QString images = serveurEssai().dossier() + "/images_travailleurs";
  QDir().mkpath(images);
  image(images + "/trav_9.jpg", Qt::red);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.rawInsert(
        "INSERT INTO essai_travailleurs (nom, iu, civilite, fonction, salaire, prime, devise, idm, id_suc, "
        "status, photo) VALUES ('Serveur Un', '900000000001', 'Mr', 'Agent', 1000, '200,5', 'USD', 'M1', "
        "'S1', '0', 'trav_9.jpg')");
  });
  auto* e = ouvrir();
  auto* t = e->findChild<QTableView*>("tableTravailleurs");
  ASSERT_EQ(e->affiches().size(), 1);
  // The bonus is stored on the server as the text '200,5', with a comma. It must still be added as
  // a number: 1000 + 200.5 gives 1 200,50.
  EXPECT_EQ(t->model()->index(0, 4).data().toString(), QString("1") + QChar(0x202F) + "200,50\u00a0USD");
  // The server's photo is fetched once, then drawn from memory.
  ASSERT_TRUE(attendreQue([t] { return rouge(centreAvatar(t, 0)); }));
  // Without this extra paint, a count of one request would say nothing about the picture being
  // reused.
  t->viewport()->repaint();
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/images_travailleurs/trav_9.jpg").size(), 1);

  // A new worker with a picked photo: added, then the photo sent under the typed matricule.
  const QString choisie = dossier() + "/choisie.jpg";
  // Blue, to tell the picked picture from the red one served for the first worker.
  image(choisie, Qt::blue);
  e->findChild<QPushButton*>("ajouterTravailleur")->click();
  QDialog* d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  d->findChild<QLineEdit*>("matricule")->setText("900000000002");
  d->findChild<QLineEdit*>("nom")->setText("En ligne");
  d->findChild<QLineEdit*>("salaire")->setText("800,25");
  // Sets the picked file directly, in place of a file dialog.
  e->setPhotoChoisie(choisie);
  // The picked picture shows in the form at once.
  auto* avatar = d->findChild<QPushButton*>("choisirPhoto");
  const QColor apercu = avatar->grab().toImage().pixelColor(avatar->rect().center());
  EXPECT_TRUE(apercu.blue() > 200 && apercu.red() < 70) << apercu.name().toStdString();
  d->findChild<QPushButton*>("enregistrer")->click();
  // Waits for the reload as well as the save, because the list of actions checked next includes
  // the final "get".
  ASSERT_TRUE(attendreQue([e] { return e->affiches().size() == 2 && !e->occupe() && !e->chargement(); }));
  QStringList actions;
  for (const RequeteHttp& q : serveurEssai().requetesRecues(chemin)) actions << q.valeur("action");
  // The first "get" is the opening of the screen. The photo follows the accepted add, and the list
  // is then read again from the server.
  EXPECT_EQ(actions, QStringList({"get", "add", "upload_photo", "get"}));
  const QList<RequeteHttp> q = serveurEssai().requetesRecues(chemin);
  const QJsonObject ajout = QJsonDocument::fromJson(q[1].valeur("data").toUtf8()).object();
  EXPECT_EQ(ajout.value("nom").toString(), "En ligne");
  EXPECT_DOUBLE_EQ(ajout.value("salaire").toDouble(), 800.25);
  EXPECT_EQ(ajout.value("id_suc").toString(), "S1");
  // The add itself announces no photo; the picture travels in the separate upload, tied to the
  // worker by matricule and firm.
  EXPECT_EQ(ajout.value("photo").toString(), "no");
  EXPECT_EQ(q[2].valeur("matricule"), "900000000002");
  EXPECT_EQ(q[2].valeur("idm"), "M1");
  ASSERT_EQ(q[2].fichiers.size(), 1);
  EXPECT_EQ(q[2].fichiers[0].champ, "photo");
  QFile f(choisie);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The uploaded bytes must equal the file on disk, which rules out a new compression on the way.
  EXPECT_EQ(q[2].fichiers[0].contenu, f.readAll());
  // The push reads the local table, empty on this device.
  EXPECT_TRUE(avis().contains("Travailleur ajouté"));
  EXPECT_EQ(Avis::dernier(), "Erreur export: Exception: Aucune donnée");

  // A refused add keeps the sheet and what was typed; a refused photo says so.
  serveurEssai().oublierRequetes();
  e->findChild<QPushButton*>("ajouterTravailleur")->click();
  d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  d->findChild<QLineEdit*>("nom")->setText("Refusé");
  // The prepared refusal serves one request: the second click on the same sheet, further down,
  // gets the server's ordinary answer.
  serveurEssai().setComportement(
      chemin, {0, 200, R"({"status":"error","message":"Matricule pris"})", "application/json", 1});
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Matricule pris");
  ASSERT_TRUE(d->isVisible());
  EXPECT_EQ(d->findChild<QLineEdit*>("nom")->text(), "Refusé");
  const QString vide = dossier() + "/vide.jpg";
  // The temporary QFile closes at the end of the statement and leaves a file of zero bytes, which
  // the server refuses as a missing photo.
  QFile(vide).open(QIODevice::WriteOnly);
  e->setPhotoChoisie(vide);
  d->findChild<QPushButton*>("enregistrer")->click();
  // The third worker is listed even though the photo failed: the refused upload does not undo the
  // accepted add.
  ASSERT_TRUE(attendreQue([e] { return e->affiches().size() == 3 && !e->occupe() && !e->chargement(); }));
  EXPECT_TRUE(avis().contains("Photo : Aucune photo reçue")) << avis().join(" | ").toStdString();

  // Deactivating from the table goes to the server too.
  serveurEssai().oublierRequetes();
  cliquer(t, 0, listeTravailleurs::Desactiver);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueDesactiver") != nullptr; }));
  dialogueNomme("dialogueDesactiver")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([e] { return e->affiches().size() == 2 && !e->occupe(); }));
  const QList<RequeteHttp> r = serveurEssai().requetesRecues(chemin);
  ASSERT_FALSE(r.isEmpty());
  // The log was cleared just before the click, so the first entry is the deactivation, sent to the
  // server as "delete".
  EXPECT_EQ(r[0].valeur("action"), "delete");
  EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM travailleurs").isEmpty());
}

// Puts one worker in each of two branches, so that the number of rows and the name shown tell
// which filter is in force.
TEST_F(GestionPersonnelTest, ChoixDeLaSuccursaleRecharge) {
  PreferencesStore::instance().setString("role", "Admin");
  for (const auto& [id, nom] : {std::pair{"S1", "Gombe"}, std::pair{"S2", "Limete"}})
    DatabaseService::instance().insert("succursal",
                                       Row{{"id_suc", id}, {"nom_succursal", nom}, {"idm", "M1"}});
  semer("Kalala", "1");
  semer("Mbuyi", "2", "S2");
  auto* e = ouvrir();
  ASSERT_EQ(e->affiches().size(), 1);
  // Opens the branch sheet and picks the line with this key, or dismisses the sheet when the key
  // is empty. It returns after the sheet has closed and loading has ended, so the list can be
  // checked at once.
  const auto choisir = [&](const QString& cle) {
    e->findChild<QToolButton*>("choixSuccursale")->click();
    EXPECT_TRUE(attendreQue([] { return dialogueNomme("feuilleSuccursales") != nullptr; }));
    QDialog* f = dialogueNomme("feuilleSuccursales");
    // EXPECT does not stop the lambda, so a missing sheet has to be caught here before it is used.
    if (!f) return;
    if (cle == "S2") capturer(e, "succursales");
    auto* liste = f->findChild<QListWidget*>("listeSuccursales");
    if (cle.isEmpty()) {
      f->reject();
    } else {
      QListWidgetItem* ligne = ligneSuccursale(liste, cle);
      ASSERT_TRUE(ligne);
      QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(ligne).center());
    }
    EXPECT_TRUE(attendreQue([] { return dialogueNomme("feuilleSuccursales") == nullptr; }));
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
  };
  choisir("S2");
  EXPECT_EQ(e->findChild<QLabel*>("succursale")->text(), "Limete");
  ASSERT_EQ(e->affiches().size(), 1);
  EXPECT_EQ(e->affiches()[0].value("nom").toString(), "Mbuyi");
  choisir("toutes");
  EXPECT_EQ(e->findChild<QLabel*>("succursale")->text(), "Toutes les succursales");
  EXPECT_EQ(e->affiches().size(), 2);
  // Dismissed: nothing changes.
  choisir("");
  // An empty idSucAffiche stands for all branches. It was left so by "toutes", and closing the
  // sheet without a choice must not put a branch back.
  EXPECT_TRUE(e->contexte().idSucAffiche.isEmpty());
  EXPECT_EQ(e->affiches().size(), 2);
}

// Compares the two ways to the card page, one chosen worker or the whole filtered list, after
// checking that an empty list gives a message and opens nothing.
TEST_F(GestionPersonnelTest, CarteDUnTravailleurEtCartesDeLaListeFiltree) {
  auto* e = ouvrir();
  e->choisirPourCarte();
  EXPECT_EQ(Avis::dernier(), "Aucun travailleur enregistré.");
  EXPECT_FALSE(dialogueNomme("choixCarte"));
  e->imprimerCartesMasse();
  EXPECT_EQ(Avis::dernier(), "Aucun travailleur à imprimer.");
  EXPECT_EQ(_nav->courant(), e);

  semer("Kalala", "111");
  semer("Mbuyi", "1122");
  semer("Ngoy", "333");
  attendre(e->charger());
  // "11" is found in 111 and 1122 but not in 333, so two of the three workers remain for both ways
  // of printing.
  e->findChild<QLineEdit*>("recherche")->setText("11");
  ASSERT_EQ(e->affiches().size(), 2);
  e->choisirPourCarte();
  QDialog* d = dialogueNomme("choixCarte");
  ASSERT_TRUE(d);
  auto* liste = d->findChild<QListWidget*>("listeCarte");
  ASSERT_EQ(liste->count(), 2);
  EXPECT_EQ(liste->item(1)->text(), "🪪  Mme Mbuyi\nComptable · Mat. 1122");
  capturer(e, "choix_carte");
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(1)).center());
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "CarteTravailleurScreen"; }));
  EXPECT_FALSE(dialogueNomme("choixCarte"));
  EXPECT_EQ(_argsCarte.value("travailleur").toMap().value("iu").toString(), "1122");
  // The "travailleurs" key is what sets a batch apart from a single card, so it must be missing
  // here.
  EXPECT_FALSE(_argsCarte.contains("travailleurs"));
  _nav->back();

  // Printing the cards takes the list as the search left it.
  e->imprimerCartesMasse();
  EXPECT_EQ(_nav->courant()->objectName(), "CarteTravailleurScreen");
  // A batch fills both keys: the first worker of the filtered list alone, and the complete
  // filtered list beside it.
  EXPECT_EQ(_argsCarte.value("travailleur").toMap().value("iu").toString(), "111");
  const QVariantList liste2 = _argsCarte.value("travailleurs").toList();
  ASSERT_EQ(liste2.size(), 2);
  EXPECT_EQ(liste2[1].toMap().value("iu").toString(), "1122");
}

// Runs both payroll documents through the same path: period dialog, two date pickers, written
// file, report dialog. The two differ in the flag passed and in the prefix of the file name.
TEST_F(GestionPersonnelTest, PeriodePuisPdfGenere) {
  semer("Kalala", "111");
  auto* e = ouvrir();
  struct Cas {
    bool historique;
    const char* prefixe;
  };
  for (const Cas& c : {Cas{false, "etat_paie_"}, Cas{true, "historique_paie_"}}) {
    SCOPED_TRACE(c.prefixe);
    bool fini = false;
    // Resets the flag and starts a new run. The inner lambda captures nothing and receives its
    // values as parameters, which the coroutine frame keeps after this call has returned.
    auto lancer = [&] {
      fini = false;
      return [](GestionPersonnel* g, bool h, bool& f) -> QCoro::Task<> {
        co_await g->documentPaie(h);
        f = true;
      }(e, c.historique, fini);
    };
    // Valider without both days, or Annuler, makes no document.
    const QString avant = e->dernierPdf();
    for (const char* bouton : {"validerPeriode", "annulerPeriode"}) {
      auto t = lancer();
      ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialoguePeriode") != nullptr; }));
      dialogueNomme("dialoguePeriode")->findChild<QPushButton*>(bouton)->click();
      ASSERT_TRUE(attendreQue([&] { return fini; }));
      EXPECT_EQ(e->dernierPdf(), avant);
    }
    auto t = lancer();
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialoguePeriode") != nullptr; }));
    QDialog* p = dialogueNomme("dialoguePeriode");
    const std::pair<const char*, QDate> jours[2] = {{"dateDebut", QDate(2025, 3, 1)},
                                                    {"dateFin", QDate(2025, 3, 31)}};
    for (const auto& [nom, jour] : jours) {
      auto* champ = p->findChild<QLineEdit*>(nom);
      QTest::mouseClick(champ, Qt::LeftButton);
      ASSERT_TRUE(attendreQue([] { return dialogueNomme("selecteurDate") != nullptr; }));
      QDialog* s = dialogueNomme("selecteurDate");
      s->findChild<QCalendarWidget*>("calendrier")->setSelectedDate(jour);
      s->findChild<QPushButton*>("okDate")->click();
      // The picker's answer reaches the field later; moving on sooner could open the next picker
      // before this day is written.
      ASSERT_TRUE(attendreQue([champ] { return !champ->text().isEmpty(); }));
    }
    EXPECT_EQ(p->findChild<QLineEdit*>("dateDebut")->text(), "2025-03-01");
    EXPECT_EQ(p->findChild<QLineEdit*>("dateFin")->text(), "2025-03-31");
    if (!c.historique) capturer(e, "periode");
    p->findChild<QPushButton*>("validerPeriode")->click();
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("RapportGenere") != nullptr; }));
    QDialog* r = dialogueNomme("RapportGenere");
    EXPECT_EQ(r->findChild<QLabel*>("titreRapport")->text(), "PDF généré");
    for (const char* b : {"partager", "afficher", "sauvegarder"})
      EXPECT_TRUE(r->findChild<QPushButton*>(b)) << b;
    EXPECT_FALSE(r->findChild<QPushButton*>("fermer"));
    if (!c.historique) capturer(e, "pdf_genere");
    EXPECT_TRUE(QFileInfo(e->dernierPdf()).fileName().startsWith(c.prefixe));
    QFile pdf(e->dernierPdf());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The five bytes that open a PDF file show that a real document was written, not just a file
    // with the right name.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // The report has no close button, so it is dismissed with reject(). The coroutine then runs to
    // its end, which has to happen before fini and t go out of scope.
    r->reject();
    ASSERT_TRUE(attendreQue([&] { return fini; }));
  }
}

// Fixes the labels and order of the menu, then opens the two attendance pages from it.
TEST_F(GestionPersonnelTest, MenuDansSonOrdreEtEcransDuPointage) {
  auto* e = ouvrir();
  QMenu* m = e->findChild<QToolButton*>("menuPersonnel")->menu();
  ASSERT_TRUE(m);
  QStringList libelles;
  // Takes iconText() because Qt strips the mnemonic markers from it. A separator would add an
  // empty string and break the comparison.
  for (QAction* a : m->actions()) libelles << a->iconText();
  EXPECT_EQ(libelles, QStringList({"Importer les travailleurs", "Exporter les travailleurs",
                                   "Présence des travailleurs", "Sorties & déplacements", "Cartes de service",
                                   "Imprimer les cartes (liste filtrée)", "Exporter les photos",
                                   "Importer les photos", "Etat de Paie", "Historique de Paie"}));
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!dossier.isEmpty()) {
    QDir().mkpath(dossier);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      // popup() returns at once, unlike exec(), so the menu can be grabbed while it is open.
      m->popup(e->mapToGlobal(QPoint(e->width() - 260, 40)));
      epuiserEvenements();
      m->grab().save(dossier + "/personnel_menu" + (sombre ? "_sombre" : "_clair") + ".png");
      m->hide();
    }
    theme::appliquer(false);
  }
  // Both open with the branch shown, id and label.
  for (const auto& [libelle, ecran] :
       {std::pair{2, "PresencesTravailleurScreen"}, std::pair{3, "SortiesTravailleurScreen"}}) {
    // Both pages write into the same map, so without this the second check could pass on the
    // arguments left by the first.
    _argsEcran.clear();
    m->actions().at(libelle)->trigger();
    EXPECT_EQ(_nav->courant()->objectName(), ecran);
    EXPECT_EQ(_argsEcran.value("id_suc").toString(), "S1");
    EXPECT_EQ(_argsEcran.value("nomSuccursale").toString(), "Gombe");
    _nav->back();
  }
}

}  // namespace gestionPersonnelTest
