/*
 * Adds up the same rows twice and compares the results: once in memory, row by row, with the
 * plafonds functions that read a JSON object, and once with etatLocal, which reads the rows
 * inserted in the test's database. The fixture tests do this for an invoice's debt, a product's
 * stock and loyalty points, then check the sums against written numbers, because two readings can
 * agree and both be wrong. Sums are whole numbers in the smallest unit of the declaration,
 * hundredths for money and stock, ten-thousandths for points. The remaining test needs no
 * database: it gives refus and disponible hand-made states at their edges.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testPlafonds {
namespace {

// The name has to be one that parNom knows, since its result is dereferenced at once.
const plafonds::Plafond& dette() { return *plafonds::parNom(QStringLiteral("dette_facture")); }

// The device reads a thing's state from its base by the declaration, the server from the pushed rows
// by the same declaration: both must count the same rows and the same cents.
class PlafondsBase : public TestDonnees {
 protected:
  // The order matters: the base class prepares the test first, and the executor is asked for only
  // once the database is open.
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
  }
  // Borrowed from DatabaseService, so no test deletes it.
  Executor* db = nullptr;
};

TEST_F(PlafondsBase, LePosteEtLeServeurComptentLesMemesLignes) {
  // Three lines count for F1: 57950.00, then 100.10 + 10.00 - 0.20 = 109.90, then 999.00 with
  // neither tax nor discount given. The last three are each kept out by one thing alone:
  // delete_time, status 3, or the other invoice. The lowercase "fc" has to join the "FC" sum.
  const QList<QJsonObject> ventes{
      {{"facture", "F1"},
       {"tot_pv", 57950.0},
       {"tva", 0.0},
       {"remise", 0.0},
       {"devise", "FC"},
       {"status", "5"},
       {"delete_time", "no"}},
      // The invoice's other line, tax and discount taken as they count.
      {{"facture", "F1"},
       {"tot_pv", 100.10},
       {"tva", 10.0},
       {"remise", 0.2},
       {"devise", "fc"},
       {"status", "5"},
       {"delete_time", ""}},
      // A line paid at the till still makes the invoice's total.
      {{"facture", "F1"}, {"tot_pv", 999.0}, {"devise", "FC"}, {"status", "0"}, {"delete_time", "no"}},
      {{"facture", "F1"}, {"tot_pv", 999.0}, {"devise", "FC"}, {"status", "5"}, {"delete_time", "yes"}},
      {{"facture", "F1"}, {"tot_pv", 999.0}, {"devise", "FC"}, {"status", "3"}, {"delete_time", "no"}},
      {{"facture", "F2"}, {"tot_pv", 999.0}, {"devise", "FC"}, {"status", "5"}, {"delete_time", "no"}},
  };
  // In FC, 9950 + 48000 = 57950 is drawn, exactly the amount of the first sale line. The USD
  // payment goes under its own key and is never added to the francs.
  const QList<QJsonObject> paiements{
      {{"facture", "F1"}, {"montant", 9950.0}, {"devise", "FC"}, {"status", "0"}},
      {{"facture", "F1"}, {"montant", 48000.0}, {"devise", "FC"}},                  // no status: counts
      {{"facture", "F1"}, {"montant", 9950.0}, {"devise", "FC"}, {"status", "1"}},  // cancelled
      {{"facture", "F1"}, {"montant", 5.0}, {"devise", "USD"}, {"status", "0"}},
  };
  plafonds::Etat serveur;
  // Runs on through both loops, so each row gets its own iu: V1 to V6, then J7 to J10.
  int n = 0;
  for (const QJsonObject& v : ventes) {
    if (plafonds::compte(dette().plafond, v) && plafonds::chose(dette().plafond, v) == QLatin1String("F1"))
      serveur.plafond[plafonds::devise(dette().plafond, v)] += plafonds::centimes(dette().plafond, v);
    // Every row is inserted, also those the test above leaves out, so that etatLocal has to reject
    // them by itself.
    Row r = v.toVariantMap();
    r.insert("iu", QStringLiteral("V%1").arg(++n));
    r.insert("idm", "M1");
    semis(db).insert(QStringLiteral("ventes"), r);
  }
  for (const QJsonObject& p : paiements) {
    if (plafonds::compte(dette().tirages, p) && plafonds::chose(dette().tirages, p) == QLatin1String("F1"))
      serveur.tire[plafonds::devise(dette().tirages, p)] += plafonds::centimes(dette().tirages, p);
    Row r = p.toVariantMap();
    r.insert("iu", QStringLiteral("J%1").arg(++n));
    r.insert("idm", "M1");
    // Named so that it lives until the insert below is done; an unnamed temporary would end on its
    // own line.
    const proprietaires::PorteeEssai essai;
    db->insert(QStringLiteral("journaliers"), r);
  }
  const plafonds::Etat poste = plafonds::etatLocal(*db, dette(), QStringLiteral("M1"), QStringLiteral("F1"));
  // The whole hashes are compared, so a currency present on one side only fails the test, even
  // with a sum of zero.
  EXPECT_EQ(poste.plafond, serveur.plafond);
  EXPECT_EQ(poste.tire, serveur.tire);
  EXPECT_EQ(serveur.plafond.value("FC"), 5795000 + 10990 + 99900);
  EXPECT_EQ(serveur.tire.value("FC"), 5795000);
  EXPECT_EQ(serveur.tire.value("USD"), 500);
}

// A product's stock in one branch: the journal signed by its operation, the sold lines that count; the
// device's statement and the server's reading of each row agree on every row.
TEST_F(PlafondsBase, LeStockSeLitPareilSurLePosteEtAuServeur) {
  const plafonds::Plafond& stock = *plafonds::parNom(QString::fromLatin1(plafonds::kStockProduit));
  // For branch S1 this gives 10 + 5.5 - 2 - 1 = 12.5, held as 1250 hundredths.
  const QList<QJsonObject> journal{
      {{"operation", "Report initial"}, {"qte", 10.0}, {"status", "0"}},
      {{"operation", "Entree"}, {"qte", 5.5}, {"status", "0"}},
      {{"operation", "Sortie"}, {"qte", 2.0}, {"status", "0"}},
      {{"operation", "Transfert"}, {"qte", 1.0}, {"status", "0"}},
      {{"operation", "Entree"}, {"qte", 100.0}, {"status", "1"}},    // deleted
      {{"operation", "Correction"}, {"qte", 7.0}, {"status", "0"}},  // no known sense: nothing
      {{"operation", "Entree"}, {"qte", 50.0}, {"status", "0"}, {"id_suc", "S2"}},
  };
  // Only the first two count, 3 + 1.25 = 4.25. Each other line differs from a counted one by a
  // single field, so a failure points to the rule that broke.
  const QList<QJsonObject> ventes{
      {{"qte", 3.0}, {"status", "0"}, {"nature", "Produit"}},
      {{"qte", 1.25}, {"status", "5"}, {"nature", "Produit"}, {"vendre_sans_stock", "non"}},
      {{"qte", 4.0}, {"status", "3"}, {"nature", "Produit"}},  // still in a basket
      {{"qte", 4.0}, {"status", "1"}, {"nature", "Produit"}},
      {{"qte", 4.0}, {"status", "refuse"}, {"nature", "Produit"}},
      {{"qte", 4.0}, {"status", "0"}, {"nature", "Service"}},
      {{"qte", 4.0}, {"status", "0"}, {"nature", "Produit"}, {"vendre_sans_stock", "oui"}},
      {{"qte", 4.0}, {"status", "0"}, {"nature", "Produit"}, {"vente_stock_insuffisant", "oui"}},
      {{"qte", 4.0}, {"status", "0"}, {"nature", "Produit"}, {"id_suc", "S2"}},
  };
  plafonds::Etat serveur;
  int n = 0;
  // Takes the object by value because it completes it before both readings. The sum to fill is
  // passed in, as journal rows feed the ceiling and sales the draws.
  const auto ranger = [&](const char* table, const plafonds::Lignes& l, QJsonObject o,
                          QHash<QString, qint64>& s) {
    // Only a row that names no branch gets S1; the S2 rows keep theirs and so fall outside the
    // thing "S1/222", which is branch then barcode.
    if (!o.contains("id_suc")) o.insert("id_suc", "S1");
    o.insert("barcode", "222");
    if (plafonds::compte(l, o) && plafonds::chose(l, o) == QLatin1String("S1/222"))
      s[plafonds::devise(l, o)] += plafonds::centimes(l, o);
    Row r = o.toVariantMap();
    r.insert("iu", QStringLiteral("L%1").arg(++n));
    r.insert("idm", "M1");
    semis(db).insert(QString::fromLatin1(table), r);
  };
  for (const QJsonObject& j : journal) ranger("entre_sorties", stock.plafond, j, serveur.plafond);
  for (const QJsonObject& v : ventes) ranger("ventes", stock.tirages, v, serveur.tire);
  const plafonds::Etat poste =
      plafonds::etatLocal(*db, stock, QStringLiteral("M1"), QStringLiteral("S1/222"));
  EXPECT_EQ(poste.plafond, serveur.plafond);
  EXPECT_EQ(poste.tire, serveur.tire);
  // Stock has no currency, so its sums sit under the empty key.
  EXPECT_EQ(serveur.plafond.value(QString()), 1000 + 550 - 200 - 100);
  EXPECT_EQ(serveur.tire.value(QString()), 300 + 125);
  // 1250 - 425 leaves 825: asking for 826 is refused with the rest shown as 8,25, while 825 gives
  // an empty text, which means accepted.
  EXPECT_EQ(plafonds::refus(stock, serveur, {}, 826, QStringLiteral("Article 222")),
            QStringLiteral("Vente refusée : le stock ne suffit plus pour « Article 222 » (reste : 8,25)"));
  EXPECT_EQ(plafonds::refus(stock, serveur, {}, 825), QString()) << "the last unit's hundredth still fits";
}

// What still fits, in whole cents per currency: the limit itself fits, a cent more does not, and a
// currency the ceiling does not hold is not judged.
TEST(Plafonds, UnTirageTientDansLePlafondAuCentimePres) {
  // Leaves 5795000 - 4800000 = 995000 cents, the 9950 FC named in the refusal.
  const plafonds::Etat e{.plafond = {{"FC", 5795000}}, .tire = {{"FC", 4800000}}};
  struct Cas {
    const char* devise;
    qint64 demande;
    bool refuse;
  };
  for (const Cas& c : {Cas{"FC", 995000, false}, Cas{"fc", 995000, false}, Cas{"FC", 995001, true},
                       Cas{"FC", 6785000, true}, Cas{"USD", 100000000, false}}) {
    const QString non = plafonds::refus(dette(), e, QString::fromLatin1(c.devise), c.demande);
    EXPECT_EQ(!non.isEmpty(), c.refuse) << c.devise << ' ' << c.demande;
    if (c.refuse) {
      EXPECT_EQ(non, QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur la facture (reste : ") +
                         montants::formatMontant(9950, QStringLiteral("FC")) + QLatin1Char(')'));
    }
  }
  EXPECT_FALSE(plafonds::disponible(e, QStringLiteral("USD")));
  // 100 - 300 would be -200; the answer stops at 0.
  EXPECT_EQ(plafonds::disponible({.plafond = {{"FC", 100}}, .tire = {{"FC", 300}}}, QStringLiteral("FC")), 0)
      << "already beyond: nothing left, never below";
}

// Points are shared to the ten-thousandth: three shares of 0,3333 hold 0,9999 points, which a payment
// may spend whole, counted alike by the device's statement and the server's reading of a row.
TEST_F(PlafondsBase, DesPointsSeComptentALeurDerniereDecimale) {
  const plafonds::Plafond& points = *plafonds::parNom(QStringLiteral("points_fidelite"));
  // Gains count with status 5 as with 0. The undone payment must draw nothing, or the 0.9999
  // points could not be spent whole at the end.
  const QList<QJsonObject> lignes{
      {{"type", "Entree"}, {"point", 0.3333}, {"status", "5"}, {"compte_iu", "C1"}},
      {{"type", "Entree"}, {"point", 0.3333}, {"status", "0"}, {"compte_iu", "C1"}},
      {{"type", "Entree"}, {"point", 0.3333}, {"status", "0"}, {"compte_iu", "C1"}},
      {{"type", "Entree"}, {"point", 50.0}, {"status", "1"}, {"compte_iu", "C1"}},  // a gain taken back
      {{"type", "Sortie"}, {"point", 0.5}, {"status", "1"}, {"compte_iu", "C1"}},   // a payment undone
      {{"type", "Entree"}, {"point", 7.0}, {"status", "0"}, {"compte_iu", "C2"}},
  };
  plafonds::Etat serveur;
  int n = 0;
  for (const QJsonObject& l : lignes) {
    // Gains and payments share one table, so each row of the account is tried against both sides
    // of the declaration.
    if (plafonds::chose(points.plafond, l) == QLatin1String("C1")) {
      if (plafonds::compte(points.plafond, l)) serveur.plafond[{}] += plafonds::centimes(points.plafond, l);
      if (plafonds::compte(points.tirages, l)) serveur.tire[{}] += plafonds::centimes(points.tirages, l);
    }
    Row r = l.toVariantMap();
    r.insert("iu", QStringLiteral("G%1").arg(++n));
    r.insert("idm", "M1");
    const proprietaires::PorteeEssai essai;
    db->insert(QStringLiteral("gestion_fidelite"), r);
  }
  const plafonds::Etat poste = plafonds::etatLocal(*db, points, QStringLiteral("M1"), QStringLiteral("C1"));
  EXPECT_EQ(poste.plafond, serveur.plafond);
  EXPECT_EQ(poste.tire, serveur.tire);
  // 3 x 3333 = 9999. Rounded to hundredths, each share would be 0.33 and the account would hold
  // only 0.99.
  EXPECT_EQ(poste.plafond.value({}), 9999);
  EXPECT_EQ(plafonds::refus(points, poste, {}, plafonds::unites(points.tirages, 0.9999)), QString());
  // One point is 10000 units, a single unit more than the account holds, so it is refused.
  EXPECT_EQ(plafonds::refus(points, poste, {}, plafonds::unites(points.tirages, 1)),
            QStringLiteral("Paiement refusé : il dépasse les points du compte de fidélité (reste : 0,9999 "
                           "points)"));
}

}  // namespace
}  // namespace testPlafonds
