/*
 * Drives a restaurant table's order from first tap to printed ticket and checks what each step
 * leaves behind. Some tests call the local recorders directly. Others open the sales screen
 * through the fixture and work it with clicks, keys, drags and scans, then read the database, the
 * messages, the sounds or the text of the printed PDF. With internet_only at "oui" the same screen
 * works against the test server, whose replies a test can replace. The screen saves and loads
 * asynchronously, so a test waits with attendre or attendreQue before it reads a result.
 * Preferences, clock, theme and registered pages are shared by the whole process, which is why
 * set-up and tear-down handle them around each test.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "auth/preferences_protegees.h"
#include "chez_mama.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "impression/imprimantes_choisies.h"
#include "produits/categories_screen.h"
#include "produits/creation_produit.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/restaurant/table_rired.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "secteurs/restaurant/ventes_rired_screen.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testVentesRired {

namespace {

// A scanner that answers the codes it is given, one per opening; an empty code closes it without one.
class Scanner : public PageReponse {
 public:
  explicit Scanner(QStringList* codes) {
    setObjectName(QStringLiteral("ScannerScreen"));
    // A zero timer puts the answer off until control is back in the event loop, so the page has
    // been built and handed over before it replies. The list belongs to the fixture and is
    // consumed from the front, so it has to outlive the page.
    QTimer::singleShot(0, this, [this, codes] {
      // A list that has run out counts as an empty code, so a scan loop that opens once more than
      // planned closes instead of reading past the end.
      const QString code = codes->isEmpty() ? QString() : codes->takeFirst();
      repondre(code.isEmpty() ? QVariant() : QVariant(code));
    });
  }
};

// Lets a table row of a PDF be matched as one string whatever the spacing of its cells: "Poulet",
// "2", "5000,00 FC", "10000,00 FC" becomes "Poulet25000,00FC10000,00FC". Read such expected texts
// as name, quantity, unit price, amount.
QString sansBlancs(QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s+"))); }

void capturerPdf(const QByteArray& pdf, const QString& nom) {
  capturerPagePdf(pdf, QStringLiteral("table_rired_") + nom, 1.5);
}

// The window and its open dialogs, in both themes.
void capturer(QWidget* fenetre, const QString& nom) {
  // Without MERUVA_CAPTURES the function returns at once, so an ordinary run draws no image and
  // changes no theme.
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
  // The theme in force is noted here and put back after the capture, so the steps that follow run
  // in the theme they started with.
  const bool avant = theme::estSombre();
  capturerImageDeuxThemes([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre)); },
                          QStringLiteral("table_rired_") + nom, 150);
  theme::appliquer(avant);
  epuiserEvenements();
}

// Gives each test its own start: a database at a known date, seeded categories, shortened delays
// and a sound recorder. The window is not opened here, because several tests need to set
// preferences or seed products first; ouvrir() creates it on demand.
class TableRired : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The date is fixed because sale lines store parts of it: the first test expects mois "03" and
    // annee "2026".
    db = ouvrirBaseAu(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    // Delays run at a twentieth of their length. Tests that check an exact delay, such as the 500
    // ms of the search or the 15 s of a request, set the factor back to 1 and simulate the clock.
    horloge::setFacteurDelais(0.05);
    theme::appliquer(false);
    chezMama::caissiere();
    chezMama::enseigne();
    sons = std::make_unique<EnregistreurSons>();
    // Sales look up their category name here: a product in category 7, the default of produit(),
    // is expected to be stored under CUISINE, the group the kitchen ticket prints.
    chezMama::categories(db);
  }
  // The order matters: dialogs close first, then the window goes with its screens, then pending
  // events run, and the sound recorder is released last so that a screen being taken down can
  // still reach it.
  void TearDown() override {
    fermerDialogues();
    nav.reset();
    epuiserEvenements();
    sons.reset();
    // The factory registered under this name captures the fixture. Left in place, it would point
    // to a destroyed object once the next test opens a scanner.
    Pages::retirer(QStringLiteral("ScannerScreen"));
    // The clock settings are global, so a test that simulated time or restored the full delays
    // must not pass that on to the next one.
    horloge::simulerDelais(false);
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  // A value written while the screen is open counts from the next tap:
  // TapBadgeTotauxEtRegleDuStock changes the stock rules this way without reopening.
  static void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }
  // Seeds one local product. The cost is half the price and the tax 16 %, so a price of 5000 gives
  // a cost of 2500, a tax of 800 and a line total of 5800; many expected amounts below come from
  // these figures.
  Row produit(const QString& nom, const QString& barcode, double pv, double stock = 10,
              const QString& nature = "Produit", const QString& categorie = "7",
              const QString& devise = "FC") {
    const qint64 id = db->insert("produits", Row{{"produit", nom},
                                                 {"barcode", barcode},
                                                 {"pv", pv},
                                                 {"pa", pv / 2},
                                                 {"tva", 16},
                                                 {"nature", nature},
                                                 {"devise", devise},
                                                 {"id_categorie", categorie},
                                                 {"qte", stock},
                                                 {"qte_par_gros", 12},
                                                 {"prix_gros", pv},
                                                 {"idm", "M1"},
                                                 {"id_suc", "S1"},
                                                 {"status", 0}});
    // The row is read back and normalised instead of being built from the arguments, so it carries
    // the id the database gave and has the shape the recorders are called with.
    return tableRired::normaliser(db->rawQuery("SELECT * FROM produits WHERE id = ?", {id})).first();
  }
  // A kitchen dish with 10 in stock, as the firm's devices pushed it; its id in the online list.
  qint64 platEnLigne(const QString& nom, const QString& barcode, double pa, double pv) {
    // The tax is 0 here, unlike the local products, so online amounts are plain quantity times
    // price: 3 at 5000 make 15000, with nothing added.
    return restaurant_essai::ajouterProduit(serveurEssai(), Row{{"produit", nom},
                                                                {"barcode", barcode},
                                                                {"pa", pa},
                                                                {"pv", pv},
                                                                {"qte", 10},
                                                                {"devise", "FC"},
                                                                {"id_categorie", "CUISINE"},
                                                                {"tva", 0},
                                                                {"qte_par_gros", 12},
                                                                {"idm", "M1"},
                                                                {"id_suc", "S1"}});
  }
  // What a sale takes from its surroundings. The first test shows where it lands: userId in
  // facture, nom in user, email in id_user. Both stock switches refuse by default, and the time is
  // read once, so every call given the same context shares one instant.
  ContexteCommande ctx() const {
    ContexteCommande c;
    c.idm = "M1";
    c.idSuc = "S1";
    c.table = "T1";
    c.serveur = "Marc";
    c.userId = "12";
    c.nom = "Awa";
    c.email = "awa@ex.cd";
    c.vendreSansStock = "no";
    c.venteStockInsuffisant = "non";
    c.quand = horloge::maintenant();
    return c;
  }
  // Open lines of table T1, oldest first. Tests rely on that order: first() is the line with the
  // lowest id, the one that merges keep.
  Rows lignes() {
    return db->rawQuery("SELECT * FROM ventes WHERE status = 3 AND tableid = 'T1' ORDER BY id");
  }
  // Asks the database, because the Row a test holds still shows the stock of the moment it was
  // read. The product must still exist, since the first row is taken without a check.
  double stock(const Row& p) {
    return db->rawQuery("SELECT qte FROM produits WHERE id = ?", {p.value("id")})
        .first()
        .value("qte")
        .toDouble();
  }
  // The query has to name its number n and return a row, as COUNT and SUM without GROUP BY do.
  int compte(const QString& sql) { return db->rawQuery(sql).first().value("n").toInt(); }
  // A trigger that makes every stock rewrite of the product fail.
  void pannerStock() {
    // ABORT undoes the failing statement and raises an error, but leaves an open transaction to
    // its owner, so what remains afterwards shows whether the recorder rolled back. The trigger
    // fires for every product and stays until it is dropped; a second call before that would fail
    // on the duplicate name.
    semis(db).execute(
        "CREATE TRIGGER panne_stock BEFORE UPDATE OF qte ON produits BEGIN SELECT RAISE(ABORT, 'disque "
        "plein'); END");
  }

  // Each call replaces the whole page stack with a fresh screen for T1. A test must take the
  // returned pointer again, and reconnect to its signals, after every call.
  VentesRiredScreen* ouvrir(const QString& serveur = "Marc") {
    // Window and page factories are set up once per navigator. A test that resets nav gets both
    // again at the next call.
    if (!nav) {
      nav.reset(ouvrirNavigateur(900, 760));
      raccorderRestaurant({});
      // Bare named widgets take the place of the neighbouring pages, so a test can tell where
      // navigation went from objectName alone. The lambda copies a pointer to a string literal,
      // which stays valid after the loop.
      for (const char* nom : {"TablesScreen", "ReservationsScreen", "AppercuVentes", "SyncStatsScreen"})
        Pages::enregistrer(nom, [nom](const QVariantMap& a) {
          auto* w = new QWidget;
          w->setObjectName(QLatin1String(nom));
          w->setProperty("args", a);
          return w;
        });
      // The address of codes is passed, not a copy: each opening takes the next code from the
      // test's own list, and a test can check that all were used.
      Pages::enregistrer(QStringLiteral("ScannerScreen"),
                         [this](const QVariantMap&) { return new Scanner(&codes); });
    }
    auto* e = qobject_cast<VentesRiredScreen*>(
        nav->replaceAll(QStringLiteral("VentesRiredScreen"), {{QStringLiteral("idTable"), "T1"},
                                                              {QStringLiteral("nomTable"), "Terrasse"},
                                                              {QStringLiteral("serveur"), serveur}}));
    // ASSERT_TRUE needs a function returning void, so a screen that does not start is reported
    // here and the test goes on with it.
    EXPECT_TRUE(attendreQue([e] { return e->demarre(); }));
    epuiserEvenements();
    return e;
  }
  // A click returns before the sale is stored, so this belongs between a tap and the reading of
  // its effects. ASSERT leaves only this helper: the calling test records the failure and
  // continues.
  void attendreLibre(VentesRiredScreen* e) {
    ASSERT_TRUE(attendreQue([e] { return !e->isSaving() && !e->isLoading(); }));
    epuiserEvenements();
  }
  // Clicks a tile as a finger would, at a real position in the viewport. With bouton the point is
  // near the lower right corner, where the tile's button is painted; without it, the point is in
  // the body of the tile, 150 px from the left at mid-height.
  void cliquer(VentesRiredScreen* e, const QString& nom, bool bouton) {
    QListView* l = e->liste();
    for (int i = 0; i < l->model()->rowCount(); ++i) {
      const QModelIndex idx = l->model()->index(i, 0);
      if (idx.data().toString() != nom) continue;
      // Scrolling comes before visualRect, because the rectangle is given in viewport coordinates
      // and moves with the scroll position.
      l->scrollTo(idx);
      const QRect r = l->visualRect(idx).adjusted(4, 3, -4, -3);
      const QPoint p =
          bouton ? QPoint(r.right() - 50, r.bottom() - 25) : QPoint(r.left() + 150, r.center().y());
      QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
      return;
    }
    ADD_FAILURE() << "pas de tuile " << nom.toStdString();
  }
  // Presses on the tile, drags it by dx and lets go.
  void glisser(VentesRiredScreen* e, const QString& nom, int dx) {
    // Unlike cliquer, this does not scroll, so the tile must already be in view. A dx of 120 sends
    // a press, moves at 60 and 120 px, then the release.
    QListView* l = e->liste();
    for (int i = 0; i < l->model()->rowCount(); ++i) {
      const QModelIndex idx = l->model()->index(i, 0);
      if (idx.data().toString() != nom) continue;
      // Starting 100 px left of the centre leaves room for a drag to the right to end inside the
      // same tile.
      const QPoint depart = l->visualRect(idx).center() - QPoint(100, 0);
      const auto envoyer = [&](QEvent::Type t, QPoint p, Qt::MouseButtons b) {
        // sendEvent delivers synchronously, so the event can live on the stack. The button mask b
        // tells a drag from a hover: it holds the left button during the moves and is empty at the
        // release.
        QMouseEvent m(t, p, l->viewport()->mapToGlobal(p), Qt::LeftButton, b, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &m);
      };
      envoyer(QEvent::MouseButtonPress, depart, Qt::LeftButton);
      envoyer(QEvent::MouseMove, depart + QPoint(dx / 2, 0), Qt::LeftButton);
      envoyer(QEvent::MouseMove, depart + QPoint(dx, 0), Qt::LeftButton);
      // Taken before the release, while the tile is still held at its displaced position.
      capturer(nav.get(), "glissement");
      envoyer(QEvent::MouseButtonRelease, depart + QPoint(dx, 0), Qt::NoButton);
      return;
    }
    ADD_FAILURE() << "pas de tuile " << nom.toStdString();
  }
  static QString dernierToast() { return Avis::dernier(); }

  // Obtained from ouvrirBaseAu in SetUp and not deleted here.
  Executor* db = nullptr;
  std::unique_ptr<Navigateur> nav;
  // Codes for the scanner pages, consumed from the front.
  QStringList codes;
  // Sounds are recorded: a machine without audio would show its message over every capture.
  std::unique_ptr<EnregistreurSons> sons;
};

// ---------------------------------------------------------------------------------------------
// Recording and edits on the local database

TEST_F(TableRired, TapsEnregistrentEtFusionnentDansUneTransaction) {
  const Row poulet = produit("Poulet", "111", 5000);
  // A service without a category and with a stock of 0: it must sell all the same.
  const Row eau = produit("Eau", "222", 1000, 0, "Service", "");
  const ContexteCommande c = ctx();

  // First tap: the full line, the opening report and the stock recomputed.
  EXPECT_EQ(CommandesRestaurant::enregistrerTableLocal(poulet, c, "IU1"), 9.0);
  Rows l = lignes();
  ASSERT_EQ(l.size(), 1);
  // Values are compared as text, so 1.0 matches whether the database returns an integer or a real.
  // With one unit at 5000, the totals leave the tax out: tot_pv is 5000, tot_pa 2500 and the tax
  // of 800 has its own column.
  for (const auto& [col, val] : QList<QPair<QString, QVariant>>{{"qte", 1.0},
                                                                {"qte_vente", 1.0},
                                                                {"qte_par_gros", 1.0},
                                                                {"print_rired", "no"},
                                                                {"tot_pv", 5000.0},
                                                                {"tot_pa", 2500.0},
                                                                {"tva", 800.0},
                                                                {"categorie_rired", "CUISINE"},
                                                                {"facture", "12"},
                                                                {"user", "Awa"},
                                                                {"id_user", "awa@ex.cd"},
                                                                {"serveur", "Marc"},
                                                                {"iu", "IU1"},
                                                                {"mois", "03"},
                                                                {"annee", "2026"},
                                                                {"controle_stock", "oui"},
                                                                {"unite_vente", "detail"},
                                                                {"vente_stock_insuffisant", "non"},
                                                                {"mode_paiement", "Cash"},
                                                                {"etat", "no"}})
    EXPECT_EQ(l[0].value(col).toString(), val.toString()) << col.toStdString();
  // The key of the opening report is made of the barcode and the branch, here 111 and S1.
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM entre_sorties WHERE iu = 'REPINIT_111_S1'"), 1);

  // Second tap: the same line, the badge's count unchanged.
  CommandesRestaurant::enregistrerTableLocal(poulet, c, "IU2");
  l = lignes();
  ASSERT_EQ(l.size(), 1);
  // Both counters rise together until a ticket is printed: qte is what was ordered, qte_par_gros
  // what the kitchen has yet to receive.
  EXPECT_EQ(l[0].value("qte").toDouble(), 2);
  EXPECT_EQ(l[0].value("qte_par_gros").toDouble(), 2);
  EXPECT_EQ(l[0].value("tot_pv").toDouble(), 10000);
  // The merged line keeps the iu of the first tap; IU2 leaves no trace of its own.
  EXPECT_EQ(l[0].value("iu").toString(), "IU1");

  // A tap after a ticket: one unit pending, still marked printed.
  semis(db).rawUpdate("UPDATE ventes SET qte_par_gros = 0, print_rired = 'ok'");
  CommandesRestaurant::enregistrerTableLocal(poulet, c, "IU3");
  l = lignes();
  EXPECT_EQ(l[0].value("qte").toDouble(), 3);
  // The pending count, not print_rired, says what is left to print: the flag stays at "ok" while
  // one unit waits.
  EXPECT_EQ(l[0].value("qte_par_gros").toDouble(), 1);
  EXPECT_EQ(l[0].value("print_rired").toString(), "ok");

  // Two lines of the product: the lowest id takes both and one more, the other goes.
  Row autre = l[0];
  // Without its id the copy is inserted as a new row with a higher id, so the original stays the
  // oldest and has to win the merge.
  autre.remove("id");
  autre.insert("iu", "IU-AUTRE");
  autre.insert("qte", 2);
  autre.insert("qte_par_gros", 2);
  semis(db).insert("ventes", autre);
  // Ordered units are 3 + 2 + 1 = 6 and pending ones 1 + 2 + 1 = 4, which leaves 10 - 6 = 4 in
  // stock. value_or turns a missing result into -1, so the comparison fails plainly instead of
  // throwing.
  const double avant = CommandesRestaurant::enregistrerTableLocal(poulet, c, "IU4").value_or(-1);
  l = lignes();
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].value("qte").toDouble(), 6);
  EXPECT_EQ(l[0].value("qte_par_gros").toDouble(), 4);
  EXPECT_EQ(avant, 4);

  // A service: no report, no stock.
  EXPECT_FALSE(CommandesRestaurant::enregistrerTableLocal(eau, c, "IU5"));
  // For a service the recorder answers with an empty optional, which is not the same as a stock of
  // 0.
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '222'"), 0);
  EXPECT_EQ(stock(eau), 0);
  // A product without a category is stored under "no", so no category ticket claims it by name.
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE iu = 'IU5' AND categorie_rired = 'no'"), 1);

  // A failed stock rewrite leaves neither the line nor the opening report.
  const Row frites = produit("Frites", "333", 2000);
  // The trigger makes the stock update fail. That neither the sale nor the report is found
  // afterwards shows that the three writes share one transaction.
  pannerStock();
  EXPECT_THROW(CommandesRestaurant::enregistrerTableLocal(frites, c, "IU6"), std::exception);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE iu = 'IU6'"), 0);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '333'"), 0);
}

// Follows one product through edits by unit and by pack, a failure, an edit to 0 and a removal.
// The stock expected at each step is the opening 20 less what the table holds at that moment.
TEST_F(TableRired, EditionsEtRetraitRendentLeStock) {
  const Row poulet = produit("Poulet", "111", 5000, 20);
  const ContexteCommande c = ctx();
  for (int i = 0; i < 3; ++i) CommandesRestaurant::enregistrerTableLocal(poulet, c, QString("IU%1").arg(i));
  // Three lines of the product become the oldest one.
  Row copie = lignes().first();
  copie.remove("id");
  // With the line of three taps, the table now holds 3 + 1 + 1 = 5 units on three lines. The edit
  // has to replace them all, not just the line it keeps.
  for (const char* iu : {"X1", "X2"}) {
    copie.insert("iu", iu);
    copie.insert("qte", 1);
    copie.insert("qte_par_gros", 1);
    semis(db).insert("ventes", copie);
  }
  const qint64 premier = lignes().first().value("id").toLongLong();
  // Filled by position: product id, nature, sale by pack, new quantity, discount per unit and unit
  // price come first. The quantity is the total wanted, not a difference.
  EditionTable e{poulet.value("id").toLongLong(), "Produit", false, 5, 100, 5000, 20, 5};
  ResultatEditionTable r = CommandesRestaurant::modifierTableLocal(e, c, "E1");
  Rows l = lignes();
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].value("id").toLongLong(), premier);
  EXPECT_EQ(l[0].value("qte").toDouble(), 5);
  // The discount is stored for the whole line: 5 units at 100 each make 500.
  EXPECT_EQ(l[0].value("remise").toDouble(), 500);
  EXPECT_EQ(r.stock, 15);
  // The amount is 25000 plus 16 %, so 29000; the discount of 500 is returned beside it and not
  // taken off.
  EXPECT_EQ(r.montant, 5 * 5000 + 5 * 5000 * 0.16);
  EXPECT_EQ(r.remise, 500);

  // Printed 2, then edited to 5 leaves 3 pending, then to 1 leaves none.
  semis(db).rawUpdate("UPDATE ventes SET qte = 2, qte_par_gros = 0, print_rired = 'ok'");
  e.quantite = 5;
  CommandesRestaurant::modifierTableLocal(e, c, "E2");
  // Units already printed are qte less pending, 2 - 0 = 2, so an edit to 5 leaves 5 - 2 = 3 to
  // send.
  EXPECT_EQ(lignes().first().value("qte_par_gros").toDouble(), 3);
  semis(db).rawUpdate("UPDATE ventes SET qte_par_gros = 3");
  // Two of the five units were printed. Going down to 1 would make the pending count 1 - 2 = -1;
  // it has to stop at 0.
  e.quantite = 1;
  CommandesRestaurant::modifierTableLocal(e, c, "E3");
  EXPECT_EQ(lignes().first().value("qte_par_gros").toDouble(), 0);

  // 2 packs of 12 store 24 units at a pack's cost.
  e.gros = true;
  e.quantite = 2;
  e.remise = 0;
  r = CommandesRestaurant::modifierTableLocal(e, c, "E4");
  l = lignes();
  // qte counts units, 2 x 12 = 24, and drives the stock; qte_vente keeps the 2 packs as sold. The
  // cost is per pack, 12 x 2500 = 30000.
  EXPECT_EQ(l[0].value("qte").toDouble(), 24);
  EXPECT_EQ(l[0].value("qte_vente").toDouble(), 2);
  EXPECT_EQ(l[0].value("unite_vente").toString(), "gros");
  EXPECT_EQ(l[0].value("pa").toDouble(), 12 * 2500);
  // The stock may go below zero through an edit: 20 - 24 = -4 is accepted although the context
  // refuses sales on insufficient stock.
  EXPECT_EQ(r.stock, 20 - 24);

  // A failed stock rewrite rolls the edit back.
  pannerStock();
  e.gros = false;
  e.quantite = 7;
  EXPECT_THROW(CommandesRestaurant::modifierTableLocal(e, c, "E5"), std::exception);
  EXPECT_EQ(lignes().first().value("qte").toDouble(), 24);
  // The trigger has to go before the next step, whose recording rewrites the stock as well.
  semis(db).execute("DROP TRIGGER panne_stock");

  // 0 takes every line off and gives the stock back.
  CommandesRestaurant::enregistrerTableLocal(poulet, c, "IU9");
  e.quantite = 0;
  r = CommandesRestaurant::modifierTableLocal(e, c, "E6");
  EXPECT_TRUE(lignes().isEmpty());
  // Everything returns to the opening 20, although the line mixed packs and a single unit just
  // before.
  EXPECT_EQ(r.stock, 20);
  EXPECT_EQ(stock(poulet), 20);

  // A gone product refuses the edit.
  e.idProduit = 999;
  try {
    CommandesRestaurant::modifierTableLocal(e, c, "E7");
    // Reached when no exception came; without it a silent success would pass the test.
    ADD_FAILURE();
  } catch (const ErreurMeruva& ex) {
    EXPECT_EQ(ex.message(), "Produit non trouvé");
  }

  // Removal gives the units back; a line whose product is gone goes without stock steps.
  CommandesRestaurant::enregistrerTableLocal(poulet, c, "IU10");
  CommandesRestaurant::retirerLigneTableLocal(lignes().first(), c);
  EXPECT_TRUE(lignes().isEmpty());
  EXPECT_EQ(stock(poulet), 20);
  const Row orphelin = produit("Ancien", "444", 100);
  CommandesRestaurant::enregistrerTableLocal(orphelin, c, "IU11");
  // The product disappears between the sale and the removal, so the removal meets a line with no
  // product behind it.
  db->rawUpdate("DELETE FROM produits WHERE id = ?", {orphelin.value("id")});
  CommandesRestaurant::retirerLigneTableLocal(lignes().first(), c);
  EXPECT_TRUE(lignes().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The endpoint client

TEST_F(TableRired, AppelEnvoieDuTexteEtNommeChaqueEchec) {
  auto& s = serveurEssai();
  // In form encoding a bare plus reads as a space, so "T+1" arriving whole shows that values are
  // escaped. A null value travels as the text "null".
  attendre(
      tableRired::appeler("get_ventes_count", {{"table_iu", "T+1"}, {"vide", QVariant()}, {"reel", 2.5}}));
  const RequeteHttp r = s.requetesRecues(cheminsEssai::kVentesRired).last();
  EXPECT_EQ(r.valeur("table_iu"), "T+1");
  EXPECT_EQ(r.valeur("vide"), "null");
  EXPECT_EQ(r.valeur("reel"), "2.5");

  // Runs one call under the given server reply and returns the text of the error, or an empty
  // string when none is thrown. Both ways out clear the reply, so one case does not leak into the
  // next.
  const auto message = [&](const ComportementEssai& c) -> QString {
    s.setComportement(cheminsEssai::kVentesRired, c);
    try {
      attendre(tableRired::appeler("get_ventes_count", {}));
    } catch (const ErreurMeruva& e) {
      s.effacerComportements();
      return e.message();
    }
    s.effacerComportements();
    return {};
  };
  // Three layers of failure: the HTTP status comes before the body, then the server's own message
  // is used, then a general text when the answer has none.
  const struct {
    int statut;
    QByteArray corps;
    QString attendu;
  } cas[] = {{500, "oups", "Exception: HTTP 500"},
             {200, R"({"status":"error","message":"Table fermée"})", "Exception: Table fermée"},
             {200, R"({"status":"error"})", "Exception: Erreur API"}};
  for (const auto& c : cas) {
    ComportementEssai comportement;
    comportement.statut = c.statut;
    comportement.corps = c.corps;
    comportement.typeContenu = "application/json";
    EXPECT_EQ(message(comportement), c.attendu) << c.corps.toStdString();
  }
  // A page of HTML sent with status 200 is not JSON. Only the prefix of the error is checked, not
  // the parser's wording.
  ComportementEssai pasJson;
  pasJson.statut = 200;
  pasJson.corps = "<html>";
  EXPECT_TRUE(message(pasJson).startsWith("Exception: ")) << message(pasJson).toStdString();

  // A server that hangs gives up after the 15 seconds.
  horloge::setFacteurDelais(1);
  // With the clock simulated the test moves the timeout by hand and does not sit through 15 real
  // seconds.
  horloge::simulerDelais(true);
  ComportementEssai pend;
  // The reply is due long after the limit, so it cannot be what ends the call.
  pend.delaiMs = 60000;
  s.setComportement(cheminsEssai::kVentesRired, pend);
  bool fini = false;
  QString erreur;
  // The flag and the text are parameters, not captures: the lambda object dies at the end of this
  // statement, and captures would die with it while the suspended coroutine still needs them.
  auto t = [](bool& f, QString& err) -> QCoro::Task<> {
    try {
      co_await tableRired::appeler("get_ventes_count", {});
    } catch (const ErreurMeruva& e) {
      err = e.message();
    }
    f = true;
  }(fini, erreur);
  // The poll repeats until the 14 s have been applied to a waiting request, or stops if the call
  // has already ended. The call must still be open at 14 s and closed after one more.
  ASSERT_TRUE(attendreQue([&] { return expirerRequetes(14000) || fini; }));
  epuiserEvenements();
  EXPECT_FALSE(fini);
  expirerRequetes(1000);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(erreur.startsWith("Exception: ")) << erreur.toStdString();
  s.effacerComportements();
}

// ---------------------------------------------------------------------------------------------
// The screen

TEST_F(TableRired, PagesDeVingtEtPiedDeListe) {
  // No product: the message and no footer.
  auto* e = ouvrir();
  EXPECT_FALSE(e->hasMoreData());
  EXPECT_EQ(e->findChild<QLabel*>("messageListeRired")->text(), "Aucun produit trouvé.");
  capturer(nav.get(), "grille_vide");

  // Stocks run from 40 down to 21, which fixes the order of the tiles. Twenty products fill a page
  // exactly, so the screen cannot yet know that there are no more.
  for (int i = 0; i < 20; ++i)
    produit(QString("Plat %1").arg(i, 2, 10, QChar('0')), QString::number(500 + i), 1000, 40 - i);
  e = ouvrir();
  EXPECT_EQ(e->produits().size(), 20);
  EXPECT_EQ(e->produits().first().value("produit").toString(), "Plat 00");  // largest stock first
  EXPECT_TRUE(e->hasMoreData());
  EXPECT_EQ(e->liste()->model()->rowCount(), 21);  // the footer
  // The end of the list asks the next page: empty, the footer goes.
  e->liste()->verticalScrollBar()->setValue(e->liste()->verticalScrollBar()->maximum());
  ASSERT_TRUE(attendreQue([e] { return !e->hasMoreData(); }));
  // An empty page does not count: the number stays at 1, while a page that brings products moves
  // it to 2 further down.
  EXPECT_EQ(e->currentPage(), 1);
  EXPECT_EQ(e->liste()->model()->rowCount(), 20);

  // A stock of 0 puts this product last, on the second page.
  produit("Plat 20", "520", 1000, 0);
  e = ouvrir();
  // Called directly, so the test can await the page without depending on the scroll position.
  attendre(e->chargerPlusDeDonnees());
  EXPECT_EQ(e->produits().size(), 21);
  EXPECT_EQ(e->currentPage(), 2);
  EXPECT_EQ(e->produits().last().value("produit").toString(), "Plat 20");
}

// Checks the 500 ms wait after the last keystroke, the ranking of the results and their limit.
TEST_F(TableRired, RechercheAttendLaFrappeEtRangeLesNoms) {
  // More matches than a search returns: 230 are seeded so that the cut at 200 shows.
  for (int i = 0; i < 230; ++i) produit(QString("Zébu %1").arg(i), QString("Z%1").arg(i), 100);
  produit("Bouillon", "PO-77", 100);
  produit("Poulet", "900", 100);
  produit("Pomme de terre", "901", 100);
  // Full delays on a simulated clock make the 499 ms and 500 ms steps exact.
  horloge::setFacteurDelais(1);
  horloge::simulerDelais(true);
  auto* e = ouvrir();
  auto* champ = e->findChild<QLineEdit*>("rechercheRired");
  champ->setText("po");
  horloge::avancer(200);
  champ->setText("");
  horloge::avancer(600);
  epuiserEvenements();
  EXPECT_EQ(e->recherches(), 0);  // the text came back to the last one acted upon
  champ->setText("po");
  // One millisecond short of the delay must start nothing; the next one must start the search.
  horloge::avancer(499);
  epuiserEvenements();
  EXPECT_EQ(e->recherches(), 0);
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([e] { return e->recherches() == 1 && !e->isLoading(); }));
  QStringList noms;
  for (const Row& r : e->produitsFiltres()) noms << r.value("produit").toString();
  // Names that begin with the text come first, in alphabetical order. Bouillon follows because it
  // matches through its barcode PO-77 alone.
  EXPECT_EQ(noms, QStringList({"Pomme de terre", "Poulet", "Bouillon"}));
  EXPECT_EQ(e->liste()->model()->rowCount(), 3);  // no footer while searching
  champ->setText("zé");
  horloge::avancer(500);
  ASSERT_TRUE(attendreQue([e] { return e->recherches() == 2 && !e->isLoading(); }));
  EXPECT_EQ(e->produitsFiltres().size(), 200);
  champ->setText("");
  horloge::avancer(500);
  ASSERT_TRUE(attendreQue([e] { return !e->isSearching(); }));
  // Clearing the text brings back the first page of 20 rather than the 200 results.
  EXPECT_EQ(e->produitsFiltres().size(), 20);
}

// Follows the figures on screen after each tap, then the two stock rules, then a failed recording.
// The tile and the recorder check the stock separately, each with its own message.
TEST_F(TableRired, TapBadgeTotauxEtRegleDuStock) {
  const Row poulet = produit("Poulet", "111", 5000);
  const Row vide = produit("Vide", "555", 3000, 0);
  auto* e = ouvrir();
  cliquer(e, "Poulet", false);
  attendreLibre(e);
  const qint64 id = poulet.value("id").toLongLong();
  // totalCount counts units of a product, salesCount counts lines of the table: a second tap takes
  // the first to 2 and leaves the second at 1.
  EXPECT_EQ(e->chiffresPour(id).totalCount, 1);
  EXPECT_EQ(e->salesCount(), 1);
  // The total includes the tax: 5000 + 800 = 5800, and 11600 after the second tap.
  EXPECT_EQ(e->totalVentesParDevise().value("FC"), 5800);
  EXPECT_EQ(e->produits().first().value("qte").toDouble(), 9);
  EXPECT_EQ(sons->sons(), QStringList({sons::kClic, sons::kClic}));
  cliquer(e, "Poulet", false);
  attendreLibre(e);
  EXPECT_EQ(e->salesCount(), 1);
  EXPECT_EQ(e->chiffresPour(id).totalCount, 2);
  EXPECT_TRUE(e->findChild<QPushButton*>("validerTotalRired")
                  ->text()
                  .contains(montants::formatFr(11600) + "\u00a0FC"))
      << e->findChild<QPushButton*>("validerTotalRired")->text().toStdString();
  capturer(nav.get(), "grille_commandee");

  // Stock 0: refused at the tile, recorded when selling without stock.
  cliquer(e, "Vide", false);
  ASSERT_TRUE(attendreQue(
      [] { return BarreMessage::dernier() == "Quantité insuffisante dans le stock pour ce produit"; }));
  EXPECT_EQ(BarreMessage::dernier(), "Quantité insuffisante dans le stock pour ce produit");
  EXPECT_EQ(e->chiffresPour(vide.value("id").toLongLong()).totalCount, 0);
  // This switch lets a tile with no stock through; vente_stock_insuffisant, used below, is the one
  // tested at the recorder.
  pref("vendre_sans_stock", "oui");
  cliquer(e, "Vide", false);
  attendreLibre(e);
  EXPECT_EQ(e->chiffresPour(vide.value("id").toLongLong()).totalCount, 1);
  // Selling below stock at the recorder: the stock message, nothing written.
  pref("vendre_sans_stock", "non");
  pref("vente_stock_insuffisant", "non");
  // The stock is emptied behind the screen's back, and the product is read again for each call
  // below. Calling the recording method directly goes past the tile's own check.
  db->rawUpdate("UPDATE produits SET qte = 0 WHERE id = ?", {poulet.value("id")});
  attendre(e->_enregistrerVente(
      tableRired::normaliser(db->rawQuery("SELECT * FROM produits WHERE id = ?", {poulet.value("id")}))
          .first()));
  EXPECT_EQ(BarreMessage::dernier(), "Stock insuffisant pour cette vente.");
  // The lines are those of Poulet and Vide; the refused sale added none and changed no count.
  EXPECT_EQ(lignes().size(), 2);
  pref("vente_stock_insuffisant", "oui");
  attendre(e->_enregistrerVente(
      tableRired::normaliser(db->rawQuery("SELECT * FROM produits WHERE id = ?", {poulet.value("id")}))
          .first()));
  EXPECT_EQ(e->chiffresPour(id).totalCount, 3);

  // A failed recording leaves nothing, and the next tap reuses the same iu.
  const Row frites = produit("Frites", "333", 2000);
  pannerStock();
  attendre(e->_enregistrerVente(frites));
  // The iu outlives the failure so that the retry names the same sale. It is released once the
  // recording succeeds, as the last check shows.
  const QString iu = e->iuEnAttente(frites.value("id").toLongLong());
  EXPECT_FALSE(iu.isEmpty());
  EXPECT_TRUE(dernierToast().startsWith("Erreur : ")) << dernierToast().toStdString();
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE barcode = '333'"), 0);
  EXPECT_EQ(e->salesCount(), 2);
  // Without the drop the retry would fail in the same way.
  semis(db).execute("DROP TRIGGER panne_stock");
  attendre(e->_enregistrerVente(frites));
  EXPECT_EQ(compte(QString("SELECT COUNT(*) AS n FROM ventes WHERE iu = '%1'").arg(iu)), 1);
  EXPECT_TRUE(e->iuEnAttente(frites.value("id").toLongLong()).isEmpty());
}

// Lines of two currencies: one total each under "TOTAL GÉNÉRAL", never one sum of both.
TEST_F(TableRired, PanneauUnTotalParDevise) {
  // Both products are sold in francs and one line is turned into dollars afterwards by SQL, so its
  // figures stay 1500 plus 240 of tax.
  produit("Poulet", "111", 5000);
  produit("Fanta", "222", 1500, 10, "Produit", "8");
  auto* e = ouvrir();
  cliquer(e, "Poulet", false);
  attendreLibre(e);
  cliquer(e, "Fanta", false);
  attendreLibre(e);
  semis(db).rawUpdate("UPDATE ventes SET devise = CASE WHEN barcode = '222' THEN 'USD' ELSE 'FC' END");
  // Only the quantity changes. The panel still shows 1740 for the line, so its total comes from
  // the stored amounts and is not recomputed from 2.5 units.
  semis(db).rawUpdate("UPDATE ventes SET qte = 2.5 WHERE barcode = '222'");
  QDialog* panneau = nullptr;
  // Connected before the call, because the dialog reaches the test only through this signal.
  QObject::connect(e, &VentesRiredScreen::panneauOuvert, e, [&](QDialog* d) { panneau = d; });
  attendre(e->afficherArticlesVentes());
  ASSERT_TRUE(panneau);
  // Thousands are grouped with a narrow no-break space and the currency follows a no-break space;
  // plain spaces here would not match.
  EXPECT_EQ(panneau->findChild<QLabel*>("totalGeneralRired")->text(),
            "5\u202F800,00\u00a0FC\n1\u202F740,00\u00a0USD");
  // Each line in its own currency; a quantity as people write it, no trailing zero.
  auto* table = panneau->findChild<QTableWidget*>("tableArticlesRired");
  ASSERT_EQ(table->rowCount(), 2);
  // The quantity is the third column from the right and the unit price the next one. Counting from
  // the end keeps the test independent of the columns before them.
  const int qte = table->columnCount() - 3;
  EXPECT_EQ(table->item(1, qte)->text(), "2,5");
  EXPECT_EQ(table->item(1, qte + 1)->text(), "1\u202F500,00\u00a0USD");
  EXPECT_EQ(table->item(0, qte + 1)->text(), "5\u202F000,00\u00a0FC");
  capturer(nav.get(), "panneau_deux_devises");
}

// Takes one order through the panel, the removal, the editor by button and by swipe, and the admin
// gate. The steps depend on one another: each starts from the lines the one before it left.
TEST_F(TableRired, PanneauEditeurEtRetrait) {
  const Row poulet = produit("Poulet", "111", 5000);
  produit("Fanta", "222", 1500, 10, "Produit", "8");
  // At "non", the removal goes straight from the line's button to its confirmation.
  pref("conditionner_suppression_commande", "non");
  auto* e = ouvrir();
  cliquer(e, "Poulet", false);
  attendreLibre(e);
  cliquer(e, "Fanta", false);
  attendreLibre(e);
  QDialog* panneau = nullptr;
  QObject::connect(e, &VentesRiredScreen::panneauOuvert, e, [&](QDialog* d) { panneau = d; });
  attendre(e->afficherArticlesVentes());
  ASSERT_TRUE(panneau);
  auto* table = panneau->findChild<QTableWidget*>("tableArticlesRired");
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), " ");
  EXPECT_EQ(table->item(0, 4)->text(), "5\u202F800,00\u00a0FC");
  // Tax included, 5800 for Poulet and 1740 for Fanta make 7540.
  EXPECT_EQ(panneau->findChild<QLabel*>("totalGeneralRired")->text(), "7\u202F540,00\u00a0FC");
  capturer(nav.get(), "panneau");

  // The name fills the search with the barcode and closes the panel.
  panneau->findChild<QPushButton*>(QString("articleRired_") + lignes().first().value("id").toString())
      ->click();
  EXPECT_EQ(e->findChild<QLineEdit*>("rechercheRired")->text(), "111");
  // Lets the panel finish closing before the next one is asked for.
  epuiserEvenements();

  // Removal: confirmation, the stock back, the tile cleared and the list from its first page.
  panneau = nullptr;
  attendre(e->afficherArticlesVentes());
  ASSERT_TRUE(panneau);
  // The widget names end with the id of the sale line, not that of the product. The first line is
  // Poulet, the first one tapped.
  const QString idLigne = lignes().first().value("id").toString();
  panneau->findChild<QPushButton*>(QString("supprimerLigneRired_") + idLigne)->click();
  QDialog* confirmer = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (confirmer = panneau->findChild<QDialog*>("confirmerSuppressionRired")); }));
  bool fini = false;
  // Connected before the click so that the signal cannot be missed. The same connection serves the
  // editor further down, where fini is set back to false first.
  QObject::connect(e, &VentesRiredScreen::operationTerminee, e, [&] { fini = true; });
  confirmer->findChild<QPushButton*>("supprimerRired")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(BarreMessage::dernier(), "Article supprimé avec succès");
  EXPECT_EQ(stock(poulet), 10);
  EXPECT_EQ(e->chiffresPour(poulet.value("id").toLongLong()).totalCount, 0);
  // The line of Fanta remains.
  EXPECT_EQ(e->salesCount(), 1);
  // The search the name started stays on screen, with the stock given back.
  EXPECT_TRUE(e->isSearching());
  ASSERT_EQ(e->produitsFiltres().size(), 1);
  EXPECT_EQ(e->produitsFiltres().first().value("qte").toDouble(), 10);

  // The editor through the tile's button: 3 Fanta, then 0 takes the line off.
  QDialog* editeur = nullptr;
  QObject::connect(e, &VentesRiredScreen::editeurOuvert, e, [&](QDialog* d) { editeur = d; });
  // Sounds are compared from this point on, so those of the earlier taps do not count.
  const qsizetype avant = sons->sons().size();
  e->findChild<QLineEdit*>("rechercheRired")->clear();
  // Clearing the field starts a delayed search, so the tile has to be awaited before it can be
  // clicked.
  ASSERT_TRUE(attendreQue([e] {
    const QAbstractItemModel* m = e->liste()->model();
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->index(i, 0).data().toString() == "Fanta") return true;
    return false;
  }));
  cliquer(e, "Fanta", true);
  ASSERT_TRUE(attendreQue([&] { return editeur != nullptr; }));
  EXPECT_EQ(sons->sons().mid(avant), QStringList({sons::kTape}));
  capturer(nav.get(), "editeur");
  editeur->findChild<QLineEdit*>("champQuantite")->setText("3");
  fini = false;
  editeur->findChild<QPushButton*>("validerEditeur")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  const Row fanta = lignes().first();
  EXPECT_EQ(fanta.value("qte").toDouble(), 3);
  // Three units at 1500 plus 16 %, or 1740 each, make 5220.
  EXPECT_EQ(e->totalVentesParDevise().value("FC"), 3 * 1740);
  attendre(e->enregistrerProduitModifie(
      EditionTable{fanta.value("id_produit").toLongLong(), "Produit", false, 0, 0, 1500, 7, 3}));
  EXPECT_TRUE(lignes().isEmpty());
  EXPECT_EQ(e->salesCount(), 0);
  EXPECT_EQ(e->totalVentesParDevise().value("FC"), 0);

  // A swipe opens the same editor on what the order holds; through the gate's path it sounds twice.
  attendre(e->_enregistrerVente(e->produits()[1].value("produit") == "Fanta" ? e->produits()[1]
                                                                             : e->produits()[0]));
  // The gate is switched on, yet the editor still opens with no dialog here. The dialog comes
  // further down, once mdpadmin has been written.
  pref(AdminGuard::kCleCondition, "oui");
  e = ouvrir();
  editeur = nullptr;
  QObject::connect(e, &VentesRiredScreen::editeurOuvert, e, [&](QDialog* d) { editeur = d; });
  // The tile's button gave a single tap sound; the swipe with the gate on is expected to give two.
  const qsizetype avantGlisse = sons->sons().size();
  glisser(e, "Fanta", 120);
  ASSERT_TRUE(attendreQue([&] { return editeur != nullptr; }));
  EXPECT_EQ(editeur->findChild<QLineEdit*>("champQuantite")->text().toDouble(), 1);
  EXPECT_EQ(sons->sons().mid(avantGlisse), QStringList({sons::kTape, sons::kTape}));
  editeur->reject();
  epuiserEvenements();

  // The gate answering no opens nothing.
  pref(AdminGuard::kCleCondition, "oui");
  // With a password stored the gate has something to ask, so its dialog now stands in the way of
  // the editor.
  PreferencesProtegees::ecrire("mdpadmin", "adm");
  editeur = nullptr;
  EntreeEditeurRired entree;
  entree.idProduit = poulet.value("id").toLongLong();
  bool ouvert = false;
  // The call is started without being awaited, since it ends when the dialog is answered and the
  // test has to answer it. Screen, entry and flag are parameters because captures would die with
  // the temporary lambda.
  auto t = [](VentesRiredScreen* s, EntreeEditeurRired en, bool& f) -> QCoro::Task<> {
    co_await s->montrerFenetreModification(en);
    f = true;
  }(e, entree, ouvert);
  ASSERT_TRUE(attendreQue([] { return DialogueAdminGuard::ouvert() != nullptr; }));
  DialogueAdminGuard::ouvert()->reject();
  ASSERT_TRUE(attendreQue([&] { return ouvert; }));
  // The handler connected above is still in place, so a null pointer here means that no editor was
  // opened.
  EXPECT_EQ(editeur, nullptr);
}

// Covers the ways in and out of the screen other than the tiles. The sale made by the scan stays
// on the table and is what the checkout receives at the end.
TEST_F(TableRired, ScannerMenuRetourEtValidation) {
  const Row poulet = produit("Poulet", "111", 5000);
  auto* e = ouvrir();
  // Three openings from one call: a known code sells, an unknown one gives a message and scanning
  // goes on, and the empty one ends it.
  codes = {"111", "999", ""};
  attendre(e->ouvrirScanner());
  EXPECT_EQ(e->chiffresPour(poulet.value("id").toLongLong()).totalCount, 1);
  EXPECT_EQ(BarreMessage::dernier(), "Produit non trouvé !");
  // A beep for each code read, found or not; closing the scanner is silent.
  EXPECT_EQ(sons->sons().count(sons::kBip), 2);
  EXPECT_TRUE(codes.isEmpty());

  // The menu and the back arrow follow the sector.
  const auto entrees = [&] {
    // e is captured by reference, so after each reopening the lambda reads the menu of the current
    // screen. aboutToShow is emitted by hand so that whatever is connected to it has run before
    // the actions are read.
    e->menu()->popup(QPoint(0, 0));
    Q_EMIT e->menu()->aboutToShow();
    QStringList l;
    for (QAction* a : e->menu()->actions()) l << a->text();
    e->menu()->hide();
    return l;
  };
  EXPECT_EQ(entrees().size(), 6);
  EXPECT_EQ(entrees().first(), "Imprimer Commandes Cuisine");
  const struct {
    const char* secteur;
    const char* retour;
  } cas[] = {{"RESTAURANT", "TablesScreen"},
             {"SALON DE COIFFURE MIXTE", "TablesScreen"},
             {"VENTE EN GROS ET DETAIL", "ReservationsScreen"}};
  // The sector is set before the screen is reopened. The hairdresser goes back to the tables like
  // the restaurant but has the short menu, so the two choices do not follow the same test.
  for (const auto& c : cas) {
    pref("secteur", c.secteur);
    e = ouvrir();
    if (QString(c.secteur) != "RESTAURANT") {
      EXPECT_EQ(entrees(), QStringList({"Importer les Ventes", "Exporter les Ventes"}));
    }
    e->findChild<QToolButton*>("retourRired")->click();
    epuiserEvenements();
    EXPECT_EQ(nav->courant()->objectName(), c.retour) << c.secteur;
  }

  // The validate button hands the table to the checkout.
  e = ouvrir("Lina");
  e->findChild<QPushButton*>("validerTotalRired")->click();
  epuiserEvenements();
  EXPECT_EQ(nav->courant()->objectName(), "AppercuVentes");
  // The hand-over goes through preferences: iu carries the id of the table, not that of a sale
  // line, and tab carries its displayed name.
  EXPECT_EQ(PreferencesStore::instance().texte("serveur"), "Lina");
  EXPECT_EQ(PreferencesStore::instance().texte("iu"), "T1");
  EXPECT_EQ(PreferencesStore::instance().texte("tab"), "Terrasse");
}

// A table served by keyboard alone, on the local database and online: Enter in the search finds at once
// and adds the only product found, several found add nothing, Shift+Enter reaches the quantity and
// Ctrl+Enter the checkout, which an empty table refuses. Both searches are blind to accents.
TEST_F(TableRired, CommandeAuClavier) {
  // Two names share "câble" in different cases and one does not, so a search can find several
  // products or exactly one.
  produit("Câble USB", "111", 5000);
  produit("CÂBLE secteur", "112", 3000);
  produit("Crème glacée", "113", 2000);
  int code = 140;
  // The online dishes get barcodes 141 to 143, apart from the local 111 to 113.
  for (const char* nom : {"Câble USB", "CÂBLE secteur", "Crème glacée"})
    platEnLigne(QString::fromUtf8(nom), QString::number(++code), 1000, 2000);
  // The second pass starts on an empty table again although the first left a line in the local
  // database, because the online order is kept by the server.
  for (const char* enLigne : {"non", "oui"}) {
    SCOPED_TRACE(enLigne);
    pref("internet_only", enLigne);
    nav.reset();  // a window of its own: the closed editor left the last one inactive
    auto* e = ouvrir();
    auto* champ = e->findChild<QLineEdit*>("rechercheRired");
    QDialog* editeur = nullptr;
    QObject::connect(e, &VentesRiredScreen::editeurOuvert, e, [&](QDialog* d) { editeur = d; });
    champ->setFocus();

    // Tried before any sale, while the table is empty: the page must not change.
    QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
    epuiserEvenements();
    EXPECT_EQ(nav->courant(), e) << "an empty table has no checkout";
    EXPECT_EQ(dernierToast(), "Le panier est vide.");

    // Two products found: Enter adds neither.
    QTest::keyClicks(champ, "cable");
    QTest::keyClick(champ, Qt::Key_Return);
    ASSERT_TRUE(attendreQue([&] { return e->isSearching() && !e->isLoading(); }));
    attendreLibre(e);
    EXPECT_EQ(e->produitsFiltres().size(), 2);
    EXPECT_EQ(e->salesCount(), 0);

    // Typed after "cable", which the refused Enter left in the field, so the search becomes "cable
    // usb" and one product remains.
    QTest::keyClicks(champ, " usb");
    QTest::keyClick(champ, Qt::Key_Return);
    // The cleared field marks the end of the add as much as the new line does, so both are awaited
    // before going on.
    ASSERT_TRUE(attendreQue([&] { return e->salesCount() == 1 && champ->text().isEmpty(); }));
    attendreLibre(e);
    EXPECT_EQ(nav->courant(), e) << "Enter in the search adds, it opens no checkout";
    EXPECT_EQ(e->produitsFiltres().size(), 3) << "the list back whole for the next code";

    QTest::keyClicks(champ, "creme");
    QTest::keyClick(champ, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(attendreQue([&] { return editeur && editeur->isVisible(); }));
    // Focus may arrive after the dialog is visible, hence a second wait.
    EXPECT_TRUE(attendreQue(
        [&] { return editeur->focusWidget() == editeur->findChild<QLineEdit*>("champQuantite"); }));
    editeur->reject();
    epuiserEvenements();
    EXPECT_EQ(e->salesCount(), 1);

    // The editor took the focus, and the shortcut is sent from the search field.
    champ->setFocus();
    QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "AppercuVentes"; }));
    EXPECT_EQ(PreferencesStore::instance().texte("iu"), "T1");
  }
}

// Rows from a refresh are matched by barcode and merged into the tiles already on screen.
TEST_F(TableRired, RafraichissementPatcheEtSignalDeStock) {
  const Row poulet = produit("Poulet", "111", 5000);
  produit("Fanta", "222", 1500);
  auto* e = ouvrir();
  // Three cases in one call. The first row updates a tile: "7,5" with a comma is read as 7.5 and
  // the empty name does not erase "Poulet". The second, with status 1, removes its tile. The third
  // has an unknown barcode and adds none.
  e->patcherListes(
      {Row{{"barcode", "111"}, {"qte", "7,5"}, {"pv", 5500}, {"pa", 2000}, {"produit", ""}, {"status", "0"}},
       Row{{"barcode", "222"}, {"status", "1"}}, Row{{"barcode", "NEUF"}, {"qte", 3}}});
  ASSERT_EQ(e->produits().size(), 1);
  EXPECT_EQ(e->produitsFiltres().size(), 1);
  EXPECT_EQ(e->produits().first().value("qte").toDouble(), 7.5);
  EXPECT_EQ(e->produits().first().value("pv").toDouble(), 5500);
  EXPECT_EQ(e->produits().first().value("produit").toString(), "Poulet");

  // The stock signal forces a pull of the branch's journal.
  serveurEssai().oublierRequetes();
  // Earlier requests were forgotten just before, so any request seen from here on follows the
  // signal.
  SignalStock::instance().lever();
  EXPECT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues().isEmpty(); }));
}

// ---------------------------------------------------------------------------------------------
// Online-only

TEST_F(TableRired, EnLigneEnregistreEditeEtImprime) {
  // Set before the screen opens, so that even its first page comes from the server.
  pref("internet_only", "oui");
  auto& s = serveurEssai();
  // The plus in the name has to survive the encoding of the request, as the checks on the sent
  // data and the ticket show.
  const qint64 p1 = platEnLigne("Poulet+", "111", 2500, 5000);
  const qint64 p2 = platEnLigne("Pondu", "112", 1000, 2000);
  // A first page that fails says so, not that the branch has no product.
  ComportementEssai coupe;
  coupe.statut = 500;
  s.setComportement(cheminsEssai::kVentesRired, coupe);
  auto* e = ouvrir();
  EXPECT_EQ(e->findChild<QLabel*>("messageListeRired")->text(),
            "Erreur lors de la récupération des produits");
  s.effacerComportements();
  e = ouvrir();
  // The order is still empty, so the bill is refused with a message.
  attendre(e->_openPrintDialogAddition());
  EXPECT_EQ(BarreMessage::dernier(), "Aucun article à imprimer");
  ASSERT_EQ(e->produits().size(), 2);
  // Finds a product by id, since the test does not control the order in which the server lists
  // them. A result of -1 is not a usable index, so both products must be in the list.
  const auto rang = [e](qint64 id) {
    for (int i = 0; i < e->produits().size(); ++i)
      if (e->produits()[i].value("id").toLongLong() == id) return i;
    return -1;
  };
  const Row poulet = e->produits()[rang(p1)];

  // A refused add: the message, the same iu on the next tap, which lands once.
  ComportementEssai panne;
  panne.statut = 500;
  panne.corps = "oups";
  // The failure applies to one request, so the retry below gets the normal answer.
  panne.fois = 1;
  s.setComportement(cheminsEssai::kVentesRired, panne);
  attendre(e->_enregistrerVente(poulet));
  EXPECT_EQ(dernierToast(), "Erreur : Exception: HTTP 500");
  const QString iu = e->iuEnAttente(p1);
  ASSERT_FALSE(iu.isEmpty());
  attendre(e->_enregistrerVente(poulet));
  const QJsonObject envoye =
      QJsonDocument::fromJson(s.requetesRecues(cheminsEssai::kVentesRired).last().valeur("data").toUtf8())
          .object();
  EXPECT_EQ(envoye.value("iu").toString(), iu);
  EXPECT_EQ(envoye.value("produit").toString(), "Poulet+");
  EXPECT_EQ(envoye.value("table_iu").toString(), "");
  EXPECT_EQ(envoye.value("tableid").toString(), "T1");
  EXPECT_EQ(e->produits()[rang(p1)].value("qte").toDouble(), 9);  // new_stock
  EXPECT_EQ(e->salesCount(), 1);
  attendre(e->_enregistrerVente(e->produits()[rang(p2)]));
  attendre(e->_enregistrerVente(e->produits()[rang(p2)]));
  attendre(e->lireNombreVentes());
  EXPECT_EQ(e->salesCount(), 2);
  attendre(e->chargerStatsVentesPourIds({p1, p2}));
  EXPECT_EQ(e->chiffresPour(p2).totalCount, 2);

  // The edit answers the totals and the stock.
  attendre(e->enregistrerProduitModifie(EditionTable{p1, "Produit", false, 3, 0, 5000, 9, 1}));
  EXPECT_EQ(e->chiffresPour(p1).totalCount, 3);
  // Without tax, 3 x 5000 = 15000. The stock follows the new total: 10 - 3 = 7.
  EXPECT_EQ(e->chiffresPour(p1).totalMontant, 15000);
  EXPECT_EQ(e->produits()[rang(p1)].value("qte").toDouble(), 7);
  // The pack flag is sent as a digit, not as the word false.
  EXPECT_EQ(s.requetesRecues(cheminsEssai::kVentesRired).last().valeur("apply_gros"), "0");

  // Kitchen ticket: printed, the server marks it; then nothing is left to send.
  auto spool = SpoolImpression::installer();
  // The printer is named first, so the ticket goes to it as a job of the test spool.
  ImprimantesChoisies::choisirRecu("Cuisine 80");
  attendre(e->_printCommande("CUISINE", "CUISINE"));
  ASSERT_EQ(spool->travaux().size(), 1u);
  // The spool numbers its files in the order of the jobs; this is the first.
  QFile f(QDir(spool->dossier()).filePath("1.pdf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString t = sansBlancs(textePdf(f.readAll(), QStringLiteral("\n")));
  EXPECT_TRUE(t.contains("COMMANDESCUISINE")) << t.toStdString();
  EXPECT_TRUE(t.contains("Pondu22000,00FC4000,00FC")) << t.toStdString();
  EXPECT_TRUE(t.contains("Poulet+35000,00FC15000,00FC")) << t.toStdString();  // sent with a total of 0
  // The last request is the one that marks the lines, sent once the ticket has been printed. It is
  // also why the second call finds nothing.
  EXPECT_EQ(s.requetesRecues(cheminsEssai::kVentesRired).last().valeur("action"), "update_print_rired");
  attendre(e->_printCommande("CUISINE", "CUISINE"));
  EXPECT_EQ(BarreMessage::dernier(), "Aucune commande CUISINE");
  EXPECT_EQ(spool->travaux().size(), 1u);
  // The choice of printer is cleared so that it does not reach other tests.
  ImprimantesChoisies::choisirRecu({});
}

// ---------------------------------------------------------------------------------------------
// Bill and tickets

TEST_F(TableRired, AdditionSelonDevisesEtConversion) {
  // A line of the bill without tax by default, so the expected totals are plain quantity times
  // price.
  const auto ligne = [](const char* produit, double qte, double pv, const char* devise, double tva = 0) {
    LigneAddition l;
    l.produit = produit;
    l.qte = qte;
    l.pv = pv;
    l.devise = devise;
    l.tva = tva;
    return l;
  };
  // The rate is the number of francs for one dollar: 56000 francs at 2800 read "soit:20,00$". At 0
  // there is nothing to divide by, and the line with the equivalent has to be left out.
  const auto entete = [](bool convertir, double taux, const QString& succursale = "Gombe") {
    EnteteTicket e;
    e.entreprise = "Chez Mama";
    e.succursale = succursale;
    e.devise = "FC";
    e.taux = taux;
    e.convertir = convertir;
    e.table = "Terrasse";
    e.serveur = "Marc";
    return e;
  };
  // Each case lists texts the bill must hold and texts it must not, with all spaces removed.
  // Conversion turns 10 dollars into 28000 francs; without it the amounts stay in dollars. With
  // two currencies each has its own part and a general total in francs: 10 x 2800 + 2000 = 30000,
  // or 10,71 dollars.
  const struct {
    const char* nom;
    EnteteTicket e;
    QList<LigneAddition> lignes;
    QStringList present;
    QStringList absent;
  } cas[] = {
      {"usd converti",
       entete(true, 2800),
       {ligne("Vin", 2, 10, "USD")},
       {"Vin228000,00FC56000,00FC", "TotalTTC:56000,00FC", "soit:20,00$"},
       {"TOTALGÉNÉRAL"}},
      {"usd seul",
       entete(false, 2800),
       {ligne("Vin", 2, 10, "USD")},
       {"Vin210,00$20,00$", "TotalTTC:20,00$", "soit:56000,00FC"},
       {}},
      {"deux devises",
       entete(false, 2800),
       {ligne("Vin", 1, 10, "USD"), ligne("Pondu", 1, 2000, "FC")},
       {"Devise:USD", "Devise:FC", "TOTALGÉNÉRAL:30000,00FC", "soit:10,71$"},
       {}},
      {"devise vide",
       entete(false, 0),
       {ligne("Pain", 1.5, 1000, "")},
       {"Pain1,51000,00FC1500,00FC", "TotalTTC:1500,00FC"},
       {"soit"}},
      {"euro", entete(false, 2000), {ligne("Thé", 1, 4000, "EUR")}, {"4000,00FC", "soit:2,00$"}, {}},
      {"même nom", entete(false, 0, "Chez Mama"), {}, {"ADDITION", "TotalTTC:0,00FC"}, {"Succursale"}},
  };
  // The other cases cover fallbacks: an empty currency and euros are both written as francs, a
  // branch named like the company is not repeated, and a bill without lines still prints with a
  // total of 0.
  for (const auto& c : cas) {
    const QByteArray pdf = ticketsRestaurant::pdfAdditionTable(c.e, c.lignes, FormatPdf::a4(), false);
    const QString t = sansBlancs(textePdf(pdf, QStringLiteral("\n")));
    for (const QString& p : c.present)
      EXPECT_TRUE(t.contains(p)) << c.nom << " : " << p.toStdString() << "\n" << t.toStdString();
    for (const QString& a : c.absent) EXPECT_FALSE(t.contains(a)) << c.nom << " : " << a.toStdString();
    if (QString(c.nom) == "deux devises") capturerPdf(pdf, "addition");
  }
  // The online bill writes its header lines with " : ".
  const QString t = textePdf(ticketsRestaurant::pdfAdditionTable(
                                 entete(false, 0), {ligne("Pain", 1, 1000, "FC")}, FormatPdf::a4(), true),
                             QStringLiteral("\n"));
  // The text keeps its spaces here, because they are part of what is checked.
  EXPECT_TRUE(t.contains("Serveur : Marc"));
  EXPECT_TRUE(t.contains("par Quovane"));
}

// Categories made on this device, named exactly "CUISINE" and "BOISSON": each ticket has its lines.
TEST_F(TableRired, TicketsDesCategoriesCreeesSurLePoste) {
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirRecu("Cuisine 80");
  // The seeded categories are removed, so the names CUISINE and BOISSON can come from nowhere but
  // the rows below.
  db->execute("DELETE FROM categories");
  for (const char* nom : {"CUISINE", "BOISSON"})
    db->insert("categories", Row{{"categorie", nom},
                                 {"id_enligne", CategoriesScreen::nouvelleReference()},
                                 {"iu", CategoriesScreen::nouvelleReference()},
                                 {"idm", "M1"},
                                 {"status", "0"}});
  // The category is looked up by name, so its row has to exist before the product is made.
  produit("Poulet", "111", 5000, 10, "Produit", CreationProduit::idCategorieLocale("CUISINE", "M1"));
  produit("Bière", "222", 1500, 10, "Produit", CreationProduit::idCategorieLocale("BOISSON", "M1"));
  auto* e = ouvrir();
  const auto vendre = [e](const QString& nom) {
    // The function returns straight after the sale, so the loop does not go on over a list the
    // sale may have changed.
    for (const Row& p : e->produits())
      if (p.value("produit").toString() == nom) return attendre(e->_enregistrerVente(p));
    ADD_FAILURE() << nom.toStdString();
  };
  vendre("Poulet");
  vendre("Poulet");
  vendre("Bière");
  // The number of jobs is also the name of the latest file. A file that cannot be opened gives an
  // empty array, and the checks on its text then fail.
  const auto dernier = [&] {
    QFile f(QDir(spool->dossier()).filePath(QString::number(spool->travaux().size()) + ".pdf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  attendre(e->_printCommande("CUISINE", "CUISINE"));
  QString t = sansBlancs(textePdf(dernier(), QStringLiteral("\n")));
  EXPECT_TRUE(t.contains("Poulet25000,00FC10000,00FC")) << t.toStdString();
  // Each ticket holds its own category: the beer appears on the second one.
  EXPECT_FALSE(t.contains("Bière"));
  attendre(e->_printCommande("BOISSON", "BOISSON"));
  t = sansBlancs(textePdf(dernier(), QStringLiteral("\n")));
  EXPECT_TRUE(t.contains("Bière11500,00FC1500,00FC")) << t.toStdString();
  EXPECT_EQ(spool->travaux().size(), 2);
  ImprimantesChoisies::choisirRecu({});
}

// Follows the pending units through a first ticket, an empty one, a cancelled one and a last one,
// then the bill. Preferences ask for amounts in francs at 2800 for a dollar.
TEST_F(TableRired, TicketsRegroupentEtMarquentCeQuIlsOntImprime) {
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirRecu("Cuisine 80");
  const Row poulet = produit("Poulet", "111", 5000);
  // In the same category as Poulet, so both currencies meet on one kitchen ticket.
  produit("Whisky", "222", 20, 10, "Produit", "7", "USD");
  pref("taux", "2800");
  pref("convertir_enfc", "oui");
  auto* e = ouvrir();
  // The tiles keep their places after a sale, so index 0 stays Poulet although its stock falls
  // below that of Whisky.
  for (int i = 0; i < 3; ++i) attendre(e->_enregistrerVente(e->produits()[0]));
  attendre(e->_enregistrerVente(e->produits()[1]));
  // A second line of the product at another price makes a second row.
  Row autre = lignes().first();
  autre.remove("id");
  autre.insert("iu", "AUTRE");
  // The ticket groups by product and price, so 4000 against 5000 keeps this unit on a row of its
  // own.
  autre.insert("pv", 4000);
  autre.insert("qte", 1);
  autre.insert("qte_par_gros", 1);
  semis(db).insert("ventes", autre);
  const auto dernier = [&] {
    QFile f(QDir(spool->dossier()).filePath(QString::number(spool->travaux().size()) + ".pdf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  attendre(e->_printCommande("CUISINE", "CUISINE"));
  QByteArray pdf = dernier();
  QString t = sansBlancs(textePdf(pdf, QStringLiteral("\n")));
  capturerPdf(pdf, "ticket_cuisine");
  EXPECT_TRUE(t.contains("COMMANDESCUISINE"));
  EXPECT_TRUE(t.contains("Poulet35000,00FC15000,00FC")) << t.toStdString();  // francs unconverted
  EXPECT_TRUE(t.contains("Poulet14000,00FC4000,00FC")) << t.toStdString();
  // The dollar price is converted, 20 x 2800 = 56000, and no dollar sign may remain on the ticket.
  EXPECT_TRUE(t.contains("Whisky156000,00FC56000,00FC")) << t.toStdString();
  EXPECT_FALSE(t.contains("$"));
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE qte_par_gros > 0"), 0);
  // The three lines are the two of Poulet and the one of Whisky.
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE print_rired = 'ok'"), 3);

  // Again: nothing left to send, no blank ticket, and the waiter is told.
  const qsizetype travaux = spool->travaux().size();
  attendre(e->_printCommande("CUISINE", "CUISINE"));
  EXPECT_EQ(spool->travaux().size(), travaux);
  EXPECT_EQ(BarreMessage::dernier(), "Aucune commande CUISINE");

  // 2 more: the next ticket prints 2; a cancelled print marks nothing.
  for (int i = 0; i < 2; ++i) attendre(e->_enregistrerVente(e->produits()[0]));
  // The printer refuses the job, the print dialog comes up and is answered with a cancel. The two
  // units must stay pending, or the kitchen would never receive them.
  spool->refusent = {"Cuisine 80"};
  spool->dialogueRepond = SpoolImpression::Dialogue::annule;
  attendre(e->_printCommande("CUISINE", "CUISINE"));
  EXPECT_EQ(compte("SELECT COALESCE(SUM(qte_par_gros), 0) AS n FROM ventes"), 2);
  spool->refusent.clear();
  attendre(e->_printCommande("CUISINE", "CUISINE"));
  t = sansBlancs(textePdf(dernier(), QStringLiteral("\n")));
  // The two new units alone are printed, not the four sent before.
  EXPECT_TRUE(t.contains("Poulet25000,00FC10000,00FC")) << t.toStdString();
  EXPECT_EQ(compte("SELECT COALESCE(SUM(qte_par_gros), 0) AS n FROM ventes"), 0);
  // Ordered units are 3 + 1 + 2 = 6, so 10 - 6 = 4.
  EXPECT_EQ(stock(poulet), 4);  // the second line's unit counts too

  // The bill lists every open line, printed or not, and marks nothing.
  attendre(e->_openPrintDialogAddition());
  // The new taps merged both Poulet lines at 5000, hence 6 units for 30000. Whisky is expected in
  // dollars here, although the kitchen ticket showed it in francs.
  t = sansBlancs(textePdf(dernier(), QStringLiteral("\n")));
  EXPECT_TRUE(t.contains("ADDITION"));
  EXPECT_TRUE(t.contains("Poulet65000,00FC30000,00FC"))
      << t.toStdString();  // the two lines merged by the taps
  EXPECT_TRUE(t.contains("Whisky120,00$20,00$")) << t.toStdString();
  EXPECT_TRUE(t.contains("Serveur(euse):Marc"));
  ImprimantesChoisies::choisirRecu({});
}

}  // namespace

}  // namespace testVentesRired
