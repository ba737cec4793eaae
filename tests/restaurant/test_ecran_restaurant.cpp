/*
 * Checks the restaurant desk around its table grid: layout by window width, menu by role,
 * shortcuts, money received, the controls before a closing, and the choice, renaming and deletion
 * of tables. Tests seed tables and open lines through two small helpers, open a desk with
 * ouvrir(), then act on its widgets by object name or await its tasks directly. Results are read
 * in three places: the screen's accessors, the message bar, which gives its last text, and the
 * database. Tests that exchange data also look at the requests received by the test server.
 * Preferences such as the role, the rate or the chosen table are set before the desk that must
 * obey them is opened.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "bureau_restaurant_fixture.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/restaurant/restaurant_management_screen.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testEcranRestaurant {

namespace {

// The cents of a tile holding one currency (0 when it holds none).
qint64 centimesTuile(const SommesDevises& s) {
  // Comparing whole cents avoids equality between doubles: 0.01 becomes 1 and -5 becomes -500. A
  // tile with two currencies has no single amount, so it fails here and has to be compared as a
  // list.
  EXPECT_LE(s.size(), 1);
  return s.isEmpty() ? 0 : montants::centimes(s.first().second);
}

// The window as the user sees it: the page and the dialogs and menus over it.
void capturerBureau(QWidget* fenetre, const QString& nom) {
  capturerImage([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre, true)); },
                QStringLiteral("restaurant_") + nom, 150);
}

// Starts with no table chosen and no exchange rate, as an Admin allowed to see the sales report.
// Tests add the tables they need with table() and ligne() before they open a desk.
class EcranRestaurant : public EcranRestaurantEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer(QDateTime(QDate(2025, 3, 14), QTime(12, 0, 0)));
    reglerPreferences({"idm=M1", "idsuc=S1", "id=U1", "nom=Awa", "role=Admin",
                       "nomsuccursale=Chez Mama Gombe", "voir_rapport_vente=oui", "devise=FC",
                       "secteur=RESTAURANT"});
    raccorderRestaurant({});
    enregistrerPagesVides({"Dashboard", "TablesScreen", "HistoriqueVentes", "HistoriqueFactureScreen"});
    nav = ouvrirNavigateur(1200, 720);
  }
  // Returns the row's id, which lets a test read the row again after a rename or a deletion. The
  // value "no" for the waiter means that none is assigned, and it is what makes a tap ask for one.
  qint64 table(const QString& nom, const QString& iu, const QString& serveur = "no") {
    return db->insert("tbl", Row{{"nom_tbl", nom},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"status", "0"},
                                 {"etat", "ok"},
                                 {"serveur", serveur},
                                 {"iu", iu}});
  }
  // Writes an open order line straight into the sales, with no tap. The line's total is given by
  // the caller, and the discount is an amount for the whole line.
  void ligne(const QString& iu, const QString& produit, double qte, double totPv, double remise = 0,
             const QString& devise = "FC") {
    semis(db).insert("ventes", Row{{"produit", produit},
                                   {"id_produit", "1"},
                                   {"barcode", produit.toLower()},
                                   {"qte", qte},
                                   {"pv", qte ? totPv / qte : 0},
                                   {"tot_pv", totPv},
                                   {"tva", 0},
                                   {"remise", remise},
                                   {"devise", devise},
                                   {"tableid", iu},
                                   {"status", 3},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  }
  // Reads the entries in the order the menu shows them, so an expected list checks presence and
  // order together.
  QStringList menu(RestaurantManagementScreen* e) {
    QStringList r;
    for (QAction* a : w<QMenu>(e, "menuBureauListe")->actions()) r << a->text();
    return r;
  }
};

TEST_F(EcranRestaurant, ColonnesEtTuilesSelonLaLargeur) {
  auto* e = ouvrir();
  // The desk's body is the second item of the page's vertical layout. A change to that nesting
  // makes the cast give null, which the assertion below catches.
  auto* corps = qobject_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(e->layout())->itemAt(1)->layout());
  ASSERT_NE(corps, nullptr);
  // The three panels sit at the even positions of the row; positions 1 and 3 lie between them and
  // are not compared.
  const auto parts = [&] { return QList<int>{corps->stretch(0), corps->stretch(2), corps->stretch(4)}; };
  struct Cas {
    int largeur;
    QList<int> parts;
    int tuiles;
  };
  // The widths stand on both sides of each limit: the panels change from 2:1:2 to 3:2:3 just above
  // 1200, and the grid drops from three tiles a row to two just below 800.
  for (const Cas& c :
       QList<Cas>{{1200, {2, 1, 2}, 4}, {1201, {3, 2, 3}, 4}, {800, {2, 1, 2}, 3}, {799, {2, 1, 2}, 2}}) {
    nav->resize(c.largeur, 720);
    epuiserEvenements();
    EXPECT_EQ(parts(), c.parts) << c.largeur;
    EXPECT_EQ(e->colonnesTables(), c.tuiles) << c.largeur;
  }
}

// The tiles the grid is sized for all sit on one row, with enough tables for a scroll bar too.
TEST_F(EcranRestaurant, TuilesRempliesParRangee) {
  // The number is padded to two digits, T00 to T23, so that sorting by name and sorting by number
  // agree. With 24 tables, the row after the first has a tile to measure at these widths.
  for (int i = 0; i < 24; ++i) table(QString("T%1").arg(i, 2, 10, QChar('0')), QString("A%1").arg(i));
  auto* e = ouvrir();
  auto* grille = w<QListView>(e, "grilleTables");
  for (int largeur : {1366, 1200, 1024}) {
    nav->resize(largeur, 768);
    epuiserEvenements();
    // The column count is what the screen announces; the positions prove it. Tile n - 1 must share
    // the first tile's top edge, and tile n must lie lower.
    const int n = e->colonnesTables();
    const int y = grille->visualRect(grille->model()->index(0, 0)).top();
    EXPECT_EQ(grille->visualRect(grille->model()->index(n - 1, 0)).top(), y) << largeur;
    EXPECT_GT(grille->visualRect(grille->model()->index(n, 0)).top(), y) << largeur;
  }
}

TEST_F(EcranRestaurant, MenuEtBoutonsSelonLeRoleEtLeSecteur) {
  auto* admin = ouvrir();
  EXPECT_EQ(menu(admin).size(), 10);
  EXPECT_TRUE(menu(admin).contains("Rapport des Ventes par Serveur"));
  EXPECT_NE(w<QToolButton>(admin, "ajouterTable"), nullptr);
  EXPECT_TRUE(w<QWidget>(admin, "rangeeTickets")->isVisible());
  EXPECT_EQ(w<QLabel>(admin, "titreBureau")->text(), "Chez Mama Gombe");

  // The role, the report preference and the sector change together, then a second desk is opened
  // to take them up. The five entries left are compared in order.
  reglerPreferences({"role=User", "voir_rapport_vente=non", "secteur=SALON DE COIFFURE MIXTE"});
  auto* user = ouvrir();
  EXPECT_EQ(menu(user), (QStringList{"Importer les Tables", "Version Mobile", "Exporter les Tables",
                                     "Importer les Ventes", "Exporter les Ventes"}));
  // The button for adding a table is not created at all for this user, hence the null, whereas the
  // row of tickets exists and is merely hidden.
  EXPECT_EQ(w<QToolButton>(user, "ajouterTable"), nullptr);
  EXPECT_FALSE(w<QWidget>(user, "rangeeTickets")->isVisible());
  // An entry whose service is not on this device says so.
  w<QMenu>(user, "menuBureauListe")->actions().last()->trigger();
  EXPECT_EQ(Avis::dernier(), "Cette fonction n'est pas disponible sur ce poste.");
}

// The same keys must do different things depending on where the focus is, so each part places the
// focus first and then checks where it ended up.
TEST_F(EcranRestaurant, RaccourcisClavier) {
  auto* e = ouvrir();
  auto* tables = w<QLineEdit>(e, "rechercheTable");
  auto* produits = w<QLineEdit>(e, "rechercheProduit");
  auto* montant = w<QLineEdit>(e, "montantBureau");
  // A focused field keeps Ctrl+A (select all): the next digits replace its text, not the search's.
  montant->setText("1500");
  montant->setFocus();
  QTest::keyClick(montant, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), montant);
  EXPECT_EQ(montant->selectedText(), "1500");
  QTest::keyClicks(montant, "2");
  EXPECT_EQ(montant->text(), "2");
  EXPECT_EQ(tables->text(), "");
  // Elsewhere the shortcuts move the focus.
  w<QListView>(e, "grilleTables")->setFocus();
  // The key goes to whichever widget has the focus, as real typing would, and the desk has to
  // catch it from there.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), tables);
  w<QListView>(e, "grilleTables")->setFocus();
  // Meta works like Control here, so the shortcut is tried with each modifier in turn.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::MetaModifier);
  EXPECT_EQ(QApplication::focusWidget(), produits);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), montant);
  // Without Control or Meta: the key is only typed.
  tables->setFocus();
  QTest::keyClick(tables, Qt::Key_Z);
  EXPECT_EQ(QApplication::focusWidget(), tables);
  // Under a dialog the desk keeps still.
  QDialog d(e);
  auto* champ = new QLineEdit(&d);
  // open() returns at once, unlike exec(), so the test can go on and send keys while the dialog is
  // up.
  d.open();
  champ->setFocus();
  epuiserEvenements();
  QTest::keyClick(champ, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), champ);
}

TEST_F(EcranRestaurant, MontantRecuEnDollarsEtEnFrancs) {
  pref("taux", "2800");
  auto* e = ouvrir();
  EXPECT_EQ(e->tauxUSD(), 2800);
  // The dollar box shows because a usable rate is set. The field for francs stays hidden until the
  // box is ticked.
  auto* usd = w<QCheckBox>(e, "usdBureau");
  ASSERT_TRUE(usd->isVisible());
  EXPECT_FALSE(w<QLineEdit>(e, "montantFcBureau")->isVisible());
  w<QLineEdit>(e, "montantBureau")->setText("10");
  usd->setChecked(true);
  w<QLineEdit>(e, "montantFcBureau")->setText("500");
  EXPECT_TRUE(w<QLineEdit>(e, "montantFcBureau")->isVisible());
  // 10 dollars at 2,800 make 28,000 FC, and 500 FC more make 28,500, or 2,850,000 cents. No table
  // is open, so nothing is due and the whole sum comes back as change.
  EXPECT_EQ(montants::centimes(e->renduClient()), 2850000);
  EXPECT_EQ(w<QLabel>(e, "renduBureau")->text(), montants::formatFr(28500) + " FC");

  // A rate that is not a number counts as no rate: the new desk hides both the dollar box and the
  // change in dollars.
  pref("taux", "abc");
  auto* sans = ouvrir();
  EXPECT_FALSE(w<QCheckBox>(sans, "usdBureau")->isVisible());
  EXPECT_FALSE(w<QLabel>(sans, "renduUsdBureau")->isVisible());
}

TEST_F(EcranRestaurant, ValiderLaVenteSesControles) {
  table("T1", "20250314120000");
  // The whole order is one line of 100 for 2 portions; the amounts in the cases below lie on
  // either side of that 100.
  ligne("20250314120000", "Poulet", 2, 100);
  reglerPreferences({"iutable=20250314120000", "nomtab=T1", "serveur=Marc"});
  auto* e = ouvrir();
  attendreQue([e] { return e->lignesTable().size() == 1; });
  EXPECT_EQ(montants::centimes(e->totaux().ttc), 10000);
  EXPECT_EQ(w<QLabel>(e, "serveurBureau")->text(), "• Marc");
  // This signal is emitted when the checks pass and the closing begins, so its count tells
  // acceptance from refusal. Its first argument is the client's name.
  QSignalSpy cloture(e, &RestaurantManagementScreen::validationDemandee);
  auto* montant = w<QLineEdit>(e, "montantBureau");
  auto* client = w<QLineEdit>(e, "clientBureau");
  auto* valider = w<QPushButton>(e, "validerBureau");
  struct Cas {
    QString montant;
    QString client;
    QString message;  // empty: the closing starts
  };
  const QString credit = "Vente à crédit : le nom du client est obligatoire.";
  // Nothing typed is refused outright. 100 pays in full and needs no name. 99.98 falls 0.02 short,
  // which makes it a sale on credit, and then a name is required; a name made of spaces is not
  // one.
  for (const Cas& c : QList<Cas>{{"", "", "Veuillez renseigner le montant reçu!"},
                                 {"100", "", ""},
                                 {"99.98", "", credit},
                                 {"99.98", "  ", credit},
                                 {"99.98", "Kabila", ""},
                                 {" ", "", credit},  // a blank counts as nothing received
                                 {" ", "Kabila", ""}}) {
    SCOPED_TRACE(c.montant.toStdString() + "|" + c.client.toStdString());
    // Several cases in a row expect the same credit message. Replacing it with "-" first ensures
    // that the text read afterwards comes from this click.
    BarreMessage::montrer(e, "-", 10);
    // The spy keeps counting over the whole test, so it is emptied before each click.
    cloture.clear();
    montant->setText(c.montant);
    client->setText(c.client);
    QTest::mouseClick(valider, Qt::LeftButton);
    if (c.message.isEmpty()) {
      ASSERT_EQ(cloture.size(), 1);
      EXPECT_EQ(cloture[0][0].toString(), c.client);
    } else {
      EXPECT_EQ(cloture.size(), 0);
      EXPECT_EQ(BarreMessage::dernier(), c.message);
    }
  }
  // Text that is no sum received is refused, not read as 0: its reason under its field, and the
  // desk's own words before it at the bottom of the screen.
  client->setText("Kabila");
  for (const auto& [texte, refus] :
       {std::pair{"abc", "Montant reçu : « abc » n'est pas un nombre."},
        std::pair{"-5000", "Montant reçu : un montant ne peut pas être négatif."},
        std::pair{"99,995", "Montant reçu : deux décimales au plus."}}) {
    cloture.clear();
    BarreMessage::montrer(e, "-", 10);
    montant->setText(texte);
    QTest::mouseClick(valider, Qt::LeftButton);
    EXPECT_EQ(cloture.size(), 0) << texte;
    // The label is looked up from the field it belongs to, and it must exist before its text is
    // read.
    ASSERT_NE(erreurChamp::etiquette(montant), nullptr) << texte;
    EXPECT_EQ(erreurChamp::etiquette(montant)->text(), refus);
    EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Veuillez renseigner le montant reçu! — ") + refus);
  }
  // Nor is change figured from it as if nothing were received.
  montant->setText("abc");
  EXPECT_EQ(w<QLabel>(e, "renduBureau")->text(), "—");
  EXPECT_EQ(e->renduClient(), 0);
  montant->setText("150");
  // Once the text is a number again, the change is back: 150 - 100 = 50.
  EXPECT_EQ(w<QLabel>(e, "renduBureau")->text(), montants::formatFr(50));
}

TEST_F(EcranRestaurant, RechercheDesTablesEtTuilesOccupees) {
  table("Marcus", "A1");
  table("Terrasse", "A2", "Marc");
  table("Bar", "A3");
  table("Dette", "A4");
  // One cent is the smallest amount a table can owe, and it is enough to have the swipes below
  // refused.
  ligne("A3", "Coca", 1, 0.01);
  // 5 less a discount of 10 leaves -5, that is -500 cents.
  ligne("A4", "Remise", 1, 5, 10);  // a negative open amount
  ligne("A2", "Poulet", 1, 46000);
  ligne("A2", "Vin", 1, 30, 0, "USD");
  auto* e = ouvrir();
  // The amounts reach the tiles after the desk has opened, so the test waits for one known value
  // before it compares the others.
  attendreQue([e] { return centimesTuile(e->montantTable("A3")) == 1; });
  EXPECT_EQ(centimesTuile(e->montantTable("A4")), -500);
  // 46,000 FC and 30 USD: one line each on the tile, never "46 030,00".
  EXPECT_EQ(e->montantTable("A2"), (SommesDevises{{"FC", 46000}, {"USD", 30}}));
  // Four tiles on the first row at 1200.
  auto* grille = w<QListView>(e, "grilleTables");
  EXPECT_EQ(grille->visualRect(grille->model()->index(3, 0)).top(),
            grille->visualRect(grille->model()->index(0, 0)).top());
  auto* recherche = w<QLineEdit>(e, "rechercheTable");
  // The search ignores case and looks at the waiter as well as the name: "marc" finds Marcus by
  // its name and Terrasse through its waiter Marc.
  recherche->setText("marc");
  ASSERT_EQ(e->tablesAffichees().size(), 2);
  EXPECT_EQ(e->tablesAffichees()[0].value("nom_tbl").toString(), "Marcus");
  EXPECT_EQ(e->tablesAffichees()[1].value("nom_tbl").toString(), "Terrasse");
  recherche->clear();
  EXPECT_EQ(e->tablesAffichees().size(), 4);
  capturerBureau(nav, "panneau_tables");
  theme::appliquer(true);
  capturerBureau(nav, "panneau_tables");
  theme::appliquer(false);

  // Swipes: refused on 0.01, on a negative amount, and for a "User".
  struct Cas {
    // droite gives the direction of the swipe: to the right asks to rename the table, to the left
    // asks to delete it.
    QString iu;
    bool droite;
    QString message;
  };
  for (const Cas& c : QList<Cas>{{"A3", true, "Vous ne pouvez pas modifier cette table."},
                                 {"A3", false, "Vous ne pouvez pas supprimer cette table."},
                                 {"A4", false, "Vous ne pouvez pas supprimer cette table."}}) {
    Row t;
    for (const Row& r : e->tables())
      if (r.value("iu") == c.iu) t = r;
    // The swipe's task is awaited to its end, so the message read next is the one it left.
    attendre(e->_glisserTable(t, c.droite));
    EXPECT_EQ(BarreMessage::dernier(), c.message);
  }
}

TEST_F(EcranRestaurant, GlisserUneTuileRenommeOuSupprime) {
  const qint64 id = table("Terrasse", "A1");
  table("Vide", "A2");
  // This line amounts to nothing but it exists. It separates a table that owes 0 from a table
  // without lines.
  semis(db).insert("ventes", Row{{"tableid", "A2"},
                                 {"status", 3},
                                 {"qte", 1},
                                 {"tot_pv", 0},
                                 {"tva", 0},
                                 {"remise", 0},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"}});
  auto* e = ouvrir();
  QList<QDialog*> dialogues;
  QObject::connect(e, &RestaurantManagementScreen::dialogueTableOuvert, [&](QDialog* d) { dialogues << d; });
  // A real swipe to the right on the first tile.
  auto* grille = w<QListView>(e, "grilleTables");
  const QRect r = grille->visualRect(grille->model()->index(0, 0));
  // Four tiles a row at 1200, 2 apart.
  EXPECT_EQ(r.width(), (grille->viewport()->width() - 2 * 4) / 4);
  EXPECT_EQ(r.width(), r.height());
  // The press, the move and the release make a drag of 70 pixels, from 30 left of the tile's
  // centre to 40 right of it.
  QTest::mousePress(grille->viewport(), Qt::LeftButton, {}, r.center() - QPoint(30, 0));
  QTest::mouseMove(grille->viewport(), r.center() + QPoint(40, 0));
  QTest::mouseRelease(grille->viewport(), Qt::LeftButton, {}, r.center() + QPoint(40, 0));
  ASSERT_TRUE(attendreQue([&] { return dialogues.size() == 1; }));
  auto* d = dialogues[0];
  EXPECT_EQ(d->windowTitle(), "Modifier la table");
  auto* nom = d->findChild<QLineEdit*>("nomTableDialogue");
  EXPECT_EQ(nom->text(), "Terrasse");
  nom->setText("Terrasse VIP");
  capturerBureau(nav, "modifier_table");
  QTest::mouseClick(d->findChild<QPushButton*>("confirmerModifierTable"), Qt::LeftButton);
  // The list is read again after the rename, so the wait asks for both tables and the new name
  // before going on.
  attendreQue([&] { return e->tables().size() == 2 && e->tables()[0].value("nom_tbl") == "Terrasse VIP"; });
  EXPECT_EQ(db->rawQuery("SELECT nom_tbl FROM tbl WHERE id = ?", {id}).first().value("nom_tbl").toString(),
            "Terrasse VIP");

  // Lines netting 0 keep a table from being deleted.
  Row vide;
  for (const Row& t : e->tables())
    if (t.value("iu") == "A2") vide = t;
  EXPECT_EQ(centimesTuile(e->montantTable("A2")), 0);
  attendre(e->_glisserTable(vide, false));
  EXPECT_EQ(BarreMessage::dernier(), "Vous ne pouvez pas supprimer cette table.");
  // The refusal comes before any confirmation: the rename dialog is still the only one that was
  // opened.
  EXPECT_EQ(dialogues.size(), 1);

  // Terrasse has no lines, so this swipe to the left gets as far as the confirmation.
  attendre(e->_glisserTable(e->tables()[0], false));
  ASSERT_EQ(dialogues.size(), 2);
  d = dialogues[1];
  EXPECT_EQ(d->windowTitle(), "Confirmer la suppression");
  QTest::mouseClick(d->findChild<QPushButton*>("confirmerSupprimerTable"), Qt::LeftButton);
  attendreQue([&] { return e->tables().size() == 1; });
  // Deleting a table keeps its row and sets its status to 1. The desk then leaves it out of its
  // list, which is why the wait above expects one table.
  EXPECT_EQ(db->rawQuery("SELECT status FROM tbl WHERE id = ?", {id}).first().value("status").toString(),
            "1");

  // The desk is opened again under the new role, and the same swipe that renamed a table for an
  // Admin is now refused.
  pref("role", "User");
  auto* user = ouvrir();
  attendre(user->_glisserTable(user->tables()[0], true));
  EXPECT_EQ(BarreMessage::dernier(), "Vous ne pouvez pas modifier cette table.");
}

TEST_F(EcranRestaurant, AjoutDUnNomPrisRefuseSansPousser) {
  table("Terrasse", "A1");
  auto* e = ouvrir();
  QList<QDialog*> dialogues;
  QObject::connect(e, &RestaurantManagementScreen::dialogueTableOuvert, [&](QDialog* d) { dialogues << d; });
  // The dialog is expected straight after the click, with no wait.
  QTest::mouseClick(w<QToolButton>(e, "ajouterTable"), Qt::LeftButton);
  ASSERT_EQ(dialogues.size(), 1);
  EXPECT_EQ(dialogues[0]->windowTitle(), "Ajouter une table");
  dialogues[0]->findChild<QLineEdit*>("nomTableDialogue")->setText("Terrasse");
  QTest::mouseClick(dialogues[0]->findChild<QPushButton*>("confirmerAjouterTable"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Table \"Terrasse\" existe déjà."; }));
  // The refusal stays the last word: no push follows to claim a success.
  laisserPasserTempsReel(150);  // a push, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_tables.php").isEmpty());
  EXPECT_EQ(BarreMessage::dernier(), "Table \"Terrasse\" existe déjà.");
  // The count covers the whole table, so a second row with the same name would show whatever its
  // other columns hold.
  EXPECT_EQ(db->rawQuery("SELECT COUNT(*) AS n FROM tbl").first().value("n").toInt(), 1);
}

// Covers the three ways into a table: cancelling the choice of a waiter, choosing one, and opening
// a table that already has one.
TEST_F(EcranRestaurant, FeuilleDesServeursRechercheEtAnnuler) {
  for (const char* nom : {"Marc", "MARIE-CLAIRE", "Paul"})
    db->insert("serveurs", Row{{"nom", nom}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}});
  const qint64 id = table("Terrasse", "A1");
  table("Bar", "A2", "Paul");
  auto* e = ouvrir();
  QDialog* feuille = nullptr;
  QObject::connect(e, &RestaurantManagementScreen::feuilleServeursOuverte, [&](QDialog* f) { feuille = f; });
  // A tap on a free tile asks for its waiter.
  auto* grille = w<QListView>(e, "grilleTables");
  QTest::mouseClick(grille->viewport(), Qt::LeftButton, {},
                    grille->visualRect(grille->model()->index(0, 0)).center());
  ASSERT_TRUE(attendreQue([&] { return feuille != nullptr; }));
  auto* liste = feuille->findChild<QListWidget*>("listeServeurs");
  EXPECT_EQ(liste->count(), 3);
  feuille->findChild<QLineEdit*>("rechercheServeur")->setText("ar");
  EXPECT_EQ(liste->count(), 2);  // Marc and MARIE-CLAIRE, whatever the case
  capturerBureau(nav, "feuille_serveurs");
  theme::appliquer(true);
  capturerBureau(nav, "feuille_serveurs");
  theme::appliquer(false);
  QTest::mouseClick(feuille->findChild<QPushButton*>("annulerServeur"), Qt::LeftButton);
  // Cancelling the sheet still opens the table; it just keeps "no" as its waiter, on the screen
  // and in the database.
  attendreQue([&] { return e->tableId() == "A1" && !e->rechargement(); });
  EXPECT_EQ(e->serveur(), "no");
  EXPECT_EQ(db->rawQuery("SELECT serveur FROM tbl WHERE id = ?", {id}).first().value("serveur").toString(),
            "no");

  // Choosing one writes it on the table and opens it with that waiter.
  feuille = nullptr;
  lancerTache(e->_ouvrirTable(e->tables()[0]), "test");
  // The task was launched without being awaited because it needs the sheet's answer to finish, and
  // that answer comes from the click below.
  ASSERT_TRUE(attendreQue([&] { return feuille != nullptr; }));
  // The new sheet is not filtered, so the third item is Paul.
  QTest::mouseClick(feuille->findChild<QListWidget*>("listeServeurs")->viewport(), Qt::LeftButton, {},
                    feuille->findChild<QListWidget*>("listeServeurs")
                        ->visualItemRect(feuille->findChild<QListWidget*>("listeServeurs")->item(2))
                        .center());
  attendreQue([&] { return e->serveur() == "Paul" && !e->rechargement(); });
  // The waiter shown by the desk and the one stored on the table are waited for separately, as one
  // may be there before the other.
  attendreQue([&] {
    return db->rawQuery("SELECT serveur FROM tbl WHERE id = ?", {id}).first().value("serveur").toString() ==
           "Paul";
  });
  EXPECT_EQ(PreferencesStore::instance().texte("serveur"), "Paul");

  // A table that has a waiter opens at once.
  feuille = nullptr;
  // With a waiter already assigned there is no sheet to answer, so this task can be awaited
  // directly.
  attendre(e->_ouvrirTable(e->tables()[1]));
  EXPECT_EQ(feuille, nullptr);
  EXPECT_EQ(e->tableId(), "A2");
  EXPECT_EQ(e->nomTable(), "Bar");
}

TEST_F(EcranRestaurant, EnLigneLesEchangesDisentQueToutEstEnLigne) {
  pref("internet_only", "oui");
  restaurant_essai::ajouter(serveurEssai(), "restaurant_tables",
                            Row{{"nom_tbl", "VIP"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "B1"}});
  restaurant_essai::ajouterProduit(serveurEssai(),
                                   Row{{"produit", "Poulet"}, {"idm", "M1"}, {"id_suc", "S1"}, {"pv", 9}});
  auto* e = ouvrir();
  EXPECT_EQ(e->tables().size(), 1);
  EXPECT_EQ(e->produits()->courants().size(), 1);
  QStringList vus;
  // Each case pairs a menu entry, found by its data and not by its label, with the messages it
  // must show in order. Importing covers waiters and tables, hence two messages; sending gives
  // one.
  for (const auto& [valeur, attendus] : QList<QPair<QString, QStringList>>{
           {"importer",
            {"Mode 100% internet : les serveurs sont déjà lus en ligne.",
             "Mode 100% internet : les tables sont déjà lues en ligne."}},
           {"envoi", {"Mode 100% internet : les données sont déjà en ligne."}}}) {
    vus.clear();
    QAction* a = nullptr;
    for (QAction* x : w<QMenu>(e, "menuBureauListe")->actions())
      if (x->data().toString() == valeur) a = x;
    ASSERT_NE(a, nullptr);
    a->trigger();
    attendreQue([&] {
      // The bar gives only its latest text, so each poll adds it to the list when it differs from
      // the last one seen.
      if (vus.isEmpty() || vus.last() != BarreMessage::dernier()) vus << BarreMessage::dernier();
      return vus.size() == attendus.size();
    });
    EXPECT_EQ(vus, attendus);
  }
  // The messages must replace the exchanges, not accompany them: neither address has received a
  // request.
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/recuperer_tables.php").isEmpty());
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_tables.php").isEmpty());
}

TEST_F(EcranRestaurant, ExporterLesTablesOccupeLeBureauPuisLeLibere) {
  table("Terrasse", "A1");
  db->insert("serveurs", Row{{"nom", "Marc"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}});
  auto* e = ouvrir();
  // Both pushes share the one flag: the first to end clears it.
  // The waiters' push ends last, so its message is the one left.
  ComportementEssai lent, plusLent;
  // The tables' push answers after 300 ms and the waiters' after 900, which fixes the order in
  // which the two end.
  lent.delaiMs = 300;
  plusLent.delaiMs = 900;
  serveurEssai().setComportement("/meruva/mob/sync_tables.php", lent);
  serveurEssai().setComportement("/meruva/mob/sync_serveurs.php", plusLent);
  for (QAction* x : w<QMenu>(e, "menuBureauListe")->actions())
    if (x->data().toString() == "envoi") x->trigger();
  ASSERT_TRUE(attendreQue([e] { return e->enCours(); }));
  EXPECT_TRUE(w<QWidget>(e, "occupeBureau")->isVisible());
  // The flag falls with the faster push, while the slower one may still be on its way; that is why
  // the waiters' message gets a wait of its own below.
  ASSERT_TRUE(attendreQue([e] { return !e->enCours(); }));
  EXPECT_EQ(db->rawQuery("SELECT etat FROM tbl").first().value("etat").toString(), "ok");
  attendreQue([] { return BarreMessage::dernier() == "Serveurs synchronisées en ligne avec succès !"; });
  EXPECT_EQ(BarreMessage::dernier(), "Serveurs synchronisées en ligne avec succès !");
}

TEST_F(EcranRestaurant, BureauAvecUneTableOuverte) {
  table("Terrasse", "A1", "Marc");
  table("Salon VIP", "A2");
  table("Bar", "A3", "Jean-Pierre Mukendi Kalala");
  for (int i = 0; i < 8; ++i)
    db->insert("produits", Row{{"produit", QStringLiteral("Plat %1").arg(i)},
                               {"barcode", QString::number(100 + i)},
                               {"pv", 4500 + i * 500},
                               {"qte", 20},
                               {"nature", "Produit"},
                               {"status", 0},
                               {"devise", "FC"},
                               {"idm", "M1"},
                               {"id_suc", "S1"}});
  // On table A1 the francs come to 24,000 - 1,000 + 4,500 = 27,500, with 12 dollars kept apart.
  // The dollar line is inserted last so that it is the third row on the screen.
  ligne("A1", "Poulet braisé", 2, 24000, 1000);
  ligne("A1", "Fanta", 3, 4500);
  ligne("A1", "Vin rouge", 1, 12, 0, "USD");
  ligne("A3", "Eau", 1, 1500);
  reglerPreferences({"iutable=A1", "nomtab=Terrasse", "serveur=Marc", "taux=2800"});
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* e = ouvrir();
    // The lines and the tile's amount are loaded separately, and both must be there before the
    // totals are read.
    attendreQue([e] {
      return e->lignesTable().size() == 3 && chiffresRestaurant::sommesPositives(e->montantTable("A1"));
    });
    EXPECT_TRUE(w<QWidget>(e, "totauxDevises")->isVisible());
    // The rate is in place before the first totals: 27 500 FC + 12 $ at 2 800.
    EXPECT_EQ(montants::centimes(e->totaux().ttc), 6110000);
    // The breakdown has one text line per currency and converts nothing: the francs and the
    // dollars each keep their own sum. The total above does convert, 12 × 2,800 = 33,600, giving
    // 61,100.
    EXPECT_EQ(w<QLabel>(e, "ttcDevises")->text(),
              montants::formatFr(27500) + "\u00a0FC\n" + montants::formatFr(12) + "\u00a0USD");
    // The dollars are counted at the rate: each total says it is the equivalent in francs.
    for (const char* nom : {"totalHT", "totalTVA", "totalRemise", "totalTTC"}) {
      // The title is the first label under the same parent as the figure.
      const QString titre = w<QLabel>(e, nom)->parentWidget()->findChildren<QLabel*>().first()->text();
      EXPECT_TRUE(titre.startsWith("Total ") && titre.endsWith(" (Équivalent FC)")) << titre.toStdString();
    }
    // The figure is grouped with a narrow no-break space (U+202F), and a no-break space (U+00A0)
    // stands before the currency. An ordinary space in the expected text would not match.
    EXPECT_EQ(w<QLabel>(e, "totalTTC")->text(), "61\u202F100,00\u00a0FC");
    // Each line in its own currency, its quantity as people write it.
    auto* t = w<QTableWidget>(e, "lignesTable");
    QStringList vin, poulet;
    // The four columns are the product, the quantity, the unit price and the line's total. The
    // total is shown before the discount: 24,000 for the chicken, although 1,000 is taken off in
    // the sums.
    for (int c = 0; c < 4; ++c) {
      poulet << t->item(0, c)->text();
      vin << t->item(2, c)->text();
    }
    EXPECT_EQ(poulet,
              (QStringList{"Poulet braisé", "2", "12\u202F000,00\u00a0FC", "24\u202F000,00\u00a0FC"}));
    EXPECT_EQ(vin, (QStringList{"Vin rouge", "1", "12,00\u00a0USD", "12,00\u00a0USD"}));
    w<QLineEdit>(e, "clientBureau")->setText("Mama Nzinga");
    capturerBureau(nav, "bureau_table_ouverte");
  }
}

}  // namespace

}  // namespace testEcranRestaurant
