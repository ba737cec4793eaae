/*
 * Drives the restaurant's tables board and its sibling reservations board as real screens, over a
 * local database and a test HTTP server. A test sets preferences first, seeds rows locally or on
 * the server, opens a board through the navigator, then acts by clicks or direct calls and checks
 * messages, dialogs, stored rows and received requests. The preference internet_only decides
 * whether the tables board works from the local rows or from the server's. Pages a board can lead
 * to are blank widgets that note their arguments in a shared list, so navigation is checked
 * without building the real sales screens.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <atomic>

#include "bureau_restaurant_fixture.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/restaurant/reservations_screen.h"
#include "secteurs/restaurant/restaurant_management_screen.h"
#include "secteurs/restaurant/tables_screen.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/endpoint_ventes_rired_mobile.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testTableauTables {

namespace {

// The cents of a tile holding one currency (0 when it holds none).
qint64 centimesTuile(const SommesDevises& s) {
  // The size check is non-fatal, so a tile with two currencies fails the test but still returns
  // its first amount. Whole cents let the callers compare exactly: 9.5 becomes 950. Use this only
  // where one currency is expected; the two-currency test reads the list itself.
  EXPECT_LE(s.size(), 1);
  return s.isEmpty() ? 0 : montants::centimes(s.first().second);
}

// The window as the user sees it: the page and the dialogs over it.
void capturer(QWidget* fenetre, const QString& nom) {
  // The picture is passed as a function, so the open dialogs are looked up when it is taken and
  // not when this call is prepared.
  capturerImageDeuxThemes([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre)); },
                          QStringLiteral("restaurant_") + nom, 150);
}

// Fixture of both boards: seeds rows, opens a board and waits for its amounts, makes the server
// fail on demand and counts what it received.
class TableauTablesTest : public EcranRestaurantEssai {
 protected:
  // Names TestServeurEssai's SetUp directly, so one defined by EcranRestaurantEssai would not run;
  // the start-up steps are spelled out here instead. They leave an Admin of branch S1 who may see
  // the sales report, and tests override single preferences with pref().
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The new table's key is checked against this instant: noon on 14 March 2025 gives the prefix
    // 20250314120000. Changing the date or time here means changing that test too.
    demarrer(QDateTime(QDate(2025, 3, 14), QTime(12, 0, 0)));
    reglerPreferences({"idm=M1", "idsuc=S1", "role=Admin", "voir_rapport_vente=oui", "secteur=RESTAURANT"});
    raccorderRestaurant({});
    for (const char* nom :
         {"Dashboard", "VentesRiredScreen", "VentesRiredServeurScreen", "VentesRiredClientScreen",
          "SyncStatsScreen", "HistoriqueVentes", "HistoriqueFactureScreen"})
      Pages::enregistrer(nom, [this, nom](const QVariantMap& a) {
        // The factory runs long after the loop has ended, so it holds nom by value; the pointer
        // stays valid because it points to a string literal. It writes into the fixture through
        // this, which must therefore outlive the page registration's use.
        ouvertes << QPair<QString, QVariantMap>{QLatin1String(nom), a};
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(nom));
        return w;
      });
    // At 1200 pixels wide the board has nine columns, the widest layout checked below.
    nav = ouvrirNavigateur(1200, 720);
  }
  // The random seed is static and would carry over from the polling test into later ones, so it is
  // cleared after each test.
  void TearDown() override {
    TableauTables::setGraineHasard(std::nullopt);
    EcranRestaurantEssai::TearDown();
  }
  // Adds a table to the local database and returns its row id. The waiter has three meanings: "no"
  // is a free table, a name is a served one, and an empty string is what a reservation carries.
  // etat starts at "ok" so that a test can see a local write turn it to "no". A branch other than
  // S1 keeps the row off the board.
  qint64 table(const QString& nom, const QString& iu, const QString& serveur = "no",
               const QString& suc = "S1") {
    return db->insert("tbl", Row{{"nom_tbl", nom},
                                 {"idm", "M1"},
                                 {"id_suc", suc},
                                 {"status", "0"},
                                 {"etat", "ok"},
                                 {"serveur", serveur},
                                 {"iu", iu}});
  }
  // Adds an open sale line (status 3) tied to the table by tableid, which holds the table's iu and
  // not its row id. The total is given apart from quantity and price because it need not be their
  // product, as with the pack of the reservations test.
  void ligne(const QString& iu, double qte, double pv, double totPv, double remise = 0, double tva = 0) {
    semis(db).insert("ventes", Row{{"produit", "Plat"},
                                   {"qte", qte},
                                   {"pv", pv},
                                   {"tot_pv", totPv},
                                   {"tva", tva},
                                   {"remise", remise},
                                   {"tableid", iu},
                                   {"status", 3},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  }
  // The counterpart of table() for the online mode: the row lives on the server, and a board sees
  // it only when internet_only is set before it opens.
  qint64 tableServeur(const QString& nom, const QString& iu, const QString& serveur = "no") {
    return restaurant_essai::ajouter(serveurEssai(), "restaurant_tables",
                                     {{"nom_tbl", nom},
                                      {"idm", "M1"},
                                      {"id_suc", "S1"},
                                      {"status", "0"},
                                      {"serveur", serveur},
                                      {"iu", iu}});
  }
  // Opens a board as the sole page and returns it once its tiles are filled. T must be the class
  // registered under nom, since the cast result is used at once.
  template <typename T = TablesScreen>
  T* ouvrir(const char* nom = "TablesScreen") {
    auto* e = qobject_cast<T*>(nav->replaceAll(QLatin1String(nom)));
    EXPECT_TRUE(attendreQue([e] { return e->ouvert() && !e->chargement(); }));
    // Amounts arrive after the tables, so this second wait goes on until there are as many known
    // amounts as tiles shown. Without it a check of montant() could run too early. A total that
    // fails stays unknown, so a test that wants such a tile must open the page itself.
    attendreQue([e] { return e->montantsConnus() == e->tablesAffichees().size(); });
    epuiserEvenements();
    return e;
  }
  // The board's next request of that action gets this answer instead, after a pause.
  void panne(const QString& action, int statut, const QByteArray& corps, int pauseMs = 0) {
    // The interceptor is copied, so its counter is shared through a pointer, and it is atomic
    // because requests may be handled on another thread. fetch_sub gives the value before the
    // subtraction: the first match reads 1 and gets the failure, the next reads 0 and falls
    // through to the normal answer. The counter is tested last, so requests for another action do
    // not use it up.
    auto reste = std::make_shared<std::atomic<int>>(1);
    ServeurEssai* s = &serveurEssai();
    s->setIntercepteur([=](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.chemin != cheminsEssai::kVentesRired || r.valeur("action") != action || reste->fetch_sub(1) <= 0)
        return std::nullopt;
      if (pauseMs) s->http().patienter(pauseMs);
      ReponseHttp h;
      h.statut = statut;
      h.corps = corps;
      h.typeContenu = "application/json";
      return h;
    });
  }
  // Counts the requests of one action since the start of the test or the last oublierRequetes().
  int requetes(const QString& action) {
    int n = 0;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(cheminsEssai::kVentesRired))
      if (r.valeur("action") == action) ++n;
    return n;
  }
  // Finds a row by name among those the board holds in memory, not in the database. An absent name
  // gives an empty Row, which the tests use as the sign that a table is not there yet.
  Row rangee(TableauTables* e, const QString& nom) {
    for (const Row& r : e->tables())
      if (r.value("nom_tbl").toString() == nom) return r;
    return {};
  }
  // Pages opened so far with their arguments, oldest first. Tests clear it before a step so that
  // index 0 is the page that step opened.
  QList<QPair<QString, QVariantMap>> ouvertes;
};

TEST_F(TableauTablesTest, ColonnesSelonLaLargeur) {
  table("T1", "A1");
  auto* e = ouvrir();
  // The widths sit on both sides of each threshold: 1200 still has nine columns and 1199 has
  // seven, 800 still has seven and 799 has three.
  for (const auto& [largeur, colonnes] : QList<QPair<int, int>>{{1200, 9}, {1199, 7}, {800, 7}, {799, 3}}) {
    nav->resize(largeur, 700);
    epuiserEvenements();
    EXPECT_EQ(e->colonnes(), colonnes) << largeur;
    // Square tiles filling the row with their 2-pixel gaps.
    const int cote = e->grille()->iconSize().width();
    EXPECT_EQ(e->grille()->iconSize().height(), cote);
    // The two bounds pin the tile size. With nine columns, nine tiles and their gaps, 9 * cote +
    // 16, must fit in the viewport, while ten tiles without gaps must not, so no room for another
    // column is left over.
    EXPECT_LE(colonnes * cote + 2 * (colonnes - 1), e->grille()->viewport()->width()) << largeur;
    EXPECT_GT((colonnes + 1) * cote, e->grille()->viewport()->width()) << largeur;
  }
}

TEST_F(TableauTablesTest, TuilesMontantsEtServeurs) {
  table("Terrasse", "A1", "Marie-Christine Kab");  // 19 characters
  table("Bar", "A2");
  table("Dette", "A3");
  // Belongs to branch S2, so the board must count three tables out of the four seeded.
  table("Ailleurs", "A4", "no", "S2");
  ligne("A1", 2, 5, 10, 1, 0.5);  // tot_pv + tva − remise
  // The discount exceeds the line: 5 + 0 − 10 = −5. The tile must hold −500 cents, not a total cut
  // off at 0.
  ligne("A3", 1, 5, 5, 10);
  auto* e = ouvrir();
  EXPECT_EQ(e->tables().size(), 3);
  EXPECT_EQ(e->nombre(), 3);
  EXPECT_EQ(e->findChild<QLabel*>("nombreTableau")->text(), "3 place·s");
  EXPECT_EQ(centimesTuile(e->montant("A1")), 950);
  EXPECT_EQ(centimesTuile(e->montant("A2")), 0);
  EXPECT_EQ(centimesTuile(e->montant("A3")), -500);
  // The search covers names and waiters, whatever their case; a reload shows every table again.
  auto* recherche = e->findChild<QLineEdit*>("rechercheTable");
  recherche->setText("MARIE");
  ASSERT_EQ(e->tablesAffichees().size(), 1);
  EXPECT_EQ(e->tablesAffichees()[0].value("nom_tbl").toString(), "Terrasse");
  attendre(e->_fetchTables());
  EXPECT_EQ(e->tablesAffichees().size(), 3);
  // The reload drops the filter but leaves the typed text, so the field alone does not tell which
  // tables are shown.
  EXPECT_EQ(recherche->text(), "MARIE");
  recherche->clear();
  capturer(nav, "tableau_tables");
}

// 46,000 FC and 30 USD at one table: two lines on the tile, never "46030.00".
TEST_F(TableauTablesTest, TuileEnDeuxDevises) {
  // FC is the device's currency, and ligne() names none for either line. The second line is turned
  // to USD afterwards by its total, so the two totals must differ for the update to hit one row.
  pref("devise", "FC");
  table("Terrasse", "A1");
  ligne("A1", 1, 46000, 46000);
  ligne("A1", 1, 30, 30);
  semis(db).rawUpdate("UPDATE ventes SET devise = 'USD' WHERE tot_pv = 30");
  auto* e = ouvrir();
  const SommesDevises s = e->montant("A1");
  // Stops the test here if an amount is absent, since the next lines index both entries.
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0], (QPair<QString, double>{"FC", 46000}));
  EXPECT_EQ(s[1], (QPair<QString, double>{"USD", 30}));
  capturer(nav, "tuile_deux_devises");
}

// One scenario whose steps build on each other: a refused duplicate, an addition, a rename by
// swipe, a refused deletion and an accepted one. T1, Occupée and Salon are the three tiles the
// later waits count on.
TEST_F(TableauTablesTest, AjoutRenommageEtSuppressionEnLocal) {
  table("T1", "A1");
  auto* e = ouvrir();
  attendre(e->_addTable("T1"));
  EXPECT_EQ(BarreMessage::dernier(), "Table \"T1\" existe déjà.");
  // Refused: no push follows, so no "synchronisées avec succès" covers the refusal.
  laisserPasserTempsReel(150);  // a push, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_tables.php").isEmpty());
  EXPECT_EQ(BarreMessage::dernier(), "Table \"T1\" existe déjà.");
  EXPECT_EQ(db->rawQuery("SELECT id FROM tbl WHERE nom_tbl = 'T1'").size(), 1);
  serveurEssai().oublierRequetes();

  // The dialog's text as typed; the new table's key is its second and a tail, never another's.
  table("Occupée", "20250314120000");
  e->_ouvrirAjout();
  QDialog* d = attendreFenetre("ajouterTableDialogue");
  ASSERT_NE(d, nullptr);
  d->findChild<QLineEdit*>("nomTableDialogue")->setText(" Salon ");
  d->findChild<QPushButton*>("confirmerAjouterTable")->click();
  ASSERT_TRUE(attendreQue([e, this] { return !rangee(e, " Salon ").isEmpty(); }));
  const Row salon = rangee(e, " Salon ");
  const QString cle = salon.value("iu").toString();
  // Fourteen digits of date and time plus a four-character tail make 18. Occupée already holds the
  // bare fourteen digits as its key, so a key without a tail would collide with it.
  EXPECT_TRUE(cle.startsWith("20250314120000") && cle.size() == 18) << cle.toStdString();
  EXPECT_EQ(salon.value("serveur").toString(), "no");
  EXPECT_EQ(salon.value("etat").toString(), "no");
  EXPECT_TRUE(attendreQue(
      [this] { return !serveurEssai().requetesRecues("/meruva/mob/sync_tables.php").isEmpty(); }));
  // Occupée was written straight to the database, so the board learns of it only with the reload
  // that follows the addition. The count goes from 1 to 3, not to 2.
  attendreQue([e] { return e->nombre() == 3; });
  EXPECT_EQ(e->nombre(), 3);

  // Rename by a swipe to the right, on the tile itself.
  attendreQue([e] { return e->montantsConnus() == 3; });
  QModelIndex t1;
  // The tile is looked up by its text, so the test does not depend on the order in which the board
  // sorts its tables.
  for (int i = 0; i < e->grille()->model()->rowCount(); ++i)
    if (e->grille()->model()->index(i, 0).data().toString() == "T1") t1 = e->grille()->model()->index(i, 0);
  const QRect tuile = e->grille()->visualRect(t1);
  QTest::mousePress(e->grille()->viewport(), Qt::LeftButton, {}, tuile.center());
  // A move event has no triggering button but lists the ones held down. Without LeftButton in that
  // last list it would be a plain hover and the 60-pixel shift to the right would not count as a
  // swipe.
  QMouseEvent bouge(QEvent::MouseMove, QPointF(tuile.center() + QPoint(60, 0)),
                    e->grille()->viewport()->mapToGlobal(QPointF(tuile.center() + QPoint(60, 0))),
                    Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(e->grille()->viewport(), &bouge);
  // Taken between the move and the release, so the tile is pictured in the middle of its swipe.
  capturer(nav, "glissement_tuile");
  QTest::mouseRelease(e->grille()->viewport(), Qt::LeftButton, {}, tuile.center() + QPoint(60, 0));
  QDialog* m = attendreFenetre("modifierTable");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->findChild<QLineEdit*>("nomTableDialogue")->text(), "T1");
  m->findChild<QLineEdit*>("nomTableDialogue")->setText("Occupée");  // a used name is not checked
  m->findChild<QPushButton*>("confirmerModifierTable")->click();
  EXPECT_TRUE(attendreQue([this] {
    return db->rawQuery("SELECT nom_tbl, etat FROM tbl WHERE iu = 'A1'").value(0).value("nom_tbl") ==
           "Occupée";
  }));
  // table() seeded this row with etat "ok"; the rename must set it back to "no", as the addition
  // did for Salon.
  EXPECT_EQ(db->rawQuery("SELECT etat FROM tbl WHERE iu = 'A1'").value(0).value("etat").toString(), "no");

  // A table whose lines net 0 shows 0.00 yet keeps its order: the information sheet, no deletion.
  ligne("A1", 1, 10, 10, 10);
  attendre(e->_fetchTables());
  attendreQue([e] { return e->montantsConnus() == 3; });
  EXPECT_EQ(centimesTuile(e->montant("A1")), 0);
  // The swipe goes by the amount, which is 10 + 0 − 10 = 0, so the confirmation dialog does open.
  // The open line is found only after confirming, and that is where the deletion is refused.
  e->_glisser(rangee(e, "Occupée"), false);
  QDialog* s = attendreFenetre("supprimerTable");
  ASSERT_NE(s, nullptr);
  s->findChild<QPushButton*>("confirmerSupprimerTable")->click();
  QDialog* info = attendreFenetre("informationTable");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->findChild<QLabel*>("texteInformation")->text(),
            "Vous ne pouvez pas supprimer lorsu'il y a des données ");
  info->findChild<QPushButton*>("okInformation")->click();
  EXPECT_EQ(db->rawQuery("SELECT status FROM tbl WHERE iu = 'A1'").value(0).value("status").toString(), "0");

  // A free table goes, its row kept as deleted.
  e->_glisser(salon, false);
  attendreFenetre("supprimerTable")->findChild<QPushButton*>("confirmerSupprimerTable")->click();
  // The board leaves out rows with status 1, so it shows two tables while the database still holds
  // three.
  EXPECT_TRUE(attendreQue([e] { return e->tables().size() == 2; }));
  const Row supprimee = db->rawQuery("SELECT status, etat FROM tbl WHERE iu = ?", {cle}).value(0);
  EXPECT_EQ(supprimee.value("status").toString(), "1");
  EXPECT_EQ(supprimee.value("etat").toString(), "no");
}

// Keeps the two grounds for refusal apart: the Admin is stopped by the amount on the occupied
// table, the User by the role on a free one. In neither case may the dialog open.
TEST_F(TableauTablesTest, GlissementsRefuses) {
  table("Pleine", "A1");
  table("Libre", "A2");
  // One cent is enough for a table to count as occupied.
  ligne("A1", 1, 0.01, 0.01);
  auto* e = ouvrir();
  struct Cas {
    const char* role;
    const char* table;
    bool droite;
    const char* message;
  };
  TableauTables* b = e;
  for (const Cas& c : {Cas{"Admin", "Pleine", true, "Vous ne pouvez pas modifier cette table."},
                       Cas{"Admin", "Pleine", false, "Vous ne pouvez pas supprimer cette table."},
                       Cas{"User", "Libre", true, "Vous ne pouvez pas modifier cette table."},
                       Cas{"User", "Libre", false, "Vous ne pouvez pas supprimer cette table."}}) {
    pref("role", c.role);
    // The board is opened again after the role changes, and b keeps the last one, opened as User,
    // for the check after the loop.
    b = ouvrir();
    b->_glisser(rangee(b, c.table), c.droite);
    EXPECT_EQ(BarreMessage::dernier(), c.message) << c.role << c.table;
    EXPECT_EQ(fenetreOuverte(c.droite ? "modifierTable" : "supprimerTable"), nullptr);
  }
  // Adding is offered to every role.
  EXPECT_TRUE(b->findChild<QToolButton*>("ajouterTable")->isVisible());
}

// Covers the two choices made when a table is tapped: which order screen to open, from the
// device's network preferences, and whether to ask for a waiter first, from the table's own
// waiter.
TEST_F(TableauTablesTest, OuvertureSelonLeServeurEtLePoste) {
  table("Servie", "A1", "Marc");
  const qint64 libre = table("Libre", "A2");
  table("Réservation", "A3", "");
  db->insert("serveurs", Row{{"nom", "Awa"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}});
  db->insert("serveurs", Row{{"nom", "BERNARD"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}});
  // Status 1 marks a waiter as removed, so the sheet below must list two names and not three.
  db->insert("serveurs", Row{{"nom", "Parti"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "1"}});
  auto* e = ouvrir();
  struct Cas {
    const char* serveurLocal;
    const char* reseauLocal;
    const char* ecran;
  };
  // The first case sets both preferences: being the local server wins over using the local
  // network. Only when the first is not "oui" does the second lead to the client screen, and with
  // neither the standalone screen opens.
  for (const Cas& c : {Cas{"oui", "oui", "VentesRiredServeurScreen"},
                       Cas{"non", "oui", "VentesRiredClientScreen"}, Cas{"", "", "VentesRiredScreen"}}) {
    pref("reseau_local_serveur", c.serveurLocal);
    pref("reseau_local", c.reseauLocal);
    ouvertes.clear();
    attendre(e->_ouvrirTable(rangee(e, "Servie")));
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes[0].first, c.ecran);
    EXPECT_EQ(ouvertes[0].second,
              (QVariantMap{{"idTable", "A1"}, {"nomTable", "Servie"}, {"serveur", "Marc"}}));
    // Returns to the board, so that the next round taps a table there and not under the page just
    // opened.
    nav->back();
  }
  // An empty waiter opens at once too.
  ouvertes.clear();
  attendre(e->_ouvrirTable(rangee(e, "Réservation")));
  EXPECT_EQ(ouvertes.value(0).second.value("serveur").toString(), "");
  nav->back();

  // A free table asks first; the search ignores case and finds the middle of a name.
  ouvertes.clear();
  // Started without waiting: the task stays suspended until the sheet is answered, so awaiting it
  // here would block the test before it could pick a waiter.
  lancerTache(e->_ouvrirTable(rangee(e, "Libre")), "essai");
  QDialog* feuille = attendreFenetre("feuilleServeurs");
  ASSERT_NE(feuille, nullptr);
  EXPECT_EQ(feuille->findChild<QLabel*>("titreFeuilleServeurs")->text(), "Choisir un serveur");
  auto* liste = feuille->findChild<QListWidget*>("listeServeurs");
  EXPECT_EQ(liste->count(), 2);
  feuille->findChild<QLineEdit*>("rechercheServeur")->setText("rna");
  ASSERT_EQ(liste->count(), 1);
  capturer(nav, "feuille_serveurs");
  // The signal is emitted directly, which picks the row without working out its position on the
  // screen.
  liste->itemClicked(liste->item(0));
  ASSERT_TRUE(attendreQue([this] { return ouvertes.size() == 1; }));
  EXPECT_EQ(ouvertes[0].second.value("serveur").toString(), "BERNARD");
  // The page opening and the stored waiter are waited for separately, so the test assumes no order
  // between them.
  EXPECT_TRUE(attendreQue([this, libre] {
    return db->rawQuery("SELECT serveur FROM tbl WHERE id = ?", {libre}).value(0).value("serveur") ==
           "BERNARD";
  }));
  nav->back();

  // Cancelled: the order screen still opens, with "no", and the table stays free.
  db->rawUpdate("UPDATE tbl SET serveur = 'no' WHERE id = ?", {libre});
  ouvertes.clear();
  lancerTache(e->_ouvrirTable(rangee(e, "Libre")), "essai");
  attendreFenetre("feuilleServeurs")->findChild<QPushButton*>("annulerServeur")->click();
  ASSERT_TRUE(attendreQue([this] { return ouvertes.size() == 1; }));
  EXPECT_EQ(ouvertes[0].second.value("serveur").toString(), "no");
  EXPECT_EQ(
      db->rawQuery("SELECT serveur FROM tbl WHERE id = ?", {libre}).value(0).value("serveur").toString(),
      "no");
}

// The sector preference alone changes the wording of the sheet from waiter to hairdresser; the
// object names used to find its widgets stay the same.
TEST_F(TableauTablesTest, FeuilleDuSalon) {
  pref("secteur", "SALON DE COIFFURE MIXTE");
  table("Fauteuil 1", "A1");
  auto* e = ouvrir();
  lancerTache(e->_ouvrirTable(rangee(e, "Fauteuil 1")), "essai");
  QDialog* feuille = attendreFenetre("feuilleServeurs");
  ASSERT_NE(feuille, nullptr);
  EXPECT_EQ(feuille->findChild<QLabel*>("titreFeuilleServeurs")->text(), "Choisir un coiffeur");
  EXPECT_EQ(feuille->findChild<QLineEdit*>("rechercheServeur")->placeholderText(), "Rechercher un coiffeur");
  // Closes the sheet the started task is waiting on, so that it is not left pending when the test
  // ends.
  feuille->reject();
}

TEST_F(TableauTablesTest, MenuSelonLeRoleEtLeDroit) {
  auto* e = ouvrir();
  const auto textes = [](QMenu* m) {
    // The menu is not popped up here, so the signal is emitted by hand to let the board settle its
    // entries for the current role and rights before they are read.
    Q_EMIT m->aboutToShow();
    QStringList r;
    for (QAction* a : m->actions()) r << a->text();
    return r;
  };
  EXPECT_EQ(textes(e->menu()),
            (QStringList{"Importer les Tables", "Exporter les Tables", "Rapport des Ventes par Serveur",
                         "Historique Mensuelle des Ventes", "Rapport des Ventes",
                         "Rapport des Ventes par Client", "Factures", "Ventes par Catégorie"}));
  e->_choixMenu("importer");
  EXPECT_EQ(ouvertes.value(0), (QPair<QString, QVariantMap>{"SyncStatsScreen", {{"initialTab", 1}}}));
  nav->back();
  pref("role", "User");
  pref("voir_rapport_vente", "non");
  auto* user = ouvrir();
  // A User without the sales report right keeps four of the eight entries: the import, the export,
  // the invoices and the sales by category.
  EXPECT_EQ(textes(user->menu()),
            (QStringList{"Importer les Tables", "Exporter les Tables", "Factures", "Ventes par Catégorie"}));
  // The waiter report opens over the board.
  user->_choixMenu("rapport_serveur");
  QDialog* rapport = attendreFenetre("RapportVentesServeur");
  ASSERT_NE(rapport, nullptr);
  rapport->close();
}

// The management screen is the real one, not one of the blank pages, and its menu must open the
// same waiter report as the board's.
TEST_F(TableauTablesTest, LeBureauOuvreLeRapportDesServeurs) {
  auto* bureau = nav->replaceAll(QStringLiteral("RestaurantManagementScreen"));
  epuiserEvenements();
  auto* menu = bureau->findChild<QMenu*>("menuBureauListe");
  ASSERT_NE(menu, nullptr);
  // The entry is found by its data and not by its label, so a change of wording does not break the
  // test.
  for (QAction* a : menu->actions())
    if (a->data().toString() == "rapport_serveur") a->trigger();
  QDialog* rapport = attendreFenetre("RapportVentesServeur");
  ASSERT_NE(rapport, nullptr);
  rapport->close();
}

TEST_F(TableauTablesTest, LectureDesTotauxDuServeur) {
  struct Cas {
    QJsonValue valeur;
    double attendu;
  };
  // Text with a comma or surrounding spaces is read as a number. Anything else gives no value,
  // which value_or turns into 0 here only to fit one table; the boards keep "no value" and 0
  // apart, as the online tests check.
  for (const Cas& c :
       {Cas{QJsonValue("12,5"), 12.5}, Cas{QJsonValue(" 7.25 "), 7.25}, Cas{QJsonValue(30), 30},
        Cas{QJsonValue("douze"), 0}, Cas{QJsonValue(), 0}, Cas{QJsonValue(QJsonValue::Undefined), 0}})
    EXPECT_DOUBLE_EQ(lecteurNombre::valeur(c.valeur).value_or(0), c.attendu)
        << c.valeur.toVariant().toString().toStdString();
}

// With internet_only set, changes go straight to the server and are reported through Avis, whereas
// the local mode reports through BarreMessage and pushes afterwards.
TEST_F(TableauTablesTest, EnLigneLesActionsDuTableau) {
  pref("internet_only", "oui");
  tableServeur("T1", "A1");
  restaurant_essai::ajouter(
      serveurEssai(), "restaurant_ventes",
      {{"tableid", "A1"}, {"tot_pv", 12.5}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "3"}});
  auto* e = ouvrir();
  ASSERT_EQ(e->tables().size(), 1);
  EXPECT_TRUE(e->enLigne());
  // The stand-in sends this total as "12,5".
  EXPECT_EQ(centimesTuile(e->montant("A1")), 1250);
  EXPECT_EQ(e->findChild<QLabel*>("nombreTableau")->text(), "1 place·s");

  attendre(e->_addTable("T2"));
  EXPECT_EQ(Avis::dernier(), "Table ajoutée avec succès");
  EXPECT_EQ(e->tables().size(), 2);
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_tables.php").size(), 0);  // no push online
  // The server assigns the id, so it is read from the reloaded board. It survives the rename,
  // which is why the same id serves for the deletion.
  const QString id = rangee(e, "T2").value("id").toString();
  attendre(e->_updateTable(id, "Jardin"));
  EXPECT_EQ(Avis::dernier(), "Nom modifié");
  EXPECT_FALSE(rangee(e, "Jardin").isEmpty());
  attendre(e->_deleteTable(id, 0));
  EXPECT_EQ(Avis::dernier(), "Table supprimée");
  EXPECT_EQ(e->tables().size(), 1);
  attendre(e->_updateServeur(rangee(e, "T1").value("id").toString(), "Awa"));
  EXPECT_EQ(restaurant_essai::lignes(serveurEssai(), "restaurant_tables", "M1").value(0).value("serveur"),
            "Awa");

  // Writes read the answer whatever its status; a body that is no JSON is an error.
  struct Cas {
    int statut;
    QByteArray corps;
    QString toast;
  };
  for (const Cas& c : {Cas{500, R"({"status":"success"})", "Nom modifié"},
                       Cas{200, R"({"status":"error","message":"Refusé"})", "Refusé"},
                       Cas{200, R"({"status":"error"})", "Erreur"}}) {
    panne("update_table", c.statut, c.corps);
    // The table behind this id is already deleted, which does not matter: the prepared answer
    // replaces the server's own.
    attendre(e->_updateTable(id, "X"));
    EXPECT_EQ(Avis::dernier(), c.toast) << c.statut;
  }
  panne("add_table", 200, "<html>");
  attendre(e->_addTable("T3"));
  // Only the prefix is compared, since the rest of the message describes the parsing failure.
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur : ")) << Avis::dernier().toStdString();

  // Loads: a refusal, an HTTP failure.
  panne("get_tables", 200, R"({"status":"error"})");
  attendre(e->_fetchTables());
  EXPECT_EQ(Avis::dernier(), "Erreur chargement");
  panne("get_tables", 500, "panne");
  attendre(e->_fetchTables());
  EXPECT_EQ(Avis::dernier(), "Erreur réseau : Exception: Erreur HTTP 500");
  // A failed load must still end the loading state and keep the tables read before it.
  EXPECT_FALSE(e->chargement());
  EXPECT_EQ(e->tables().size(), 1);
  // A total the server refuses gives no figure, nor one that is no number.
  panne("get_total_amount", 500, R"({"status":"success","total":9})");
  // Unlike the writes above, a total is refused on its HTTP status even when the body says success
  // and carries the number 9.
  EXPECT_FALSE(attendre(e->_getTotalAmount("A1")).has_value());
  panne("get_total_amount", 200, R"({"status":"success","total":"douze"})");
  EXPECT_FALSE(attendre(e->_getTotalAmount("A1")).has_value());
}

// A total that could not be read is unknown, never 0: the tile says so, its table (open order and
// all) is not deleted, and the total is asked again a little later.
TEST_F(TableauTablesTest, UnTotalIllisibleNEstPasZeroEtSeRedemande) {
  pref("internet_only", "oui");
  // Must come before the page opens: the retry delay then runs on the simulated clock and passes
  // only when the test advances it.
  horloge::simulerDelais(true);
  tableServeur("T1", "A1");
  restaurant_essai::ajouter(
      serveurEssai(), "restaurant_ventes",
      {{"tableid", "A1"}, {"tot_pv", 12.5}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "3"}});
  panne("get_total_amount", 500, "panne");
  // Opened without ouvrir(), which waits until each tile's amount is known, something the failed
  // first request prevents.
  auto* e = qobject_cast<TablesScreen*>(nav->replaceAll(QStringLiteral("TablesScreen")));
  const auto tuile = [e] {
    auto* g = e->findChild<QListView*>("grilleTables");
    return g->model()->index(0, 0).data(Qt::UserRole + 1);
  };
  ASSERT_TRUE(attendreQue([&] { return tuile().toString() == "Total indisponible"; }));
  EXPECT_FALSE(e->montantConnu("A1"));
  capturer(nav, "tuile_total_indisponible");
  e->_glisser(rangee(e, "T1"), false);
  EXPECT_EQ(BarreMessage::dernier(), "Vous ne pouvez pas supprimer cette table.");
  EXPECT_EQ(dialogueNomme("supprimerTable"), nullptr);
  // Moving the clock by the retry delay triggers the second request. The prepared failure was used
  // up by the first, so the server's real total arrives: 12.5, or 1250 cents.
  horloge::avancer(MontantsTuiles::kRepriseMs);
  ASSERT_TRUE(attendreQue([e] { return e->montantConnu("A1"); }));
  EXPECT_EQ(centimesTuile(e->montant("A1")), 1250);
  // Exactly two: the failed request and one retry, with no further asking once the total is known.
  EXPECT_EQ(requetes("get_total_amount"), 2);
}

// Follows the version poll through its life: a random first delay, then a fixed period, with a
// reload only when the version differs from the one remembered.
TEST_F(TableauTablesTest, SondageDeLaVersion) {
  pref("internet_only", "oui");
  horloge::simulerDelais(true);
  // Set before the board opens, because the first delay is drawn at that point. A second generator
  // with the same seed then predicts it, a value from 0 to 2999 ms.
  TableauTables::setGraineHasard(42);
  tableServeur("T1", "A1");
  ventes_rired_mobile_essai::changerVersion(serveurEssai(), "M1", "S1");
  auto* e = ouvrir();
  ASSERT_TRUE(e->minuteriePoll());
  EXPECT_EQ(e->dernierPremierDelai(), int(QRandomGenerator(42).bounded(3000)));
  // Opening the board has already loaded the tables, so later checks compare with this count and
  // not with zero.
  const int chargements = requetes("get_tables");

  // The first answer is only remembered.
  horloge::avancer(e->dernierPremierDelai());
  ASSERT_TRUE(attendreQue([&] { return !e->derniereVersion().isEmpty(); }));
  EXPECT_EQ(e->derniereVersion(), "1");
  laisserPasserTempsReel(50);  // a reload, were one asked, would reach the stand-in meanwhile
  EXPECT_EQ(requetes("get_tables"), chargements);
  // The same version again: nothing.
  horloge::avancer(TableauTables::kPeriodePollMs);
  // Waiting for the request alone is not enough: until the poll has finished, its answer might
  // still start a reload and the next check would pass too early.
  ASSERT_TRUE(attendreQue([&] { return requetes("get_tables_version") == 2 && !e->pollEnCours(); }));
  EXPECT_EQ(requetes("get_tables"), chargements);
  // Another device wrote a table: a silent reload.
  tableServeur("T2", "A2");
  ventes_rired_mobile_essai::changerVersion(serveurEssai(), "M1", "S1");
  horloge::avancer(TableauTables::kPeriodePollMs);
  ASSERT_TRUE(attendreQue([&] { return e->tables().size() == 2; }));
  EXPECT_EQ(e->derniereVersion(), "2");
  EXPECT_EQ(requetes("get_tables"), chargements + 1);
  EXPECT_FALSE(e->chargement());

  // A refusal or an empty version leaves the version as it was.
  for (const QByteArray& corps : {QByteArray(R"({"status":"error","version":"9"})"),
                                  QByteArray(R"({"status":"success","version":""})")}) {
    // The refused answer carries "9", different from the remembered "2", so a board that ignored
    // the status would be caught here.
    panne("get_tables_version", 200, corps);
    attendre(e->_pollTablesVersion());
    EXPECT_EQ(e->derniereVersion(), "2");
  }
  // One poll at a time: a tick during a slow poll asks nothing.
  serveurEssai().oublierRequetes();
  panne("get_tables_version", 200, R"({"status":"success","version":"2"})", 1500);
  // Left running on purpose: the answer is held back for 1500 ms, which keeps the first poll in
  // progress while the second is tried.
  lancerTache(e->_pollTablesVersion(), "essai");
  ASSERT_TRUE(attendreQue([&] { return requetes("get_tables_version") == 1; }));
  EXPECT_TRUE(e->pollEnCours());
  attendre(e->_pollTablesVersion());
  EXPECT_EQ(requetes("get_tables_version"), 1);
  horloge::avancer(8000);  // the slow one gives up
  ASSERT_TRUE(attendreQue([&] { return !e->pollEnCours(); }));

  // The application leaves the foreground and comes back: stopped, then a new random delay.
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
  // Leaving the foreground must stop the timer itself, not merely make its ticks do nothing.
  EXPECT_FALSE(e->minuteriePoll());
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(e->minuteriePoll());
  EXPECT_GE(e->dernierPremierDelai(), 0);
  EXPECT_LT(e->dernierPremierDelai(), 3000);
}

// A board on local data has no server version to watch, and a return to the foreground must not
// start a poll either.
TEST_F(TableauTablesTest, AucunSondageEnLocal) {
  auto* e = ouvrir();
  EXPECT_FALSE(e->minuteriePoll());
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_FALSE(e->minuteriePoll());
  laisserPasserTempsReel(50);  // a version poll, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(requetes("get_tables_version"), 0);
}

// ---- reservations ----

TEST_F(TableauTablesTest, ReservationsTotauxEtSuppression) {
  table("Kabila", "R1");
  table("Pack", "R2");
  table("Libre", "R3");
  ligne("R1", 4, 2.5, 10, 3, 1);  // neither tva nor remise counts
  ligne("R2", 12, 6000, 6000);    // a pack sold at its price, counted in base units
  ligne("R3", 1, 10, 10, 10);     // nets 0 on the tables board, open all the same
  auto* e = ouvrir<ReservationsScreen>("ReservationsScreen");
  EXPECT_EQ(e->findChild<QLabel*>("titreTableau")->text(), "Réservations de facture");
  EXPECT_EQ(e->findChild<QLabel*>("nombreTableau")->text(), "3 client·s");
  // Only tot_pv counts on this board, giving 1000 cents; the tables board's formula would give 10
  // + 1 − 3 = 8, or 800.
  EXPECT_EQ(centimesTuile(e->montant("R1")), 1000);
  // The stored total is used as it is: multiplying quantity by price would give 72,000 instead of
  // 6,000.
  EXPECT_EQ(centimesTuile(e->montant("R2")), 600000);
  // A reservation with an open line is kept, whatever its total.
  attendre(e->_deleteTable(rangee(e, "Libre").value("id").toString(), 0));
  EXPECT_NE(attendreFenetre("informationTable"), nullptr);
  EXPECT_EQ(db->rawQuery("SELECT status FROM tbl WHERE iu = 'R3'").value(0).value("status").toString(), "0");
  capturer(nav, "tableau_reservations");
}

// The reservations board is stricter than the tables board: it hides the add button from a User,
// where the other offers it to every role.
TEST_F(TableauTablesTest, ReservationsRoleEtOuverture) {
  table("Mbuyi", "R1", "Marc");
  // With reseau_local_serveur at "oui" the tables board would open the server screen, so the
  // standalone screen expected below shows that this board ignores the preference.
  reglerPreferences({"role=User", "voir_rapport_vente=non", "reseau_local_serveur=oui"});
  auto* e = ouvrir<ReservationsScreen>("ReservationsScreen");
  EXPECT_FALSE(e->findChild<QToolButton*>("ajouterTable")->isVisible());
  e->_glisser(rangee(e, "Mbuyi"), true);
  EXPECT_EQ(BarreMessage::dernier(), "Vous ne pouvez pas modifier cette réservation.");
  e->_glisser(rangee(e, "Mbuyi"), false);
  EXPECT_EQ(BarreMessage::dernier(), "Vous ne pouvez pas supprimer cette réservation.");
  // Whatever the device and the row's waiter: the standalone screen, without a waiter.
  attendre(e->_ouvrirTable(rangee(e, "Mbuyi")));
  ASSERT_EQ(ouvertes.size(), 1);
  EXPECT_EQ(ouvertes[0].first, "VentesRiredScreen");
  EXPECT_EQ(ouvertes[0].second, (QVariantMap{{"idTable", "R1"}, {"nomTable", "Mbuyi"}, {"serveur", ""}}));
  Q_EMIT e->menu()->aboutToShow();
  QStringList textes;
  for (QAction* a : e->menu()->actions()) textes << a->text();
  EXPECT_EQ(textes, (QStringList{"Importer les Réservations", "Exporter les Réservations", "Factures"}));
}

// Both boards read the same tbl rows, so the name of an existing table is refused for a new
// reservation, and a reservation shows up among the tables.
TEST_F(TableauTablesTest, ReservationsEtTablesPartagentLeursLignes) {
  pref("internet_only", "oui");  // the reservations board stays local and pushes all the same
  table("Terrasse", "T1", "Marc");
  auto* r = ouvrir<ReservationsScreen>("ReservationsScreen");
  ASSERT_EQ(r->tables().size(), 1);
  attendre(r->_addTable("Terrasse"));
  EXPECT_EQ(BarreMessage::dernier(), "Réservation \"Terrasse\" existe déjà.");
  attendre(r->_addTable("Client Ngoy"));
  ASSERT_TRUE(attendreQue(
      [this] { return !serveurEssai().requetesRecues("/meruva/mob/sync_tables.php").isEmpty(); }));
  // The success message comes only after the server's answer, so it needs its own wait once the
  // request has been received.
  EXPECT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == "Réservations synchronisées en ligne avec succès !";
  })) << BarreMessage::dernier().toStdString();
  const Row ngoy = db->rawQuery("SELECT * FROM tbl WHERE nom_tbl = 'Client Ngoy'").value(0);
  // A reservation is stored with an empty waiter, where a new table gets "no".
  EXPECT_EQ(ngoy.value("serveur").toString(), "");
  EXPECT_EQ(ngoy.value("status").toString(), "0");

  // The tables board lists it; a tap there opens it at once, without a waiter.
  pref("internet_only", "non");
  auto* t = ouvrir();
  ASSERT_EQ(t->tables().size(), 2);
  attendre(t->_ouvrirTable(rangee(t, "Client Ngoy")));
  // Only "no" brings up the waiter sheet, so the empty waiter of the reservation must not.
  EXPECT_EQ(fenetreOuverte("feuilleServeurs"), nullptr);
  EXPECT_EQ(ouvertes.value(0).second.value("serveur").toString(), "");
}

}  // namespace

}  // namespace testTableauTables
