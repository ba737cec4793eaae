/*
 * Checks the amounts that the statistics service computes from the local database, and how the
 * same figures are read from JSON. The tests seed rows with plain SQL, run the calculation for one
 * firm, branch, sector and day, then compare the formatted texts. Deleted rows, other days and
 * missing currencies are mixed in, so a lost filter changes a figure. Where stock is moved through
 * the ledger, the stock service has to recompute the quantities before the products' value is
 * read.
 */
#include <functional>

#include "accueil/dashboard_stats_service.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/montants.h"
#include "core/proprietaires.h"
#include "stock/stock_service.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {

// Passed to the calculation as its day and written as a literal in the seeded rows, which keeps
// the results independent of the clock. Both must change together.
const QString kJourChiffres = QStringLiteral("2026-03-10");

class ChiffresAccueil : public TestDonnees {
 protected:
  // The executor is fetched after the base has been made ready, because the helpers below write
  // and read through it.
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
  }
  void sql(const char* s) { semis(db).execute(QString::fromUtf8(s)); }
  // Defaults give a shop with both rights granted. An empty idSuc takes in the firm's branches
  // together, and FC is the currency used where nothing else gives one.
  DashboardStats calculer(const QString& idSuc, const char* secteur = "BOUTIQUE", const char* rapport = "oui",
                          const char* jour = "oui") {
    return DashboardStatsService::calculerLocal(*db, QStringLiteral("M1"), idSuc, QString::fromUtf8(secteur),
                                                QString::fromUtf8(rapport), QString::fromUtf8(jour),
                                                QStringLiteral("FC"), kJourChiffres);
  }
  // Two branches, two currencies, a deleted row and rows without currency.
  void semer() {
    // For S1 this makes 10 x 2 = 20 USD and 100 x 1 = 100 FC. The deleted row would add 8 991 FC
    // if it slipped in. Barcode A sits in three branches, so matching entries to products by
    // barcode alone would triple its entry.
    sql("INSERT INTO produits (barcode, pv, qte, devise, idm, id_suc, status) VALUES "
        "('A', 10, 2, 'USD', 'M1', 'S1', 0), ('A', 10, 1, 'USD', 'M1', 'S2', 0), "
        "('A', 10, 0, 'USD', 'M1', 'S3', 0), ('B', 100, 1, 'FC', 'M1', 'S1', 0), "
        "('C', 999, 9, 'FC', 'M1', 'S1', 1)");
    {
      // The guard lives until the end of this block. In these tests, inserts into entre_sorties,
      // ventes and journaliers are made while one is alive; a new seed for those tables belongs
      // inside such a block too.
      const proprietaires::PorteeEssai essai;
      // Of the three movements, the entry of 10 at 2 is the one that counts, for 20 USD: the
      // second is an exit and the third is dated the day before.
      sql("INSERT INTO entre_sorties (barcode, operation, pa, qte, date_operation, idm, id_suc, status) "
          "VALUES "
          "('A', 'Entree', 2, 10, '2026-03-10', 'M1', 'S1', '0'), "
          "('A', 'Sortie', 2, 4, '2026-03-10', 'M1', 'S1', '0'), "
          "('A', 'Entree', 2, 7, '2026-03-09', 'M1', 'S1', '0')");
      // The first sale brings 10 - 1 of discount = 9 USD, with a margin of 9 - 6 = 3. The second
      // has neither currency nor qte_vente and counts as 100 FC, margin 30. The third is deleted.
      sql("INSERT INTO ventes (pv, qte, qte_vente, remise, tva, tot_pv, tot_pa, devise, date_operation, idm, "
          "id_suc, "
          "status) VALUES (5, 2, 0, 1, 0, 10, 6, 'USD', '2026-03-10', 'M1', 'S1', '0'), "
          "(100, 1, NULL, 0, 0, 100, 70, NULL, '2026-03-10', 'M1', 'S2', '0'), "
          "(50, 1, 0, 0, 0, 50, 10, 'USD', '2026-03-10', 'M1', 'S1', '1')");
      // Money received outside a sale line: it joins the sales, 9 + 50 = 59 USD, but leaves the
      // margin at 3.
      sql("INSERT INTO journaliers (montant, devise, date_operation, idm, id_suc, status) VALUES "
          "(50, 'USD', '2026-03-10', 'M1', 'S1', '0')");
    }
    // Created if missing, so the seeding works whether or not the prepared base already has this
    // table.
    sql("CREATE TABLE IF NOT EXISTS biens (id INTEGER PRIMARY KEY, valeur REAL, devise TEXT, idm TEXT, "
        "id_suc TEXT, status TEXT)");
    sql("INSERT INTO biens (valeur, devise, idm, id_suc, status) VALUES (200, 'USD', 'M1', 'S1', '0'), "
        "(50000, 'FC', 'M1', 'S1', '0'), (999, 'USD', 'M1', 'S1', '1')");
    // The expense without a currency is counted in FC. The one in EUR has no income facing it,
    // which gives the balance a currency that is purely negative.
    sql("INSERT INTO depenses (montant, devise, date_operation, idm, id_suc, status) VALUES "
        "(30, NULL, '2026-03-10', 'M1', 'S1', '0'), (5, 'EUR', '2026-03-10', 'M1', 'S2', '0')");
  }
  // Borrowed from the database service and fetched again in each SetUp; the fixture does not
  // delete it.
  Executor* db = nullptr;
};

TEST_F(ChiffresAccueil, FiguresDeToutesLesSuccursales) {
  semer();
  const DashboardStats s = calculer({});
  // One entry of 10 at 2 for a product held in three branches counts once.
  EXPECT_EQ(s.total_entrees, QStringLiteral("20,00\u00a0USD"));
  // One line per currency, FC first. Amounts are not converted or added across currencies.
  EXPECT_EQ(s.total_ventes, QStringLiteral("100,00\u00a0FC\n59,00\u00a0USD"));
  EXPECT_EQ(s.total_benefices, QStringLiteral("30,00\u00a0FC\n3,00\u00a0USD"));
  EXPECT_EQ(s.total_depenses, QStringLiteral("FC: 30,00\nEUR: 5,00"));
  // Goods let in two currencies: two sums, never one.
  EXPECT_EQ(s.total_biens, "FC: " + montants::formatFr(50000) + "\nUSD: " + montants::formatFr(200));
  // The balance is money received less expenses, currency by currency: 100 - 30 = 70 FC, 59 - 0 =
  // 59 USD, 0 - 5 = -5 EUR. The first two lines are compared by their beginning, leaving what
  // follows the amount unchecked.
  const QStringList solde = s.solde_tresorerie.split(QLatin1Char('\n'));
  ASSERT_EQ(solde.size(), 3);
  EXPECT_TRUE(solde[0].startsWith(QStringLiteral("FC: 70,00")));
  EXPECT_TRUE(solde[1].startsWith(QStringLiteral("USD: 59,00")));
  EXPECT_EQ(solde[2], QStringLiteral("EUR: -5,00"));
}

TEST_F(ChiffresAccueil, FiltreDeBrancheEtDroits) {
  semer();
  // Narrowed to S1, the sales lose their FC line and the expenses their EUR line, since those rows
  // belong to S2.
  const DashboardStats s1 = calculer(QStringLiteral("S1"));
  EXPECT_EQ(s1.total_produits, QStringLiteral("100,00\u00a0FC\n20,00\u00a0USD"));
  EXPECT_EQ(s1.total_ventes, QStringLiteral("59,00\u00a0USD"));
  EXPECT_EQ(s1.total_depenses, QStringLiteral("FC: 30,00"));

  // Without the report right but with the day's right, the stock value is masked by a dash while
  // the day's sales stay readable. With both refused, the sales are masked too.
  const DashboardStats jour = calculer(QStringLiteral("S1"), "BOUTIQUE", "non", "oui");
  EXPECT_EQ(jour.total_produits, QStringLiteral("-"));
  EXPECT_EQ(jour.total_ventes, QStringLiteral("59,00\u00a0USD"));
  const DashboardStats rien = calculer(QStringLiteral("S1"), "BOUTIQUE", "non", "non");
  EXPECT_EQ(rien.total_ventes, QStringLiteral("-"));

  // A branch without rows reads zero in the requested currency. The dash is kept for a figure the
  // user may not see, so the two cases stay distinct.
  const DashboardStats vide = calculer(QStringLiteral("S9"));
  EXPECT_EQ(vide.total_ventes, QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(vide.totaux_tresorerie, QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(vide.solde_tresorerie, QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(vide.total_depenses, QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(vide.total_biens, QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(vide.total_entrees, QStringLiteral("0,00\u00a0FC"));
}

TEST_F(ChiffresAccueil, RequeteEnEchecRetombeSeule) {
  semer();
  // With its table gone the expenses query fails. That figure alone falls back to zero, the others
  // keep their values, and the failure leaves a line in the journal.
  sql("DROP TABLE depenses");
  // Set up before the calculation, so that the line written during it is caught.
  CaptureJournal journal;
  const DashboardStats s = calculer({});
  EXPECT_EQ(s.total_depenses, QStringLiteral("0,00\u00a0FC"));
  EXPECT_EQ(s.total_entrees, QStringLiteral("20,00\u00a0USD"));
  EXPECT_EQ(s.total_ventes, QStringLiteral("100,00\u00a0FC\n59,00\u00a0USD"));
  EXPECT_TRUE(journal.contient(QStringLiteral("Dashboard offline — stat ignorée: ")));
}

TEST_F(ChiffresAccueil, TauxAbsenceEcole) {
  // Ten enrolled pupils: the number of presences expected for one school day.
  for (int i = 0; i < 10; ++i) sql("INSERT INTO apprenants (idm, id_suc, status) VALUES ('M1', 'S1', 0)");
  // Present pupil-day pairs: days 1 to 4, `parJour` pupils each day.
  auto presences = [&](QList<int> parJour) {
    // The table is emptied first, so each case starts without the rows of the former one.
    sql("DELETE FROM presences_ecole");
    // Pupil k is present on day j + 1. The date is built with a single digit after the zero, so a
    // case can hold nine days at most.
    for (int j = 0; j < parJour.size(); ++j)
      for (int k = 0; k < parJour[j]; ++k)
        semis(db).execute(
            QStringLiteral("INSERT INTO presences_ecole (matricule, date_presence, heure_arrivee, idm, "
                           "id_suc, status) VALUES (?, ?, '08:00', 'M1', 'S1', '0')"),
            {QStringLiteral("E%1").arg(k), QStringLiteral("2026-03-0%1").arg(j + 1)});
    // Rows that count for nothing: a repeated pair, no arrival, last month, deleted.
    if (!parJour.isEmpty())
      sql("INSERT INTO presences_ecole (matricule, date_presence, heure_arrivee, idm, id_suc, status) VALUES "
          "('E0', '2026-03-01', '09:00', 'M1', 'S1', '0'), ('E1', '2026-03-08', '', 'M1', 'S1', '0'), "
          "('E2', '2026-02-04', '08:00', 'M1', 'S1', '0'), ('E3', '2026-03-09', '08:00', 'M1', 'S1', '1')");
  };
  // Absence is the missing share of pupils x days attended: 10 x 4 = 40 expected, 30 present,
  // hence 25%. No presence gives 0% with nothing to divide by. Fifteen a day exceeds the ten
  // enrolled and is held at 0% instead of going negative. In the last case the three days without
  // a presence are not school days, so 10 out of 10 gives 0%.
  const struct {
    QList<int> parJour;
    const char* taux;
  } cas[] = {{{10, 10, 5, 5}, "25%"}, {{}, "0%"}, {{15, 15, 15, 15}, "0%"}, {{10, 0, 0, 0}, "0%"}};
  for (const auto& c : cas) {
    presences(c.parJour);
    EXPECT_EQ(calculer(QStringLiteral("S1"), "ECOLE").taux_absence_mois, QString::fromUtf8(c.taux))
        << c.parJour.size();
  }
}

// One branch's day, event after event: each tile counts what it says. Produits is the stock at selling
// price (the engine's figure, which sales lower), Stock the day's entries of live products, Ventes the
// money received, Bénéfices the margin of the goods sold, paid or on credit.
TEST_F(ChiffresAccueil, ChaqueTuileCompteCeQu_elleDitAuFilDeLaJournee) {
  // Quantities start at 0, so the stock seen later comes from movements alone. One unit of Riz
  // leaves a margin of 10 - 6 = 4.
  sql("INSERT INTO produits (produit, barcode, pa, pv, qte, devise, nature, idm, id_suc, status) VALUES "
      "('Riz', 'A', 6, 10, 0, 'FC', 'Produit', 'M1', 'S1', 0), "
      "('Huile', 'B', 100, 150, 0, 'FC', 'Produit', 'M1', 'S1', 0), "
      "('Savon', 'C', 50, 80, 0, 'FC', 'Produit', 'M1', 'S1', 0)");
  // Inserting a movement does not by itself bring the quantity up to date here; the products'
  // value is right once the three barcodes have been recomputed.
  auto stock = [&] {
    for (const char* b : {"A", "B", "C"})
      StockService::recomputeProduit(*db, QString::fromLatin1(b), QStringLiteral("S1"), QStringLiteral("M1"));
  };
  // One quantity fills the line and both its totals through ?1, which keeps them consistent: 6
  // gives 60 sold and 36 of cost. The status tells a paid sale, "0", from a credit one, "5".
  auto vendre = [&](double qte, const char* statut) {
    {
      const proprietaires::PorteeEssai essai;
      semis(db).execute(
          QStringLiteral("INSERT INTO ventes (produit, barcode, pv, pa, qte, tot_pv, tot_pa, remise, tva, "
                         "devise, nature, date_operation, idm, id_suc, status) VALUES ('Riz', 'A', 10, 6, "
                         "?1, 10 * ?1, 6 * ?1, 0, 0, 'FC', 'Produit', '2026-03-10', 'M1', 'S1', ?2)"),
          {qte, QString::fromLatin1(statut)});
    }
    stock();
  };
  // The events add up: each starts from the rows left by the one before, so they cannot be
  // reordered or run alone. The expected texts describe the state once the event is done.
  const struct {
    const char* evenement;
    std::function<void()> faire;
    const char *produits, *entrees, *ventes, *benefices;
  } journee[] = {
      {"entrées du matin",
       [&] {
         {
           const proprietaires::PorteeEssai essai;
           // Stock at selling price: 20 x 10 + 3 x 150 + 5 x 80 = 1 050. Entries at purchase
           // price: 20 x 6 + 3 x 100 + 5 x 50 = 670.
           sql("INSERT INTO entre_sorties (barcode, operation, pa, qte, date_operation, idm, id_suc, status) "
               "VALUES ('A', 'Entree', 6, 20, '2026-03-10', 'M1', 'S1', '0'), "
               "('B', 'Entree', 100, 3, '2026-03-10', 'M1', 'S1', '0'), "
               "('C', 'Entree', 50, 5, '2026-03-10', 'M1', 'S1', '0')");
         }
         stock();
       },
       "1\u202F050,00\u00a0FC", "670,00\u00a0FC", "0,00\u00a0FC", "0,00\u00a0FC"},
      // Deleting a product takes its stock out with a movement of its own.
      {"produit supprimé",
       [&] {
         {
           const proprietaires::PorteeEssai essai;
           sql("INSERT INTO entre_sorties (barcode, operation, pa, qte, date_operation, idm, id_suc, status) "
               "VALUES ('C', 'Sortie', 50, 5, '2026-03-10', 'M1', 'S1', '0')");
         }
         // Once the product is deleted, its morning entry leaves the entries as well: 670 - 250 =
         // 420. The stock loses 5 x 80 and falls to 650.
         sql("UPDATE produits SET status = '1' WHERE barcode = 'C'");
         stock();
       },
       "650,00\u00a0FC", "420,00\u00a0FC", "0,00\u00a0FC", "0,00\u00a0FC"},
      {"vente payée de 6", [&] { vendre(6, "0"); }, "590,00\u00a0FC", "420,00\u00a0FC", "60,00\u00a0FC",
       "24,00\u00a0FC"},
      {"vente à crédit de 2", [&] { vendre(2, "5"); }, "570,00\u00a0FC", "420,00\u00a0FC", "60,00\u00a0FC",
       "32,00\u00a0FC"},
      {"crédit remboursé",
       [&] {
         const proprietaires::PorteeEssai essai;
         // The 20 repays the credit sale of 2 x 10 and lifts the money received from 60 to 80. The
         // margin was counted at the time of sale and stays at 32. No goods move, so the stock is
         // not recomputed.
         sql("INSERT INTO journaliers (montant, devise, date_operation, idm, id_suc, status) VALUES "
             "(20, 'FC', '2026-03-10', 'M1', 'S1', '0')");
       },
       "570,00\u00a0FC", "420,00\u00a0FC", "80,00\u00a0FC", "32,00\u00a0FC"},
  };
  // The trace names the event in any failure below. For the paid sale, 14 x 10 + 450 = 590 of
  // stock and 6 x 4 = 24 of margin; the credit sale then takes stock to 570 and margin to 32
  // without touching the money received.
  for (const auto& e : journee) {
    SCOPED_TRACE(e.evenement);
    e.faire();
    const DashboardStats s = calculer(QStringLiteral("S1"));
    EXPECT_EQ(s.total_produits, QString::fromUtf8(e.produits));
    EXPECT_EQ(s.total_entrees, QString::fromUtf8(e.entrees));
    EXPECT_EQ(s.total_ventes, QString::fromUtf8(e.ventes));
    EXPECT_EQ(s.total_benefices, QString::fromUtf8(e.benefices));
  }
}

TEST(ChiffresJson, DefautsEtValeurNonTexte) {
  // An empty object is accepted: each absent key keeps its field's default, which is a dash for
  // amounts such as Produits and "0%" for the rate.
  const DashboardStats d = DashboardStats::fromJson({});
  EXPECT_EQ(d.total_produits, QStringLiteral("-"));
  EXPECT_EQ(d.taux_absence_mois, QStringLiteral("0%"));
  // A JSON null is treated like an absent key, so total_tables keeps "0".
  const DashboardStats s = DashboardStats::fromJson({{QStringLiteral("total_clients"), QStringLiteral("7")},
                                                     {QStringLiteral("total_tables"), QJsonValue()}});
  EXPECT_EQ(s.total_clients, QStringLiteral("7"));
  EXPECT_EQ(s.total_tables, QStringLiteral("0"));
  // A number where text is expected throws instead of being converted. The online loading meets
  // this same case and falls back to the default figures.
  EXPECT_THROW(DashboardStats::fromJson({{QStringLiteral("total_clients"), 7}}), std::exception);
}

}  // namespace
