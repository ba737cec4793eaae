/*
 * Exercises the till against a test database, from basket line to recorded sale. A scan or a
 * direct insert puts rows with status 3 in ventes; the basket functions load, edit and total them,
 * and closing the sale turns them into invoiced rows and adds client, patient or payment records
 * where the sector calls for them. Settings are read again from the preferences store at each
 * call, so a test must set its preferences before it acts. The clock is set to one instant for the
 * whole test, which makes invoice prefixes predictable. Checks mostly read the tables back with
 * SQL, and failure tests compare full text snapshots of the tables taken before and after.
 */
#include <cmath>

#include "caisse/caisse_panier.h"
#include "caisse/finalisation_caisse.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/transmission_recu.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "vente/stock_vente.h"

namespace {

// Fixture for basket tests. Its helpers call the same basket functions with the current settings
// and the current test clock, so a test states only quantities, prices and discounts.
class Till : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The instant 2025-03-14 09:30:05 reappears in the invoice prefix FS20250314093005 expected
    // further down, so changing it here breaks that check.
    db = ouvrirBaseAu(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)));
    // M1, S1 and U1 must match the idm, id_suc and facture values that the helpers below write by
    // hand; a row with other values would not belong to this till's basket.
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "id=U1", "nom=Awa", "email=awa@x.cd", "devise=FC", "secteur=PHARMACIE"});
  }
  void TearDown() override {
    // Restores the clock so that the fixed time does not leak into the tests that run next in the
    // same process.
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }
  // Built afresh on each call, so a pref() made between two actions takes effect on the second
  // one. A copy kept in a variable would not follow the change.
  ReglagesCaisse reglages() { return ReglagesCaisse::depuisPreferences(); }
  // Inserts a product straight into the table, without any stock movement, and returns the row
  // with its new id. That id is what editer() and stock() use to find the product again.
  Row produit(const QString& barcode, double qte, const QString& nature = "Produit", double pv = 100,
              const QVariantMap& plus = {}) {
    Row p{{"produit", "Article " + barcode},
          {"barcode", barcode},
          {"pv", pv},
          {"pa", 60},
          {"qte", qte},
          {"nature", nature},
          {"tva", 0},
          {"devise", "FC"},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"status", 0},
          {"etat", "ok"}};
    // Runs after the defaults are in place, so an entry of plus with the same key replaces the
    // default.
    for (auto it = plus.begin(); it != plus.end(); ++it) p.insert(it.key(), it.value());
    p.insert("id", db->insert("produits", p));
    return p;
  }
  // Puts a basket line directly in ventes, with no barcode and no product id, for tests where only
  // amounts matter. Status 3 marks it as still in the basket, and facture holds the user id U1
  // until a sale gives the line its invoice number. With a quantity of 1, unit price and line
  // total are the same.
  void ligne(double totPv, const QString& devise = "FC", const QVariantMap& plus = {}) {
    Row r{{"produit", "Riz"}, {"qte", 1},       {"pv", totPv},      {"tot_pv", totPv},
          {"tva", 0},         {"remise", 0},    {"devise", devise}, {"status", "3"},
          {"idm", "M1"},      {"id_suc", "S1"}, {"facture", "U1"},  {"etat", "ok"}};
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    {
      // The inner braces limit this scope object to the single write below.
      const proprietaires::PorteeEssai essai;
      semis(db).insert("ventes", r);
    }
  }
  EcritureCaisse scanner(const Row& p, double q = 1) {
    return caissePanier::ajouterProduit(DatabaseService::instance(), reglages(), p, q, horloge::maintenant());
  }
  // precedente is the quantity the line held when the editor opened. It counts as available on top
  // of the remaining stock: with 3 left and 2 on the line, up to 5 can be asked for. Pass the
  // line's real quantity, or the limit being tested shifts.
  EcritureCaisse editer(const Row& p, double q, double remise, double prix, double precedente) {
    return caissePanier::modifierLigne(DatabaseService::instance(), reglages(),
                                       {p.value("id").toString(), false, q, remise, prix, 0, precedente},
                                       horloge::maintenant());
  }
  Rows panier() { return caissePanier::chargerVentes(*db, reglages()); }
  double stock(const Row& p) {
    return db->rawQuery("SELECT qte FROM produits WHERE id = ?", {p.value("id")})
        .first()
        .value("qte")
        .toDouble();
  }
  // Reads the first column of the first row, so the query must return at least one row. COUNT(*)
  // does so even when nothing matches.
  int n(const QString& sql, const QVariantList& args = {}) {
    return db->rawQuery(sql, args).first().first().toInt();
  }
  // Flattens six tables into one string so that a single comparison shows an added, removed or
  // altered row in them. Rows are ordered by id to keep two dumps of the same data identical. A
  // table missing from the list goes unchecked by the failure tests.
  QString instantane() {
    QString s;
    for (const QString t : {"ventes", "clients", "journaliers", "patients", "entre_sorties", "produits"})
      for (const Row& r : db->rawQuery("SELECT * FROM " + t + " ORDER BY id")) {
        QStringList v;
        for (auto it = r.begin(); it != r.end(); ++it) v << it.key() + "=" + it.value().toString();
        s += t + ":" + v.join('|') + "\n";
      }
    return s;
  }

  Executor* db = nullptr;
};

// Text that is not a number, an empty field, zero and negative numbers all give a quantity of 1,
// and a comma works as the decimal sign. A barcode counts as complete from eight characters,
// digits only: seven digits, a trailing letter or a leading space are each enough to reject it.
TEST_F(Till, LecturesDuChampQteEtDuCodeBarre) {
  for (const auto& [texte, attendu] :
       QList<QPair<QString, double>>{{"abc", 1}, {"", 1}, {"1,5", 1.5}, {"2", 2}, {"0", 1}, {"-3", 1}})
    EXPECT_DOUBLE_EQ(caissePanier::quantiteDemandee(texte), attendu) << texte.toStdString();
  for (const auto& [texte, complet] : QList<QPair<QString, bool>>{{"1234567", false},
                                                                  {"12345678", true},
                                                                  {"12345678a", false},
                                                                  {" 12345678", false},
                                                                  {"Paracétamol 500", false},
                                                                  {"5449000000996", true}})
    EXPECT_EQ(caissePanier::codeBarreComplet(texte), complet) << texte.toStdString();
}

// The till converts at the kept rate only when it sells in dollars, and never at a rate not above 0.
TEST_F(Till, TauxDollarDesReglages) {
  // The last case reads a space as a thousands separator and a comma as the decimal sign, giving
  // 2500.5. Empty, unreadable and negative rates all end as 0.
  for (const auto& [devise, taux, attendu] :
       QList<std::tuple<QString, QString, double>>{{"FC", "2500", 0},
                                                   {"USD", "0", 0},
                                                   {"USD", "", 0},
                                                   {"USD", "abc", 0},
                                                   {"USD", "-5", 0},
                                                   {"USD", "2 500,5", 2500.5}}) {
    pref("devise", devise);
    pref("taux", taux);
    EXPECT_DOUBLE_EQ(reglages().tauxUSD, attendu) << devise.toStdString() << taux.toStdString();
  }
}

// Scanning the same product twice must raise the quantity of the existing line rather than add a
// second one, and must take each unit out of stock: 5 - 2 = 3.
TEST_F(Till, DeuxScansFontUneLigneEtLeStockSuit) {
  const Row p = produit("11112222", 5);
  ASSERT_TRUE(scanner(p).fait);
  // The editor changed the line's price; the product's own price counts again on the next scan.
  {
    const proprietaires::PorteeEssai essai;
    semis(db).rawUpdate("UPDATE ventes SET pv = 80");
  }
  ASSERT_TRUE(scanner(p).fait);
  const Rows l = panier();
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0].value("qte").toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[0].value("qte_vente").toDouble(), 2);
  // The total follows the product's price, 2 x 100 = 200, not the edited 80, which would give 160.
  // The edited pv itself stays on the line.
  EXPECT_DOUBLE_EQ(l[0].value("tot_pv").toDouble(), 200);
  EXPECT_DOUBLE_EQ(l[0].value("pv").toDouble(), 80);
  EXPECT_EQ(l[0].value("unite_vente").toString(), "detail");
  EXPECT_EQ(l[0].value("vendre_sans_stock").toString(), "non");
  EXPECT_TRUE(l[0].value("iu").toString().startsWith("ZEVU1"));
  EXPECT_DOUBLE_EQ(stock(p), 3);
  EXPECT_EQ(n("SELECT COUNT(*) FROM entre_sorties WHERE barcode = '11112222'"), 1);  // the opening balance
}

// Each case scans a new product once. A quantity equal to the stock passes, a service is not held
// to its stock, and vente_stock_insuffisant set to "oui" lets a product go beyond it. A refused
// scan must leave neither a basket line nor a stock movement.
TEST_F(Till, ControleDuStockAuScan) {
  struct Cas {
    const char* nom;
    double stock;
    double demande;
    QString nature;
    QString venteStockInsuffisant;
    bool fait;
    bool mouvement;
  };
  const QList<Cas> cas = {{"stock égal", 3, 3, "Produit", "non", true, true},
                          {"stock court", 2.5, 3, "Produit", "non", false, false},
                          {"service sans stock", 0, 1, "Service", "non", true, false},
                          {"vente sans stock tolérée", 1, 2, "Produit", "oui", true, true}};
  int i = 0;
  for (const Cas& c : cas) {
    pref("vente_stock_insuffisant", c.venteStockInsuffisant);
    // Gives each case its own eight-digit barcode, 90000001 onwards, so that the counts by barcode
    // below never see another case's rows.
    const QString bc = QString::number(90000000 + ++i);
    const Row p = produit(bc, c.stock, c.nature);
    const EcritureCaisse e = scanner(p, c.demande);
    EXPECT_EQ(e.fait, c.fait) << c.nom;
    EXPECT_EQ(e.refus, c.fait ? QString() : QStringLiteral("Stock insuffisant pour cette vente.")) << c.nom;
    EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE barcode = ?", {bc}), c.fait ? 1 : 0) << c.nom;
    EXPECT_EQ(n("SELECT COUNT(*) FROM entre_sorties WHERE barcode = ?", {bc}) > 0, c.mouvement) << c.nom;
    if (c.fait) {
      // The column reads "non" even for the tolerated sale of 2 with 1 in stock, so it does not
      // reveal that the stock was allowed to run short. The demandes() check below is what
      // separates the cases.
      EXPECT_EQ(db->rawQuery("SELECT vendre_sans_stock FROM ventes WHERE barcode = ?", {bc})
                    .first()
                    .first()
                    .toString(),
                "non")
          << c.nom;
      // The line tells the firm whether it had to fit in the stock.
      const bool doitTenir =
          c.nature == QLatin1String("Produit") && c.venteStockInsuffisant == QLatin1String("non");
      EXPECT_EQ(stockVente::demandes(db->rawQuery("SELECT * FROM ventes WHERE barcode = ?", {bc})).size(),
                doitTenir ? 1 : 0)
          << c.nom;
    }
  }
}

// One line goes through successive edits, each step starting from the state the previous one left.
// The order matters, since the last argument of editer() must match the quantity then on the line.
TEST_F(Till, EditionDeLigne) {
  const Row p = produit("22223333", 5);
  ASSERT_TRUE(scanner(p, 2).fait);  // stock 3 left, line 2
  // The editor gives the discount per unit; saved unchanged, the line's whole discount stays.
  ASSERT_TRUE(editer(p, 2, 5, 100, 2).fait);
  // The editor's 5 per unit on 2 units is stored as a line discount of 10.
  EXPECT_DOUBLE_EQ(panier().first().value("remise").toDouble(), 10);
  // The same save a second time must give 10 again. Multiplying the stored line discount instead
  // of the unit one would give 20.
  ASSERT_TRUE(editer(p, 2, 5, 100, 2).fait);
  EXPECT_DOUBLE_EQ(panier().first().value("remise").toDouble(), 10);

  // 5.5 exceeds the 3 in stock plus the 2 already on the line. The refusal ends with the 5 that
  // could be sold, and the line keeps its quantity.
  const EcritureCaisse trop = editer(p, 5.5, 0, 100, 2);
  EXPECT_FALSE(trop.fait);
  EXPECT_EQ(trop.refus, "Stock insuffisant pour cette vente. 5");
  EXPECT_DOUBLE_EQ(panier().first().value("qte").toDouble(), 2);
  ASSERT_TRUE(editer(p, 5, 0, 90, 2).fait);  // S + P exactly
  // 5 units at the new price of 90 make 450, and the earlier discount was replaced by 0.
  EXPECT_DOUBLE_EQ(panier().first().value("tot_pv").toDouble(), 450);
  EXPECT_DOUBLE_EQ(stock(p), 0);

  // Quantity 0 removes the line instead of keeping an empty one, and its 5 units go back to stock.
  ASSERT_TRUE(editer(p, 0, 0, 90, 5).fait);
  EXPECT_TRUE(panier().isEmpty());
  EXPECT_EQ(caissePanier::compterVentes(*db, reglages()), 0);
  EXPECT_DOUBLE_EQ(stock(p), 5);
  // An unknown product id comes back as a refusal with a message, not as an exception.
  EXPECT_EQ(editer(Row{{"id", 999999}}, 1, 0, 1, 0).refus, "Produit non trouvé.");
}

// An edit touches both the sale line and the stock, so a failure in between must undo everything.
// The snapshot covers both tables.
TEST_F(Till, EditionEnPanneNeLaisseRien) {
  const Row p = produit("33334444", 4);
  {
    const proprietaires::PorteeEssai essai;
    // Written directly rather than scanned, so the product still has its 4 units and no movement
    // exists when the snapshot is taken.
    semis(db).insert("ventes", {{"produit", "Article"},
                                {"id_produit", p.value("id")},
                                {"qte", 1},
                                {"pv", 100},
                                {"tot_pv", 100},
                                {"status", 3},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"facture", "U1"},
                                {"barcode", "33334444"},
                                {"nature", "Produit"}});
  }
  const QString avant = instantane();
  // Makes each UPDATE on ventes fail inside SQLite, as a database fault in the middle of the edit
  // would.
  semis(db).execute(
      "CREATE TEMP TRIGGER panne_edition BEFORE UPDATE ON ventes BEGIN SELECT RAISE(ABORT, 'panne'); END");
  // Asks for 3 while 4 + 1 are available, so the stock check lets it through and the exception
  // comes from the trigger.
  EXPECT_THROW(editer(p, 3, 0, 100, 1), std::exception);
  semis(db).execute("DROP TRIGGER panne_edition");
  EXPECT_EQ(instantane(), avant);
}

// The net total is the gross total less the discounts, all in one currency. Lines without tva or
// remise count those as 0.
TEST_F(Till, Totaux) {
  struct Cas {
    const char* nom;
    QString devise, taux, convertir;
    QList<QVariantMap> lignes;
    double ht, remise, ttc;
  };
  // First case: 10 x 2500 = 25000, discount 1 x 2500 = 2500, net 22500. With convertir_enfc at
  // "non" the same line stays 10, 1 and 9. In both mixed baskets the dollar line becomes francs:
  // 10 x 2500 + 5000 = 30000, even for the FC firm whose convertir_enfc is "0".
  const QList<Cas> cas = {
      {"dollars en francs",
       "USD",
       "2500",
       "oui",
       {{{"tot_pv", 10}, {"remise", 1}, {"devise", "USD"}}},
       25000,
       2500,
       22500},
      {"dollars gardés",
       "USD",
       "2500",
       "non",
       {{{"tot_pv", 10}, {"remise", 1}, {"devise", "USD"}}},
       10,
       1,
       9},
      {"USD et FC convertis",
       "FC",
       "2500",
       "0",
       {{{"tot_pv", 10}, {"devise", "USD"}}, {{"tot_pv", 5000}, {"devise", "FC"}}},
       30000,
       0,
       30000},
      {"FC dans une firme en dollars",
       "USD",
       "2500",
       "oui",
       {{{"tot_pv", 10}, {"devise", "USD"}}, {{"tot_pv", 5000}, {"devise", "FC"}}},
       30000,
       0,
       30000},
  };
  for (const Cas& c : cas) {
    reglerPreferences({QStringLiteral("devise=") + c.devise, QStringLiteral("taux=") + c.taux,
                       QStringLiteral("convertir_enfc=") + c.convertir});
    Rows lignes;
    for (const QVariantMap& l : c.lignes) lignes << l;
    const TotauxCaisse t = caissePanier::totaux(lignes, reglages());
    EXPECT_DOUBLE_EQ(t.totalHT, c.ht) << c.nom;
    EXPECT_DOUBLE_EQ(t.totalRemise, c.remise) << c.nom;
    EXPECT_DOUBLE_EQ(t.totalTTC, c.ttc) << c.nom;
  }
}

// The difference is what was received less what is due after the discount: positive is change to
// give back, negative is still missing. renduUSD is filled only in the cases where change is
// counted in dollars.
TEST_F(Till, Rendu) {
  struct Cas {
    const char* nom;
    QString devise;
    double du;
    QString montant, fc, remise;
    bool usd;
    double difference, renduUsd;
  };
  // With a discount, 150 - (100 - 10) = 60. In dollars and francs, 8 x 2500 + 5000 covers 25000
  // exactly. Dollars alone: 12 - 25000 / 2500 = 2 dollars back. With the dollar flag off, the
  // typed 25000 is taken as francs although the firm sells in USD.
  const QList<Cas> cas = {{"avec remise", "FC", 100, "150", "", "10", false, 60, 0},
                          {"court", "FC", 100, "80", "", "", false, -20, 0},
                          {"virgule décimale", "FC", 100, "100,5", "", "", false, 0.5, 0},
                          {"dollars et francs", "USD", 25000, "8", "5000", "", true, 0, 0},
                          // Dollars alone: the difference is counted in the dollars received.
                          {"dollars rendus", "USD", 25000, "12", "", "", true, 2, 2},
                          {"USD non coché", "USD", 25000, "25000", "", "", false, 0, 0}};
  pref("taux", "2500");
  pref("convertir_enfc", "oui");
  for (const Cas& c : cas) {
    pref("devise", c.devise);
    const RenduCaisse r = caissePanier::rendu(c.du, c.montant, c.fc, c.remise, c.usd, reglages());
    EXPECT_DOUBLE_EQ(r.difference, c.difference) << c.nom;
    EXPECT_DOUBLE_EQ(r.renduUSD, c.renduUsd) << c.nom;
  }
  EXPECT_DOUBLE_EQ(caissePanier::rendu(100, "150", "", "10", false, reglages()).totalApresRemise, 90);
  // Dollar totals: the francs field is read too, in dollars.
  pref("devise", "USD");
  pref("convertir_enfc", "non");
  // Here the due amount is in dollars, so francs are divided by the rate: 8 + 5000 / 2500 = 10
  // leaves nothing, and 4 + 20000 / 2500 = 12 leaves 2 dollars of change.
  for (const Cas& c : QList<Cas>{{"francs en dollars", "USD", 10, "8", "5000", "", true, 0, 0},
                                 {"rendu en dollars", "USD", 10, "4", "20000", "", true, 2, 2}}) {
    const RenduCaisse r = caissePanier::rendu(c.du, c.montant, c.fc, c.remise, c.usd, reglages());
    EXPECT_DOUBLE_EQ(r.difference, c.difference) << c.nom;
    EXPECT_DOUBLE_EQ(r.renduUSD, c.renduUsd) << c.nom;
  }
}

// ---------------------------------------------------------------------------------------------
// Finalisation

class TillFinalisation : public Till {
 protected:
  // Loads the basket, totals it and records the sale with the same settings object, so the total
  // passed on is in the currency those settings imply. A refused sale comes back with enregistre
  // false and a message in refus, while a technical failure or an unreadable amount throws.
  ResultatVente finaliser(const SaisieVente& s) {
    const ReglagesCaisse r = reglages();
    const double total = caissePanier::totaux(caissePanier::chargerVentes(*db, r), r).totalTTC;
    return finalisationCaisse::enregistrerLocal(
        DatabaseService::instance(), r, PreferencesVente::depuisStore(), total, s, horloge::maintenant());
  }
  // Fills the form as typed text. The default telephone is shared by all calls, so a test that
  // wants a separate new client must change it, because clients are also matched by telephone.
  SaisieVente saisie(const QString& montant, const QString& client = "Ali", const QString& remise = {}) {
    SaisieVente s;
    s.client = client;
    s.telephone = "0990000000";
    s.montant = montant;
    s.remise = remise;
    return s;
  }
  void client(const QString& nom, const QString& tel, double montant = 0, double paye = 0) {
    const proprietaires::PorteeEssai essai;
    db->insert("clients", {{"client", nom},
                           {"tel", tel},
                           {"montant", montant},
                           {"montant_paye", paye},
                           {"montant_restant", montant - paye},
                           {"status", 0},
                           {"idm", "M1"},
                           {"etat", "ok"}});
  }
};

// The sector decides which records a sale leaves. Underpaid pharmacy and supermarket sales get
// status 5 and a payment row, but only the pharmacy keeps a client record. Restaurant, salon and
// empty sectors close with status 0 whatever was paid. The sector name is matched despite lower
// case and a trailing space.
TEST_F(TillFinalisation, SecteursEtStatuts) {
  struct Cas {
    QString secteur;
    QString montant;
    int status;
    int journaliers;
    int clients;
    int patients;
  };
  // A status of -1 skips the status check, because a clinic replaces the basket line with a
  // consultation line.
  const QList<Cas> cas = {{"PHARMACIE", "40", 5, 1, 1, 0},
                          // Compared in whole cents: a cent short is owed, the exact total is not.
                          {"PHARMACIE", "99.99", 5, 1, 1, 0},
                          {"PHARMACIE", "100.00", 0, 0, 1, 0},
                          {"pharmacie ", "99.98", 5, 1, 1, 0},
                          {"SUPERMARCHE", "40", 5, 1, 0, 0},
                          {"RESTAURANT", "40", 0, 0, 0, 0},
                          {"SALON DE COIFFURE MIXTE", "40", 0, 0, 0, 0},
                          {"", "40", 0, 0, 0, 0},
                          {"CLINIQUE", "40", -1, 1, 0, 1}};
  // The clinic case must stay last: the checks after the loop read the rows it leaves behind.
  for (const Cas& c : cas) {
    semis(db).rawUpdate("DELETE FROM ventes");
    for (const QString t : {"journaliers", "clients", "patients"}) semis(db).rawUpdate("DELETE FROM " + t);
    pref("secteur", c.secteur);
    ligne(100);
    const ResultatVente r = finaliser(saisie(c.montant));
    ASSERT_TRUE(r.enregistre) << c.secteur.toStdString();
    // Only the prefix is compared, since the number carries more after the timestamp to tell apart
    // sales made in the same second.
    EXPECT_TRUE(r.facture.startsWith("FS20250314093005")) << c.secteur.toStdString();
    if (c.status >= 0) {
      EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = ? AND facture = ?", {c.status, r.facture}), 1)
          << c.secteur.toStdString() << c.montant.toStdString();
    }
    EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers"), c.journaliers)
        << c.secteur.toStdString() << c.montant.toStdString();
    EXPECT_EQ(n("SELECT COUNT(*) FROM clients"), c.clients) << c.secteur.toStdString();
    EXPECT_EQ(n("SELECT COUNT(*) FROM patients"), c.patients) << c.secteur.toStdString();
    // The receipt handed over must carry the invoice number just returned.
    EXPECT_EQ(TransmissionRecu::lire().facture, r.facture);
  }
  // The consultation line takes the typed amount and the basket leaves.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE nature = 'CONSULTATION' AND status = 0 AND tot_pv = 40"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = 3"), 0);
  // The payment row holds the 40 received, not the 100 due.
  EXPECT_DOUBLE_EQ(db->rawQuery("SELECT montant FROM journaliers").first().first().toDouble(), 40);
}

// The client is looked up by name first, then by telephone, and a record is created only when both
// fail. Each finished sale empties the basket, so every ligne(100) starts a new one.
TEST_F(TillFinalisation, FicheClientParNomPuisTelephone) {
  client("Ali", "0990000000", 50, 50);
  client("Béa", "0811111111", 0, 0);
  // A discounted sale paid in full adds no debt.
  ligne(100);
  ASSERT_TRUE(finaliser(saisie("90", "Ali", "10")).enregistre);
  Row ali = db->rawQuery("SELECT * FROM clients WHERE client = 'Ali'").first();
  // 50 already on the record plus 100 - 10 for this sale makes 140 for both the amount due and the
  // amount paid.
  EXPECT_DOUBLE_EQ(ali.value("montant").toDouble(), 140);
  EXPECT_DOUBLE_EQ(ali.value("montant_paye").toDouble(), 140);
  EXPECT_DOUBLE_EQ(ali.value("montant_restant").toDouble(), 0);
  EXPECT_EQ(ali.value("etat").toString(), "no");
  // The discount given at closing is stored as a separate sale line named Remise.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE produit = 'Remise' AND remise = 10 AND status = 0"), 1);
  // Paid 120 on 100: the 20 handed back is no credit to the client.
  ligne(100);
  ASSERT_TRUE(finaliser(saisie("120", "Ali")).enregistre);
  ali = db->rawQuery("SELECT * FROM clients WHERE client = 'Ali'").first();
  // 140 + 100 = 240: the payment is capped at the price, where adding the full 120 would give 260
  // and a negative balance.
  EXPECT_DOUBLE_EQ(ali.value("montant_paye").toDouble(), 240);
  EXPECT_DOUBLE_EQ(ali.value("montant_restant").toDouble(), 0);

  // Unknown name, known telephone: the telephone's record takes the sale.
  ligne(100);
  SaisieVente s = saisie("60", "Inconnu du registre");
  s.telephone = "0811111111";
  ASSERT_TRUE(finaliser(s).enregistre);
  Row bea = db->rawQuery("SELECT * FROM clients WHERE tel = '0811111111'").first();
  // 100 - 60 = 40 is owed on the record found by telephone, and the client count below stays at 2.
  EXPECT_DOUBLE_EQ(bea.value("montant_restant").toDouble(), 40);
  EXPECT_EQ(n("SELECT COUNT(*) FROM clients"), 2);

  // A new client whose payment equals the total exactly keeps no amounts; a cent apart, the full ones.
  for (const auto& [montant, attendu] :
       QList<QPair<QString, double>>{{"100", 0}, {"99.99", 100}, {"130", 100}}) {
    ligne(100);
    SaisieVente n1 = saisie(montant, "Nouveau " + montant);
    // A telephone of its own for each client; the default one would match Ali's record and no new
    // client would be created.
    n1.telephone = montant;
    ASSERT_TRUE(finaliser(n1).enregistre);
    const Row c = db->rawQuery("SELECT * FROM clients WHERE client = ?", {n1.client}).first();
    EXPECT_DOUBLE_EQ(c.value("montant").toDouble(), attendu) << montant.toStdString();
    // For the payment of 130 on 100, this checks that the change is not recorded as money paid.
    EXPECT_LE(c.value("montant_paye").toDouble(), c.value("montant").toDouble()) << montant.toStdString();
    EXPECT_EQ(c.value("email").toString(), "inconnu");
    EXPECT_EQ(c.value("status_commande").toString(), "encours");
  }
}

// Three ways to fail share one snapshot: a refusal, a database error and an unreadable amount.
// None may change a table or replace the receipt already waiting.
TEST_F(TillFinalisation, RefusOuPanneNeLaissentRien) {
  ligne(100);
  // A receipt written beforehand acts as a witness: if a failed sale wrote its own, ANCIENNE would
  // be gone.
  TransmissionRecu avantH;
  avantH.facture = "ANCIENNE";
  avantH.ecrire();
  // With this preference at "oui" only clients already on record may buy, and the clients table is
  // empty here.
  pref("clients_pre", "oui");
  const QString avant = instantane();
  const ResultatVente r = finaliser(saisie("50", "Personne", "10"));
  EXPECT_FALSE(r.enregistre);
  EXPECT_EQ(r.refus, "Le client n'existe pas");
  EXPECT_EQ(instantane(), avant);
  EXPECT_EQ(TransmissionRecu::lire().facture, "ANCIENNE");

  // Must be switched off first, or the unknown client would be refused before the failing insert
  // is reached.
  pref("clients_pre", "non");
  // A payment of 50 on 100 - 10 leaves a debt, so the sale has to insert into journaliers, where
  // the trigger stops it.
  semis(db).execute(
      "CREATE TEMP TRIGGER panne_journal BEFORE INSERT ON journaliers BEGIN SELECT RAISE(ABORT, 'panne'); "
      "END");
  EXPECT_THROW(finaliser(saisie("50", "Ali", "10")), std::exception);
  semis(db).execute("DROP TRIGGER panne_journal");
  EXPECT_EQ(instantane(), avant);
  EXPECT_EQ(TransmissionRecu::lire().facture, "ANCIENNE");

  EXPECT_THROW(finaliser(saisie("abc")), ErreurMeruva);
  EXPECT_EQ(instantane(), avant);
}

// A dollar firm that does not convert: francs typed in their own field pay a basket of francs, and
// a sale left unpaid without a client is refused, never kept as a debt of nobody.
TEST_F(TillFinalisation, FrancsRecusParUneFirmeEnDollars) {
  reglerPreferences({"devise=USD", "taux=2800", "convertir_enfc=non"});
  ligne(600, "FC");
  // 600 / 2800 has no exact binary value, hence the tolerance instead of an exact comparison.
  EXPECT_NEAR(caissePanier::rendu(600.0 / 2800, "0", "600", "", true, reglages()).difference, 0, 1e-9);
  const QString avant = instantane();
  SaisieVente sans = saisie("0", "");
  sans.payerEnUSD = true;
  const ResultatVente refus = finaliser(sans);
  EXPECT_FALSE(refus.enregistre);
  EXPECT_EQ(refus.refus, "Le nom du client est obligatoire.");
  EXPECT_EQ(instantane(), avant);

  // Same empty client and same zero in the main field as the refused sale; only the 600 francs
  // differ, so the full payment is what makes the client's name optional.
  SaisieVente s = saisie("0", "");
  s.montantFc = "600";
  s.payerEnUSD = true;
  const ResultatVente r = finaliser(s);
  ASSERT_TRUE(r.enregistre) << r.refus.toStdString();
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = 0 AND facture = ?", {r.facture}), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers"), 0);
  EXPECT_EQ(n("SELECT COUNT(*) FROM clients WHERE montant_restant != 0"), 0);
  // Booked in the francs received, at the product's franc price; the card holds no debt.
  const Row l = db->rawQuery("SELECT devise, pv, tot_pv FROM ventes WHERE facture = ?", {r.facture}).first();
  EXPECT_EQ(l["devise"].toString(), "FC");
  EXPECT_DOUBLE_EQ(l["tot_pv"].toDouble(), 600);
  EXPECT_EQ(n("SELECT COUNT(*) FROM clients WHERE ROUND(montant - montant_paye, 2) != 0"), 0);
}

// A basket of dollars and francs paid in the totals' currency: every line of the sale says it.
TEST_F(TillFinalisation, LesLignesPrennentLaDeviseDesTotaux) {
  // In this setting totals are in dollars, so the due amount is 10 + 5000 / 2500 = 12, which the
  // payment matches exactly.
  reglerPreferences({"devise=USD", "taux=2500", "convertir_enfc=non"});
  ligne(10, "USD");
  ligne(5000, "FC", {{"produit", "Sucre"}});
  const ResultatVente r = finaliser(saisie("12"));
  ASSERT_TRUE(r.enregistre);
  const Rows parDevise = db->rawQuery(
      "SELECT devise, SUM(tot_pv + tva - remise) AS total FROM ventes WHERE status = 0 GROUP BY devise");
  // A single currency group proves that no line kept its francs. The unit price is converted as
  // well: 5000 francs become 2 dollars.
  ASSERT_EQ(parDevise.size(), 1);
  EXPECT_EQ(parDevise[0]["devise"].toString(), "USD");
  EXPECT_DOUBLE_EQ(parDevise[0]["total"].toDouble(), 12);
  EXPECT_DOUBLE_EQ(db->rawQuery("SELECT pv FROM ventes WHERE produit = 'Sucre'").first().first().toDouble(),
                   2);
}

// A consultation paid partly in dollars and partly in francs records all that was received, in the
// totals' currency as the till converts it, not the dollar field alone.
TEST_F(TillFinalisation, ConsultationPayeeEnDollarsEtEnFrancs) {
  struct Cas {
    QString convertirEnFc;
    double recu;  // 3 USD and 7 FC at 10 francs the dollar
    QString devise;
  };
  // Converted to francs, 3 x 10 + 7 = 37; kept in dollars, 3 + 7 / 10 = 3.7. Both are below the 10
  // dollars due, so each case also creates a payment row.
  for (const Cas& c : QList<Cas>{{"oui", 37, "FC"}, {"non", 3.7, "USD"}}) {
    // Emptied before each case because the checks below read the first row of journaliers without
    // filtering by invoice.
    for (const QString t : {"ventes", "journaliers", "patients"}) semis(db).rawUpdate("DELETE FROM " + t);
    reglerPreferences(
        {"devise=USD", "taux=10", "convertir_enfc=" + c.convertirEnFc, "secteur=CENTRE DE SANTE"});
    ligne(10, "USD");
    SaisieVente s = saisie("3", "Patient");
    s.montantFc = "7";
    s.payerEnUSD = true;
    const ResultatVente r = finaliser(s);
    ASSERT_TRUE(r.enregistre) << r.refus.toStdString();
    const Rows consultation = db->rawQuery(
        "SELECT pv, tot_pv, status FROM ventes WHERE nature = 'CONSULTATION' AND facture = ?", {r.facture});
    ASSERT_EQ(consultation.size(), 1) << c.convertirEnFc.toStdString();
    EXPECT_DOUBLE_EQ(consultation[0]["pv"].toDouble(), c.recu) << c.convertirEnFc.toStdString();
    EXPECT_DOUBLE_EQ(consultation[0]["tot_pv"].toDouble(), c.recu) << c.convertirEnFc.toStdString();
    EXPECT_EQ(consultation[0]["status"].toInt(), 0);
    // The iup returned by the sale is the key that finds the patient's record.
    EXPECT_DOUBLE_EQ(
        db->rawQuery("SELECT total_paye FROM patients WHERE iu = ?", {r.iup}).first().first().toDouble(),
        c.recu);
    // Underpaid, the payment line takes the same amount.
    EXPECT_DOUBLE_EQ(db->rawQuery("SELECT montant FROM journaliers").first().first().toDouble(), c.recu);
    EXPECT_EQ(db->rawQuery("SELECT devise FROM journaliers").first().first().toString(), c.devise);
  }
}

// Paid in full is decided in cents: a total that sums to 0.30000000000000004 is paid by 0.3.
TEST_F(TillFinalisation, NouveauClientSoldeAuCentime) {
  ligne(0.1);
  ligne(0.2);
  const ReglagesCaisse r = reglages();
  // Guards the test itself: if the sum were exactly 0.3, the case would pass without showing that
  // the comparison is made in cents.
  ASSERT_NE(caissePanier::totaux(caissePanier::chargerVentes(*db, r), r).totalTTC, 0.3);
  ASSERT_TRUE(finaliser(saisie("0.3", "Nouvelle")).enregistre);
  const Row c = db->rawQuery("SELECT * FROM clients WHERE client = 'Nouvelle'").first();
  // A zero amount is what a new client gets when the payment counts as exact, so this shows that
  // 0.3 was accepted as the full total.
  EXPECT_DOUBLE_EQ(c.value("montant").toDouble(), 0);
  EXPECT_DOUBLE_EQ(c.value("montant_paye").toDouble(), 0);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers"), 0);
}

TEST_F(TillFinalisation, PaiementEnDollarsEtNumerosUniques) {
  reglerPreferences({"devise=USD", "taux=10", "convertir_enfc=oui"});
  ligne(10, "USD");  // 100 francs to pay
  SaisieVente s = saisie("3", "Neuf");
  s.montantFc = "7";
  s.payerEnUSD = true;
  const ResultatVente r = finaliser(s);
  ASSERT_TRUE(r.enregistre);
  EXPECT_DOUBLE_EQ(db->rawQuery("SELECT montant FROM journaliers").first().first().toDouble(), 37);
  // The francs received are stored as francs, the totals' currency, not the firm's dollars.
  EXPECT_EQ(db->rawQuery("SELECT devise FROM journaliers").first().first().toString(), "FC");
  // The client's record counts everything received, as its balance does.
  EXPECT_DOUBLE_EQ(db->rawQuery("SELECT montant_paye FROM clients").first().first().toDouble(), 37);
  // 100 francs due less the 37 received.
  EXPECT_DOUBLE_EQ(db->rawQuery("SELECT montant_restant FROM clients").first().first().toDouble(), 63);

  // Dollars count as dollars while the totals are not in francs, and the francs join them in dollars.
  pref("convertir_enfc", "non");
  // Calls the amount calculation alone with the same typed fields: 3 + 7 / 10 = 3.7 dollars, where
  // the conversion to francs gave 37.
  EXPECT_DOUBLE_EQ(finalisationCaisse::montants(10, s, reglages(), "PHARMACIE").recu, 3.7);

  // The same second twice still gives two invoices.
  ligne(10, "USD");
  // The test clock has not moved since the first sale, so the timestamp alone would repeat. Both
  // the invoice number and the sale key need something more to differ.
  const ResultatVente r2 = finaliser(saisie("10"));
  ASSERT_TRUE(r2.enregistre);
  EXPECT_NE(r2.facture, r.facture);
  EXPECT_NE(r2.cleVente, r.cleVente);
}

}  // namespace
