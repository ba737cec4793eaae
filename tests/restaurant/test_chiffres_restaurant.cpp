/*
 * Checks the figures behind the restaurant desk: totals per currency and converted to the desk's,
 * product statistics, what a table still owes and the printed list of orders. The plain cases pass
 * literal rows to the calculating functions. The ChiffresLocaux cases write sales into a local
 * database under firm M1 and branch S1, then read them back through the queries. Many amounts are
 * compared as whole centimes, so floating-point residue doesn't decide a result.
 */
#include <QRegularExpression>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"

namespace testChiffresRestaurant {

namespace {

Row ligne(const char* devise, double ht, double tva, double remise) {
  return Row{{"devise", QString::fromLatin1(devise)}, {"tot_pv", ht}, {"tva", tva}, {"remise", remise}};
}

TEST(ChiffresRestaurant, TotauxParDeviseEtConversion) {
  const Rows deux{ligne("FC", 10000, 1600, 0), ligne("USD", 10, 0, 2)};
  struct Cas {
    const char* nom;
    Rows lignes;
    QString bureau;
    double taux;
    double ht, tva, remise, ttc;
  };
  // At 2500 a franc desk sees 10000 + 10 × 2500 = 35000 before tax, a discount of 2 × 2500 = 5000,
  // and 35000 + 1600 - 5000 = 31600 due. At rate 0 the amounts are added as they stand: 10010 +
  // 1600 - 2 = 11608. A dollar desk divides instead, so 2500 francs become 1.
  const QList<Cas> cas{
      {"taux 2500", deux, "FC", 2500, 35000, 1600, 5000, 31600},
      {"taux 0 : rien n'est converti", deux, "FC", 0, 10010, 1600, 2, 11608},
      {"bureau en dollars", {ligne("FC", 2500, 0, 0)}, "USD", 2500, 1, 0, 0, 1},
      {"devise vide partout", {ligne("", 700, 0, 0)}, "", 2800, 700, 0, 0, 700},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const TotauxRestaurant t = chiffresRestaurant::calculerTotaux(c.lignes, c.bureau, c.taux);
    EXPECT_EQ(montants::centimes(t.ht), montants::centimes(c.ht));
    EXPECT_EQ(montants::centimes(t.tva), montants::centimes(c.tva));
    EXPECT_EQ(montants::centimes(t.remise), montants::centimes(c.remise));
    EXPECT_EQ(montants::centimes(t.ttc), montants::centimes(c.ttc));
  }
  // The breakdown stays in each currency's own money, whatever the rate: 10000 + 1600 gives
  // 11600.00 FC, and 10 - 2 gives 8.00 USD.
  const TotauxRestaurant t = chiffresRestaurant::calculerTotaux(deux, "FC", 2500);
  ASSERT_EQ(t.parDevise.size(), 2);
  EXPECT_EQ(t.parDevise[0].first, "FC");
  EXPECT_EQ(montants::centimes(t.parDevise[0].second.ttc), 1160000);
  EXPECT_EQ(t.parDevise[1].first, "USD");
  EXPECT_EQ(montants::centimes(t.parDevise[1].second.ttc), 800);
  // An empty currency counts under the desk's, itself "FC" when empty.
  EXPECT_EQ(chiffresRestaurant::calculerTotaux({ligne("", 1, 0, 0)}, "", 0).parDevise[0].first, "FC");
  EXPECT_TRUE(chiffresRestaurant::calculerTotaux({}, "FC", 2500).parDevise.isEmpty());
}

// A decimal comma is accepted, while unreadable text and a null value both read as 0 instead of
// failing.
TEST(ChiffresRestaurant, LectureDesNombresEtDuTaux) {
  EXPECT_EQ(chiffresRestaurant::nombre(QVariant(QStringLiteral("12,5"))), 12.5);
  EXPECT_EQ(chiffresRestaurant::nombre(QVariant(QStringLiteral("abc"))), 0);
  EXPECT_EQ(chiffresRestaurant::nombre(QVariant()), 0);
  EXPECT_EQ(chiffresRestaurant::nombre(QVariant(7)), 7);
}

TEST(ChiffresRestaurant, CentimesDemiAuPlusLoinDeZero) {
  EXPECT_EQ(montants::centimes(0.1 + 0.2), montants::centimes(0.3));
  EXPECT_EQ(montants::centimes(0.125), 13);
  EXPECT_EQ(montants::centimes(-0.125), -13);
}

// What the desk's product rows read under the name: each amount in the product's currency (the desk's
// when it names none), quantities as people write them, no stock line for a service.
TEST(ChiffresRestaurant, DetailsDUnProduitAvecSaDevise) {
  // The total is what the lines are due: their discount taken off.
  const StatsProduit commande{2.5, 6.25, 0.25};
  EXPECT_EQ(chiffresRestaurant::detailsProduit(
                Row{{"pv", 2.5}, {"devise", "USD"}, {"qte", 200}, {"nature", "Produit"}}, commande, "FC"),
            (QStringList{"Quantité : 2,5", "Total: 6,00\u00a0USD", "Prix: 2,50\u00a0USD", "En stock : 200"}));
  // Default statistics print as zeros, not as missing lines. The thousands separator is a narrow
  // no-break space and the one before the currency a no-break space, so ordinary spaces in the
  // expected text would not match.
  EXPECT_EQ(chiffresRestaurant::detailsProduit(Row{{"pv", 1500}, {"nature", "Service"}}, {}, ""),
            (QStringList{"Quantité : 0", "Total: 0,00\u00a0FC", "Prix: 1\u202F500,00\u00a0FC"}));
}

// The key is the barcode, or "id:" and the product id when the barcode is null or empty. Sales
// rows carry that id in id_produit and product rows in id; both must lead to the same "id:7", or a
// product would not find its own figures.
TEST(ChiffresRestaurant, ClesDesProduits) {
  const StatsPanier s = chiffresRestaurant::statsDepuis(
      {Row{{"barcode", "111"}, {"id_produit", "3"}, {"totalCount", 5}, {"totalMontant", "50"}, {"Remise", 1}},
       Row{{"barcode", QVariant()}, {"id_produit", 7}, {"totalCount", 2}},
       Row{{"barcode", "111"}, {"id_produit", "3"}, {"totalCount", 9}}});
  EXPECT_EQ(s.value("111").totalCount, 9);  // a key met twice keeps the last row
  EXPECT_EQ(s.value("id:7").totalCount, 2);
  EXPECT_EQ(chiffresRestaurant::cleProduit(Row{{"barcode", ""}, {"id", 7}}), "id:7");
}

// Local sales for the database cases. The base must be open before its executor is fetched, and
// the firm and branch preferences match what vente writes.
class ChiffresLocaux : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
    PreferencesStore::instance().setString("idm", "M1");
    PreferencesStore::instance().setString("idsuc", "S1");
  }
  // Writes one sale line, open by default since status 3 is what the open-table queries look for.
  // No currency is given, so the line counts in the desk's. The name comes from the id, "Plat 3"
  // for 3, which the printed list is later searched for.
  void vente(const QString& table, const QVariant& barcode, int idProduit, double qte, double totPv,
             QVariant tva = 0, QVariant remise = 0, int status = 3, const QString& suc = "S1") {
    semis(db).insert("ventes", Row{{"produit", "Plat " + QString::number(idProduit)},
                                   {"id_produit", QString::number(idProduit)},
                                   {"barcode", barcode},
                                   {"qte", qte},
                                   {"tot_pv", totPv},
                                   {"tva", tva},
                                   {"remise", remise},
                                   {"tableid", table},
                                   {"status", status},
                                   {"idm", "M1"},
                                   {"id_suc", suc}});
  }
  Executor* db = nullptr;
};

TEST_F(ChiffresLocaux, StatsEtMontantDUneTable) {
  vente("T1", "111", 3, 2, 20, 2, 1);
  vente("T1", "111", 3, 3, 30, 3, 0);
  vente("T1", QVariant(), 7, 1, 10, 0, 4);
  vente("T1", "111", 3, 5, 50, 0, 0, 0);        // paid: not open
  vente("T1", "111", 3, 5, 50, 0, 0, 3, "S2");  // another branch
  vente("T2", "222", 9, 1, 99);
  // Barcode 111 adds up 2 + 3 = 5 units and 20 + 2 + 30 + 3 = 55 with tax, its discount of 1 kept
  // apart. The paid line, the S2 line and the T2 line must not enter these sums.
  const StatsPanier s =
      chiffresRestaurant::statsDepuis(chiffresRestaurant::statsLocales(*db, "M1", "S1", "T1"));
  EXPECT_EQ(s.size(), 2);
  EXPECT_EQ(s.value("111").totalCount, 5);
  EXPECT_EQ(s.value("111").totalMontant, 55);
  EXPECT_EQ(s.value("111").remise, 1);
  // The product figure leaves the discount in, the tile takes it out.
  EXPECT_EQ(s.value("id:7").totalMontant, 10);
  EXPECT_EQ(s.value("id:7").remise, 4);
  const SommesDevises t1 = chiffresRestaurant::totalTable(*db, "M1", "S1", "T1", "FC");
  ASSERT_EQ(t1.size(), 1);  // lines without currency count in the desk's
  EXPECT_EQ(t1[0].first, "FC");
  // Here tax is added and the discount removed: 21 + 33 for barcode 111 and 6 for product 7, so 60
  // in all.
  EXPECT_EQ(montants::centimes(t1[0].second), montants::centimes(22 - 1 + 33 + 10 - 4));
  EXPECT_TRUE(chiffresRestaurant::totalTable(*db, "M1", "S1", "T9", "FC").isEmpty());
  EXPECT_EQ(chiffresRestaurant::lignesTable(*db, "M1", "S1", "T1").size(), 3);
}

// A tile's total reads the table's own lines, never the firm's open lines through the currency index.
TEST_F(ChiffresLocaux, LeTotalDUneTableLitSesSeulesLignes) {
  // Without this index the query could not choose it, and the check on the plan below would prove
  // nothing.
  ASSERT_FALSE(db->rawQuery("SELECT 1 FROM sqlite_master WHERE name = 'idx_ventes_devise'").isEmpty());
  // EXPLAIN QUERY PLAN returns the access path instead of the sums. A detail holding "tableid=?"
  // means SQLite narrows the search by table, not just by firm and branch.
  const Rows plan = db->rawQuery(
      "EXPLAIN QUERY PLAN " + chiffresRestaurant::requeteSommesTable("SUM(tot_pv)"), {"M1", "S1", "T1"});
  ASSERT_FALSE(plan.isEmpty());
  const QString detail = plan.first().value("detail").toString();
  EXPECT_TRUE(detail.contains("tableid=?")) << detail.toStdString();
}

// 46,000 FC and 30 USD at one table are two totals, never "46 030".
TEST_F(ChiffresLocaux, UneTableEnDeuxDevisesGardeDeuxTotaux) {
  vente("T1", "1", 1, 1, 46000);
  vente("T1", "2", 2, 1, 30);
  vente("T1", "3", 3, 1, 5);
  semis(db).rawUpdate("UPDATE ventes SET devise = 'USD' WHERE id_produit IN ('2', '3')");
  const SommesDevises t = chiffresRestaurant::totalTable(*db, "M1", "S1", "T1", "FC");
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].first, "FC");
  EXPECT_EQ(montants::centimes(t[0].second), 4600000);
  EXPECT_EQ(t[1].first, "USD");
  EXPECT_EQ(montants::centimes(t[1].second), 3500);
  const QString texte = chiffresRestaurant::texteSommes(t, " · ", "FC");
  // The narrow thousands separators are stripped before comparing; the no-break space before each
  // currency stays part of the expected text.
  EXPECT_EQ(QString(texte).remove(QChar(0x202F)), "46000,00\u00a0FC · 35,00\u00a0USD");
  EXPECT_TRUE(chiffresRestaurant::sommesPositives(t));
  // An amount of 0.004 rounds to zero centimes and -3 is below zero, so neither counts as money
  // owed.
  EXPECT_FALSE(chiffresRestaurant::sommesPositives({{"FC", 0.004}, {"USD", -3}}));
  // Nothing open still reads as money of the desk's currency.
  EXPECT_EQ(chiffresRestaurant::texteSommes({}, " · ", ""), "0,00\u00a0FC");
  EXPECT_EQ(chiffresRestaurant::texteSommes({}, " · ", "USD"), "0,00\u00a0USD");
}

// An empty list prints nothing, logs why and answers false, without opening a dialog. With sales,
// tables come in order of their identifier: the 20250101120000 one leads although it was inserted
// last.
TEST_F(ChiffresLocaux, ListeDesCommandesImprimeeEtRelue) {
  auto spool = SpoolImpression::installer();
  CaptureJournal journal;
  EXPECT_FALSE(
      attendre(chiffresRestaurant::imprimerCommandes(chiffresRestaurant::commandesLocales(*db, "M1", "S1"))));
  EXPECT_TRUE(journal.contient("Aucune vente avec status=3"));
  EXPECT_TRUE(spool->dialogues.empty());

  vente("20250314093005", "111", 3, 2, 20);
  vente("20250314093005", "222", 4, 1, 10);
  vente("20250101120000", "333", 5, 4, 40);
  vente("20250101120000", "333", 5, 4, 40, 0, 0, 3, "S2");  // another branch stays out
  const CommandesParTable c = chiffresRestaurant::commandesLocales(*db, "M1", "S1");
  ASSERT_EQ(c.size(), 2);
  EXPECT_EQ(c[0].first, "20250101120000");
  EXPECT_EQ(c[0].second.size(), 1);
  EXPECT_EQ(c[1].second.size(), 2);
  EXPECT_TRUE(attendre(chiffresRestaurant::imprimerCommandes(c)));
  ASSERT_EQ(spool->dialogues.size(), 1u);
  // Page measures are in points; 595.28 is the width of A4.
  EXPECT_NEAR(spool->dialogues[0].format.largeur, 595.28, 0.01);
  EXPECT_NEAR(spool->dialogues[0].format.margeHaut, 20, 0.01);
  // Blanks are removed from the extracted text, which is why the expected strings below are
  // written without spaces.
  const QString texte = textePdf(spool->dialogues[0].pdf, BlancsPdf::Otes);
  EXPECT_TRUE(texte.contains("Rapportdesventespartable")) << texte.toStdString();
  // The table's iu is printed, not its name.
  EXPECT_TRUE(texte.contains("Tablen°20250314093005")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Plat3")) << texte.toStdString();
  EXPECT_TRUE(texte.indexOf("Tablen°20250101120000") < texte.indexOf("Tablen°20250314093005"));
}

// Groups keep the order in which tables first appear, so B stays ahead of A, and the second B row
// joins its group behind the first.
TEST(ChiffresRestaurant, CommandesDuServeurGroupeesDansLeurOrdre) {
  const CommandesParTable c =
      chiffresRestaurant::grouperCommandes({Row{{"tableid", "B"}, {"produit", "x"}, {"qte", 1}},
                                            Row{{"tableid", "A"}, {"produit", "y"}, {"qte", 2}},
                                            Row{{"tableid", "B"}, {"produit", "z"}, {"qte", 3}}});
  ASSERT_EQ(c.size(), 2);
  EXPECT_EQ(c[0].first, "B");
  EXPECT_EQ(c[0].second.size(), 2);
  EXPECT_EQ(c[0].second[1].first, "z");
  EXPECT_EQ(c[1].first, "A");
}

}  // namespace

}  // namespace testChiffresRestaurant
