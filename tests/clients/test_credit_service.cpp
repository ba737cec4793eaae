/*
 * Checks how CreditService lists unpaid invoices, spreads a payment over them, keeps the
 * customer's row in step and takes articles back, on the local database and then through the test
 * server. Small helpers seed sales, payments and customer rows; the tests call the service and
 * read the tables back with SQL. The base fixture prepares the database, firm, user and exchange
 * rate, and a derived one seeds the same debt on both sides, where the internet_only preference
 * picks the side in use. Rows outlive a loop turn, so loops that seed them clear the tables or
 * number their invoices.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "clients/credit_service.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace creditServiceTest {

namespace {
// Seeds one sale line. Status "5" marks it as sold on credit; the tests pass "0" for a cash line
// and "1" for a removed one. Several calls with the same invoice build one invoice of several
// lines.
void ligneCredit(const QString& facture, double totPv, const QVariantMap& champs = {}) {
  Row r{{"facture", facture}, {"idm", "M1"},     {"id_suc", "S1"}, {"status", "5"},
        {"client", "Kabila"}, {"tot_pv", totPv}, {"devise", "FC"}, {"date_operation", "2026-12-10"}};
  // Overrides come last, so a key in champs replaces the default of that name and an unknown key
  // adds a column: {"devise", "USD"} turns the FC line into a dollar line.
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance()).insert("ventes", r);
  }
}
// Seeds a payment that counts by default; status "1" makes it a cancelled one. No iu is passed,
// which keeps these rows apart from the JCR lines that payer() writes.
void paiement(const QString& facture, double montant, const QString& devise, const QString& status = "0") {
  const proprietaires::PorteeEssai essai;
  DatabaseService::instance().insert("journaliers", {{"facture", facture},
                                                     {"montant", montant},
                                                     {"devise", devise},
                                                     {"status", status},
                                                     {"idm", "M1"},
                                                     {"client", "Kabila"}});
}
// Seeds the customer's row. The remaining debt comes first because it is what most cases vary, so
// fiche(100, 100, 30) means 100 owed, 100 bought and 30 paid. Nothing here makes the three amounts
// agree.
void fiche(double restant, double montant = 0, double paye = 0, const QString& client = "Kabila",
           const QString& idm = "M1") {
  const proprietaires::PorteeEssai essai;
  DatabaseService::instance().insert("clients", {{"client", client},
                                                 {"idm", idm},
                                                 {"montant", montant},
                                                 {"montant_paye", paye},
                                                 {"montant_restant", restant},
                                                 {"devise", "FC"}});
}
// Reads the customer's row with the lowest id. value(0) gives an empty Row when the customer has
// none, so a missing row reads as 0 or "" in the checks instead of stopping the test.
Row ficheLue(const QString& client = "Kabila") {
  return DatabaseService::instance()
      .rawQuery("SELECT * FROM clients WHERE client = ? ORDER BY id LIMIT 1", {client})
      .value(0);
}
// Counts the payment lines written by the service, told apart by the JCR prefix of their iu.
// Payments seeded by paiement() are not meant to be counted.
int nombreJournaliers() {
  return DatabaseService::instance()
      .rawQuery("SELECT COUNT(*) AS n FROM journaliers WHERE iu LIKE 'JCR%'")
      .first()["n"]
      .toInt();
}
// Flattens the allocations of a payment answer to "invoice:amount:new remainder", in the order
// they were made. One list comparison then checks order, split and remainders together: 150 paid
// on two debts of 100 gives "FEV:100:0", "MAR:50:50".
QStringList enTexte(const Row& resultat) {
  QStringList s;
  for (const QVariant& v : resultat["allocations"].toList()) {
    const Row a = v.toMap();
    s << QStringLiteral("%1:%2:%3")
             .arg(a["facture"].toString())
             .arg(a["montant"].toDouble())
             .arg(a["nouveau_reste"].toDouble());
  }
  return s;
}
}  // namespace

// Shared ground for the tests: firm M1, branch S1 and a rate of 2500 francs to the dollar, which
// the worked amounts below rely on.
class Credit : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // The name and email set here come back in the user and iduser columns of the payment lines,
    // and idsuc in id_suc.
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Agent", "email=agent@x.cd", "taux=2500"});
  }
  void TearDown() override {
    // The clock is shared by the whole process. A test that froze it would otherwise pass its date
    // on to the next one.
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // A new service is built per call, so whatever carries over between two calls sits in the
  // database, the preferences or the server.
  static Rows factures(const QString& client = "Kabila") {
    CreditService s;
    return attendre(s.facturesNonSoldees(client));
  }
  // Pays for Kabila in cash. The arguments are reordered to put the amount first; an empty cible
  // lets the service choose the invoices, and an empty ref leaves the payment without a caller's
  // reference.
  static Row payer(double montant, const QString& cible = {}, const QString& ref = {},
                   const QString& devise = "FC") {
    CreditService s;
    return attendre(s.payer("Kabila", devise, cible, "Cash", ref, montant));
  }
};

TEST_F(Credit, FacturesNonSoldeesLocales) {
  // Tax is added and discount taken off: 5000 + 500 - 1000 = 4500 still owed.
  ligneCredit("F2", 5000, {{"date_operation", "2026-12-12"}, {"tva", 500}, {"remise", 1000}});
  ligneCredit("F1", 10000, {{"date_operation", "2026-12-01"}});
  ligneCredit("F1", 4, {{"devise", "USD"}, {"status", "0"}});  // cash line of a credit invoice
  ligneCredit("F3", 2000);                                     // paid off
  ligneCredit("F4", 3000, {{"status", "0"}});                  // no credit line
  ligneCredit("F5", 3000, {{"status", "1"}});                  // removed
  ligneCredit("F7", 3000, {{"delete_time", "2026-12-11T10:00:00"}});
  ligneCredit("F6", 3000, {{"client", "Autre"}});
  paiement("F1", 1, "USD");
  paiement("F1", 999999, "FC", "1");  // cancelled payment
  // A payment with no currency counts in the pivot, so these 2000 settle F3 and drop it from the
  // list.
  paiement("F3", 2000, "");
  // The name is padded with spaces to show that it is trimmed before the search.
  const Rows r = factures(" Kabila ");
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0]["facture"].toString(), "F1");
  // F1 adds its two lines in the pivot: 10000 FC + 4 USD x 2500 = 20000. The 1 USD payment takes
  // off 2500, which leaves 17500; the cancelled 999999 takes off nothing.
  EXPECT_DOUBLE_EQ(r[0]["total"].toDouble(), 20000);
  EXPECT_DOUBLE_EQ(r[0]["paye"].toDouble(), 2500);
  EXPECT_DOUBLE_EQ(r[0]["reste"].toDouble(), 17500);
  EXPECT_EQ(r[0]["devise"].toString(), "FC");
  // The invoice's date is that of its 1 December line, although its cash line carries the default
  // 10 December. That date also puts F1 ahead of F2, which was seeded first.
  EXPECT_EQ(r[0]["date"].toString(), "2026-12-01");
  EXPECT_EQ(r[1]["facture"].toString(), "F2");
  EXPECT_DOUBLE_EQ(r[1]["reste"].toDouble(), 4500);

  PreferencesStore::instance().setString("devise", "USD");
  // With dollars as pivot the same rows are converted the other way: 10000 / 2500 + 4 = 8 USD,
  // less 1 USD paid, leaves 7.
  EXPECT_DOUBLE_EQ(factures()[0]["reste"].toDouble(), 7);
  EXPECT_TRUE(factures("  ").isEmpty());
}

// Pins the half-cent threshold under which an invoice counts as settled, and the way cash lines
// enter the total of an invoice that also has a credit line.
TEST_F(Credit, SeuilsEtFacturesMixtes) {
  struct Cas {
    const char* nom;
    double credit, comptant, paye;
    bool listee;
    double total, reste;
  };
  // In the mixed case the cash part is in the total and also has its own payment: 60 + 40 = 100,
  // less 40 paid, leaves the 60 sold on credit. With a cash line alone the invoice is not listed,
  // even with no payment recorded.
  const Cas cas[] = {
      {"payée à 0,005 près", 100, 0, 99.995, false, 0, 0},
      {"reste 0,02", 100, 0, 99.98, true, 100, 0.02},
      {"mixte 60 à crédit + 40 payés", 60, 40, 40, true, 100, 60},
      {"sans ligne à crédit", 0, 100, 0, false, 0, 0},
  };
  int n = 0;
  for (const Cas& c : cas) {
    // Rows of earlier cases stay in the tables, so a new invoice number per turn (X1, X2...) keeps
    // the amounts of one case out of the next.
    const QString f = QStringLiteral("X%1").arg(++n);
    if (c.credit > 0) ligneCredit(f, c.credit);
    if (c.comptant > 0) ligneCredit(f, c.comptant, {{"status", "0"}});
    if (c.paye > 0) paiement(f, c.paye, "FC");
    // Stays empty when the invoice is not listed, which is what the first check compares with
    // listee.
    Row trouvee;
    for (const Row& r : factures())
      if (r["facture"] == f) trouvee = r;
    EXPECT_EQ(!trouvee.isEmpty(), c.listee) << c.nom;
    if (!c.listee) continue;
    EXPECT_NEAR(trouvee["total"].toDouble(), c.total, 1e-9) << c.nom;
    EXPECT_NEAR(trouvee["reste"].toDouble(), c.reste, 1e-9) << c.nom;
  }
}

// Covers conversion to the pivot in both directions, and what happens when the currency, the pivot
// or the rate is empty or cannot be used.
TEST_F(Credit, ConversionsEtTaux) {
  struct Cas {
    const char* pivot;
    const char* taux;
    const char* devise;
    double montant, attendu;
  };
  // 10 USD at 2300 give 23000 FC, and 23000 FC give 10 USD. FCFA is treated as the franc, "usd" as
  // USD, an empty pivot as FC and an empty currency as the pivot itself. Rates of "1", "" and
  // "abc" fall back to 2300, while a decimal comma is read: 2 x 2500.5 = 5001.
  const Cas cas[] = {
      {"FC", "2300", "USD", 10, 23000}, {"FC", "2300", "FCFA", 10, 10},   {"USD", "2300", "FC", 23000, 10},
      {"", "2300", "usd", 10, 23000},   {"FC", "1", "USD", 1, 2300},      {"FC", "", "USD", 1, 2300},
      {"FC", "abc", "USD", 1, 2300},    {"FC", "2500,5", "USD", 2, 5001}, {"USD", "2300", "", 5, 5},
  };
  for (const Cas& c : cas) {
    PreferencesStore::instance().setString("devise", c.pivot);
    PreferencesStore::instance().setString("taux", c.taux);
    CreditService s;
    EXPECT_DOUBLE_EQ(s.convertirVersPivot(c.devise, c.montant), c.attendu)
        << c.pivot << " " << c.taux << " " << c.devise;
  }
  // The last case left USD in the preferences, and a service built afterwards reads it from there.
  EXPECT_EQ(CreditService().pivotCourant(), "USD");
}

// Follows a payment through its split: the target invoice if one is named, then the others from
// oldest to newest, then debt that no invoice explains. What is left after that is reported as not
// allocated.
TEST_F(Credit, AllocationOrdreCibleEtSurplus) {
  struct Cas {
    const char* nom;
    double restantFiche, montant;
    const char* cible;
    QStringList allocations;
    double alloue, nonAlloue, restantApres;
    const char* statut;
  };
  // In the earlier-debt case the customer's row says 450 and the invoices explain 200, so 250 is
  // older debt. Paying 350 settles both invoices, puts 150 on the older debt and leaves 100. In
  // the surplus case 500 meets 200 of debt, and the other 300 comes back unallocated.
  const Cas cas[] = {
      {"la plus ancienne d'abord", 200, 150, "", {"FEV:100:0", "MAR:50:50"}, 150, 0, 50, "encours"},
      {"la cible d'abord", 200, 150, "MAR", {"MAR:100:0", "FEV:50:50"}, 150, 0, 50, "encours"},
      {"surplus sans ligne", 200, 500, "", {"FEV:100:0", "MAR:100:0"}, 200, 300, 0, "clos"},
      {"dette antérieure",
       450,
       350,
       "",
       {"FEV:100:0", "MAR:100:0", "(dette antérieure):150:100"},
       350,
       0,
       100,
       "encours"},
      {"moins d'un demi-centime n'écrit rien", 200, 0.004, "", {}, 0, 0.004, 200, "0"},
  };
  // Every case starts from empty sales, payments and customers; a leftover payment would lower the
  // remainders of the next one.
  for (const Cas& c : cas) {
    {
      const proprietaires::PorteeEssai essai;
      semis(DatabaseService::instance()).execute("DELETE FROM ventes");
      DatabaseService::instance().execute("DELETE FROM journaliers");
      DatabaseService::instance().execute("DELETE FROM clients");
    }
    // The newer invoice is seeded first, so a split by insertion order would fail the oldest-first
    // case.
    ligneCredit("MAR", 100, {{"date_operation", "2024-03-01"}});
    ligneCredit("FEV", 100, {{"date_operation", "2024-02-15"}});
    fiche(c.restantFiche, c.restantFiche);
    const Row r = payer(c.montant, c.cible);
    EXPECT_EQ(enTexte(r), c.allocations) << c.nom;
    EXPECT_NEAR(r["alloue"].toDouble(), c.alloue, 1e-9) << c.nom;
    EXPECT_NEAR(r["reste_non_alloue"].toDouble(), c.nonAlloue, 1e-9) << c.nom;
    // One line is written per allocation, and none for a surplus: 500 paid on 200 of debt gives
    // two lines, not three.
    EXPECT_EQ(nombreJournaliers(), c.allocations.size()) << c.nom;
    EXPECT_NEAR(ficheLue()["montant_restant"].toDouble(), c.restantApres, 1e-9) << c.nom;
    EXPECT_EQ(ficheLue()["status_commande"].toString(), c.statut) << c.nom;
  }
  // The lines written: in the pivot, today's date, the user's names, earlier debt without invoice.
  const Rows lignes =
      DatabaseService::instance().rawQuery("SELECT * FROM journaliers WHERE iu LIKE 'JCR%' ORDER BY id");
  // The last case paid 0.004, which is under half a cent, so no line exists. Its two unpaid
  // invoices are still there and serve the payment below.
  EXPECT_TRUE(lignes.isEmpty());
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().execute("DELETE FROM clients");
  }
  fiche(450, 450);
  // 350 on a debt of 450 gives three lines again: FEV 100, MAR 100 and 150 of older debt.
  payer(350);
  const Rows ecrites = DatabaseService::instance().rawQuery("SELECT * FROM journaliers ORDER BY id");
  ASSERT_EQ(ecrites.size(), 3);
  // The text "(dette antérieure)" exists in the answer alone; the stored line has an empty invoice
  // number.
  EXPECT_EQ(ecrites[2]["facture"].toString(), "");
  for (const Row& l : ecrites) {
    EXPECT_EQ(l["devise"].toString(), "FC");
    EXPECT_EQ(l["user"].toString(), "Agent");
    EXPECT_EQ(l["iduser"].toString(), "agent@x.cd");
    EXPECT_EQ(l["id_suc"].toString(), "S1");
    EXPECT_EQ(l["etat"].toString(), "no");
    EXPECT_EQ(l["date_operation"].toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    // The iu is JCR, twelve digits and four more characters. nombreJournaliers() depends on that
    // prefix.
    EXPECT_TRUE(QRegularExpression("^JCR\\d{12}.{4}$").match(l["iu"].toString()).hasMatch())
        << l["iu"].toString().toStdString();
  }
}

// A payment over several invoices is one unit: if one of its lines cannot be written, the earlier
// lines and the change to the customer's row must go too.
TEST_F(Credit, PayerToutOuRienEtIuDistincts) {
  ligneCredit("A", 100, {{"date_operation", "2024-01-01"}});
  ligneCredit("B", 100, {{"date_operation", "2024-01-02"}});
  ligneCredit("C", 100, {{"date_operation", "2024-01-03"}});
  fiche(300, 300);
  // The second line of the allocation fails.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne BEFORE INSERT ON journaliers WHEN (SELECT COUNT(*) FROM journaliers) >= 1 "
          "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_THROW(payer(300), std::exception);
  EXPECT_EQ(nombreJournaliers(), 0);
  EXPECT_DOUBLE_EQ(ficheLue()["montant_restant"].toDouble(), 300);
  EXPECT_DOUBLE_EQ(ficheLue()["montant_paye"].toDouble(), 0);

  semis(DatabaseService::instance()).execute("DROP TRIGGER panne");
  // With the clock frozen, nothing taken from the time can tell the three lines apart, so three
  // distinct iu show that another part of the identifier does.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
  payer(300);
  const Rows iu = DatabaseService::instance().rawQuery("SELECT DISTINCT iu FROM journaliers");
  EXPECT_EQ(iu.size(), 3);
  EXPECT_TRUE(factures().isEmpty());
  EXPECT_EQ(ficheLue()["status_commande"].toString(), "clos");
}

// Rebuilds the amounts on the customer's row from invoices and payments, without losing debt that
// was there before the invoices.
TEST_F(Credit, RecalculCacheEtDetteAnterieure) {
  struct Cas {
    double restant;
    double attendu;
  };
  // Invoices owe 100: an excess of 0.5 is overwritten, of 0.51 kept as earlier debt.
  for (const Cas& c : {Cas{100.5, 100}, Cas{100.51, 100.51}, Cas{20, 100}}) {
    {
      const proprietaires::PorteeEssai essai;
      DatabaseService::instance().execute("DELETE FROM clients");
      semis(DatabaseService::instance()).execute("DELETE FROM ventes");
      DatabaseService::instance().execute("DELETE FROM journaliers");
    }
    // The invoice totals 150 + 50 = 200, and 100 is paid, so 100 is owed. A row that says 20 is
    // raised to 100, because the invoices prove the higher debt.
    ligneCredit("F1", 150);
    ligneCredit("F1", 50, {{"status", "0"}});
    paiement("F1", 100, "FC");
    fiche(c.restant);
    CreditService s;
    attendre(s.recalculerCacheClient("Kabila"));
    const Row f = ficheLue();
    EXPECT_DOUBLE_EQ(f["montant_restant"].toDouble(), c.attendu) << c.restant;
    // Where the excess is kept as older debt (100.51), the row's other amounts are left unchecked.
    if (c.attendu == 100) {
      EXPECT_DOUBLE_EQ(f["montant"].toDouble(), 200);
      EXPECT_DOUBLE_EQ(f["montant_paye"].toDouble(), 100);
      EXPECT_EQ(f["status_commande"].toString(), "encours");
    }
  }
  CreditService s;
  // Uses what the last turn left: its row started at 20 and now stands at 100.
  const Row sit = attendre(s.situationClient("Kabila"));
  EXPECT_DOUBLE_EQ(sit["restant"].toDouble(), 100);
  EXPECT_EQ(sit["devise"].toString(), "FC");
  // An unknown customer gives a debt of 0, not an error.
  EXPECT_DOUBLE_EQ(attendre(s.situationClient("Inconnu"))["restant"].toDouble(), 0);
  EXPECT_DOUBLE_EQ(attendre(s.soldeClient("Kabila")), 100);
  // A deleted line does not make its customer a credit customer, so Autre stays out of the set
  // although the line has status "5".
  ligneCredit("Z", 10, {{"client", "Autre"}, {"delete_time", "2026-01-01"}});
  ligneCredit("Z", 10, {{"client", "Mwana"}});
  EXPECT_EQ(attendre(s.clientsAvecCreditParFacture()), (QSet<QString>{"Kabila", "Mwana"}));
}

// Cancelling the debts is not a payment. The invoices leave the unpaid list, the amount bought
// drops to what was already paid (100 becomes 30), the remainder becomes 0, and no payment line is
// written.
TEST_F(Credit, AnnulerToutesLesDettes) {
  ligneCredit("F1", 100);
  ligneCredit("F2", 50, {{"client", "Autre"}});
  fiche(100, 100, 30);
  CreditService s;
  attendre(s.annulerToutesLesDettes("Kabila"));
  EXPECT_TRUE(factures().isEmpty());
  EXPECT_EQ(factures("Autre").size(), 1);
  EXPECT_DOUBLE_EQ(ficheLue()["montant"].toDouble(), 30);
  EXPECT_DOUBLE_EQ(ficheLue()["montant_restant"].toDouble(), 0);
  EXPECT_EQ(ficheLue()["status_commande"].toString(), "clos");
  EXPECT_EQ(nombreJournaliers(), 0);
}

// Reads the payments and articles of one invoice. Cancelled payments stay visible in the list but
// out of the totals, while deleted articles are not returned.
TEST_F(Credit, PaiementsEtArticlesDeFacture) {
  ligneCredit("F1", 100, {{"produit", "Riz"}, {"qte", 2}});
  ligneCredit("F1", 50, {{"produit", "Sel"}, {"delete_time", "2026-12-11"}});
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert("journaliers", {{"facture", "F1"},
                                                       {"montant", 2},
                                                       {"devise", "USD"},
                                                       {"status", "0"},
                                                       {"idm", "M1"},
                                                       {"client", "Kabila"},
                                                       {"date_operation", "2026-12-12"}});
    // Inserted second but dated a day earlier, so it must come first in the list.
    DatabaseService::instance().insert("journaliers", {{"facture", "F1"},
                                                       {"montant", 40},
                                                       {"devise", "FC"},
                                                       {"status", "1"},
                                                       {"idm", "M1"},
                                                       {"client", "Kabila"},
                                                       {"date_operation", "2026-12-11"}});
  }
  // Payments without an invoice number are summed apart: 10.004 is rounded to 10, and the
  // cancelled 1.001 is not added.
  paiement("", 10.004, "FC");
  paiement("", 1.001, "fc", "1");
  CreditService s;
  const Row p = attendre(s.paiementsFacture("Kabila", "F1"));
  const QVariantList lignes = p["lignes"].toList();
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_TRUE(lignes[0].toMap()["annule"].toBool());  // by date
  EXPECT_DOUBLE_EQ(lignes[1].toMap()["montant_pivot"].toDouble(), 5000);
  // Only the valid payment counts: 2 USD x 2500 = 5000. The cancelled 40 FC is not in the total.
  EXPECT_DOUBLE_EQ(p["total"].toDouble(), 5000);
  EXPECT_DOUBLE_EQ(p["hors_facture"].toDouble(), 10);
  EXPECT_EQ(p["pivot"].toString(), "FC");
  EXPECT_TRUE(attendre(s.paiementsFacture("Kabila", " "))["lignes"].toList().isEmpty());

  const Rows articles = attendre(s.articlesFacture("F1"));
  ASSERT_EQ(articles.size(), 1);
  EXPECT_EQ(articles[0]["produit"].toString(), "Riz");
}

// Takes articles back one by one and follows three things at once: the product's stock, the sale
// line and the customer's debt.
TEST_F(Credit, RetourArticle) {
  auto& db = DatabaseService::instance();
  // The stock agrees with its movements: 10 came in, 3 are sold on F1 below, 7 remain. Once Riz is
  // taken back, both ways of counting give 10.
  db.insert("produits", {{"produit", "Riz"},
                         {"barcode", "B1"},
                         {"qte", 7},
                         {"idm", "M1"},
                         {"id_suc", "S1"},
                         {"nature", "Produit"}});
  {
    const proprietaires::PorteeEssai essai;
    db.insert("entre_sorties", {{"produit", "Riz"},
                                {"barcode", "B1"},
                                {"operation", "Entree"},
                                {"qte", 10},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"status", "0"},
                                {"date_operation", "2026-12-01"}});
  }
  ligneCredit("F1", 300, {{"produit", "Riz"}, {"barcode", "B1"}, {"qte", 3}, {"nature", "Produit"}});
  ligneCredit("F1", 50, {{"produit", "Lot"}, {"barcode", ""}, {"qte", 1}});
  ligneCredit("F1", 20, {{"produit", "Don"}, {"barcode", "B2"}, {"qte", 0}});
  // 370 is the sum of the three lines: 300 + 50 + 20.
  fiche(370, 370);
  CreditService s;
  // Finds the article as the service lists it and hands it back to the service, with the invoice
  // and customer filled in.
  auto retirer = [&](const QString& produit) {
    Row a;
    for (const Row& r : attendre(s.articlesFacture("F1")))
      if (r["produit"] == produit) a = r;
    // An article already taken back is no longer listed, so its raw sale row is used instead. That
    // is how the last part of the test submits the same line twice.
    if (a.isEmpty()) a = db.rawQuery("SELECT * FROM ventes WHERE produit = ?", {produit}).first();
    a["facture"] = "F1";
    a["client"] = "Kabila";
    attendre(s.retirerArticle(a));
  };
  retirer("Riz");
  EXPECT_DOUBLE_EQ(db.rawQuery("SELECT qte FROM produits WHERE barcode = 'B1'").first()["qte"].toDouble(),
                   10);
  // 370 less the 300 of Riz leaves 70. Lot and Don then take off 50 and 20, which closes the debt.
  EXPECT_DOUBLE_EQ(ficheLue()["montant_restant"].toDouble(), 70);
  const Row vente = db.rawQuery("SELECT * FROM ventes WHERE produit = 'Riz'").first();
  EXPECT_EQ(vente["status"].toString(), "1");
  EXPECT_EQ(vente["delete_user"].toString(), "Agent");
  EXPECT_NE(vente["delete_time"].toString(), "no");

  // No barcode, or no quantity: no stock work, yet the line goes and the debt falls.
  retirer("Lot");
  retirer("Don");
  EXPECT_DOUBLE_EQ(ficheLue()["montant_restant"].toDouble(), 0);
  EXPECT_EQ(ficheLue()["status_commande"].toString(), "clos");
  EXPECT_TRUE(db.rawQuery("SELECT 1 FROM entre_sorties WHERE barcode = 'B2'").isEmpty());
  EXPECT_TRUE(attendre(s.articlesFacture("F1")).isEmpty());

  // Taken back twice: nothing moves.
  {
    const proprietaires::PorteeEssai essai;
    // The debt is put back to 500 so that a second deduction of 300 would show; at 0 it might go
    // unnoticed.
    db.execute("UPDATE clients SET montant_restant = 500");
  }
  retirer("Riz");
  EXPECT_DOUBLE_EQ(ficheLue()["montant_restant"].toDouble(), 500);
  EXPECT_DOUBLE_EQ(db.rawQuery("SELECT qte FROM produits WHERE barcode = 'B1'").first()["qte"].toDouble(),
                   10);
}

// Two corrections that run once and leave a marker in the preferences. The date correction stores
// "1", whereas the backfill stores the firm it ran for.
TEST_F(Credit, CorrectionsUniquesParFirme) {
  auto& prefs = PreferencesStore::instance();
  paiement("F1", 10, "FC");
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().execute(
        "UPDATE journaliers SET date_operation = '2026-03-05T14:30:00', etat = 'ok'");
  }
  CreditService s;
  attendre(s.normaliserDatesJournaliers());
  Row l = DatabaseService::instance().rawQuery("SELECT * FROM journaliers").first();
  EXPECT_EQ(l["date_operation"].toString(), "2026-03-05");
  // A corrected line goes from "ok" back to "no", the same etat that newly written payment lines
  // have.
  EXPECT_EQ(l["etat"].toString(), "no");
  EXPECT_EQ(prefs.texte("journaliers_date_fix_v1"), "1");
  {
    const proprietaires::PorteeEssai essai;
    // A second date with a time in it is planted after the marker is set. It must survive the next
    // call, which shows that the marker stops the work.
    DatabaseService::instance().execute("UPDATE journaliers SET date_operation = '2026-03-06T08:00'");
  }
  attendre(s.normaliserDatesJournaliers());
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT date_operation FROM journaliers")
                .first()["date_operation"],
            "2026-03-06T08:00");

  // Backfill: once per firm; a second firm runs it again.
  ligneCredit("F1", 100);
  fiche(0);
  fiche(0, 0, 0, "Mwana", "M2");
  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance())
        .insert("ventes", {{"facture", "G1"},
                           {"idm", "M2"},
                           {"status", "5"},
                           {"client", "Mwana"},
                           {"tot_pv", 40},
                           {"devise", "FC"}});
  }
  attendre(s.backfillSiNecessaire());
  // The 100 of F1 less the 10 paid at the start of the test. Mwana belongs to firm M2 and is
  // untouched while M1 is the current firm.
  EXPECT_DOUBLE_EQ(ficheLue()["montant_restant"].toDouble(), 90);
  EXPECT_DOUBLE_EQ(ficheLue("Mwana")["montant_restant"].toDouble(), 0);
  EXPECT_EQ(prefs.texte("credit_backfill_v1"), "M1");
  {
    const proprietaires::PorteeEssai essai;
    // The right amount is wiped on purpose: if the backfill ran again for M1, it would put 90
    // back.
    DatabaseService::instance().execute("UPDATE clients SET montant_restant = 0 WHERE client = 'Kabila'");
  }
  attendre(s.backfillSiNecessaire());
  EXPECT_DOUBLE_EQ(ficheLue()["montant_restant"].toDouble(), 0);
  prefs.setString("idm", "M2");
  attendre(s.backfillSiNecessaire());
  EXPECT_DOUBLE_EQ(ficheLue("Mwana")["montant_restant"].toDouble(), 40);
  // The marker holds one firm, so M2 has replaced M1 in it.
  EXPECT_EQ(prefs.texte("credit_backfill_v1"), "M2");
}

// ---- online-only, against the stand-in ----

class CreditEnLigne : public Credit {
 protected:
  void SetUp() override {
    Credit::SetUp();
    PreferencesStore::instance().setString("taux", "2300");
  }
  // The same customer on the device and on the stand-in.
  void semer(double restant, const QList<std::tuple<QString, double, QString, QString>>& lignes) {
    fiche(restant, restant);
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.execute("DELETE FROM ventes_essai");
      b.execute("DELETE FROM journaliers_essai");
      b.execute("DELETE FROM auto_sync_lignes WHERE tbl = 'journaliers'");
      b.execute("DELETE FROM clients_essai");
      b.execute(
          "INSERT INTO clients_essai (idm, client, montant, montant_restant, devise) VALUES "
          "('M1', 'Kabila', ?, ?, 'FC')",
          {restant, restant});
      for (const auto& [f, m, d, date] : lignes)
        b.execute(
            "INSERT INTO ventes_essai (idm, id_suc, facture, client, tot_pv, devise, status, date_operation) "
            "VALUES ('M1', 'S1', ?, 'Kabila', ?, ?, '5', ?)",
            {f, m, d, date});
    });
    for (const auto& [f, m, d, date] : lignes) ligneCredit(f, m, {{"devise", d}, {"date_operation", date}});
  }
  // Chooses where the next service calls read and write: "oui" sends them to the server, "non"
  // keeps them on the device.
  static void enLigne(bool oui) {
    PreferencesStore::instance().setString("internet_only", oui ? "oui" : "non");
  }
};

// The split exists twice, on the device and on the server. Each case pays the same amount on both
// and expects the same allocations, remainders and stored lines.
TEST_F(CreditEnLigne, MemesAllocationsQueLocalement) {
  struct Cas {
    double restant, montant;
    const char* cible;
    const char* devise = "FC";
  };
  // At 2300 the invoices owe 11500 (F1, the oldest), 10000 (F2) and 20000 (F3), so 41500 in all.
  // The cases cover a plain payment, a target, older debt (90000 - 41500 = 48500), a surplus, and
  // a payment in dollars.
  for (const Cas& c : {Cas{50000, 30000, ""}, Cas{50000, 30000, "F3"}, Cas{90000, 80000, ""},
                       Cas{10000, 99999, "F2"}, Cas{50000, 20, "F2", "USD"}}) {
    {
      const proprietaires::PorteeEssai essai;
      semis(DatabaseService::instance()).execute("DELETE FROM ventes");
      DatabaseService::instance().execute("DELETE FROM journaliers");
      DatabaseService::instance().execute("DELETE FROM clients");
    }
    semer(c.restant, {{"F3", 20000, "FC", "2024-03-01"},
                      {"F1", 5, "USD", "2024-01-10"},
                      {"F2", 10000, "FC", "2024-02-01"}});
    enLigne(false);
    const Row local = payer(c.montant, c.cible, {}, c.devise);
    // Read before going online, because factures() follows the current mode and would then return
    // the server's invoices.
    const Rows restesLocaux = factures();
    enLigne(true);
    // The local payment did not touch the server, so this one starts from the same unpaid debt.
    const Row distant = payer(c.montant, c.cible, "JCR1", c.devise);
    EXPECT_EQ(enTexte(distant), enTexte(local)) << c.montant << c.cible;
    EXPECT_DOUBLE_EQ(distant["alloue"].toDouble(), local["alloue"].toDouble());
    EXPECT_DOUBLE_EQ(distant["reste_non_alloue"].toDouble(), local["reste_non_alloue"].toDouble());
    EXPECT_DOUBLE_EQ(distant["alloue_recu"].toDouble(), local["alloue_recu"].toDouble());
    EXPECT_EQ(distant["devise_recue"].toString(), c.devise);
    const Rows restesDistants = factures();
    ASSERT_EQ(restesDistants.size(), restesLocaux.size());
    for (int i = 0; i < restesLocaux.size(); ++i)
      EXPECT_DOUBLE_EQ(restesDistants[i]["reste"].toDouble(), restesLocaux[i]["reste"].toDouble());
    // Same reference: answered again, written once.
    EXPECT_EQ(enTexte(payer(c.montant, c.cible, "JCR1", c.devise)), enTexte(distant));
    // Both sides keep the rows as received: 20 USD on a franc debt stays 20 USD.
    const auto recus = [](const Rows& lignes) {
      QStringList t;
      for (const Row& l : lignes)
        t << l["facture"].toString() + ':' + montants::formatFixe(l["montant"].toDouble()) + ' ' +
                 l["devise"].toString();
      return t;
    };
    const QStringList locaux =
        recus(DatabaseService::instance().rawQuery("SELECT facture, montant, devise FROM journaliers WHERE "
                                                   "status = '0' AND iu LIKE 'JCR%' ORDER BY id"));
    // 46 000 FC: F2 first, then the oldest, then 4 500 FC of earlier debt.
    if (QString(c.devise) == "USD") {
      // 20 USD are 46000 FC. F2 takes 10000 (4.35 USD), F1 11500 (5.00), F3 20000 (8.70), and the
      // last 4500 (1.96) go to older debt. The displayed amounts add up to 20.01 because each one
      // is rounded to two decimals.
      EXPECT_EQ(locaux, (QStringList{"F2:4.35 USD", "F1:5.00 USD", "F3:8.70 USD", ":1.96 USD"}));
    }
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      // The route's rows are the pushed payment lines every device receives.
      EXPECT_EQ(
          recus(b.rawQuery(
              "SELECT json_extract(donnees, '$.facture') AS facture, json_extract(donnees, '$.montant') "
              "AS montant, json_extract(donnees, '$.devise') AS devise FROM auto_sync_lignes WHERE "
              "tbl = 'journaliers' AND json_extract(donnees, '$.status') = '0' ORDER BY rowid")),
          locaux)
          << c.devise;
      // The payment is stored once, among the pushed lines; a second copy in journaliers_essai
      // would be a duplicate.
      EXPECT_EQ(b.rawQuery("SELECT COUNT(*) AS n FROM journaliers_essai").first()["n"].toInt(), 0);
      // The next case reuses the reference JCR1. Without this delete the server would answer it
      // with the allocations of the case before.
      b.execute("DELETE FROM paiements_ref_essai");
    });
    enLigne(false);
  }
  ChampsHttp requete;
  // Keeps the last get_factures request received. The pivot and rate travel with it, so the server
  // converts with the device's settings.
  for (const auto& r : serveurEssai().requetesRecues(CreditService::kCheminCredit))
    if (r.champs.contains({"action", "get_factures"})) requete = r.champs;
  for (const auto& attendu : QList<QPair<QString, QString>>{{"action", "get_factures"},
                                                            {"idm", "M1"},
                                                            {"client", "Kabila"},
                                                            {"pivot", "FC"},
                                                            {"taux", "2300"}})
    EXPECT_TRUE(requete.contains(attendu)) << attendu.first.toStdString();
}

// An amount of an online answer that is no number refuses the answer; a missing one counts 0.
TEST_F(CreditEnLigne, MontantsIllisiblesRefusentLaReponse) {
  enLigne(true);
  CreditService s;
  // Runs a task and returns its error text, or an empty string if it succeeds, so an answer
  // wrongly accepted shows up as a mismatch with the expected message.
  const auto lu = [](auto tache) {
    try {
      attendre(std::move(tache));
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    return QString();
  };
  const struct {
    const char* corps;
    int action;  // 0 invoices, 1 payments, 2 articles, 3 the customer's situation
    // The message names the faulty field and quotes its value, with "?" for a value that has no
    // text form, such as an object. In the second case paye is missing as well, yet the error is
    // about reste.
    const char* attendu;
  } cas[] = {
      {R"({"status":"success","data":[{"facture":"F1","total":"abc","paye":0,"reste":0}]})", 0,
       "« total » n'est pas un nombre : « abc »"},
      {R"({"status":"success","data":[{"facture":"F1","total":100,"reste":{"v":1}}]})", 0,
       "« reste » n'est pas un nombre : « ? »"},
      {R"({"status":"success","data":[{"montant":"x","devise":"FC"}],"hors_facture":0})", 1,
       "« montant » n'est pas un nombre : « x »"},
      {R"({"status":"success","data":[],"hors_facture":"y"})", 1,
       "« hors_facture » n'est pas un nombre : « y »"},
      {R"({"status":"success","data":[{"produit":"A","qte":1,"pv":"1,2,3"}]})", 2,
       "« pv » n'est pas un nombre : « 1,2,3 »"},
      {R"({"status":"success","data":{"montant":100,"montant_restant":"beaucoup"}})", 3,
       "« montant_restant » n'est pas un nombre : « beaucoup »"},
  };
  for (const auto& c : cas) {
    serveurEssai().setComportement(CreditService::kCheminCredit, {0, 200, c.corps, "application/json"});
    const QString erreur = c.action == 0   ? lu(s.facturesNonSoldees("Kabila"))
                           : c.action == 1 ? lu(s.paiementsFacture("Kabila", "F1"))
                           : c.action == 2 ? lu(s.articlesFacture("F1"))
                                           : lu(s.situationClient("Kabila"));
    EXPECT_EQ(erreur, QString::fromUtf8(c.attendu)) << c.corps;
  }
  // Missing and null amounts still count 0; readable texts are read.
  serveurEssai().setComportement(
      CreditService::kCheminCredit,
      {0, 200, R"({"status":"success","data":[{"facture":"F1","total":"100,5","paye":null}]})",
       "application/json"});
  const Rows f = attendre(s.facturesNonSoldees("Kabila"));
  ASSERT_EQ(f.size(), 1);
  EXPECT_EQ(f[0]["total"], QVariant(100.5));
  EXPECT_EQ(f[0]["paye"], QVariant(0.0));
  EXPECT_EQ(f[0]["reste"], QVariant(0.0));
  serveurEssai().setComportement(
      CreditService::kCheminCredit,
      {0, 200, R"({"status":"success","data":{"montant":"100,5","montant_paye":null,"devise":"FC"}})",
       "application/json"});
  const Row sit = attendre(s.situationClient("Kabila"));
  EXPECT_EQ(sit["montant"], QVariant(100.5));
  EXPECT_EQ(sit["paye"], QVariant(0.0));
  EXPECT_EQ(sit["restant"], QVariant(0.0));
}

// Sends the service's operations to the server one after another, then checks that the device's
// own rows did not change. The order matters: the article is listed before it is taken back, and
// the debt is read before and after.
TEST_F(CreditEnLigne, ServeurPourChaqueOperation) {
  semer(0, {{"F1", 100, "FC", "2024-01-10"}});
  // Payment lines another device pushed: the route reads and mends those.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees) VALUES "
        "('journaliers', 'JRP1', 'M1', 'S1', 1, json_object('client', 'Kabila', 'facture', 'F1', 'montant', "
        "1, "
        "'devise', 'USD', 'status', '1', 'date_operation', '2024-01-11T09:00', 'iu', 'JRP1')), "
        "('journaliers', 'JRP2', 'M1', 'S1', 2, json_object('client', 'Kabila', 'facture', '', 'montant', "
        "7.5, "
        "'devise', 'FC', 'status', '0', 'date_operation', '2024-01-12', 'iu', 'JRP2'))");
  });
  enLigne(true);
  CreditService s;
  EXPECT_EQ(attendre(s.clientsAvecCreditParFacture()), QSet<QString>{"Kabila"});
  attendre(s.recalculerCacheClient("Kabila"));
  // The row was seeded at 0 and the recalculation brings it to the 100 of F1. Neither the
  // cancelled dollar nor the 7.50 without an invoice lowers it.
  EXPECT_DOUBLE_EQ(attendre(s.situationClient("Kabila"))["restant"].toDouble(), 100);
  const Row p = attendre(s.paiementsFacture("Kabila", "F1"));
  ASSERT_EQ(p["lignes"].toList().size(), 1);
  EXPECT_TRUE(p["lignes"].toList()[0].toMap()["annule"].toBool());
  // A cancelled payment still gets its pivot amount, 1 USD x 2300, so that it can be shown.
  EXPECT_DOUBLE_EQ(p["lignes"].toList()[0].toMap()["montant_pivot"].toDouble(), 2300);
  EXPECT_DOUBLE_EQ(p["hors_facture"].toDouble(), 7.5);
  const Rows articles = attendre(s.articlesFacture("F1"));
  ASSERT_EQ(articles.size(), 1);
  Row a = articles[0];
  a["facture"] = "F1";
  a["client"] = "Kabila";
  attendre(s.retirerArticle(a));
  EXPECT_TRUE(factures().isEmpty());
  EXPECT_DOUBLE_EQ(attendre(s.situationClient("Kabila"))["restant"].toDouble(), 0);
  attendre(s.normaliserDatesJournaliers());
  EXPECT_EQ(PreferencesStore::instance().texte("journaliers_date_fix_v1"), "1");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    EXPECT_EQ(b.rawQuery("SELECT json_extract(donnees, '$.date_operation') AS d FROM auto_sync_lignes "
                         "WHERE tbl = 'journaliers' AND iu = 'JRP1'")
                  .value(0)
                  .value("d")
                  .toString(),
              "2024-01-11");
  });
  attendre(s.backfillSiNecessaire());
  EXPECT_EQ(PreferencesStore::instance().texte("credit_backfill_v1"), "M1");
  // Nothing of it was written on the device.
  EXPECT_EQ(nombreJournaliers(), 0);
  // The sale was removed on the server, but its local copy keeps the credit status.
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT status FROM ventes").first()["status"], "5");
}

// Separates the operations that must report a server failure from the two that may carry on
// without an answer.
TEST_F(CreditEnLigne, EchecsJusquAuxAppelants) {
  semer(0, {{"F1", 100, "FC", "2024-01-10"}});
  enLigne(true);
  const QString chemin = CreditService::kCheminCredit;
  // Three kinds of failure: an HTTP error, a 200 whose body is not JSON, and a valid JSON answer
  // that reports an error itself. The last two show that status 200 is not enough to accept an
  // answer.
  const ComportementEssai pannes[] = {
      {0, 500, "panne"},
      {0, 200, "<html>pas du json</html>", "text/html"},
      {0, 200, R"({"status":"error","message":"Refusé"})", "application/json"},
  };
  for (const ComportementEssai& panne : pannes) {
    serveurEssai().setComportement(chemin, panne);
    CreditService s;
    EXPECT_THROW(payer(10), ErreurMeruva) << panne.corps.toStdString();
    EXPECT_THROW(factures(), ErreurMeruva);
    EXPECT_THROW(attendre(s.paiementsFacture("Kabila", "F1")), ErreurMeruva);
    EXPECT_THROW(attendre(s.articlesFacture("F1")), ErreurMeruva);
    EXPECT_THROW(attendre(s.annulerToutesLesDettes("Kabila")), ErreurMeruva);
    // An empty situation would leave the earlier debt out of what the customer owes.
    EXPECT_THROW(attendre(s.situationClient("Kabila")), ErreurMeruva);
    // These give their empty answer instead.
    EXPECT_TRUE(attendre(s.clientsAvecCreditParFacture()).isEmpty());
    EXPECT_NO_THROW(attendre(s.recalculerCacheClient("Kabila")));
  }
  serveurEssai().setComportement(chemin, pannes[0]);
  // EXPECT_THROW cannot look at the exception, so it is caught by hand. The message carries the
  // HTTP status, not the body "panne".
  try {
    payer(10);
    ADD_FAILURE() << "no error";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("HTTP 500"));
  }
  // A server that never answers: the time-out reaches the caller too (25 s shrunk to 250 ms).
  {
    DelaiDepasse pendu(serveurEssai(), chemin);
    EXPECT_THROW(payer(10), ErreurMeruva);
  }
  serveurEssai().effacerComportements();
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // semer() left no payment lines on the server, so a count of 0 shows that none of the failed
    // payments was recorded.
    EXPECT_EQ(b.rawQuery("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = 'journaliers'")
                  .first()["n"]
                  .toInt(),
              0);
  });
}

}  // namespace creditServiceTest
