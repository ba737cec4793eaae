/*
 * Checks how a product's stock is derived from its journal, meaning its stock movements and its
 * sale lines. The first tests cover the barcode and number helpers; the next ones cover which rows
 * count, with what sign and up to what date. The rest cover the three ways of writing the result
 * back to the product rows: one product, a list, or a whole branch. Rows are seeded through the
 * base fixture with a stored quantity that is usually wrong on purpose, so that a recompute, or
 * its absence, can be seen.
 */
#include <cmath>
#include <functional>

#include "base_stock.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/proprietaires.h"
#include "stock/stock_service.h"
#include "support/semis_essai.h"

namespace {

// The same barcode can arrive as a number or as text, and the journal is matched on this form, so
// 123.0 and "123.00" must both give "123". Only a fraction of zeros is dropped: "12.50" is left
// alone. Leading zeros are part of the code and stay, and the word "null" counts as no barcode.
TEST(StockNombres, BcStrDonneLaFormeNormale) {
  const struct {
    QVariant entree;
    QString attendu;
  } cas[] = {
      {QVariant(123.0), "123"},
      {QVariant(QStringLiteral("123.00")), "123"},
      {QVariant(QStringLiteral("12.50")), "12.50"},
      {QVariant(12.5), "12.5"},
      {QVariant(qint64(6001234567890)), "6001234567890"},
      {QVariant(42), "42"},
      {QVariant(QStringLiteral(" 00123 ")), "00123"},
      {QVariant(QStringLiteral("null")), ""},
      {QVariant(), ""},
      {QVariant(QStringLiteral("ABC-1")), "ABC-1"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(StockService::bcStr(c.entree), c.attendu) << c.entree.toString().toStdString();
}

TEST(StockNombres, ArrondiEtLectureDesNombres) {
  // Rounding is to four decimals with halves going away from zero, so that a loss and a gain of
  // the same size round alike.
  EXPECT_DOUBLE_EQ(StockService::_r4(2.00005), 2.0001);
  EXPECT_DOUBLE_EQ(StockService::_r4(-2.00005), -2.0001);
  EXPECT_DOUBLE_EQ(StockService::_r4(1.23454), 1.2345);
  const double zero = StockService::_r4(-0.00004);
  EXPECT_EQ(zero, 0.0);
  // The comparison with 0.0 would also accept a negative zero, hence the separate check of the
  // sign bit.
  EXPECT_FALSE(std::signbit(zero));

  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QVariant()).value_or(0), 0);
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QVariant(7)).value_or(0), 7);
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QVariant(2.5)).value_or(0), 2.5);
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QVariant(QStringLiteral(" 3.25 "))).value_or(0), 3.25);
  EXPECT_DOUBLE_EQ(lecteurNombre::valeur(QVariant(QStringLiteral("abc"))).value_or(0), 0);

  // The limit itself is not zero: 0.00009 is ignored but 0.0001 counts as a quantity, in line with
  // the count validation, which adjusts a gap of exactly 0.0001.
  EXPECT_TRUE(StockService::estNul(0.00009));
  EXPECT_TRUE(StockService::estNul(-0.00009));
  EXPECT_FALSE(StockService::estNul(0.0001));
}

using Journal = BaseStock;

// Entries and returns add; exits, losses, damage and transfers subtract. "Report initial" and
// "Inventaire" carry their own sign, so a stored -3 stays -3. An unknown operation counts for
// nothing, and so does "entree", because the case must match. Each case has its own barcode, so
// each sum holds a single movement.
TEST_F(Journal, SigneDeChaqueOperation) {
  const struct {
    const char* operation;
    double qte;
    double attendu;
  } cas[] = {
      {"Entree", 5, 5},     {"Retour", 5, 5},      {"Report initial", -3, -3}, {"Inventaire", -2, -2},
      {"Inventaire", 4, 4}, {"Sortie", 5, -5},     {"Perdu", 5, -5},           {"Avarie", 5, -5},
      {"Transfert", 5, -5}, {"Autre chose", 5, 0}, {"entree", 5, 0},
  };
  int i = 0;
  for (const auto& c : cas) {
    const QString bc = QStringLiteral("OP%1").arg(i++);
    mouvement({.barcode = bc, .operation = QLatin1String(c.operation), .qte = c.qte});
    EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, bc, "S1", "M1", false), c.attendu) << c.operation;
  }
}

// A movement is live only when its status is 0, as text or as an integer; a NULL status is not
// live. What remains here is 10 + 1 = 11.
TEST_F(Journal, SeulesLesLignesVivantesComptent) {
  mouvement({.barcode = "A", .qte = 10});
  mouvement({.barcode = "A", .qte = 4, .status = QStringLiteral("1")});
  mouvement({.barcode = "A", .qte = 4, .status = QVariant()});
  mouvement({.barcode = "A", .qte = 1, .status = 0});  // an integer 0 is live
  // Other firm, other branch: not this product's stock.
  mouvement({.barcode = "A", .qte = 100, .idSuc = "S2"});
  mouvement({.barcode = "A", .qte = 100, .idm = "M2"});
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, "A", "S1", "M1", false), 11);
  // The barcode is compared in its normal form.
  mouvement({.barcode = "123", .qte = 2});
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, QVariant(123.0), "S1", "M1", false), 2);
}

// A sale lowers the stock unless its status is 1 or NULL, it was sold with `vendreSansStock` at
// "oui", or its nature is NULL or not a stocked one. A NULL `vendreSansStock` does not exempt it.
// "Service" is recognised only in that exact case, while names such as "PaIeMeNt FrAiS" are
// recognised in any mix.
TEST_F(Journal, LignesDeVenteQuiReduisentLeStock) {
  const struct {
    QVariant nature;
    QVariant status;
    QVariant vendreSansStock;
    bool compte;
  } cas[] = {
      {"Produit", "3", "non", true},
      {"Produit", "0", QVariant(), true},
      {"Produit", "5", "non", true},
      {"Produit", "6", "non", true},
      {"Produit", 0, "non", true},
      {"service", "0", "non", true},  // the comparison is case-sensitive
      {"Produit", "1", "non", false},
      {"Produit", QVariant(), "non", false},
      {"Produit", "0", "oui", false},
      {"Service", "0", "non", false},
      {QVariant(), "0", "non", false},
      {"PaIeMeNt FrAiS", "0", "non", false},
      {"remise", "0", "non", false},
      {"Consultation", "0", "non", false},
      {"hospitalisation", "0", "non", false},
      {"Abonnement", "0", "non", false},
      {"bien", "0", "non", false},
      {"Location", "0", "non", false},
      {"acompte hotel", "0", "non", false},
      {"paiement sejour hotel", "0", "non", false},
      {"paiement loyer", "0", "non", false},
      {"GARANTIE LOCATAIRE", "0", "non", false},
  };
  int i = 0;
  for (const auto& c : cas) {
    const QString bc = QStringLiteral("V%1").arg(i++);
    vente({.barcode = bc,
           .qte = 2,
           .nature = c.nature,
           .status = c.status,
           .vendreSansStock = c.vendreSansStock});
    EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, bc, "S1", "M1", false), c.compte ? -2 : 0)
        << c.nature.toString().toStdString() << " / " << c.status.toString().toStdString();
  }
}

// The end date is included. Up to 2024-06-01 the sum is 10 + 5 + 7 - 1 = 21, and 11 without the
// opening balance. With no date it is 21 + 100 - 50 = 71, or 61. The boolean is what leaves out
// "Report initial", and the date limit applies to sales as well as movements.
TEST_F(Journal, JusquAEtSansReportInitial) {
  mouvement({.barcode = "J", .operation = "Report initial", .qte = 10, .date = "2024-05-01"});
  mouvement({.barcode = "J", .qte = 5, .date = "2024-05-31"});
  mouvement({.barcode = "J", .qte = 7, .date = "2024-06-01"});
  mouvement({.barcode = "J", .qte = 100, .date = "2024-06-02"});
  vente({.barcode = "J", .qte = 1, .date = "2024-06-01"});
  vente({.barcode = "J", .qte = 50, .date = "2024-06-02"});
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, "J", "S1", "M1", false, "2024-06-01"), 21);
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, "J", "S1", "M1", true, "2024-06-01"), 11);
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, "J", "S1", "M1", false), 71);
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, "J", "S1", "M1", true), 61);
}

TEST_F(Journal, RecomputeProduitEcritQuantiteEtValeurs) {
  produit("R", 99);
  produit("R", 99);  // a second row with the same key gets the same figures
  mouvement({.barcode = "R", .qte = 10});
  mouvement({.barcode = "R", .operation = "Sortie", .qte = 2.25});
  // Returns the new quantity, or an empty optional when there is no stocked product to update; the
  // result must be tested before it is read.
  const auto q = StockService::recomputeProduit(*db, "R", "S1", "M1");
  ASSERT_TRUE(q);
  EXPECT_DOUBLE_EQ(*q, 7.75);
  const Rows rows = db->rawQuery("SELECT qte, tot_pa, tot_pv FROM produits WHERE barcode = 'R'");
  ASSERT_EQ(rows.size(), 2);
  for (const Row& r : rows) {
    // The totals follow from the new quantity and the unit prices of the seeded product, 2 for
    // cost and 3 for sale: 7.75 * 2 = 15.5 and 7.75 * 3 = 23.25.
    EXPECT_DOUBLE_EQ(r["qte"].toDouble(), 7.75);
    EXPECT_DOUBLE_EQ(r["tot_pa"].toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(r["tot_pv"].toDouble(), 23.25);
  }
}

// 1 - 1.00004 leaves -0.00004, which is rounded to a plain 0 both in the answer and in the table.
// Without this a sold-out product would show a tiny negative stock.
TEST_F(Journal, RecomputeProduitArrondiPresDeZero) {
  produit("Z", 5);
  mouvement({.barcode = "Z", .qte = 1});
  vente({.barcode = "Z", .qte = 1.00004});
  EXPECT_EQ(*StockService::recomputeProduit(*db, "Z", "S1", "M1"), 0.0);
  EXPECT_EQ(qteProduit("Z"), 0.0);
}

// These checks look at whether the optional holds a value, not at whether the quantity is zero.
// The stored quantities of the service and of the other branch's product must also stay as they
// were.
TEST_F(Journal, RecomputeProduitNeFaitRienSansProduitStocke) {
  produit("SERV", 4, "Service");
  mouvement({.barcode = "SERV", .qte = 10});
  EXPECT_FALSE(StockService::recomputeProduit(*db, "SERV", "S1", "M1"));
  EXPECT_DOUBLE_EQ(qteProduit("SERV"), 4);
  EXPECT_FALSE(StockService::recomputeProduit(*db, "", "S1", "M1"));
  EXPECT_FALSE(StockService::recomputeProduit(*db, QVariant(), "S1", "M1"));
  EXPECT_FALSE(StockService::recomputeProduit(*db, "INCONNU", "S1", "M1"));
  // Another branch's product is not this one.
  produit({.barcode = "AILLEURS", .qte = 3, .idSuc = "S2"});
  EXPECT_FALSE(StockService::recomputeProduit(*db, "AILLEURS", "S1", "M1"));
  EXPECT_DOUBLE_EQ(qteProduit("AILLEURS", "S2"), 3);
}

TEST_F(Journal, SuppressionDUnMouvementOuDUneVenteRendLeStock) {
  produit("D", 0);
  mouvement({.barcode = "D", .qte = 10});
  const qint64 sortie = mouvement({.barcode = "D", .operation = "Perdu", .qte = 3});
  const qint64 ligne = vente({.barcode = "D", .qte = 2});
  // 10 - 3 - 2 = 5. Once the loss and the sale are marked as deleted, only the entry of 10 is
  // left.
  EXPECT_DOUBLE_EQ(*StockService::recomputeProduit(*db, "D", "S1", "M1"), 5);
  {
    // The scope object lives just for the two raw writes; the recompute runs after it is gone.
    const proprietaires::PorteeEssai essai;
    db->rawUpdate("UPDATE entre_sorties SET status = '1' WHERE id = ?", {sortie});
    semis(db).rawUpdate("UPDATE ventes SET status = '1' WHERE id = ?", {ligne});
  }
  EXPECT_DOUBLE_EQ(*StockService::recomputeProduit(*db, "D", "S1", "M1"), 10);
}

// AVEC becomes 12 - 2.5 = 9.5, with a sale total of 9.5 * 3 = 28.5. SANS has no live row and keeps
// its 7. This differs from the one-product and list versions, which set a product without live
// rows to 0.
TEST_F(Journal, RecalculerToutDepuisJournal) {
  produit("AVEC", 99);
  produit("SANS", 7);  // no live movement: keeps its stored quantity
  produit("SERV", 5, "Service");
  produit({.barcode = "AUTRE", .qte = 50, .idSuc = "S2"});
  produit({.barcode = "NUL", .qte = 4, .nature = QVariant()});
  mouvement({.barcode = "AVEC", .qte = 12});
  vente({.barcode = "AVEC", .qte = 2.5, .status = "3"});
  mouvement({.barcode = "SANS", .qte = 3, .status = "1"});
  mouvement({.barcode = "SERV", .qte = 10});
  mouvement({.barcode = "AUTRE", .qte = 1, .idSuc = "S2"});
  mouvement({.barcode = "NUL", .qte = 1});
  // No total can be -1 by calculation here, so a row still at -1 was not rewritten. That is how
  // SERV is shown to be skipped while SANS had its totals redone.
  db->rawUpdate("UPDATE produits SET tot_pa = -1, tot_pv = -1");

  StockService::recalculerToutDepuisJournal(*db, "S1", "M1");

  EXPECT_DOUBLE_EQ(qteProduit("AVEC"), 9.5);
  EXPECT_DOUBLE_EQ(ligneProduit("AVEC")["tot_pv"].toDouble(), 28.5);
  EXPECT_DOUBLE_EQ(qteProduit("SANS"), 7);
  EXPECT_DOUBLE_EQ(ligneProduit("SANS")["tot_pa"].toDouble(), 14);  // values rewritten all the same
  EXPECT_DOUBLE_EQ(qteProduit("SERV"), 5);
  EXPECT_DOUBLE_EQ(ligneProduit("SERV")["tot_pa"].toDouble(), -1);
  EXPECT_DOUBLE_EQ(qteProduit("AUTRE", "S2"), 50);
  EXPECT_DOUBLE_EQ(qteProduit("NUL"), 4);  // a NULL nature is left out
}

// Each engine leaves a product whose figures already hold untouched: a rewrite of the quantity moves
// its catalogue index entry, whatever the value written.
TEST_F(Journal, LesFichesDejaJustesNeSontPasReecrites) {
  // The trigger notes each update that names the `qte` column, even when the value does not
  // change. Comparing the quantities before and after would not reveal such a write.
  semis(db).execute("CREATE TEMP TABLE ecritures (barcode TEXT)");
  semis(db).execute(
      "CREATE TEMP TRIGGER compte_ecritures AFTER UPDATE OF qte ON produits BEGIN "
      "INSERT INTO ecritures VALUES (new.barcode); END");
  produit("A", 0);
  produit("B", 0);
  mouvement({.barcode = "A", .qte = 10});
  mouvement({.barcode = "B", .qte = 4});
  vente({.barcode = "B", .qte = 1.5});
  const struct {
    const char* nom;
    std::function<void()> recalculer;
  } moteurs[] = {
      {"un par un",
       [&] {
         for (const char* bc : {"A", "B"}) StockService::recomputeProduit(*db, bc, "S1", "M1");
       }},
      {"en groupe",
       [&] {
         StockService::recomputeProduits(*db, {"A", "B"}, "S1", "M1");
       }},
      {"toute la succursale", [&] { StockService::recalculerToutDepuisJournal(*db, "S1", "M1"); }},
  };
  for (const auto& m : moteurs) {
    SCOPED_TRACE(m.nom);
    db->rawUpdate("UPDATE produits SET qte = 0, tot_pa = 0, tot_pv = 0");
    // Must come after the reset just above, which fires the trigger itself; the other way round,
    // the log would start with those rows in it.
    db->rawUpdate("DELETE FROM ecritures");
    m.recalculer();
    // One write for A and one for B. The second run must leave the count at 2, since the figures
    // already hold.
    EXPECT_EQ(compte("SELECT COUNT(*) FROM ecritures"), 2);
    m.recalculer();
    EXPECT_EQ(compte("SELECT COUNT(*) FROM ecritures"), 2) << "nothing to change: nothing written";
    EXPECT_DOUBLE_EQ(qteProduit("B"), 2.5);
    // A total out of step with a right quantity is still put right.
    db->rawUpdate("UPDATE produits SET tot_pv = -1 WHERE barcode = 'A'");
    // The check for "nothing to change" has to cover the totals and not just the quantity: A's
    // quantity is right at 10, yet its sale total must go from -1 back to 10 * 3 = 30.
    m.recalculer();
    EXPECT_DOUBLE_EQ(ligneProduit("A")["tot_pv"].toDouble(), 30);
    EXPECT_DOUBLE_EQ(ligneProduit("B")["tot_pa"].toDouble(), 5);
  }
}

// The list version must write just what the one-product version writes. The list holds a repeated
// code, an empty one and an unknown one, none of which may add to a sum or stop the run.
TEST_F(Journal, RecomputeProduitsEnGroupeRendLeCalculUnParUn) {
  produit("A", 99);
  produit("A", 98);  // same key twice: both rows get the figure
  produit("B", 7);
  produit("SERV", 5, "Service");
  produit({.barcode = "NUL", .qte = 4, .nature = QVariant()});
  produit({.barcode = "A", .qte = 50, .idSuc = "S2"});
  produit("HORS", 3);  // not in the list: untouched
  mouvement({.barcode = "A", .qte = 12});
  mouvement({.barcode = "A", .operation = "Transfert", .qte = 1.5});
  vente({.barcode = "A", .qte = 2.5});
  vente({.barcode = "A", .qte = 4, .status = "1"});
  vente({.barcode = "B", .qte = 1, .vendreSansStock = "oui"});
  mouvement({.barcode = "SERV", .qte = 10});
  mouvement({.barcode = "NUL", .qte = 1});
  mouvement({.barcode = "HORS", .qte = 9});
  mouvement({.barcode = "A", .qte = 1, .idSuc = "S2"});

  StockService::recomputeProduits(*db, {"A", "B", "SERV", "NUL", "A", "", "INCONNU"}, "S1", "M1");
  const Rows groupe = db->rawQuery("SELECT id, qte, tot_pa, tot_pv FROM produits ORDER BY id");
  // The rows are spoiled again before the second calculation, otherwise it would find correct
  // figures and the comparison would prove nothing. SERV is left out because neither version
  // writes to it, so nothing would restore it.
  db->rawUpdate(
      "UPDATE produits SET qte = 99, tot_pa = 0, tot_pv = 0 WHERE barcode IN ('A', 'B', 'NUL') "
      "AND id_suc = 'S1'");
  for (const char* bc : {"A", "B", "SERV", "NUL"}) StockService::recomputeProduit(*db, bc, "S1", "M1");
  EXPECT_EQ(db->rawQuery("SELECT id, qte, tot_pa, tot_pv FROM produits ORDER BY id"), groupe);
  // 12 - 1.5 - 2.5 = 8; the sale of 4 is deleted and does not count. B's only sale was made with
  // "oui", so its journal sums to 0 and its stored 7 is replaced.
  EXPECT_DOUBLE_EQ(qteProduit("A"), 8);
  EXPECT_DOUBLE_EQ(qteProduit("B"), 0);
  EXPECT_DOUBLE_EQ(qteProduit("SERV"), 5);
  EXPECT_DOUBLE_EQ(qteProduit("HORS"), 3);
  EXPECT_DOUBLE_EQ(qteProduit("A", "S2"), 50);
}

// 501 codes make one full slice of 500 and a second with a single code. T499 is the last of the
// first slice and T500 is alone in the second, so a code lost at the boundary would keep its 0.
TEST_F(Journal, RecomputeProduitsParTranchesDe500) {
  QStringList codes;
  for (int i = 0; i < 501; ++i) {
    codes << QStringLiteral("T%1").arg(i);
    produit(codes.last(), 0);
    mouvement({.barcode = codes.last(), .qte = double(i)});
  }
  StockService::recomputeProduits(*db, codes, "S1", "M1");
  EXPECT_DOUBLE_EQ(qteProduit("T0"), 0);
  EXPECT_DOUBLE_EQ(qteProduit("T499"), 499);
  EXPECT_DOUBLE_EQ(qteProduit("T500"), 500);
}

}  // namespace
