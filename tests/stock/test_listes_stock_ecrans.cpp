/*
 * Opens the stock list screens (products at their alert level, expiring lots, stock by lots) on
 * seeded data and checks their rows, texts, colours and PDF export. ListesStock::ouvrir pushes a
 * screen and returns once its first load is over, so each test seeds before opening and reloads
 * explicitly after later changes. The online tests start a trial server, reset the client and set
 * internet_only to "oui" before they open the screen. Dates shown on the screens are mostly
 * counted from today, which keeps the expected day counts stable from one day to the next.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/copie_travail.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"
#include "ecrans_stock_fixture.h"
#include "impression/aide_pdf.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/ecran_stock_commun.h"
#include "stock/expired_products_screen.h"
#include "stock/listes_stock_service.h"
#include "stock/stock_lots_screen.h"
#include "stock/stock_rupture_screen.h"
#include "support/lignes_poussees_semees.h"
#include "support/serveur_essai_fixture.h"

namespace {

using essaiStock::capturer;

// A negative n gives a past day: jourDans(-1) is yesterday, in the ISO form stored in the date
// columns.
QString jourDans(int n) { return QDate::currentDate().addDays(n).toString("yyyy-MM-dd"); }

// Adds to the shared screen fixture the seeding of an alert level and widget lookups that skip
// hidden cards.
class ListesStock : public EcranStock {
 protected:
  // The alert level is written by a second statement. A null QVariant stores SQL NULL, which
  // differs from a level of 0 in the rules tested below. The returned id lets the caller alter the
  // row further, as the SUPPR case does.
  qint64 produitRisque(const QString& bc, double qte, const QVariant& risque,
                       const QString& nature = "Produit") {
    const qint64 id = produit({.barcode = bc, .qte = qte, .nature = nature, .pa = 1500, .pv = 2000});
    db->rawUpdate("UPDATE produits SET stoc_risque = ? WHERE id = ?", {risque, id});
    return id;
  }
  // Waits for the end of the load, then drains pending events so that lookups see the final cards.
  // The wait uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  template <typename E>
  E* ouvrir() {
    auto* e = new E;
    nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  // The shown one: replaced cards linger hidden until the event loop deletes them.
  template <typename T>
  static T* visible(QWidget* e, const QString& nom) {
    // isVisibleTo(e) asks whether the widget would show if e were shown, so the lookup does not
    // depend on the window being on screen. The result is nullptr when every match is hidden or
    // none exists.
    for (T* w : e->findChildren<T*>(nom))
      if (w->isVisibleTo(e)) return w;
    return nullptr;
  }
  // Texts come in child order, which the tests match with row order. A null name, as in textes(e,
  // {}), matches labels of any name.
  static QStringList textes(QWidget* e, const QString& nom) {
    QStringList t;
    for (QLabel* l : e->findChildren<QLabel*>(nom))
      if (l->isVisibleTo(e)) t << l->text();
    return t;
  }
};

// A product is listed when its quantity is at or below its alert level: 5 for a level of 5 is in,
// 5.5 is out. A level of 0 falls back on a threshold of 3, so 3 is in and 3.01 is out. A NULL
// level keeps the product out even at -5, and so do the "Service" nature and status 1.
TEST_F(ListesStock, RuptureSelonLeNiveauDAlerte) {
  produitRisque("A5", 5, 5);
  produitRisque("A5b", 5.5, 5);
  produitRisque("A0", 0, 5);
  produitRisque("ANEG", -1, 5);
  produitRisque("Z3", 3, 0);
  produitRisque("Z301", 3.01, 0);
  produitRisque("ZNEG", -2, 0);
  produitRisque("NUL", -5, QVariant());
  produitRisque("SERV", 0, 5, "Service");
  db->rawUpdate("UPDATE produits SET status = 1 WHERE id = ?", {produitRisque("SUPPR", 0, 5)});
  // Still under its level of 5, A0 now has totals that no other listed card shows: 1500 x 2 = 3000
  // and 2000 x 2 = 4000.
  db->rawUpdate("UPDATE produits SET qte = 2 WHERE barcode = 'A0'");
  auto* e = ouvrir<StockRuptureScreen>();
  QStringList codes;
  for (const Row& r : e->lignes()) codes << r.value("barcode").toString();
  // Sorted because the test is about which products are listed, not about their order.
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"A0", "A5", "ANEG", "Z3", "ZNEG"}));
  const QString tout = textes(e, {}).join("|");
  // Thousands are grouped with U+202F, the narrow no-break space; an ordinary space here would not
  // match.
  EXPECT_TRUE(tout.contains(QStringLiteral("Tot. PA: 3\u202F000,00"))) << tout.toStdString();  // 1500 x 2
  EXPECT_TRUE(tout.contains("Quantité: 2.0"));
  EXPECT_TRUE(tout.contains(QStringLiteral("Tot. PV: 4\u202F000,00")));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(nav.get(), "stock_rupture");
  }
}

// The server applies the same rule: 1 in stock for a level of 2 is listed, 9 is not.
TEST_F(ListesStock, RuptureEnLigneEtEchec) {
  ServeurEssaiLocal serveur;
  ServeurClient::instance().reinitialiser();
  PreferencesStore::instance().setString("internet_only", "oui");
  serveur.serveur().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, "M1", "S1", "Sel", "S", 1,
                                  {{"pa", 100}, {"pv", 150}, {"stoc_risque", 2}});
    lignesPousseesSemees::produit(b, "M1", "S1", "Sucre", "U", 9, {{"pa", 1}, {"pv", 1}, {"stoc_risque", 2}});
  });
  auto* e = ouvrir<StockRuptureScreen>();
  ASSERT_EQ(e->lignes().size(), 1);
  EXPECT_EQ(e->lignes()[0].value("produit").toString(), "Sel");

  // The failure comes after a successful load, so the test also proves that the row already shown
  // is dropped. The load itself ends normally: the error goes to the journal and the screen shows
  // its empty text.
  serveur.serveur().setComportement("/meruva/mob/api_produits.php", {.statut = 500, .corps = "oups"});
  CaptureJournal journal;
  attendre(e->_loadStockRuptureProducts());
  EXPECT_TRUE(e->lignes().isEmpty());
  EXPECT_TRUE(journal.contient("produitenRupture: "));
  EXPECT_EQ(enfant<QLabel>(e, "vide")->text(), "Aucun produit en rupture de stock trouvé.");
  EXPECT_TRUE(enfant<QLabel>(e, "vide")->isVisibleTo(e));
}

// With the window the screen opens on, lots already expired are listed along with those about to
// expire, and a product without lot movements is listed by its own expiry date.
TEST_F(ListesStock, LotsExpirantsEtProduitsSansLot) {
  // Fully sold, even by a hair: not listed.
  mouvement({.barcode = "V", .qte = 10, .numeroLot = "L1", .dateExpiration = jourDans(5)});
  // Leaves 10 - 9.99995 = 0.00005, which counts as nothing left.
  vente({.barcode = "V", .qte = 9.99995, .numeroLot = "L1"});
  // Two receptions of one lot: only the one inside the window counts.
  mouvement({.barcode = "D", .qte = 4, .numeroLot = "L2", .dateExpiration = jourDans(20)});
  // Same lot number but 200 days away, so outside the window: L2 shows 4 remaining, not 10.
  mouvement({.barcode = "D", .qte = 6, .numeroLot = "L2", .dateExpiration = jourDans(200)});
  mouvement({.barcode = "X", .qte = 3, .numeroLot = "L3", .dateExpiration = jourDans(-30)});
  mouvement({.barcode = "T", .qte = 2.5, .numeroLot = "L4", .dateExpiration = jourDans(0)});
  mouvement({.barcode = "M", .qte = 1, .numeroLot = "L5", .dateExpiration = jourDans(1)});
  // Gives a product its own expiry date without any lot movement, the only case that shows "Sans
  // lot".
  const auto sansLot = [&](const QString& bc, double qte, int jours) {
    const qint64 id = produit({.barcode = bc, .qte = qte});
    db->rawUpdate("UPDATE produits SET dateexp = ? WHERE id = ?", {jourDans(jours), id});
  };
  // P3 is listed with its stock of 3 as the remaining quantity; P0 has the same date but nothing
  // in stock, so it is left out.
  sansLot("P3", 3, 10);
  sansLot("P0", 0, 10);
  sansLot("D", 5, 10);  // D has lot movements: never "Sans lot"
  db->rawUpdate("UPDATE produits SET produit = 'Doliprane' WHERE barcode = 'D'");
  auto* e = ouvrir<ExpiredProductsScreen>();
  QStringList vus;
  for (const Row& r : e->lignes())
    vus << r.value("barcode").toString() + ":" + r.value("numero_lot").toString() + ":" +
               QString::number(r.value("restant").toDouble());
  // Rows follow the expiry date, not the barcode: -30, 0, 1, 10 and 20 days. P3 has two colons in
  // a row because its lot number is empty.
  EXPECT_EQ(vus, (QStringList{"X:L3:3", "T:L4:2.5", "M:L5:1", "P3::3", "D:L2:4"}));
  // Only full days count, from now to the start of the expiry day: tomorrow is less than 24 hours
  // away and reads "0 jour", 10 days ahead reads 9 and 20 days ahead reads 19. A lot dated today
  // is not yet "EXPIRÉ".
  EXPECT_EQ(textes(e, "statut"), (QStringList{"EXPIRÉ", "0 jour", "0 jour", "9 jours", "19 jours"}));
  EXPECT_EQ(textes(e, "restant"),
            (QStringList{"Restant: 3", "Restant: 2,5", "Restant: 1", "Restant: 3", "Restant: 4"}));
  EXPECT_EQ(textes(e, "lot")[3], "Sans lot — expire le " + jourDans(10));
  EXPECT_EQ(textes(e, "produit")[4], "Doliprane");
  // Labels are indexed like the rows above: 0 is the expired lot, 1 the lot dated today, 4 the lot
  // with 19 days left.
  const auto statuts = e->findChildren<TexteColore*>("statut");
  EXPECT_EQ(statuts[0]->couleur(), ecranStock::rougeFonce());
  EXPECT_EQ(statuts[1]->couleur(), ecranStock::rouge());
  EXPECT_EQ(statuts[4]->couleur(), ecranStock::orange());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(nav.get(), "produits_perimes");
  }

  // Changing the index starts a reload by itself. The wait below also checks fenetre(), since
  // chargement() alone could be false before the change has taken effect.
  enfant<QComboBox>(e, "fenetre")->setCurrentIndex(0);  // 30 days
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && e->fenetre() == 30; }));
  {
    const proprietaires::PorteeEssai essai;
    db->execute("DELETE FROM entre_sorties");
  }
  // Both tables must be emptied: products with their own expiry date would still be listed without
  // any movement.
  db->execute("DELETE FROM produits");
  attendre(e->_charger());
  EXPECT_EQ(enfant<QLabel>(e, "vide")->text(), "Aucun lot n'expire dans les 30 prochains jours.");
}

// The gap between now and the start of the expiry day is cut toward zero. From noon on 10 June, 11
// June is 12 hours away and gives 0, 12 June is 36 hours away and gives 1, and 8 June, 60 hours
// ago, gives -2 rather than -3.
TEST_F(ListesStock, JoursRestantsAuMomentPres) {
  const QDateTime midi(QDate(2024, 6, 10), QTime(12, 0));
  EXPECT_EQ(ListesStockService::joursAvant("2024-06-10", midi), 0);
  EXPECT_EQ(ListesStockService::joursAvant("2024-06-11", midi), 0);
  EXPECT_EQ(ListesStockService::joursAvant("2024-06-12", midi), 1);
  EXPECT_EQ(ListesStockService::joursAvant("2024-06-09", midi), -1);  // 36 hours ago
  EXPECT_EQ(ListesStockService::joursAvant("2024-06-08", midi), -2);
  // A time in the value is honoured: noon to noon is exactly 9 days, where the bare date would
  // give 8.
  EXPECT_EQ(ListesStockService::joursAvant("2024-06-19T12:00:00", midi), 9);
  // A date that is not in ISO form yields 9999 instead of a failure.
  EXPECT_EQ(ListesStockService::joursAvant("10/06/2024", midi), 9999);
}

// Two loads overlap and the older one answers last. Its 90-day result holds one lot and the newer
// 180-day result holds two, so the row count tells which one the screen kept.
TEST_F(ListesStock, UnChargementPlusAncienArrivantApresEstIgnore) {
  ServeurEssaiLocal serveur;
  ServeurClient::instance().reinitialiser();
  PreferencesStore::instance().setString("internet_only", "oui");
  serveur.serveur().avecBase([](ConnexionSqlite& b) {
    const QDate jour = QDate::currentDate();
    lignesPousseesSemees::lot(b, "M1", "S1", "B", "PROCHE", jour.addDays(10).toString(Qt::ISODate), 2);
    lignesPousseesSemees::lot(b, "M1", "S1", "B", "LOIN", jour.addDays(150).toString(Qt::ISODate), 5);
  });
  auto* e = ouvrir<ExpiredProductsScreen>();
  ASSERT_EQ(e->lignes().size(), 1);
  // The delay applies to one request only, so the load started afterwards overtakes this one.
  serveur.serveur().setComportement("/meruva/mob/api_produits.php", {.delaiMs = 600, .fois = 1});
  auto lent = e->_charger();  // 90 days, answered late
  // The slow request must have left before the window changes; otherwise the newer load could take
  // the delay and the order would be reversed.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() > 0; }));
  enfant<QComboBox>(e, "fenetre")->setCurrentIndex(3);  // 180 days
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_EQ(e->lignes().size(), 2);
  // Waiting for the old load to finish is what makes the second count meaningful: its answer has
  // arrived and still replaced nothing.
  attendre(std::move(lent));
  EXPECT_EQ(e->lignes().size(), 2);
}

// A page holds 50 products and services are not counted, so the pager stays hidden until the 51st
// product. Products with no stock are counted too.
TEST_F(ListesStock, StockParLotsPagesEtCouleurs) {
  // The zero padding makes text order equal number order, so P50 comes after P49 and ends up alone
  // on the second page. Stock alternates between 0 and 1.
  for (int i = 0; i < 50; ++i) produit(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i % 2);
  produit("SERV", 4, "Service");
  auto* e = ouvrir<StockLotsScreen>();
  EXPECT_EQ(e->total(), 50);
  EXPECT_FALSE(enfant<QWidget>(e, "pageTexte")->parentWidget()->isVisibleTo(e));
  produit("P50", 1);
  attendre(e->_charger());
  EXPECT_TRUE(enfant<QWidget>(e, "pageTexte")->parentWidget()->isVisibleTo(e));
  EXPECT_EQ(enfant<QLabel>(e, "pageTexte")->text(), "Page 1 / 2  —  51 produits");
  EXPECT_FALSE(enfant<QPushButton>(e, "precedente")->isEnabled());
  EXPECT_TRUE(enfant<QPushButton>(e, "suivante")->isEnabled());
  QTest::mouseClick(enfant<QPushButton>(e, "suivante"), Qt::LeftButton);
  // page() counts from 0 while the label counts from 1: this is "Page 2 / 2".
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && e->page() == 1; }));
  epuiserEvenements();
  ASSERT_EQ(e->lignes().size(), 1);
  EXPECT_EQ(visible<TexteColore>(e, "stock")->couleur(), ecranStock::vert());

  // Limits of the expiry colours: orange from 0 to 30 days, green from 31, red once past. This
  // screen counts calendar days, so a lot 30 days ahead reads 30, whereas the expiring products
  // screen would read 29.
  const struct {
    int jours;
    QColor (*couleur)();
    QString texte;
  } cas[] = {{0, &ecranStock::orange, "Exp. " + jourDans(0) + " — 0 j restants"},
             {30, &ecranStock::orange, "Exp. " + jourDans(30) + " — 30 j restants"},
             {31, &ecranStock::vert, "Exp. " + jourDans(31) + " — 31 j restants"},
             {-1, &ecranStock::rouge, "Expiré le " + jourDans(-1) + " (1 j)"}};
  for (const auto& c : cas)
    mouvement({.barcode = "P50",
               .qte = 1,
               .numeroLot = QString::number(c.jours),
               .dateExpiration = jourDans(c.jours)});
  // A date that is not in ISO form is shown as it was entered, without a day count and in a
  // neutral colour.
  mouvement({.barcode = "P50", .qte = 1, .numeroLot = "FR", .dateExpiration = "10/06/2030"});
  enfant<QToolButton>(e, "actualiser")->click();
  // The end of the product load is not enough: the lots of P50 must be known too before its card
  // is unfolded.
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && e->lotsConnus("P50"); }));
  epuiserEvenements();
  visible<QPushButton>(e, "deplier")->click();
  QHash<QString, QColor> parTexte;
  for (TexteColore* t : e->findChildren<TexteColore*>("expiration"))
    if (t->isVisibleTo(e)) parTexte.insert(t->text(), t->couleur());
  // The texts are the keys, so five entries mean five different labels, one per lot.
  ASSERT_EQ(parTexte.size(), 5);
  for (const auto& c : cas) EXPECT_EQ(parTexte.value(c.texte), c.couleur()) << c.texte.toStdString();
  EXPECT_EQ(parTexte.value("Exp. 10/06/2030"), ecranStock::bleuGris());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(nav.get(), "stock_lots");
  }

  const QString fichier = attendre(e->ecrirePdf());
  EXPECT_EQ(fichier, QDir(copieTravail::dossier()).filePath("stock_lots.pdf"));
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  capturerPdf(pdf, "stock_lots");
  // The path check and the capture come first so that they still run on a machine without
  // pdftotext; only the text checks are skipped.
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext manquant";
  // simplified() turns each run of whitespace into one space, so neighbouring table cells read as
  // "date days". In the PDF, the lot with the unreadable date has "-" for its days and 1 as its
  // balance.
  const QString t = texteDuPdf(pdf).simplified();
  for (const QString& attendu :
       QStringList{"STOCK PAR LOTS", "Succursale : Gombe", "Lot Expiration Jours restants Solde",
                   jourDans(0) + " 0", jourDans(-1) + " Expire (1 j)", "10/06/2030 - 1"})
    EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
}

// A product whose barcode is NULL can still be unfolded and shows that it has no lot; no lots are
// recorded under the empty barcode.
TEST_F(ListesStock, ProduitSansCodeBarreSansRecherche) {
  produit({.barcode = QVariant(), .qte = 2});
  CaptureJournal journal;
  auto* e = ouvrir<StockLotsScreen>();
  ASSERT_EQ(e->lignes().size(), 1);
  visible<QPushButton>(e, "deplier")->click();
  EXPECT_EQ(textes(e, "aucunLot"), QStringList{"Aucun lot restant"});
  EXPECT_FALSE(e->lotsConnus(""));
}

TEST_F(ListesStock, StockParLotsEnLigneRechercheSansPages) {
  ServeurEssaiLocal serveur;
  ServeurClient::instance().reinitialiser();
  PreferencesStore::instance().setString("internet_only", "oui");
  serveur.serveur().avecBase([](ConnexionSqlite& b) {
    for (int i = 0; i < 60; ++i)
      lignesPousseesSemees::produit(b, "M1", "S1", QStringLiteral("Riz %1").arg(i, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("R%1").arg(i), 12);
    // "Livraison" sorts before every "Riz", so it takes one of the 50 places of the first page and
    // is then removed, which leaves 49 rows.
    lignesPousseesSemees::produit(b, "M1", "S1", "Livraison", "LIV", 0, {{"nature", "Service"}});
  });
  // Shortens the application's delays to a twentieth. The last line of the test sets the factor
  // back to 1 so that later tests do not inherit it.
  horloge::setFacteurDelais(0.05);
  auto* e = ouvrir<StockLotsScreen>();
  EXPECT_EQ(e->total(), 61);          // the server's total
  EXPECT_EQ(e->lignes().size(), 49);  // the service of the page is left out
  EXPECT_TRUE(enfant<QWidget>(e, "pageTexte")->parentWidget()->isVisibleTo(e));
  // Case and surrounding spaces are ignored. A search returns all 60 matches in one list, beyond
  // the 50 of a page, so the pager goes away.
  enfant<QLineEdit>(e, "recherche")->setText("  RIZ ");
  ASSERT_TRUE(attendreQue([&] { return !e->chargement() && e->lignes().size() == 60; }));
  EXPECT_FALSE(enfant<QWidget>(e, "pageTexte")->parentWidget()->isVisibleTo(e));
  ASSERT_TRUE(attendreQue([&] { return e->lotsConnus("R0"); }));
  // Checks that the request for a card's lots carries the product's stock, written with its
  // decimal: 12 is sent as "12.0".
  bool stock12 = false;
  for (const RequeteHttp& r : serveur.serveur().requetesRecues())
    if (r.valeur("action") == "get_lots" && r.valeur("barcode") == "R0")
      stock12 = r.valeur("stock_total") == "12.0";
  EXPECT_TRUE(stock12);
  // Every card asked for its lots: a request still travelling at the end would outlive the test.
  EXPECT_TRUE(attendreQue(
      [&] {
        for (int i = 0; i < 60; ++i)
          if (!e->lotsConnus(QStringLiteral("R%1").arg(i))) return false;
        return true;
      },
      30000));
  horloge::setFacteurDelais(1);
}

}  // namespace
