// The restaurant's local-network table screens: the serving terminal's lines, figures, removal and
// documents on this process' database; the client terminal against the real local-network product
// server, this test program run again as the serving terminal (PosteServeurRired.Sert) over its own
// data folder, so that the two databases are apart as on two devices.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <cstdio>

#include "auth/admin_guard.h"
#include "auth/preferences_protegees.h"
#include "chez_mama.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/imprimantes_choisies.h"
#include "secteurs/restaurant/commandes_terminal.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "secteurs/restaurant/tuile_terminal.h"
#include "secteurs/restaurant/ventes_rired_client_screen.h"
#include "secteurs/restaurant/ventes_rired_serveur_screen.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/server_api.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/ventes_client_service.h"

namespace testTerminauxRired {

namespace {

// Set to 1 only for the child process that demarrerPoste starts. Without it the serving test skips
// itself; otherwise an ordinary run would never leave its endless loop.
constexpr char kVariablePosteRired[] = "MERUVA_POSTE_SERVEUR_RIRED";

void capturerPdfRired(const QByteArray& pdf, const QString& nom) {
  capturerPagePdf(pdf, QStringLiteral("terminal_rired_") + nom, 1.2);
}

// The window with its open dialogs, in both themes.
void capturer(QWidget* fenetre, const QString& nom) {
  // Pictures are taken only when this variable is set; an ordinary run returns here at once.
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
  capturerImageDeuxThemes([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre)); },
                          QStringLiteral("terminal_rired_") + nom, 150);
  // The pictures are taken in two themes, which leaves events behind; they are handled before the
  // test goes on.
  epuiserEvenements();
}

// A click on the card of `nom`: on its body, or on its button.
void cliquerTuile(QListView* l, const QString& nom, bool bouton) {
  // Looks the card up by its displayed name and clicks at a computed point of the viewport,
  // because a list draws its cards without giving them widgets of their own.
  for (int i = 0; i < l->model()->rowCount(); ++i) {
    const QModelIndex idx = l->model()->index(i, 0);
    if (idx.data().toString() != nom) continue;
    // Scrolled into view first: the click goes to coordinates of the viewport, and a card outside
    // it would not receive it.
    l->scrollTo(idx);
    const QRect r = TuileTerminal::carte(l->visualRect(idx));
    // The body is hit 60 pixels from the card's left edge at half its height, the button at its
    // centre.
    const QPoint p = bouton ? TuileTerminal::bouton(r).center() : QPoint(r.left() + 60, r.center().y());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
    return;
  }
  // Marks the test as failed but does not stop it, so the caller's next wait runs on without a
  // click.
  ADD_FAILURE() << "pas de carte " << nom.toStdString();
}

}  // namespace

// A migrated database of firm M1, branch S1, user 12; categories 7 (kitchen) and 8 (bar).
class TerminalRired : public TestDonnees {
 protected:
  // The database comes right after the parent's set-up, since the categories at the end are
  // written into it. Preferences set by a test come later and count only for screens opened after
  // that.
  void SetUp() override {
    TestDonnees::SetUp();
    db = ouvrirBaseAu(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    DatabaseService::viderCacheColonnes();
    horloge::setFacteurDelais(0.05);
    theme::appliquer(false);
    chezMama::caissiere();
    chezMama::enseigne();
    sons = std::make_unique<EnregistreurSons>();
    chezMama::categories(db);
  }
  // Dialogs close first, then the navigator goes with its screens, then the pending events are
  // drained. The parent's tear-down comes last because the screens work on the database until
  // then.
  void TearDown() override {
    fermerDialogues();
    nav.reset();
    epuiserEvenements();
    sons.reset();
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  static void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }

  // Derives the other prices from pv so that tests can work figures out by hand: at 1000 the
  // purchase price is 500 and a pack of 12 costs 10000. The VAT rate is 10 and the stock 10 unless
  // given.
  Row produit(const QString& nom, double pv, double stock = 10, const QString& nature = "Produit",
              const QString& categorie = "7", const QString& devise = "FC") {
    const qint64 id = db->insert("produits", Row{{"produit", nom},
                                                 {"barcode", QStringLiteral("BC") + nom.toUpper()},
                                                 {"pv", pv},
                                                 {"pa", pv / 2},
                                                 {"tva", 10},
                                                 {"nature", nature},
                                                 {"devise", devise},
                                                 {"id_categorie", categorie},
                                                 {"qte", stock},
                                                 {"qte_par_gros", 12},
                                                 {"prix_gros", pv * 10},
                                                 {"idm", "M1"},
                                                 {"id_suc", "S1"},
                                                 {"status", 0}});
    // Read back from the database rather than built here, so the row has its id and the columns
    // the insert leaves out.
    return db->rawQuery("SELECT * FROM produits WHERE id = ?", {id}).first();
  }
  ContexteTerminal ctx() const { return ContexteTerminal::depuisPreferences("T1", "Marc"); }
  // Adds one unit per tap, each in a transaction of its own and with a new key, as separate taps
  // on the screen would be.
  void taper(const Row& p, int fois = 1) {
    for (int i = 0; i < fois; ++i)
      DatabaseService::instance().transaction([&](Executor& t) {
        commandesTerminal::tapServeur(t, p, ctx(), QStringLiteral("IU%1").arg(++_iu));
      });
  }
  // Plays the editor's validation: q is the quantity wanted in the end, not an addition, and
  // counts packs when gros is true. A negative price stands for the product's own.
  void editer(const Row& p, double q, bool gros = false, double prix = -1) {
    const SaisieTerminal s{p.value("id").toLongLong(), gros, q, 0,
                           prix < 0 ? p.value("pv").toDouble() : prix};
    DatabaseService::instance().transaction([&](Executor& t) {
      commandesTerminal::editionServeur(t, s, ctx(), QStringLiteral("IU%1").arg(++_iu));
    });
  }
  // Prints the table's kitchen ticket and marks what it printed; its text.
  QString ticket(const QString& categorie = "CUISINE", bool seulementNon = false) {
    // The content is read once, then both printed and marked. Reading it again for the marking
    // could mark a line that was not on the paper.
    const ContenuTicket c = ticketsRestaurant::lireTicketTerminal(
        *db, categorie, seulementNon,
        EnteteTicket::depuisPreferences({"T1", "Terrasse", "Marc", false, false}), "M1", "S1", "T1");
    // The text comes without blanks, so a line reads as name, quantity, unit price and amount run
    // together: "Riz31000,00FC3000,00FC" is 3 Riz at 1000 for 3000.
    const QString texte =
        textePdf(ticketsRestaurant::pdfTicketTable(c, categorie, FormatPdf::a4(), false), BlancsPdf::Otes);
    DatabaseService::instance().transaction([&](Executor& t) { ticketsRestaurant::marquerTerminal(t, c); });
    return texte;
  }
  // The product's open lines on table T1, oldest first: a printed line comes before the one opened
  // after it.
  Rows lignes(const Row& p) {
    return db->rawQuery(
        "SELECT * FROM ventes WHERE status = 3 AND tableid = 'T1' AND id_produit = ? ORDER BY id",
        {p.value("id")});
  }
  double stock(const Row& p) {
    return db->rawQuery("SELECT qte FROM produits WHERE id = ?", {p.value("id")})
        .first()
        .value("qte")
        .toDouble();
  }
  // Printed and still-to-print quantities of the product's lines.
  QPair<double, double> parts(const Row& p) {
    // Only the mark "ok" counts as printed; any other value falls into the remainder. A product
    // without lines gives 0 and 0.
    double imprime = 0, reste = 0;
    for (const Row& l : lignes(p))
      (l.value("print_rired").toString() == "ok" ? imprime : reste) += l.value("qte").toDouble();
    return {imprime, reste};
  }

  // The navigator is made at the first call and kept; later calls replace the screen, which is how
  // a test sees a changed preference take effect.
  VentesRiredServeurScreen* ouvrirServeur() {
    if (!nav) {
      nav.reset(ouvrirNavigateur(900, 760));
      raccorderRestaurant({});
      // The checkout and the list of tables are replaced by empty pages, so a test can check that
      // the navigation gets there without building them.
      enregistrerPagesVides({"TablesScreen", "AppercuVentes"});
    }
    auto* e = qobject_cast<VentesRiredServeurScreen*>(
        nav->replaceAll(QStringLiteral("VentesRiredServeurScreen"), {{QStringLiteral("idTable"), "T1"},
                                                                     {QStringLiteral("nomTable"), "Terrasse"},
                                                                     {QStringLiteral("serveur"), "Marc"}}));
    // Returns only once the products have arrived, since cliquerTuile would find no card before
    // that.
    EXPECT_TRUE(attendreQue([e] { return e->listeRecue(); }));
    epuiserEvenements();
    return e;
  }

  Executor* db = nullptr;
  std::unique_ptr<EnregistreurSons> sons;
  std::unique_ptr<Navigateur> nav;
  // Goes up with each tap and edit and is never put back within a test, so no two of them share a
  // key.
  int _iu = 0;
};

// ---------------------------------------------------------------------------------------------
// Serving terminal: lines

TEST_F(TerminalRired, ServeurTapsFigentCeQueLeTicketAImprime) {
  const Row riz = produit("Riz", 1000);
  taper(riz, 3);
  // Taps on an unprinted line add to it: three taps, one line of 3.
  ASSERT_EQ(lignes(riz).size(), 1);
  EXPECT_EQ(lignes(riz).first().value("qte").toDouble(), 3);
  EXPECT_EQ(lignes(riz).first().value("categorie_rired").toString(), "CUISINE");
  EXPECT_EQ(stock(riz), 7);  // the journal counts the three units sold
  const QString premier = ticket();
  EXPECT_TRUE(premier.contains("Riz31000,00FC3000,00FC")) << premier.toStdString();
  taper(riz, 2);
  // The printed line is left as it was and the new taps open a second one, so that the next ticket
  // asks the kitchen for 2 and not for 5.
  ASSERT_EQ(lignes(riz).size(), 2);
  EXPECT_EQ(parts(riz), (QPair<double, double>{3, 2}));
  const QString second = ticket();
  EXPECT_TRUE(second.contains("Riz21000,00FC2000,00FC")) << second.toStdString();
  EXPECT_FALSE(second.contains("Riz31000"));
  // The product's figures add the printed and the unprinted lines: 3 + 2.
  EXPECT_EQ(commandesTerminal::statsProduit(*db, "T1", riz.value("id").toLongLong()).totalCount, 5);
  EXPECT_EQ(stock(riz), 5);
}

TEST_F(TerminalRired, ServeurEditeurPartDuDejaImprime) {
  // saisie is the quantity wanted in all. The printed part keeps as much of its 3 as that allows
  // and the rest is to print: 4 gives 3 and 1, 6 gives 3 and 3, while 1 cuts the printed line
  // itself down to 1.
  struct Cas {
    double saisie;
    double imprime, reste;
  };
  // 3 printed and 2 to print, then the editor.
  for (const Cas c : {Cas{4, 3, 1}, Cas{3, 3, 0}, Cas{1, 1, 0}, Cas{6, 3, 3}}) {
    // Each case starts without sales and with a product of its own, so that its stock starts at 10
    // again.
    semis(db).execute("DELETE FROM ventes");
    const Row p = produit(QStringLiteral("Plat%1").arg(int(c.saisie)), 500);
    taper(p, 3);
    ticket();
    taper(p, 2);
    editer(p, c.saisie);
    EXPECT_EQ(parts(p), (QPair<double, double>{c.imprime, c.reste})) << c.saisie;
    // At most one printed and one unprinted line per product, whatever was typed.
    EXPECT_LE(lignes(p).size(), 2);
    // The stock follows the final total, not the steps before it: 10 less 4 leaves 6, although 5
    // were taken just before.
    EXPECT_EQ(stock(p), 10 - c.saisie) << c.saisie;
  }
  // Packs: 12 units printed, 3 packs typed: 2 packs still to print.
  semis(db).execute("DELETE FROM ventes");
  const Row biere = produit("Biere", 800, 100, "Produit", "8");
  editer(biere, 12);
  ticket("BOISSON");
  // 3 packs of 12 are 36 units; 12 of them were printed as units, so 24 remain, written as 2
  // packs.
  editer(biere, 3, true, 9000);
  Row aImprimer;
  for (const Row& l : lignes(biere))
    if (l.value("print_rired").toString() == "no") aImprimer = l;
  EXPECT_EQ(aImprimer.value("qte").toDouble(), 24);
  EXPECT_EQ(aImprimer.value("qte_vente").toDouble(), 2);
  EXPECT_EQ(aImprimer.value("unite_vente").toString(), "gros");
  // The line's prices are per pack: the unit's purchase price, 800 / 2 = 400, times 12, and the
  // total 2 x 9000 = 18000.
  EXPECT_EQ(aImprimer.value("pa").toDouble(), 400 * 12);
  EXPECT_EQ(aImprimer.value("tot_pv").toDouble(), 18000);
  EXPECT_EQ(stock(biere), 100 - 36);
}

TEST_F(TerminalRired, ServeurRetraitRendLeStockEtUnePanneAnnuleTout) {
  const Row riz = produit("Riz", 1000);
  taper(riz, 3);
  EXPECT_EQ(stock(riz), 7);
  // A failing stock rewrite undoes the tap and the removal whole.
  semis(db).execute(
      "CREATE TRIGGER panne_stock BEFORE UPDATE OF qte ON produits BEGIN SELECT RAISE(ABORT, 'disque "
      "plein'); END");
  // The trigger lets the sale line be written but aborts the change of stock. The exception rolls
  // the transaction back, so the line is still at 3 and not 4.
  EXPECT_ANY_THROW(taper(riz));
  EXPECT_EQ(lignes(riz).first().value("qte").toDouble(), 3);
  // Kept from before the failure and used again once the trigger is gone: a removal that was
  // undone can be repeated with the same row.
  const Row ligne = lignes(riz).first();
  EXPECT_ANY_THROW(DatabaseService::instance().transaction(
      [&](Executor& t) { commandesTerminal::retirerLigneServeur(t, ligne); }));
  EXPECT_EQ(lignes(riz).size(), 1);
  semis(db).execute("DROP TRIGGER panne_stock");
  DatabaseService::instance().transaction(
      [&](Executor& t) { commandesTerminal::retirerLigneServeur(t, ligne); });
  EXPECT_TRUE(lignes(riz).isEmpty());
  EXPECT_EQ(stock(riz), 10);
  // A line whose product is gone leaves without stock steps.
  const Row coupe = produit("Coupe", 50, 0, "Service");
  taper(coupe);
  // With the product gone there is no stock to give back, and the line must still be removable.
  db->execute("DELETE FROM produits WHERE id = ?", {coupe.value("id")});
  DatabaseService::instance().transaction(
      [&](Executor& t) { commandesTerminal::retirerLigneServeur(t, lignes(coupe).first()); });
  EXPECT_TRUE(lignes(coupe).isEmpty());
}

// A kitchen ticket of FC and USD lines gives one block of totals per currency ("Total TTC: 9030.00"
// added both), unless the firm converts its dollars into francs.
TEST(TicketsRestaurantDevises, TotauxParDeviseSaufConversion) {
  // Built by hand without a database: only the arithmetic and the layout of the ticket are
  // checked.
  ContenuTicket c;
  c.entete.devise = "FC";
  c.entete.taux = 2800;
  c.rangees = {{"Poulet", 1, 9000, 9000, "FC", {}, {}}, {"Vin", 1, 30, 30, "USD", {}, {}}};
  c.remises = {{"FC", 1000}};
  c.tvas = {{"USD", 3}};
  // The table's ticket and the desk's come from different functions, which must arrive at the same
  // totals.
  for (bool table : {false, true}) {
    SCOPED_TRACE(table ? "ticket de table" : "ticket du bureau");
    // Reads c by reference at each call, so the change of convertir further down shows in the next
    // document.
    const auto pdf = [&] {
      return table ? ticketsRestaurant::pdfTicketTable(c, "CUISINE", FormatPdf::a4(), false)
                   : ticketsRestaurant::pdfTicket(c);
    };
    c.entete.convertir = false;
    const QString t = textePdf(pdf(), BlancsPdf::Otes);
    EXPECT_TRUE(t.contains("Devise:FC")) << t.toStdString();
    // In francs 9000 less the discount of 1000; in dollars 30 plus 3 of VAT. Each discount and tax
    // stays within its own currency.
    EXPECT_TRUE(t.contains("TotalTTC:8000,00FC")) << t.toStdString();
    EXPECT_TRUE(t.contains("TotalTTC:33,00USD")) << t.toStdString();
    EXPECT_FALSE(t.contains("9030")) << t.toStdString();
    c.entete.convertir = true;
    const QString enFC = textePdf(pdf(), BlancsPdf::Otes);
    EXPECT_FALSE(enFC.contains("Devise:")) << enFC.toStdString();
    // All in francs at 2800: 8000 + 33 x 2800 = 100400.
    EXPECT_TRUE(enFC.contains("TotalTTC:100400,00FC")) << enFC.toStdString();
  }
}

TEST_F(TerminalRired, ServeurChiffresEtNettoyage) {
  const Row riz = produit("Riz", 1000);
  const Row cola = produit("Cola", 2, 10, "Produit", "8", "USD");
  taper(riz, 2);
  EXPECT_EQ(commandesTerminal::nombreDevises(*db, "M1", "S1", "T1"), 1);
  // Two Riz at 1000 plus 10 % VAT.
  EXPECT_DOUBLE_EQ(commandesTerminal::totalNonImprime(*db, "M1", "S1", "T1"), 2200);
  taper(cola);
  EXPECT_EQ(commandesTerminal::nombreDevises(*db, "M1", "S1", "T1"), 2);
  // The client terminal's "Valider Total": one figure per currency.
  const auto client = commandesTerminal::totalClient(*db, "M1", "S1", "T1", "FC");
  // Compared in cents, as the sums are floating-point numbers: 2200 FC gives 220000 and 2.20 USD
  // gives 220.
  ASSERT_EQ(client.size(), 2);
  EXPECT_EQ(client[0].first, "FC");
  EXPECT_EQ(montants::centimes(client[0].second), 220000);
  EXPECT_EQ(client[1].first, "USD");
  EXPECT_EQ(montants::centimes(client[1].second), 220);
  // Prints the kitchen's lines only; the Cola belongs to the bar and stays unprinted.
  ticket();
  // The printed rice leaves the unprinted figures, not the user's count.
  EXPECT_EQ(commandesTerminal::nombreDevises(*db, "M1", "S1", "T1"), 1);
  // What remains is the Cola alone, 2 USD plus 10 %.
  EXPECT_DOUBLE_EQ(commandesTerminal::totalNonImprime(*db, "M1", "S1", "T1"), 2.2);
  // Counts the lines entered by user 12, printed or not: the rice and the Cola. User 13 has
  // entered none.
  EXPECT_EQ(tableRired::compte(*db, "12", "M1", "S1", "T1"), 2);
  EXPECT_EQ(tableRired::compte(*db, "13", "M1", "S1", "T1"), 0);
  // Zero lines of any table or firm leave the order; a line with a quantity stays.
  semis(db).insert("ventes", Row{{"status", 3}, {"qte", 0}, {"tableid", "T9"}, {"idm", "M2"}});
  semis(db).insert("ventes", Row{{"status", 3}, {"qte", 1}, {"tableid", "T9"}, {"idm", "M2"}});
  commandesTerminal::purgerZeroOuNegatif(*db);
  EXPECT_EQ(db->rawQuery("SELECT COUNT(*) AS n FROM ventes WHERE tableid = 'T9' AND status = 3")
                .first()
                .value("n")
                .toInt(),
            1);
}

// ---------------------------------------------------------------------------------------------
// Tickets and bill

TEST_F(TerminalRired, TicketsDuClientSelonLeurSorte) {
  const Row cola = produit("Cola", 1500, 10, "Produit", "8");
  const Row pain = produit("Pain", 300);
  const ContexteTerminal c = ctx();
  // Three taps in one transaction: the second tap on Cola has to find the line written by the
  // first, although nothing has been committed yet.
  DatabaseService::instance().transaction([&](Executor& t) {
    commandesTerminal::tapClient(t, cola, c, "A");
    commandesTerminal::tapClient(t, cola, c, "B");
    commandesTerminal::tapClient(t, pain, c, "C");
  });
  EXPECT_EQ(lignes(cola).size(), 1);
  EXPECT_EQ(lignes(cola).first().value("qte").toDouble(), 2);
  // A bar line without a mark is taken by no ticket; a kitchen line marked otherwise is.
  semis(db).insert("ventes", Row{{"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"produit", "Vin"},
                                 {"qte", 1},
                                 {"pv", 10},
                                 {"categorie_rired", "BOISSON"},
                                 {"print_rired", "x"}});
  semis(db).insert("ventes", Row{{"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"produit", "Soupe"},
                                 {"qte", 1},
                                 {"pv", 10},
                                 {"categorie_rired", "CUISINE"},
                                 {"print_rired", "x"}});
  // With the second argument true only lines marked "no" are taken, which leaves Vin out. The
  // kitchen's call goes without it, so Soupe gets printed in spite of its mark "x".
  const QString bar = ticket("BOISSON", true);
  EXPECT_TRUE(bar.contains("Cola21500,00FC3000,00FC")) << bar.toStdString();
  EXPECT_FALSE(bar.contains("Vin"));
  // 10 % of the 3000 of Cola: Vin's amount is not in the tax either.
  EXPECT_TRUE(bar.contains("TVA:300,00FC")) << bar.toStdString();
  const QString cuisine = ticket("CUISINE");
  EXPECT_TRUE(cuisine.contains("Pain1300,00FC") && cuisine.contains("Soupe110,00FC"))
      << cuisine.toStdString();
  // Printed once: the bar's second ticket lists nothing.
  const QString encore = ticket("BOISSON", true);
  EXPECT_FALSE(encore.contains("Cola"));
  // A ticket without lines is still a valid document, with a total of zero.
  EXPECT_TRUE(encore.contains("TotalTTC:0,00FC"));
}

TEST_F(TerminalRired, AdditionUnBlocParDeviseEtTotalConverti) {
  // Builds a bill line named after its currency, PUSD or PFC, so the line can be recognised in the
  // text of the document.
  const auto ligne = [](QString devise, double qte, double pv) {
    LigneAddition l;
    l.produit = QStringLiteral("P") + devise;
    l.devise = devise;
    l.qte = qte;
    l.pv = pv;
    return l;
  };
  struct Cas {
    QString devise;
    QString taux;
    QString attendu;  // what the converted total reads, empty: none
  };
  // The bill comes to 2 USD and 2000 FC. At 2500 that makes 2 x 2500 + 2000 = 7000 in francs, or 2
  // + 2000 / 2500 = 2.80 in dollars. A rate of 0 allows no conversion, so the line is left out.
  const QList<LigneAddition> deux{ligne("USD", 1, 2), ligne("FC", 2, 1000)};
  for (const Cas& c : {Cas{"FC", "2500", "TotalTTCConverti(FC):7000,00"},
                       Cas{"USD", "2500", "TotalTTCConverti(USD):2,80"}, Cas{"FC", "0", ""}}) {
    // Stored before the header is built, as enteteAdditionTerminal is given only the table and has
    // to get currency and rate from the preferences.
    pref("devise", c.devise);
    pref("taux", c.taux);
    const QByteArray pdf = ticketsRestaurant::pdfAdditionTerminal(
        ticketsRestaurant::enteteAdditionTerminal({"T1", "Terrasse", "Marc", false, false}), deux,
        FormatPdf::a4());
    // Narrow no-break spaces are taken out, so that an amount reads as plain digits such as
    // 7000,00.
    const QString t = textePdf(pdf, BlancsPdf::Otes).remove(QChar(0x202F));
    EXPECT_TRUE(t.contains("USD:") && t.contains("FC:")) << t.toStdString();
    EXPECT_TRUE(t.contains("TotalTTC2,00USD") && t.contains("TotalTTC2000,00FC")) << t.toStdString();
    if (c.attendu.isEmpty()) {
      EXPECT_FALSE(t.contains("Converti")) << t.toStdString();
    } else {
      EXPECT_TRUE(t.contains(c.attendu)) << c.devise.toStdString() << " " << t.toStdString();
    }
    if (c.devise == "FC" && c.taux == "2500") capturerPdfRired(pdf, "addition");
  }
  // Case apart: two blocks; one currency: no converted total; dollars shown in francs when asked.
  reglerPreferences({"devise=FC", "taux=2500", "convertir_enfc=oui"});
  const QString casse =
      textePdf(ticketsRestaurant::pdfAdditionTerminal(
                   ticketsRestaurant::enteteAdditionTerminal({"T1", "Terrasse", "Marc", false, false}),
                   {ligne("usd", 1, 2), ligne("USD", 1, 2)}, FormatPdf::a4()),
               BlancsPdf::Otes);
  // The currency is compared letter for letter, so "usd" and "USD" are two groups.
  EXPECT_TRUE(casse.contains("usd:") && casse.contains("USD:")) << casse.toStdString();
  // With convertir_enfc on, the 2 USD are shown as 2 x 2500 = 5000 francs, both as price and as
  // amount.
  EXPECT_TRUE(casse.contains("PUSD15000,00FC5000,00FC")) << casse.toStdString();
  const QString seule =
      textePdf(ticketsRestaurant::pdfAdditionTerminal(
                   ticketsRestaurant::enteteAdditionTerminal({"T1", "Terrasse", "Marc", false, false}),
                   {ligne("FC", 1, 5)}, FormatPdf::a4()),
               BlancsPdf::Otes);
  // A single currency already has its total, so no converted one is added.
  EXPECT_FALSE(seule.contains("Converti"));
}

TEST(DecoupageProduits, SuitLaStructureEtRefuseLeReste) {
  // Full of traps for a plain text search: "produits" as a value, an escaped quote and closing
  // brackets inside a string, nested values, and a second "produits" inside another object.
  const QByteArray corps =
      R"( {"total": [1, 2], "x": "produits", "produits" : [ {"produit": "a \" ] } ,", "t": [1, {"b": 2}]},
    {"produit": "b"} ,{} ] , "fin": {"produits": []} } )";
  // The pieces are views into the body's own bytes and own nothing: corps must live as long as
  // they are used.
  QList<QByteArrayView> e;
  ASSERT_TRUE(commandesTerminal::decouperProduits(corps, e));
  ASSERT_EQ(e.size(), 3);
  // A piece is the product's text exactly as received, inner spaces and escapes included; it is
  // cut out, not decoded and written again.
  EXPECT_EQ(e[0], QByteArrayView(R"({"produit": "a \" ] } ,", "t": [1, {"b": 2}]})"));
  EXPECT_EQ(e[1], QByteArrayView(R"({"produit": "b"})"));
  EXPECT_EQ(e[2], QByteArrayView("{}"));
  // In turn: text after the end, a comma before the closing bracket, a string left open, no list
  // of products, an array at the root, and the list given twice.
  for (const QByteArray& faux :
       {QByteArray(R"({"produits": [{"a": 1}] } x)"), QByteArray(R"({"produits": [{"a": 1},]})"),
        QByteArray(R"({"produits": [{"a": "1}]})"), QByteArray(R"({"autres": []})"),
        QByteArray(R"([{"produits": []}])"), QByteArray(R"({"produits": [1], "produits": [2]})")})
    EXPECT_FALSE(commandesTerminal::decouperProduits(faux, e)) << faux.constData();
  EXPECT_TRUE(commandesTerminal::decouperProduits(R"({"produits": []})", e));
  // The pieces of the earlier calls are gone: the list is emptied and not added to.
  EXPECT_TRUE(e.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Serving terminal screen

TEST_F(TerminalRired, EcranServeurTapeCompteEtImprime) {
  const Row riz = produit("Riz", 1000);
  produit("Cola", 2, 10, "Produit", "8", "USD");
  VentesRiredServeurScreen* e = ouvrirServeur();
  ASSERT_EQ(e->produits().size(), 2);
  // One tap at a time: the spy is made before the click so the signal cannot be missed, and the
  // next tap waits until the screen has finished loading.
  for (int i = 0; i < 3; ++i) {
    QSignalSpy fin(e, &VentesRiredServeurScreen::operationTerminee);
    cliquerTuile(e->liste(), "Riz", false);
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty() && !e->isLoading(); }));
  }
  EXPECT_EQ(lignes(riz).size(), 1);
  // Counts the lines of the order, not the units: three taps on Riz make one line.
  EXPECT_EQ(e->salesCount(), 1);
  // 3 x 1000 plus 10 % VAT; the thousands are parted by a narrow no-break space and the currency
  // by a no-break space.
  EXPECT_EQ(e->boutonValider()->text(), QStringLiteral("Valider Total : 3\u202F300,00\u00a0FC"));
  cliquerTuile(e->liste(), "Cola", false);
  ASSERT_TRUE(attendreQue([&] { return e->nombreDevises() == 2; }));
  // With francs and dollars on the table one figure would mix currencies, so the button shows
  // none.
  EXPECT_EQ(e->boutonValider()->text(), "Valider Total");
  capturer(nav.get(), "serveur");
  // Refreshes asked for while a read runs wait for it: never two reads at once.
  int finis = 0;
  // Counts the tasks that have ended. Task and counter are parameters rather than captures because
  // parameters live in the coroutine's frame, while captures would go with the lambda.
  auto suivie = [](QCoro::Task<> t, int& n) -> QCoro::Task<> {
    co_await std::move(t);
    ++n;
  };
  for (int i = 0; i < 5; ++i) lancerTache(suivie(e->_refreshData(), finis), "test");
  ASSERT_TRUE(attendreQue([&] { return finis == 5; }));
  // All five requests were served, yet no read began while another was running.
  EXPECT_EQ(e->lecturesSimultaneesMax(), 1);

  // The bill goes silently to the receipt printer, on A4.
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirRecu("Cuisine 80");
  attendre(e->_openPrintDialogAddition());
  const auto travaux = spool->travaux();
  // A silent job arrives in travaux and an opened print dialog in dialogues, so one job and no
  // dialog show that the user was not asked.
  ASSERT_EQ(travaux.size(), 1u);
  EXPECT_EQ(travaux.front().value("imprimante").toString(), "Cuisine 80");
  // The paper is A4 even though the chosen printer's name suggests a narrow roll; the tolerance of
  // 1 absorbs rounding.
  EXPECT_NEAR(travaux.front().value("largeur").toDouble(), FormatPdf::a4().largeur, 1);
  EXPECT_NEAR(travaux.front().value("hauteur").toDouble(), FormatPdf::a4().hauteur, 1);
  EXPECT_TRUE(spool->dialogues.empty());
  ImprimantesChoisies::choisirRecu({});
}

// The serving terminal by keyboard alone: Enter in the search adds the only card it shows, several shown
// add nothing, Shift+Enter reaches the quantity and Ctrl+Enter the checkout, which an empty table refuses.
// The search is blind to accents.
TEST_F(TerminalRired, EcranServeurAuClavier) {
  const Row usb = produit("Câble USB", 1000);
  produit("CÂBLE secteur", 1500);
  produit("Crème glacée", 800);
  VentesRiredServeurScreen* e = ouvrirServeur();
  auto* champ = e->findChild<QLineEdit*>("rechercheRiredServeur");
  champ->setFocus();

  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  epuiserEvenements();
  EXPECT_EQ(nav->courant(), e) << "an empty table has no checkout";
  EXPECT_EQ(Avis::dernier(), "Le panier est vide.");

  QTest::keyClicks(champ, "cable");
  // Both cables match, whatever their case or accents; the cream does not.
  EXPECT_EQ(e->liste()->model()->rowCount(), 2);
  QTest::keyClick(champ, Qt::Key_Return);
  epuiserEvenements();
  EXPECT_TRUE(lignes(usb).isEmpty()) << "two cards shown: Enter adds neither";

  QSignalSpy fin(e, &VentesRiredServeurScreen::operationTerminee);
  // Typed after "cable", so the search now reads "cable usb" and leaves a single card.
  QTest::keyClicks(champ, " usb");
  QTest::keyClick(champ, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty() && !e->isLoading(); }));
  EXPECT_EQ(lignes(usb).size(), 1);
  // Emptied after the addition, so the next product can be typed at once, as is done with "CREME"
  // below.
  EXPECT_EQ(champ->text(), "");
  EXPECT_EQ(nav->courant(), e) << "Enter in the search adds, it opens no checkout";

  QDialog* d = nullptr;
  // The slot writes to the local d; the dialog it receives is the proof that the editor opened.
  QObject::connect(e, &VentesRiredServeurScreen::editeurOuvert, e, [&d](QDialog* ouvert) { d = ouvert; });
  QTest::keyClicks(champ, "CREME");
  QTest::keyClick(champ, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(attendreQue([&] { return d != nullptr; }));
  // The focus may reach the field only after the dialog has been announced, hence the wait.
  EXPECT_TRUE(attendreQue([&] { return d->focusWidget() == d->findChild<QLineEdit*>("champQuantite"); }));
  d->reject();
  epuiserEvenements();

  // The shortcut is pressed in the search again. The table now has the USB line, so the same keys
  // that were refused at the start open the checkout.
  champ->setFocus();
  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "AppercuVentes"; }));
  // The checkout learns which order to settle from this preference, which holds the table's key.
  EXPECT_EQ(PreferencesStore::instance().texte("iu"), "T1");
}

// The cards' figures come from one read of the table per change, however many cards a repaint draws,
// and a tap is seen at the next paint.
TEST_F(TerminalRired, TuilesLisentLaTableUneFoisParChangement) {
  QList<Row> produits;
  for (int i = 0; i < 6; ++i) produits << produit(QStringLiteral("Plat %1").arg(i), 100 + i);
  // Plat 0 gets no tap and Plat 5 gets five, so each card has a different count and a mix-up
  // between products would show.
  for (int i = 0; i < 6; ++i) taper(produits[i], i);
  VentesRiredServeurScreen* e = ouvrirServeur();
  // Grabbing the viewport forces a paint, and painting is what asks for the cards' figures.
  e->liste()->viewport()->grab();
  const int apresOuverture = e->lecturesStats();
  EXPECT_GE(apresOuverture, 1);
  for (int k = 0; k < 3; ++k) e->liste()->viewport()->grab();
  EXPECT_EQ(e->lecturesStats(), apresOuverture);  // repaints alone read nothing
  for (const Row& p : produits) {
    // The figures kept by the screen must equal those computed straight from the database for the
    // product, 0 for Plat 0 included.
    const StatsTable attendu = commandesTerminal::statsProduit(*db, "T1", p.value("id").toLongLong());
    const StatsTable lu = e->lireMontantEtNombreVentes(p.value("id").toLongLong()).value();
    EXPECT_EQ(lu.totalCount, attendu.totalCount) << p.value("produit").toString().toStdString();
    EXPECT_DOUBLE_EQ(lu.totalMontant, attendu.totalMontant);
  }
  QSignalSpy fin(e, &VentesRiredServeurScreen::operationTerminee);
  cliquerTuile(e->liste(), "Plat 0", false);
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty() && !e->isLoading(); }));
  e->liste()->viewport()->grab();
  EXPECT_GT(e->lecturesStats(), apresOuverture);
  // Plat 0 started without a line, so a count of 1 can only come from a fresh read after the tap.
  EXPECT_EQ(e->lireMontantEtNombreVentes(produits[0].value("id").toLongLong())->totalCount, 1);
}

TEST_F(TerminalRired, MenusSelonLeSecteur) {
  const auto entrees = [](QMenu* m) {
    // Sent by hand in place of a real opening, so that entries settled at that moment are in place
    // before their texts are read.
    Q_EMIT m->aboutToShow();
    QStringList t;
    for (QAction* a : m->actions()) t << a->text();
    return t;
  };
  const QStringList restaurant{"Imprimer Commandes Cuisine", "Imprimer Commandes Boisson",
                               "Imprimer Commandes Divers",  "Addition",
                               "Importer les Ventes",        "Exporter les Ventes"};
  EXPECT_EQ(entrees(ouvrirServeur()->menu()), restaurant);
  // In another sector the kitchen, bar and bill entries disappear. The preference stays set, so
  // the client's menu below is that of a shop too.
  pref("secteur", "BOUTIQUE");
  EXPECT_EQ(entrees(ouvrirServeur()->menu()), (QStringList{"Importer les Ventes", "Exporter les Ventes"}));
  // The client's, with its address entry; no address asked here since one is stored.
  pref("server_url", "http://127.0.0.1:1");
  auto* client = qobject_cast<VentesRiredClientScreen*>(
      nav->replaceAll(QStringLiteral("VentesRiredClientScreen"), {{QStringLiteral("idTable"), "T1"},
                                                                  {QStringLiteral("nomTable"), "Terrasse"},
                                                                  {QStringLiteral("serveur"), "Marc"}}));
  epuiserEvenements();
  EXPECT_EQ(entrees(client->menu()),
            (QStringList{"Importer les Ventes", "Exporter les Ventes", "Configurer Serveur"}));
  EXPECT_EQ(client->dialogueAdresse(), nullptr);
}

TEST_F(TerminalRired, EcranServeurGardeEtRetrait) {
  const Row riz = produit("Riz", 1000);
  // Takes the stock from 10 to 7, so that giving it back after the removal can be seen.
  taper(riz, 3);
  pref("conditionner_suppression_commande", "oui");
  PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, "1234");
  VentesRiredServeurScreen* e = ouvrirServeur();
  cliquerTuile(e->liste(), "Riz", true);
  // The guard asks before the editor opens.
  ASSERT_TRUE(attendreQue([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && qobject_cast<QDialog*>(w) && !qobject_cast<DialogueModifierProduit*>(w))
        return true;
    return false;
  }));
  // While the password is being asked for the editor must not be open, not even behind the guard's
  // dialog.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<DialogueModifierProduit*>(w)) ADD_FAILURE() << "éditeur ouvert sans mot de passe";
  rejeterDialogues();
  epuiserEvenements();

  // Removal from the sheet, once the firm shows the column.
  pref("conditionner_suppression_commande", "non");
  // Opened anew after the preference has changed.
  e = ouvrirServeur();
  QSignalSpy panneau(e, &VentesRiredServeurScreen::panneauOuvert);
  // Started without waiting for it: the task stays with the sheet, and the test has to act on that
  // sheet meanwhile.
  lancerTache(e->afficherArticlesVentes(), "test");
  ASSERT_TRUE(attendreQue([&] { return !panneau.isEmpty(); }));
  auto* p = panneau.first().first().value<QDialog*>();
  // The button's name ends with the id of the sale line, which picks out the right row of the
  // sheet.
  auto* x = p->findChild<QPushButton*>(QStringLiteral("supprimerLigneRiredServeur_") +
                                       lignes(riz).first().value("id").toString());
  ASSERT_NE(x, nullptr);
  capturer(nav.get(), "serveur_commande");
  x->click();
  QDialog* confirmer = nullptr;
  // A click on the button only asks for confirmation; the line is removed by the confirmation's
  // own button.
  ASSERT_TRUE(
      attendreQue([&] { return (confirmer = p->findChild<QDialog*>("confirmerSuppressionTerminal")); }));
  QSignalSpy fin(e, &VentesRiredServeurScreen::operationTerminee);
  confirmer->findChild<QPushButton*>("supprimerTerminal")->click();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_TRUE(lignes(riz).isEmpty());
  // 7 left plus the 3 removed.
  EXPECT_EQ(stock(riz), 10);
  EXPECT_EQ(BarreMessage::dernier(), "Article supprimé avec succès");
}

// ---------------------------------------------------------------------------------------------
// Client terminal against the serving terminal

// The serving terminal: four products of firm M1, branch S1, then the service until killed. A file
// "casser" in its data folder takes its product table away, so that its routes answer 500;
// "produit" adds a product; "capturer" grabs its own order screen; "vendre_sans_stock_oui" (or
// "_non") sets its own setting, the one that decides whether a line goes beyond its stock.
class PosteServeurRired : public TerminalRired {};

TEST_F(PosteServeurRired, Sert) {
  if (qEnvironmentVariable(kVariablePosteRired) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par les tests du client";
  const Row riz = produit("Riz", 1000);
  const Row cola = produit("Cola", 1500, 0, "Produit", "8");
  const Row coupe = produit("Coupe", 50, 0, "Service", "9");
  const Row biere = produit("Biere", 500, 100, "Produit", "8");
  // Port 0 lets the system choose a free one, so several runs do not collide; the real port is
  // then printed.
  serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
  // demarrerPoste cuts this line at its spaces and reads it by position: port, the ids of Riz,
  // Cola, Coupe and Biere, folder, code. The order must agree on both sides, and a space within
  // the folder's path would shift what follows.
  std::printf("PRET %d %lld %lld %lld %lld %s %s\n", serverApi::port(), riz.value("id").toLongLong(),
              cola.value("id").toLongLong(), coupe.value("id").toLongLong(), biere.value("id").toLongLong(),
              qPrintable(dossier()), qPrintable(appairageReseauLocal::code()));
  // Output to a pipe is buffered: without the flush the parent would wait for a line still held in
  // this process.
  std::fflush(stdout);
  // The screen is opened only for pictures; otherwise nav stays empty, which is why the "capturer"
  // order checks it.
  if (!qEnvironmentVariableIsEmpty("MERUVA_CAPTURES")) ouvrirServeur();
  // Has no way out of its own: the parent kills the process in arreterPoste.
  for (;;) {
    laisserPasserTempsReel(30);  // the test's orders come as files, looked for on this beat
    if (QFile::exists(dossier() + "/produit")) {
      // Removed so that one order adds one product; left there, it would add another on each beat.
      QFile::remove(dossier() + "/produit");
      produit("Nouveau", 700);
    }
    if (nav && QFile::exists(dossier() + "/capturer")) {
      QFile::remove(dossier() + "/capturer");
      nav->grab().save(qEnvironmentVariable("MERUVA_CAPTURES") + "/terminal_rired_poste_serveur.png");
      std::printf("CAPTURE\n");
      std::fflush(stdout);
    }
    if (QFile::exists(dossier() + "/casser")) {
      // Renamed and not dropped: queries on the table fail, but its rows are kept for "reparer" to
      // bring back.
      semis(db).execute(QStringLiteral("ALTER TABLE produits RENAME TO produits_casse"));
      QFile::remove(dossier() + "/casser");  // once done: the test waits for it gone
    }
    if (QFile::exists(dossier() + "/reparer")) {
      semis(db).execute(QStringLiteral("ALTER TABLE produits_casse RENAME TO produits"));
      QFile::remove(dossier() + "/reparer");
    }
    for (const char* oui : {"oui", "non"})
      if (QFile::exists(dossier() + "/vendre_sans_stock_" + oui)) {
        pref("vendre_sans_stock", oui);
        // Removed after the setting is stored, since the tests take the file's absence as the sign
        // that it applies.
        QFile::remove(dossier() + "/vendre_sans_stock_" + oui);
      }
  }
}

class ClientRired : public TerminalRired {
 protected:
  // The child has to run before its address can be stored, because the port is known only from
  // what it prints. The limit of 5 s is set before the pairing, which is already a request to the
  // child.
  void SetUp() override {
    TerminalRired::SetUp();
    reseauLocalClient::setDelaiMs(5000);
    demarrerPoste();
    pref("server_url", _base);
  }
  // The child is stopped first and the request limit, which is shared by the whole process, goes
  // back to its default.
  void TearDown() override {
    arreterPoste();
    reseauLocalClient::setDelaiMs(reseauLocalClient::kDelaiDefautMs);
    TerminalRired::TearDown();
  }
  // Runs this same program again, limited to the serving test, then reads port, ids, folder and
  // pairing code from its output. Also used to start it again within a test, when the port and
  // folder are new.
  void demarrerPoste() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariablePosteRired), QStringLiteral("1"));
    // The child draws off screen, so it needs no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    _journal.clear();
    // Drops the reader connected by an earlier start; with two of them the output would be handled
    // twice over.
    _poste.disconnect();
    _poste.setProcessEnvironment(env);
    // Both outputs of the child go into one journal, which holds the PRET line as well as the log
    // the tests search.
    _poste.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&_poste, &QProcess::readyRead, [this] {
      while (_poste.canReadLine()) _journal << QString::fromUtf8(_poste.readLine()).trimmed();
    });
    _poste.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=PosteServeurRired.Sert"), QStringLiteral("--gtest_brief=1")});
    // Also ends when the child has stopped, so a failed start is noticed at once and not only
    // after the 60 s.
    ASSERT_TRUE(attendreQue(
        [&] {
          for (const QString& l : std::as_const(_journal))
            if (l.startsWith("PRET ")) return true;
          return _poste.state() == QProcess::NotRunning;
        },
        60000));
    for (const QString& l : std::as_const(_journal))
      if (l.startsWith("PRET ")) {
        const QStringList p = l.split(' ');
        _base = "http://127.0.0.1:" + p[1];
        _riz = p[2].toLongLong();
        _cola = p[3].toLongLong();
        _coupe = p[4].toLongLong();
        _biere = p[5].toLongLong();
        _dossier = p[6];
        _code = p.value(7);
      }
    ASSERT_FALSE(_base.isEmpty());
    // An empty text means the pairing went through. It is done at each start, with the code that
    // this start printed.
    ASSERT_EQ(attendre(reseauLocalClient::appairer(_base, _code)), QString());
  }
  // Does nothing when the child is already stopped, so a test may call it before TearDown does.
  // The process is killed because its loop never ends by itself.
  void arreterPoste() {
    if (_poste.state() == QProcess::NotRunning) return;
    _poste.kill();
    _poste.waitForFinished(10000);
  }
  // Where the serving terminal looks for what the test asks of it.
  QString _dossierPoste() const { return _dossier; }
  // Asks the serving terminal over the network, so the figure comes from the other database and
  // not from this one. An answer that is not a list, or is an empty one, gives an empty row.
  Row produitPoste(qint64 id) {
    const ReponseServeur r =
        attendre(reseauLocalClient::get(_base, reseauLocalClient::routeSearchProduit(id)));
    const QJsonArray a = QJsonDocument::fromJson(r.corps).array();
    return a.isEmpty() ? Row() : a.first().toObject().toVariantMap();
  }
  // Reads this process' own database: the client writes its sale lines here, under the product ids
  // of the serving terminal.
  Rows lignesClient(qint64 id) {
    return db->rawQuery(
        "SELECT * FROM ventes WHERE status = 3 AND tableid = 'T1' AND id_produit = ? ORDER BY id", {id});
  }
  // Pass false when the list is not expected, as with no address or a server that stays silent;
  // the wait for it would then fail the test.
  VentesRiredClientScreen* ouvrirClient(bool attendreListe = true) {
    if (!nav) {
      nav.reset(ouvrirNavigateur(900, 760));
      raccorderRestaurant({});
      enregistrerPagesVides({"TablesScreen", "AppercuVentes"});
    }
    auto* e = qobject_cast<VentesRiredClientScreen*>(
        nav->replaceAll(QStringLiteral("VentesRiredClientScreen"), {{QStringLiteral("idTable"), "T1"},
                                                                    {QStringLiteral("nomTable"), "Terrasse"},
                                                                    {QStringLiteral("serveur"), "Marc"}}));
    if (attendreListe) {
      EXPECT_TRUE(attendreQue([e] { return e->listeRecue(); }));
    }
    epuiserEvenements();
    return e;
  }
  // Waits for the end of the operation, which includes the exchange with the serving terminal, so
  // the lines can be checked right after. A refused tap on an empty stock is clicked directly
  // instead, and its message awaited.
  void taperClient(VentesRiredClientScreen* e, const QString& nom) {
    QSignalSpy fin(e, &VentesRiredClientScreen::operationTerminee);
    cliquerTuile(e->liste(), nom, false);
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
  }

  QProcess _poste;
  // What the child has written so far, line by line; demarrerPoste empties it.
  QStringList _journal;
  QString _base;
  QString _dossier;
  QString _code;
  // The ids given by the serving terminal's database; this process has no such products of its
  // own.
  qint64 _riz = 0, _cola = 0, _coupe = 0, _biere = 0;
};

TEST_F(ClientRired, AdresseDemandeeEtVerifiee) {
  // SetUp has stored the child's address; emptied, it brings the screen to ask for one.
  pref("server_url", "");
  VentesRiredClientScreen* e = ouvrirClient(false);
  ASSERT_TRUE(attendreQue([&] { return e->dialogueAdresse() != nullptr; }));
  QDialog* d = e->dialogueAdresse();
  capturer(nav.get(), "client_adresse");
  // An empty address is refused and the dialog stays.
  d->findChild<QPushButton*>("enregistrerServeurRiredClient")->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez entrer une URL valide");
  EXPECT_TRUE(d->isVisible());
  // "Annuler" sends nothing: the list stays waiting.
  d->findChild<QPushButton*>("annulerServeurRiredClient")->click();
  laisserPasserTempsReel(300);  // a read, were one started, would be counted meanwhile
  // Cancelling leaves the screen without an address, and without one it must not even try to read.
  EXPECT_FALSE(e->adresseDefinie());
  EXPECT_EQ(e->lectures(), 0);
  EXPECT_FALSE(e->listeRecue());
  // The menu's entry asks again; a stored address is checked and read.
  lancerTache(e->montrerAdresseServeur(), "test");
  ASSERT_TRUE(attendreQue([&] { return e->dialogueAdresse() != nullptr; }));
  e->dialogueAdresse()->findChild<QLineEdit*>("adresseServeurRiredClient")->setText(_base);
  e->dialogueAdresse()->findChild<QPushButton*>("enregistrerServeurRiredClient")->click();
  ASSERT_TRUE(attendreQue([&] { return e->listeRecue(); }));
  // The address is stored as typed, so the next opening will not ask for it.
  EXPECT_EQ(PreferencesStore::instance().texte("server_url"), _base);
  EXPECT_EQ(e->produits().size(), 4);
}

// Leaving the screen while one of its dialogs is open ends the wait on it: nothing stays suspended
// on a screen that is gone.
TEST_F(ClientRired, QuitterLEcranDialogueOuvertTermineLAttente) {
  // One way of opening a dialog per entry, with the dialog's object name and a function that opens
  // it and hands back the means to ask whether the task has ended.
  const struct {
    const char* nom;
    const char* dialogue;
    // Opens it; what it gives says whether the wait on it ended.
    std::function<std::function<bool()>(VentesRiredClientScreen*)> ouvrir;
  } cas[] = {{"adresse", "dialogueServeurRiredClient",
              [](VentesRiredClientScreen* e) {
                // The task cannot be copied, whereas std::function needs something that can: the
                // shared pointer makes the returned lambda copyable and keeps the task alive.
                auto t = std::make_shared<QCoro::Task<>>(e->montrerAdresseServeur());
                return [t] { return t->isReady(); };
              }},
             {"mot de passe", "verificationRiredClient", [](VentesRiredClientScreen* e) {
                auto t = std::make_shared<QCoro::Task<bool>>(e->traiterFermeture());
                return [t] { return t->isReady(); };
              }}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // QPointers turn null when their object is destroyed, which makes the end of the screen and of
    // its dialog visible.
    QPointer<VentesRiredClientScreen> e = ouvrirClient();
    const std::function<bool()> finie = c.ouvrir(e);
    QPointer<QDialog> d = e->findChild<QDialog*>(QString::fromLatin1(c.dialogue));
    ASSERT_FALSE(d.isNull());
    // Checked before leaving: a task already over would make the final check meaningless.
    EXPECT_FALSE(finie());
    nav->replaceAll(new QWidget);
    // Deferred deletions are carried out here explicitly, so that the screen is really gone before
    // the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(e.isNull());
    EXPECT_TRUE(d.isNull());
    epuiserEvenements();
    // The wait ended although its dialog was never answered.
    EXPECT_TRUE(finie());
  }
}

TEST_F(ClientRired, ListeSuitLePosteEtSesPannes) {
  VentesRiredClientScreen* e = ouvrirClient();
  ASSERT_EQ(e->produits().size(), 4);
  capturer(nav.get(), "client");
  // A product added on the serving terminal is listed within a tick.
  QFile(_dossierPoste() + "/produit").open(QIODevice::WriteOnly);
  // Nothing is clicked: the list grows from 4 to 5 through the screen's periodic reads alone.
  ASSERT_TRUE(attendreQue([&] { return e->produits().size() == 5; }));
  // 500: nothing shown, the list stays.
  QFile(_dossierPoste() + "/casser").open(QIODevice::WriteOnly);
  // Two further reads are awaited rather than one, as a single one may have been under way before
  // the table was taken away.
  const int avant = e->lectures();
  ASSERT_TRUE(attendreQue([&] { return e->lectures() >= avant + 2; }));
  EXPECT_EQ(e->produits().size(), 5);
  QFile(_dossierPoste() + "/reparer").open(QIODevice::WriteOnly);
  // Stopped: the red message at each read, the list kept.
  arreterPoste();
  const int avantArret = e->lectures();
  ASSERT_TRUE(attendreQue([&] { return e->lectures() >= avantArret + 2; }));
  // A refused connection is reported, whereas the 500 above changed nothing on the screen; both
  // keep the five products.
  EXPECT_EQ(Avis::dernier(), "Pas de connexion au serveur");
  EXPECT_EQ(e->produits().size(), 5);
  // Back: the next read refreshes the list by itself.
  demarrerPoste();
  pref("server_url", _base);
  // The address changed with the new port: the menu's dialog takes it.
  lancerTache(e->montrerAdresseServeur(), "test");
  ASSERT_TRUE(attendreQue([&] { return e->dialogueAdresse() != nullptr; }));
  e->dialogueAdresse()->findChild<QLineEdit*>("adresseServeurRiredClient")->setText(_base);
  e->dialogueAdresse()->findChild<QPushButton*>("enregistrerServeurRiredClient")->click();
  // The new process has a fresh database with its four products, so the step from 5 to 4 shows
  // that the list really comes from it.
  ASSERT_TRUE(attendreQue([&] { return e->produits().size() == 4; }));
  // Leaving stops the reads.
  nav->replaceAll("TablesScreen");
  epuiserEvenements();
  // The last notice is noted before the child is stopped; a read still running after the screen
  // has gone would replace it.
  const QString dernier = Avis::dernier();
  arreterPoste();
  laisserPasserTempsReel(600);  // a read, were one still made, would fail and say so meanwhile
  EXPECT_EQ(Avis::dernier(), dernier);
}

TEST_F(ClientRired, PosteMuetFiniEnDelai) {
  // Listens but never answers: the connection is made, so the request can end only through the
  // time limit and not by a refusal.
  QTcpServer muet;
  muet.listen(QHostAddress::LocalHost, 0);
  pref("server_url", QStringLiteral("http://127.0.0.1:%1").arg(muet.serverPort()));
  // Shortened from the 5 s of SetUp, and set before the screen opens so that its first read
  // already uses it.
  reseauLocalClient::setDelaiMs(300);
  VentesRiredClientScreen* e = ouvrirClient(false);
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Timeout - Serveur non joignable"; }));
  EXPECT_FALSE(e->listeRecue());
}

TEST_F(ClientRired, LignesDuClientEtAvisDeStock) {
  VentesRiredClientScreen* e = ouvrirClient();
  // Two taps, one line; the serving terminal is told the stock each time.
  taperClient(e, "Riz");
  taperClient(e, "Riz");
  // The second tap raises the unprinted line to 2 and does not add a line.
  ASSERT_EQ(lignesClient(_riz).size(), 1);
  EXPECT_EQ(lignesClient(_riz).first().value("qte").toDouble(), 2);
  EXPECT_EQ(e->salesCount(), 1);
  // The serving terminal's stock holds the table's line once: 10 - 2.
  EXPECT_DOUBLE_EQ(produitPoste(_riz).value("qte").toDouble(), 8);
  // Both windows side by side: the client's order and the serving terminal's own screen.
  if (!qEnvironmentVariableIsEmpty("MERUVA_CAPTURES")) {
    capturer(nav.get(), "client_commande");
    QFile(_dossierPoste() + "/capturer").open(QIODevice::WriteOnly);
    // The child writes this word once its picture is saved; only then is it certain that the
    // screen shown was this one.
    EXPECT_TRUE(attendreQue([&] { return _journal.contains("CAPTURE"); }));
  }
  EXPECT_TRUE(e->boutonValider()->text().startsWith("Valider Total : "));
  // After printing, a new line; a line at 2.5 becomes 3 at the next tap.
  auto spool = SpoolImpression::installer();
  // The client prints through a dialog, unlike the silent bill of the serving terminal. Its
  // acceptance marks the line as printed.
  attendre(e->_printCommande("CUISINE"));
  ASSERT_EQ(spool->dialogues.size(), 1u);
  EXPECT_EQ(spool->dialogues.front().nomTache, "Document");
  capturerPdfRired(spool->dialogues.front().pdf, "ticket_cuisine");
  taperClient(e, "Riz");
  // The line of 2 has gone to the kitchen and stays as it is, so this tap opens another.
  ASSERT_EQ(lignesClient(_riz).size(), 2);
  // Sets the unprinted line alone to 2.5; the tap then gives a whole 3 and not 3.5.
  semis(db).execute("UPDATE ventes SET qte = 2.5 WHERE print_rired = 'no' AND id_produit = ?", {_riz});
  taperClient(e, "Riz");
  EXPECT_EQ(lignesClient(_riz).last().value("qte").toDouble(), 3);
  // A cancelled dialog marks nothing.
  spool->dialogueRepond = SpoolImpression::Dialogue::annule;
  attendre(e->_printCommande("CUISINE"));
  EXPECT_EQ(lignesClient(_riz).last().value("print_rired").toString(), "no");

  // Without stock: the tap is refused, unless selling without stock, which tells -1.
  cliquerTuile(e->liste(), "Cola", false);
  ASSERT_TRUE(attendreQue(
      [] { return BarreMessage::dernier() == "Quantité insuffisante dans le stock pour ce produit"; }));
  EXPECT_EQ(BarreMessage::dernier(), "Quantité insuffisante dans le stock pour ce produit");
  // The refusal comes before anything is written.
  EXPECT_TRUE(lignesClient(_cola).isEmpty());
  pref("vendre_sans_stock", "oui");
  // The serving terminal holds the line beyond its stock by its own setting, not the client's.
  QFile(_dossierPoste() + "/vendre_sans_stock_oui").open(QIODevice::WriteOnly);
  // The file's disappearance tells that the serving terminal has stored its setting; a tap made
  // earlier could still be refused there.
  ASSERT_TRUE(attendreQue([&] { return !QFile::exists(_dossierPoste() + "/vendre_sans_stock_oui"); }));
  taperClient(e, "Cola");
  EXPECT_EQ(lignesClient(_cola).size(), 1);
  // The serving terminal's log of the notice it received.
  const QString notice = QStringLiteral("/produits/updateStock/%1/-1.0/").arg(_cola);
  // The notice carries the stock that results, 0 - 1 = -1, and must have been sent exactly once.
  EXPECT_TRUE(attendreQue([&] { return _journal.filter(notice).size() == 1; }))
      << _journal.join('\n').toStdString();
  pref("vendre_sans_stock", "non");
  QFile(_dossierPoste() + "/vendre_sans_stock_non").open(QIODevice::WriteOnly);
  ASSERT_TRUE(attendreQue([&] { return !QFile::exists(_dossierPoste() + "/vendre_sans_stock_non"); }));

  // A refused stock notice writes nothing.
  QFile(_dossierPoste() + "/casser").open(QIODevice::WriteOnly);
  ASSERT_TRUE(attendreQue([&] { return !QFile::exists(_dossierPoste() + "/casser"); }));
  taperClient(e, "Biere");
  // The serving terminal is told first and the line written after: its 500 stops the operation, so
  // the client does not keep a sale the other side never counted.
  EXPECT_TRUE(lignesClient(_biere).isEmpty());
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Erreur serveur: 500");
  QFile(_dossierPoste() + "/reparer").open(QIODevice::WriteOnly);
  ASSERT_TRUE(attendreQue([&] { return !QFile::exists(_dossierPoste() + "/reparer"); }));

  // The editor: 2 packs of 12 at 6000 and a rate of 10; then 0 is kept until validation.
  QSignalSpy fin(e, &VentesRiredClientScreen::operationTerminee);
  // Given besides the entry are the stock, 100, and the quantity already on the table, 0. Two
  // packs of 12 make 24 units at 2 x 6000 = 12000, with a VAT of 1200.
  attendre(e->enregistrerVente2(SaisieTerminal{_biere, true, 2, 0, 6000}, 100, 0));
  Rows b = lignesClient(_biere);
  ASSERT_EQ(b.size(), 1);
  EXPECT_EQ(b.first().value("qte").toDouble(), 24);
  EXPECT_EQ(b.first().value("qte_vente").toDouble(), 2);
  EXPECT_EQ(b.first().value("unite_vente").toString(), "gros");
  EXPECT_EQ(b.first().value("tot_pv").toDouble(), 12000);
  EXPECT_EQ(b.first().value("tva").toDouble(), 1200);
  // 100 less the 24 units: packs are counted as units in the stock.
  EXPECT_DOUBLE_EQ(produitPoste(_biere).value("qte").toDouble(), 76);
  // Now the stock is 76 and the table holds 24, so typing 0 gives 76 + 24 = 100 back to the
  // serving terminal.
  attendre(e->enregistrerVente2(SaisieTerminal{_biere, false, 0, 0, 500}, 76, 24));
  b = lignesClient(_biere);
  ASSERT_EQ(b.size(), 1);
  // The line is kept at 0 for the time being; valider is what clears it, before the table's key is
  // handed to the checkout.
  EXPECT_EQ(b.first().value("qte").toDouble(), 0);
  EXPECT_DOUBLE_EQ(produitPoste(_biere).value("qte").toDouble(), 100);  // the line back to nought
  e->valider();
  EXPECT_TRUE(lignesClient(_biere).isEmpty());
  EXPECT_EQ(PreferencesStore::instance().texte("iu"), "T1");
}

// The client terminal by keyboard alone, over the serving terminal's list: Enter adds the only card the
// search shows, several add nothing, Shift+Enter reaches the quantity, Ctrl+Enter the checkout, refused on
// an empty table. "bière" finds "Biere": the search folds the accents of what is typed too.
TEST_F(ClientRired, CommandeAuClavier) {
  VentesRiredClientScreen* e = ouvrirClient();
  auto* champ = e->findChild<QLineEdit*>("rechercheRiredClient");
  champ->setFocus();

  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  epuiserEvenements();
  EXPECT_EQ(nav->courant(), e) << "an empty table has no checkout";
  EXPECT_EQ(Avis::dernier(), "Le panier est vide.");

  QTest::keyClicks(champ, "i");
  // "Riz" and "Biere" contain an i, "Cola" and "Coupe" do not.
  EXPECT_EQ(e->liste()->model()->rowCount(), 2);
  QTest::keyClick(champ, Qt::Key_Return);
  epuiserEvenements();
  EXPECT_TRUE(lignesClient(_riz).isEmpty()) << "two cards shown: Enter adds neither";

  QSignalSpy fin(e, &VentesRiredClientScreen::operationTerminee);
  // Makes the search "iz", which leaves Riz alone.
  QTest::keyClicks(champ, "z");
  QTest::keyClick(champ, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(lignesClient(_riz).size(), 1);
  EXPECT_EQ(champ->text(), "");

  QDialog* d = nullptr;
  QObject::connect(e, &VentesRiredClientScreen::editeurOuvert, e, [&d](QDialog* ouvert) { d = ouvert; });
  champ->setText(QStringLiteral("bière"));
  EXPECT_EQ(e->liste()->model()->rowCount(), 1);
  QTest::keyClick(champ, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(attendreQue([&] { return d != nullptr; }));
  EXPECT_TRUE(attendreQue([&] { return d->focusWidget() == d->findChild<QLineEdit*>("champQuantite"); }));
  d->reject();
  epuiserEvenements();
  // Closing the editor without validating adds nothing.
  EXPECT_TRUE(lignesClient(_biere).isEmpty());

  champ->setFocus();
  // The table now holds the Riz line, so the shortcut refused at the start goes through.
  QTest::keyClick(champ, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "AppercuVentes"; }));
}

TEST_F(ClientRired, MotDePasseAvantLEditeur) {
  pref("conditionner_suppression_commande", "oui");
  PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, "1234");
  VentesRiredClientScreen* e = ouvrirClient();
  // Both spies exist before the click, so the order of events can be followed: the password dialog
  // first, the editor only after the right password.
  QSignalSpy mdp(e, &VentesRiredClientScreen::motDePasseOuvert);
  QSignalSpy editeur(e, &VentesRiredClientScreen::editeurOuvert);
  cliquerTuile(e->liste(), "Riz", true);
  ASSERT_TRUE(attendreQue([&] { return !mdp.isEmpty(); }));
  auto* d = mdp.first().first().value<QDialog*>();
  d->findChild<QLineEdit*>("motDePasseRiredClient")->setText("9999");
  d->findChild<QPushButton*>("validerMotDePasseRiredClient")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Mot de passe incorrect");
  // A wrong password leaves the dialog open for another try.
  EXPECT_TRUE(d->isVisible());
  capturer(nav.get(), "client_mot_de_passe");
  d->findChild<QLineEdit*>("motDePasseRiredClient")->setText("1234");
  d->findChild<QPushButton*>("validerMotDePasseRiredClient")->click();
  ASSERT_TRUE(attendreQue([&] { return !editeur.isEmpty(); }));
  // "Annuler" on another card leaves the order as it was.
  editeur.first().first().value<QDialog*>()->reject();
  // Emptied so that the next wait reacts to the second password dialog and not to the first one's
  // signal.
  mdp.clear();
  cliquerTuile(e->liste(), "Biere", true);
  ASSERT_TRUE(attendreQue([&] { return !mdp.isEmpty(); }));
  mdp.first().first().value<QDialog*>()->findChild<QPushButton*>("annulerMotDePasseRiredClient")->click();
  laisserPasserTempsReel(100);  // an editor, were one opened, would show meanwhile
  // Still the single editor opened for Riz: cancelling the password does not let the second one
  // open.
  EXPECT_EQ(editeur.size(), 1);
  EXPECT_TRUE(lignesClient(_biere).isEmpty());
}

}  // namespace testTerminauxRired
