/*
 * Checks the bus registry screen: listing, search, adding, editing, deleting, and exchanging the
 * table with the server. The fixture runs each case with the registry on the device and then on
 * the server; semer and stockes hide that choice by writing to and reading from whichever store is
 * in use. Tests act through the dialogs and buttons or by awaiting the screen's tasks, then
 * compare the message bar, the displayed rows and the stored ones. The transfer tests seed the
 * device's table directly, since export and import work on it in both modes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/transport/bus_screen.h"
#include "secteurs/transport/transport_api.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace busScreenTest {

namespace {
void capturer(QWidget* w, const QString& nom) { capturerDessusDeuxThemes(w, QStringLiteral("bus_") + nom); }

// Gives an empty string when no bar is showing, so it can be polled while a message is awaited.
QString message(QWidget* e) {
  BarreMessage* b = BarreMessage::courante(e);
  return b ? b->text() : QString();
}
// An invalid colour comes back both when there is no bar and when the bar has no colour of its
// own. The tests rely on the latter to recognise a plain success message.
QColor couleur(QWidget* e) {
  BarreMessage* b = BarreMessage::courante(e);
  return b ? b->property("couleur").value<QColor>() : QColor();
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the content.
QStringList plaques(const Rows& r) {
  QStringList p;
  for (const Row& b : r) p << b.value("immatriculation").toString();
  return p;
}
}  // namespace

// The registry on the device and, online only, on the server's rows: the same outcomes.
class BusScreenTest : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  // The database and preferences have to be ready before any screen is built, because the screens
  // read them. internet_only selects the store, and automatic sync is off so that no background
  // exchange disturbs the row counts.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "id=U7", "nomsuccursale=Kinshasa Gombe", "auto_sync_active=non",
                       enLigne() ? "internet_only=oui" : "internet_only=non"});
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
  }
  // The screens are closed before the server fixture is torn down, so none is left talking to a
  // server that has gone.
  void TearDown() override {
    fermerEcran(_nav);
    TestServeurEssai::TearDown();
  }
  bool enLigne() const { return GetParam(); }
  // Branch and status are filled in only when absent, which lets a test seed a deleted row or one
  // of another branch; idm is always set to M1. The row is taken by value because it is completed
  // here.
  void semer(Row r) {
    r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (!r.contains("status")) r.insert("status", "0");
    if (enLigne())
      attendre(TransportApi::upsert("M1", r, "bus"));
    else
      semis(DatabaseService::instance()).insert("bus", r);
  }
  // Reads the store the current mode writes to. The device read has no filter, so deleted rows and
  // other branches are included, and its order by id puts the newest row last.
  Rows stockes() {
    if (!enLigne()) return DatabaseService::instance().rawQuery("SELECT * FROM bus ORDER BY id");
    Rows r;
    for (const QJsonValue& v : transport_essai::lignes(serveurEssai(), "bus", "M1"))
      r << v.toObject().toVariantMap();
    return r;
  }
  // Returns once the first load is over; before that, an empty list could simply mean that nothing
  // has arrived yet.
  BusScreen* ouvrir() {
    auto* e = new BusScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Sets all four fields, so an empty argument erases what an earlier attempt typed. Blanks are
  // passed on untouched, as trimming is the screen's job.
  void saisir(QDialog* d, const QString& plaque, const QString& marque, const QString& modele,
              const QString& places) {
    d->findChild<QLineEdit*>("immatriculation")->setText(plaque);
    d->findChild<QLineEdit*>("marque")->setText(marque);
    d->findChild<QLineEdit*>("modele")->setText(modele);
    d->findChild<QLineEdit*>("places")->setText(places);
  }
  // Opened by SetUp for each test and closed by TearDown; the screens are pushed on it.
  Navigateur* _nav = nullptr;
};

// The same values and suffixes must be given again for a derived suite, as an instantiation covers
// a single suite name.
INSTANTIATE_TEST_SUITE_P(Modes, BusScreenTest, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

// One long scenario in which each step starts from the rows left by the previous one, so moving a
// step changes the counts and plates expected after it.
TEST_P(BusScreenTest, ListeRechercheAjoutModificationSuppression) {
  semer({{"immatriculation", "KIN-1234"},
         {"marque", "Toyota"},
         {"modele", "Coaster"},
         {"nb_places", 30},
         {"iu", "B1"}});
  semer({{"immatriculation", "ABC-1"},
         {"marque", "Nissan"},
         {"modele", "Civilian"},
         {"nb_places", 0},
         {"iu", "B2"}});
  // Neither this deleted bus nor the next one, of branch S2, may be listed, but DEL-9 returns
  // below to show that a deleted plate can be used again.
  semer({{"immatriculation", "DEL-9"}, {"status", "1"}, {"iu", "B3"}});
  semer({{"immatriculation", "AUT-1"}, {"id_suc", "S2"}, {"iu", "B4"}});
  BusScreen* e = ouvrir();
  ASSERT_TRUE(attendreQue([e] { return e->affiches().size() == 2; }));
  // Sorted by plate and not by insertion, since KIN-1234 was seeded first.
  EXPECT_EQ(plaques(e->affiches()), (QStringList{"ABC-1", "KIN-1234"}));
  EXPECT_EQ(e->findChild<QLabel*>("sousTitre")->text(), " Kinshasa Gombe");
  capturer(e, "registre");

  auto* recherche = e->findChild<QLineEdit*>("recherche");
  // The search looks at the brand ("toy", "TOY"), the model ("civ") and the plate ("abc"),
  // ignoring case.
  for (const auto& [q, attendu] : QList<QPair<QString, QStringList>>{{"toy", {"KIN-1234"}},
                                                                     {"TOY", {"KIN-1234"}},
                                                                     {"civ", {"ABC-1"}},
                                                                     {"abc", {"ABC-1"}},
                                                                     {"", {"ABC-1", "KIN-1234"}}}) {
    recherche->setText(q);
    // Read right after the text is set, with no wait: the filter must run at once on the rows
    // already loaded.
    EXPECT_EQ(plaques(e->affiches()), attendu) << q.toStdString();
  }
  recherche->setText("zzz");
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), "vide");
  capturer(e, "recherche_vide");
  recherche->clear();

  // A plate already listed, whatever its case and blanks: refused, nothing written.
  const int avant = stockes().size();
  QDialog* d = e->ouvrirAjout();
  // Focus can be checked only if the window is active, which a test platform doesn't guarantee;
  // otherwise the check is passed over.
  EXPECT_TRUE(d->findChild<QLineEdit*>("immatriculation")->hasFocus() || !d->isActiveWindow());
  // Trimmed and compared without case, " kin-1234 " is the KIN-1234 already listed.
  saisir(d, " kin-1234 ", "Toyota", "", "");
  capturer(e, "ajout");
  d->findChild<QPushButton*>("valider")->click();
  // A duplicate closes the dialog and is reported in the bar, while an unreadable number of
  // places, further down, keeps it open.
  EXPECT_FALSE(fenetreOuverte("dialogueBus"));
  EXPECT_EQ(message(e), "Ce bus existe déjà (immatriculation identique)");
  d = e->ouvrirAjout();
  // A reopened dialog starts blank and doesn't bring back the refused plate.
  EXPECT_EQ(d->findChild<QLineEdit*>("immatriculation")->text(), "");
  // A plate made of blanks counts as missing, so it has to be trimmed before the check.
  saisir(d, "   ", "", "", "");
  d->findChild<QPushButton*>("valider")->click();
  EXPECT_EQ(message(e), "L'immatriculation est obligatoire");
  EXPECT_EQ(stockes().size(), avant);

  // Places that are no whole number keep the dialog open on the field: never stored as 0.
  d = e->ouvrirAjout();
  // Three ways to fail: a word, a decimal number and a negative one. The same dialog serves all
  // three, as none of them may close it.
  for (const char* places : {"trente", "12,5", "-3"}) {
    SCOPED_TRACE(places);
    saisir(d, " DEL-9 ", " Isuzu ", "", places);
    d->findChild<QPushButton*>("valider")->click();
    // Lets a close already under way take effect; otherwise the dialog could still look visible
    // just after the click.
    epuiserEvenements();
    EXPECT_TRUE(d->isVisible());
    QLabel* erreur = erreurChamp::etiquette(d->findChild<QLineEdit*>("places"));
    // Stops here if the field has no error label, since the next line uses the pointer.
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->text(), "Nombre de places : Veuillez saisir un nombre valide");
  }
  capturer(e, "places_illisibles");
  EXPECT_EQ(stockes().size(), avant);

  // A deleted bus's plate comes back as a new row.
  saisir(d, " DEL-9 ", " Isuzu ", "", " 30 ");
  // Still the dialog of the failed attempts: correcting the field is enough to go on, with no need
  // to reopen it.
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([e] { return message(e) == "Bus ajouté avec succès"; }));
  EXPECT_EQ(couleur(e), QColor());
  EXPECT_EQ(plaques(e->affiches()), (QStringList{"ABC-1", "DEL-9", "KIN-1234"}));
  const Rows apres = stockes();
  // Exactly one row more than before: the deleted DEL-9 keeps its own row instead of being
  // revived.
  ASSERT_EQ(apres.size(), avant + 1);
  // The newest row comes last in stockes, so this is the bus just added.
  const Row nouveau = apres.last();
  EXPECT_EQ(nouveau.value("immatriculation").toString(), "DEL-9");
  EXPECT_EQ(nouveau.value("marque").toString(), "Isuzu");
  EXPECT_EQ(nouveau.value("nb_places").toInt(), 30);
  // The generated key starts with ZEV followed by U7, the user id set in the preferences.
  EXPECT_TRUE(nouveau.value("iu").toString().startsWith("ZEVU7"));
  EXPECT_NE(nouveau.value("iu").toString(), "B3");

  // An edit to another bus's plate is accepted.
  const Row abc = e->affiches().first();
  d = e->ouvrirModification(abc);
  // A stored 0 is shown as "0", not as an empty field.
  EXPECT_EQ(d->findChild<QLineEdit*>("places")->text(), "0");
  EXPECT_EQ(d->findChild<QLineEdit*>("modele")->text(), "Civilian");
  capturer(e, "modification");
  // ABC-1 takes a plate that another bus already has. The duplicate check belongs to adding alone,
  // so KIN-1234 is then listed twice.
  saisir(d, "KIN-1234", "Nissan", "Civilian", "18");
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([e] { return message(e) == "Bus modifié avec succès"; }));
  EXPECT_EQ(plaques(e->affiches()), (QStringList{"DEL-9", "KIN-1234", "KIN-1234"}));

  // Deletion after the question; "Annuler" keeps the bus.
  const Row del = e->affiches().first();
  // Launched and not awaited: the task pauses until the question is answered, and the answer comes
  // from this same function, so waiting here would block it.
  lancerTache(e->supprimer(del), "test");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmation") != nullptr; }));
  capturer(e, "confirmation");
  fenetreOuverte("confirmation")->findChild<QPushButton*>("non")->click();
  laisserPasserTempsReel(50);  // a deletion, were one made, would show meanwhile
  // All three are still listed: the two KIN-1234 and DEL-9.
  EXPECT_EQ(e->affiches().size(), 3);
  lancerTache(e->supprimer(del), "test");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmation") != nullptr; }));
  QPushButton* oui = fenetreOuverte("confirmation")->findChild<QPushButton*>("oui");
  EXPECT_EQ(oui->text(), "Supprimer");
  oui->click();
  ASSERT_TRUE(attendreQue([e] { return message(e) == "Bus supprimé avec succès"; }));
  EXPECT_EQ(plaques(e->affiches()), (QStringList{"KIN-1234", "KIN-1234"}));
  // Deleting only marks the row with status 1. The flag stays false if the row is missing from the
  // store, so a real removal would fail here as well.
  bool marque = false;
  for (const Row& r : stockes())
    if (r.value("iu") == del.value("iu")) marque = r.value("status").toString() == "1";
  EXPECT_TRUE(marque);

  // Back leaves for the commerce home, in this screen's place.
  e->findChild<QToolButton*>("retour")->click();
  EXPECT_EQ(_nav->courant()->objectName(), "Dashboard");
  // A depth of 1 shows that the registry was replaced, not covered by the home page.
  EXPECT_EQ(_nav->profondeur(), 1);
}

TEST_P(BusScreenTest, AucunBusEtEchecDeChargement) {
  BusScreen* e = ouvrir();
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), "vide");
  capturer(e, "aucun");
  // What follows depends on a server refusal, which can't occur when the rows are on the device.
  if (!enLigne()) return;
  ComportementEssai refus;
  // The refusal comes with status 200: the screen must read the status inside the body, and it
  // repeats the server's message to the user.
  refus.statut = 200;
  refus.corps = R"({"status":"error","message":"Table verrouillée"})";
  refus.typeContenu = "application/json";
  // Set without a limit on its uses, so it answers both the reload and the addition below.
  serveurEssai().setComportement(TransportApi::kChemin, refus);
  attendre(e->charger());
  EXPECT_EQ(message(e), "Chargement des bus impossible : Exception: Table verrouillée");
  EXPECT_EQ(couleur(e), theme::kRougeErreur);
  // Calls the task directly, without the dialog, because only the way it reports the refusal
  // matters here.
  attendre(e->ajouter({"KIN-9", "", "", 0}));
  EXPECT_EQ(message(e), "Ajout impossible : Exception: Table verrouillée");
  EXPECT_EQ(couleur(e), theme::kRougeErreur);
}

// Adds nothing to the fixture; a suite name of its own keeps the transfers apart from the screen
// tests.
class BusTransfertTest : public BusScreenTest {};
INSTANTIATE_TEST_SUITE_P(Modes, BusTransfertTest, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

// Export and import work on the device's table, whatever the mode.
TEST_P(BusTransfertTest, ExportEtImport) {
  auto& db = DatabaseService::instance();
  BusScreen* e = ouvrir();
  // With an empty table, export stops before sending: the message says so and the server has
  // received nothing.
  e->findChild<QAction*>("exporterBus")->trigger();
  ASSERT_TRUE(attendreQue([e] { return message(e) == "Aucune donnée à synchroniser !"; }));
  EXPECT_FALSE(transport_essai::dernierEnvoi(serveurEssai(), "bus", "M1", "S1"));

  // A live and a deleted row of one plate, a row still to send, and a row known by its key.
  semis(db).insert("bus", {{"immatriculation", "P1"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"iu", "L1"},
                           {"status", "0"},
                           {"etat", "oui"}});
  // The deleted twin of P1. Like the others it goes straight into the device's table, as semer
  // would write it to the server in online mode.
  semis(db).insert("bus", {{"immatriculation", "P1"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"iu", "L0"},
                           {"status", "1"},
                           {"etat", "oui"}});
  // The value "no" marks the row still to send, which the import below must not overwrite; the
  // other rows carry "oui".
  semis(db).insert("bus", {{"immatriculation", "P2"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"iu", "L2"},
                           {"status", "0"},
                           {"etat", "no"}});
  semis(db).insert("bus", {{"immatriculation", "P4"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"iu", "L4"},
                           {"status", "0"},
                           {"etat", "oui"}});
  // Sends the whole table: the rows already marked "oui" leave again with the one marked "no".
  attendre(e->exporter());
  EXPECT_EQ(message(e), "Bus synchronisés en ligne avec succès !");
  const std::optional<QString> envoi = transport_essai::dernierEnvoi(serveurEssai(), "bus", "M1", "S1");
  ASSERT_TRUE(envoi);
  EXPECT_EQ(QJsonDocument::fromJson(envoi->toUtf8()).array().size(), 4);  // the deleted one too
  const RequeteHttp r = serveurEssai().requetesRecues("/meruva/mob/sync_bus.php").constLast();
  EXPECT_EQ(r.valeur("idsuc"), "S1");
  // Each bus sent is the firm's pushed row, which the other devices receive.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    for (const char* iu : {"L0", "L1", "L2", "L4"})
      EXPECT_TRUE(lignes_poussees_essai::poussee(b, "bus", "M1", iu)) << iu;
  });
  // The body says success but the status is 500: the status must win, or a failed export would be
  // announced as done. The behaviour serves once, so later exports are answered normally.
  ComportementEssai e500;
  e500.statut = 500;
  e500.corps = R"({"status":"success"})";
  e500.fois = 1;
  serveurEssai().setComportement("/meruva/mob/sync_bus.php", e500);
  attendre(e->exporter());
  EXPECT_EQ(message(e), "Erreur serveur (code 500)");

  // Empties the server's buses and their pushed rows, then gives it a set that meets the device's
  // rows in four ways: P1 has the same plate under another key, P2 matches the row still to send,
  // P3 is new, and P4-bis shares the key L4 under another plate.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute("DELETE FROM tr_bus");
    b.execute("DELETE FROM auto_sync_lignes WHERE tbl = 'bus'");
    for (const auto& [plaque, iu, marque] :
         QList<std::tuple<QString, QString, QString>>{{"P1", "S1", "Toyota"},
                                                      {"P2", "S2", "Isuzu"},
                                                      {"P3", "S3", "Hino"},
                                                      {"P4-bis", "L4", "Renommé"}})
      b.insert("tr_bus", {{"immatriculation", plaque},
                          {"marque", marque},
                          {"modele", "X"},
                          {"nb_places", 22},
                          {"idm", "M1"},
                          {"id_suc", "S1"},
                          {"status", "0"},
                          {"iu", iu}});
  });
  attendre(e->importer());
  EXPECT_EQ(message(e), "Bus importés avec succès!");
  // Looks a row up by key and gives an empty Row when there is none, so a missing row reads as
  // blank values instead of failing on first().
  const auto ligne = [&](const QString& iu) {
    const Rows r = db.rawQuery("SELECT * FROM bus WHERE iu = ?", {iu});
    return r.isEmpty() ? Row() : r.first();
  };
  // The live P1 takes the server's key, as on the server, not to be sent back; the deleted P1 keeps its own.
  EXPECT_EQ(ligne("S1").value("marque").toString(), "Toyota");
  // Only the live P1 is matched with the server's; it moves from key L1 to S1 in place, which is
  // why L1 is gone below.
  EXPECT_EQ(ligne("S1").value("status").toString(), "0");
  EXPECT_EQ(ligne("S1").value("etat").toString(), "ok");
  EXPECT_EQ(ligne("L0").value("status").toString(), "1");
  EXPECT_TRUE(ligne("L1").isEmpty());
  // Still to send: kept as it is.
  EXPECT_TRUE(ligne("S2").isEmpty());
  // L2 keeps its blank brand: the server's Isuzu for P2 was neither merged into it nor added
  // beside it as S2.
  EXPECT_EQ(ligne("L2").value("marque").toString(), "");
  EXPECT_EQ(ligne("S3").value("immatriculation").toString(), "P3");
  EXPECT_EQ(ligne("S3").value("etat").toString(), "ok");
  // Known by its key: updated, its plate as the device has it.
  EXPECT_EQ(ligne("L4").value("marque").toString(), "Renommé");
  // Five rows: S1, L0, L2, L4 and S3. A sixth would mean that P1 or P2 had been duplicated.
  EXPECT_EQ(db.rawQuery("SELECT COUNT(*) AS n FROM bus").first().value("n").toInt(), 5);
  // The deleted L0 is not displayed, which leaves four on the device; the server holds four live
  // buses too, so the figure suits both modes.
  ASSERT_TRUE(attendreQue([e] { return e->tous().size() == 4; }));

  // A hang is cut after 20 seconds.
  horloge::simulerDelais(true);
  ComportementEssai pendu;
  // The answer would take 60 seconds, well past the limit, so only the timeout can end this
  // import.
  pendu.delaiMs = 60000;
  serveurEssai().setComportement("/meruva/mob/recuperer_bus.php", pendu);
  bool fini = false;
  // The screen and the flag are passed as parameters, not captured. A coroutine keeps its
  // parameters in its own frame, whereas captures live in the lambda object, which is gone at the
  // end of this statement while the import is still suspended.
  auto t = [](BusScreen* s, bool& f) -> QCoro::Task<> {
    co_await s->importer();
    f = true;
  }(e, fini);
  // Goes just past the 20-second limit on the simulated clock, so the test doesn't really wait
  // that long.
  ASSERT_TRUE(expirerRequetes(20500));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(message(e), "Erreur lors de la synchronisation : Délai d'attente de la requête dépassé");
  // The loading flag must come down after a timeout too, or the screen would stay in its loading
  // state.
  EXPECT_FALSE(e->chargement());
  // The hanging answer has no limit on its uses, so it would hold up the next imports if it
  // weren't cleared.
  serveurEssai().effacerComportements();
  horloge::simulerDelais(false);

  ComportementEssai refus;
  refus.statut = 200;
  // An error without any message of its own: the screen falls back on a general text.
  refus.corps = R"({"status":"error"})";
  refus.typeContenu = "application/json";
  // Used once, so the import that meets the trigger below receives real rows again.
  refus.fois = 1;
  serveurEssai().setComportement("/meruva/mob/recuperer_bus.php", refus);
  attendre(e->importer());
  EXPECT_EQ(message(e), "Aucune donnée reçue");

  // One transaction: a row refused halfway leaves none of the rows before it.
  semis(db).execute(
      "CREATE TRIGGER refus_bus BEFORE INSERT ON bus WHEN NEW.immatriculation = 'PANNE' "
      "BEGIN SELECT RAISE(ABORT, 'plaque refusée'); END");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // P5 is placed before the refused row on purpose. In SQLite, RAISE(ABORT) undoes only the
    // statement that failed, so without a surrounding transaction P5 would remain in the table.
    for (const char* plaque : {"P5", "PANNE"})
      b.insert("tr_bus", {{"immatriculation", plaque},
                          {"idm", "M1"},
                          {"id_suc", "S1"},
                          {"status", "0"},
                          {"iu", QString("S-") + plaque}});
  });
  attendre(e->importer());
  EXPECT_TRUE(message(e).startsWith("Erreur lors de la synchronisation : ")) << message(e).toStdString();
  // The database's own reason is passed on to the user after the general text.
  EXPECT_TRUE(message(e).contains("plaque refusée"));
  EXPECT_TRUE(db.rawQuery("SELECT id FROM bus WHERE immatriculation = 'P5'").isEmpty());

  // Left for the end, since the steps above all need the M1 set at the start.
  PreferencesStore::instance().setString("idm", "");
  attendre(e->importer());
  // This error goes through Avis and not through the screen's message bar, so message(e) would not
  // show it.
  EXPECT_EQ(Avis::dernier(), "Erreur : ID utilisateur manquant !");
}

}  // namespace busScreenTest
