/*
 * Checks the data layer for bus hire, which has one interface over two sources: the device's own
 * database and an HTTP endpoint. The parameterised tests seed whichever side is in use, call the
 * same operations and expect the same results; paging is the one place where the expected values
 * differ by mode. Other tests look at the recorded sale line, the generated numbers, the exact
 * form sent to the server and the text of each failure. Rows belong to a firm (idm) and a branch
 * (id_suc), and the tests seed foreign rows to prove they stay out. Tests that depend on the time
 * fix the clock first.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/json_brut.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "serveur_essai/endpoint_location_bus.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/stock_service.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace locationBusDonneesTest {

namespace {
const QString kChemin = QString::fromLatin1(locationBus::kChemin);

// The test server has its own table names, so the local names used by the tests are translated
// here. A name that isn't recognised falls through to the expenses table, so a new table needs its
// own line.
QString tableServeur(const QString& t) {
  const TablesLocationBus& s = location_bus_essai::tables();
  if (t == "ventes") return s.ventes;
  if (t == "produits") return s.produits;
  if (t == "clients") return s.clients;
  if (t == "bus") return s.bus;
  return s.depenses;
}

// Runs a task to its end and returns the message of its failure. A task that succeeds gives a
// fixed text instead, so an expected failure that doesn't happen shows up in the comparison. Other
// exception types pass through.
template <typename T>
QString echecDe(QCoro::Task<T>&& t) {
  try {
    attendre(std::move(t));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  return QStringLiteral("<aucun échec>");
}

// A complete entry with client, service and bus all chosen; tests that need a gap copy it and
// clear fields. Its 21:05 differs from the clock times used below, which shows which of the two is
// recorded.
SaisieLocation saisie() {
  SaisieLocation s;
  s.service = "Navette aéroport";
  s.client = "Acme";
  s.iuClient = "C1";
  s.devise = "USD";
  s.montant = 1500.5;
  s.date = "2024-03-07";
  s.heure = "21:05";
  s.serviceChoisi = {{"barcode", "B1"}, {"id_categorie", "K1"}};
  s.bus = "KIN-1234";
  s.busChoisi = {{"marque", "Toyota"}, {"modele", "Coaster"}};
  return s;
}
}  // namespace

// The eighteen operations give the same results on the device and through the endpoint.
class LocationBusDonneesTest : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  // The database and preferences are set before the data source is created for firm M1 and branch
  // S1; "oui" selects the endpoint and "non" the device.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "auto_sync_active=non"});
    _donnees = LocationBusDonnees::creer(enLigne() ? "oui" : "non", {"M1", "S1"});
  }
  // The data source goes first, while the database and server it may use still exist; the clock is
  // then put back for the next test.
  void TearDown() override {
    _donnees.reset();
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  bool enLigne() const { return GetParam(); }
  // Fills in the firm and branch when the row doesn't give them, so a test names idm or id_suc
  // only to place a row elsewhere.
  void semer(const QString& table, Row r) {
    const proprietaires::PorteeEssai essai;
    if (!r.contains("idm")) r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (enLigne())
      serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert(tableServeur(table), r); });
    else
      semis(DatabaseService::instance()).insert(table, r);
  }
  // Reads the sales table directly, past the layer under test. The SQL carries %1 where the table
  // name goes, as that name differs between device and server.
  Rows lignes(const QString& sql, const QVariantList& args = {}) {
    if (!enLigne()) return DatabaseService::instance().rawQuery(sql.arg("ventes"), args);
    return serveurEssai().avecBase(
        [&](ConnexionSqlite& b) { return b.rawQuery(sql.arg(tableServeur("ventes")), args); });
  }
  std::unique_ptr<LocationBusDonnees> _donnees;
};

INSTANTIATE_TEST_SUITE_P(Modes, LocationBusDonneesTest, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

TEST_P(LocationBusDonneesTest, LesDixHuitOperations) {
  // Two services count: the third has status 1 and the fourth belongs to branch S2.
  for (const auto& [nom, status, suc] : QList<std::tuple<QString, QString, QString>>{
           {"Navette", "0", "S1"}, {"Mariage", "0", "S1"}, {"Ancien", "1", "S1"}, {"Ailleurs", "0", "S2"}})
    semer("produits", {{"produit", nom},
                       {"pv", 150.0},
                       {"devise", "USD"},
                       {"barcode", "B-" + nom},
                       {"status", status},
                       {"id_suc", suc}});
  semer("bus", {{"immatriculation", "KIN-1"}, {"marque", "Toyota"}, {"status", "0"}, {"iu", "BU1"}});
  semer("bus", {{"immatriculation", "KIN-2"}, {"status", "0"}, {"iu", "BU2"}});
  semer("bus", {{"immatriculation", "KIN-3"}, {"status", "1"}, {"iu", "BU3"}});
  semer("clients",
        {{"client", "Acme"}, {"iu", "C1"}, {"adresse", "Gombe"}, {"tel", "0810"}, {"status", "0"}});
  semer("clients", {{"client", "ACME Transport"}, {"iu", "C2"}, {"status", "0"}});
  semer("clients", {{"client", "Acme Fermée"}, {"iu", "C3"}, {"status", "1"}});
  // Both ends of March are included, on the 1st and the 31st. The 7 USD of 29 February and the 9
  // USD of status 1 stay out, which leaves 30 USD and 1000 FC.
  for (const auto& [devise, montant, date, status] :
       QList<std::tuple<QString, double, QString, QString>>{{"USD", 30, "2024-03-01", "0"},
                                                            {"FC", 1000, "2024-03-31", "0"},
                                                            {"USD", 7, "2024-02-29", "0"},
                                                            {"USD", 9, "2024-03-05", "1"}})
    semer("depenses",
          {{"devise", devise}, {"montant", montant}, {"date_operation", date}, {"status", status}});
  semer("ventes", {{"produit", "Navette"},
                   {"devise", "FC"},
                   {"tot_pv", 5000.0},
                   {"date_operation", "2024-03-02"},
                   {"status", "0"},
                   {"id_produit", "C9"}});
  // A date that carries a time on the last day of the month must still count: compared as plain
  // text, "2024-03-31 18:00" sorts after "2024-03-31".
  semer("ventes", {{"produit", "Navette"},
                   {"devise", "USD"},
                   {"tot_pv", 100.0},
                   {"date_operation", "2024-03-31 18:00"},
                   {"status", "0"},
                   {"id_produit", "C9"}});
  semer("ventes", {{"produit", "Navette"},
                   {"devise", "USD"},
                   {"tot_pv", 80.0},
                   {"date_operation", "2024-02-29"},
                   {"status", "0"},
                   {"id_produit", "C9"}});
  // Status 6 marks an unpaid hire. These lines feed the invoice list but not the month's receipts,
  // where USD must stay at 100.
  semer("ventes", {{"produit", "Navette"},
                   {"client", "Acme"},
                   {"id_produit", "C1"},
                   {"devise", "USD"},
                   {"tot_pv", 150.0},
                   {"date_operation", "2024-03-05"},
                   {"heure", "08:00"},
                   {"status", "6"}});
  semer("ventes", {{"produit", "Mariage"},
                   {"client", "Acme"},
                   {"id_produit", "C1"},
                   {"devise", "FC"},
                   {"tot_pv", 2000.0},
                   {"date_operation", "2024-03-06"},
                   {"heure", "10:00"},
                   {"status", "6"}});
  semer("ventes", {{"produit", "Navette"},
                   {"client", "ACME Transport"},
                   {"id_produit", "C2"},
                   {"devise", "USD"},
                   {"tot_pv", 50.0},
                   {"date_operation", "2024-03-06"},
                   {"heure", "11:00"},
                   {"status", "6"}});
  // Same client, other branch: this line must be missing from the invoices and must survive the
  // collection made in S1.
  semer("ventes", {{"produit", "Navette"},
                   {"client", "Acme"},
                   {"id_produit", "C1"},
                   {"devise", "USD"},
                   {"tot_pv", 70.0},
                   {"date_operation", "2024-03-06"},
                   {"status", "6"},
                   {"id_suc", "S2"}});

  EXPECT_EQ(attendre(_donnees->compterServices()), 2);
  EXPECT_EQ(attendre(_donnees->compterBus()), 2);
  EXPECT_EQ(attendre(_donnees->compterClients()), 2);
  EXPECT_EQ(attendre(_donnees->entreesMois("2024-03-01", "2024-03-31")),
            (TotauxDevises{{"FC", 5000}, {"USD", 100}}));
  EXPECT_EQ(attendre(_donnees->depensesMois("2024-03-01", "2024-03-31")),
            (TotauxDevises{{"USD", 30}, {"FC", 1000}}));

  // Latest first, by date and then by hour: 11:00 on the 6th, 10:00 on the 6th, then the 5th. The
  // USD total is 150 + 50 = 200, without the 70 of branch S2.
  FacturesLocation f = attendre(_donnees->factures());
  ASSERT_EQ(f.lignes.size(), 3);
  EXPECT_EQ(f.lignes[0].value("client").toString(), "ACME Transport");
  EXPECT_EQ(f.lignes[1].value("produit").toString(), "Mariage");
  EXPECT_EQ(f.lignes[2].value("tot_pv").toDouble(), 150.0);
  EXPECT_EQ(f.totaux, (TotauxDevises{{"USD", 200}, {"FC", 2000}}));

  // The search ignores case and skips the client with status 1. An empty search gives nothing
  // rather than the whole list.
  EXPECT_EQ(attendre(_donnees->chercherClients("acme")), (QStringList{"Acme", "ACME Transport"}));
  EXPECT_TRUE(attendre(_donnees->chercherClients("")).isEmpty());
  EXPECT_EQ(attendre(_donnees->iuClientParNom("Acme")), "C1");
  EXPECT_EQ(attendre(_donnees->iuClientParNom("Acme Fermée")), "");
  const Row c = attendre(_donnees->clientParIu("C1"));
  EXPECT_EQ(c.value("client").toString(), "Acme");
  EXPECT_EQ(c.value("adresse").toString(), "Gombe");
  // An unknown key is not a failure: the row returned simply has no client name.
  EXPECT_EQ(attendre(_donnees->clientParIu("C404")).value("client").toString(), "");
  const Rows bus = attendre(_donnees->bus());
  ASSERT_EQ(bus.size(), 2);
  EXPECT_EQ(bus[0].value("immatriculation").toString(), "KIN-1");
  const Rows produits = attendre(_donnees->produits());
  ASSERT_EQ(produits.size(), 2);
  EXPECT_EQ(produits[1].value("produit").toString(), "Mariage");

  // Collection: every unpaid line of the client in the branch, both currencies, one number.
  EXPECT_EQ(attendre(_donnees->ventesClient("C1")).size(), 2);
  // Collecting gives both of the client's lines the same invoice number and takes them off the
  // unpaid list.
  attendre(_donnees->encaisserClient("C1", "FACT20240307143000", "2024-03-07"));
  EXPECT_TRUE(attendre(_donnees->ventesClient("C1")).isEmpty());
  EXPECT_EQ(attendre(_donnees->ventesFacture("FACT20240307143000")).size(), 2);
  Rows payees = attendre(_donnees->facturesPayees("", "", ""));
  // One invoice number, but one row per currency: 150 USD and 2000 FC. The settled sales seeded
  // without an invoice number don't appear.
  ASSERT_EQ(payees.size(), 2);
  EXPECT_EQ(payees[0].value("facture").toString(), "FACT20240307143000");
  EXPECT_EQ(payees[0].value("client_iu").toString(), "C1");
  EXPECT_EQ(attendre(_donnees->facturesPayees("2024-03-08", "2024-03-31", "")).size(), 0);
  // With the end date left empty the period isn't applied: the invoice of the 7th is found
  // although the start says the 8th. The last argument matches part of the number.
  EXPECT_EQ(attendre(_donnees->facturesPayees("2024-03-08", "", "0307")).size(), 2);
  // The S2 line is still unpaid, so the collection kept to its own branch although the client key
  // is the same.
  EXPECT_EQ(
      lignes("SELECT COUNT(*) AS n FROM %1 WHERE id_suc = 'S2' AND status = '6'").first().value("n").toInt(),
      1);

  // Deleting a collected invoice keeps its rows: both lines are still there with status 1 and etat
  // "no", and they leave the list through that status.
  attendre(_donnees->supprimerFacturePayee("FACT20240307143000"));
  EXPECT_TRUE(attendre(_donnees->facturesPayees("", "", "")).isEmpty());
  EXPECT_EQ(lignes("SELECT COUNT(*) AS n FROM %1 WHERE facture = ? AND status = '1' AND etat = 'no'",
                   {"FACT20240307143000"})
                .first()
                .value("n")
                .toInt(),
            2);

  // One unpaid line is left in S1 after the collection, the other client's 50 USD; deletion goes
  // by row id.
  const qint64 id = attendre(_donnees->factures()).lignes.first().value("id").toLongLong();
  attendre(_donnees->supprimerFacture(id));
  EXPECT_TRUE(attendre(_donnees->factures()).lignes.isEmpty());

  horloge::fixer(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
  attendre(_donnees->ajouterOperation(
      locationBus::ligne(saisie(), horloge::maintenant(), "M1", "S1", "a@b.cd", "Awa")));
  f = attendre(_donnees->factures());
  ASSERT_EQ(f.lignes.size(), 1);
  // The hour typed in the entry is kept, not the 09:05 of the fixed clock.
  EXPECT_EQ(f.lignes[0].value("heure").toString(), "21:05");
  EXPECT_EQ(f.totaux, (TotauxDevises{{"USD", 1500.5}}));
}

// Pages of the collected invoices follow each other without a gap or a repeat, newest first, one card
// per number and currency; the endpoint gives its whole list as one page.
TEST_P(LocationBusDonneesTest, FacturesPayeesParPages) {
  struct Ligne {
    const char* facture;
    const char* devise;
    double montant;
    const char* paye;
  };
  // FACT1 has two USD lines, which merge into one card of 15. FACT2 has two currencies and so two
  // cards. Six lines thus give five cards, sorted by payment date and not by number.
  const Ligne lignesSemees[] = {{"FACT1", "USD", 10, "2024-03-01"}, {"FACT1", "USD", 5, "2024-03-01"},
                                {"FACT2", "USD", 20, "2024-03-03"}, {"FACT2", "FC", 700, "2024-03-03"},
                                {"FACT3", "USD", 30, "2024-03-02"}, {"FACT4", "USD", 40, "2024-03-05"}};
  for (const Ligne& l : lignesSemees)
    semer("ventes", {{"produit", "Navette"},
                     {"client", "Acme"},
                     {"id_produit", "C1"},
                     {"devise", l.devise},
                     {"tot_pv", l.montant},
                     {"status", "0"},
                     {"facture", l.facture},
                     {"date_expiration", l.paye}});
  // The full list is the reference: once its own order is checked, the pages joined together must
  // equal it exactly.
  const Rows tout = attendre(_donnees->facturesPayees("", "", ""));
  QStringList attendu;
  for (const Row& r : tout)
    attendu << r.value("facture").toString() + "/" + r.value("devise").toString() + "/" +
                   QString::number(r.value("total").toDouble());
  EXPECT_EQ(attendu,
            (QStringList{"FACT4/USD/40", "FACT2/USD/20", "FACT2/FC/700", "FACT3/USD/30", "FACT1/USD/15"}));
  QStringList lues;
  bool suite = true;
  int pages = 0;
  // The offset moves by the number of cards received, not by the page size, so it holds for a
  // short last page and for an endpoint that sends everything at once.
  for (int decalage = 0; suite; ++pages) {
    const PageFacturesPayees page = attendre(_donnees->pageFacturesPayees("", "", "", decalage, 2));
    for (const Row& r : page.lignes)
      lues << r.value("facture").toString() + "/" + r.value("devise").toString() + "/" +
                  QString::number(r.value("total").toDouble());
    decalage += int(page.lignes.size());
    suite = page.suite;
    // Stops the test if the source keeps announcing a next page; otherwise the loop would never
    // end.
    ASSERT_LT(pages, 5);
  }
  EXPECT_EQ(lues, attendu);
  // Five cards in pages of two give 2, 2 and 1 on the device.
  EXPECT_EQ(pages, enLigne() ? 1 : 3);
  // The filters apply to every page.
  const PageFacturesPayees filtree =
      attendre(_donnees->pageFacturesPayees("2024-03-02", "2024-03-05", "T2", 0, 1));
  // "T2" matches the two cards of FACT2. With a limit of 1 the device returns the first and
  // announces more, while the endpoint returns both and announces nothing.
  ASSERT_EQ(filtree.lignes.size(), enLigne() ? 2 : 1);
  EXPECT_EQ(filtree.lignes[0].value("facture").toString(), "FACT2");
  EXPECT_EQ(filtree.suite, !enLigne());
}

// Every row read or written for the firm is the firm's own; "%" and "_" typed are letters.
TEST_P(LocationBusDonneesTest, AutreEntrepriseEtJokersTapes) {
  semer("clients", {{"client", "Acme"}, {"iu", "C1"}, {"status", "0"}});
  semer("clients", {{"client", "Promo 50%"}, {"iu", "C2"}, {"status", "0"}});
  semer("clients", {{"client", "Promo_B"}, {"iu", "C3"}, {"status", "0"}});
  semer("clients", {{"client", "Secret"}, {"iu", "X1"}, {"status", "0"}, {"idm", "M2"}});
  semer("ventes", {{"produit", "Navette"},
                   {"tot_pv", 10.0},
                   {"devise", "USD"},
                   {"status", "6"},
                   {"date_operation", "2024-03-02"},
                   {"idm", "M2"}});
  const qint64 autre = lignes("SELECT id FROM %1 WHERE idm = 'M2'").first().value("id").toLongLong();
  // Deleting another firm's row by its id raises no error and changes nothing: the status is still
  // 6 afterwards.
  attendre(_donnees->supprimerFacture(autre));
  EXPECT_EQ(lignes("SELECT status FROM %1 WHERE id = ?", {autre}).first().value("status").toString(), "6");
  EXPECT_EQ(attendre(_donnees->clientParIu("X1")).value("client").toString(), "");
  // As a wildcard "%" would match each of this firm's clients; taken as a letter it finds the one
  // name that contains it.
  EXPECT_EQ(attendre(_donnees->chercherClients("%")), (QStringList{"Promo 50%"}));
  EXPECT_EQ(attendre(_donnees->chercherClients("_")), (QStringList{"Promo_B"}));
  // As a wildcard "o_o" would match the "omo" of "Promo", so an empty result shows that the
  // underscore is escaped inside a longer text too.
  EXPECT_TRUE(attendre(_donnees->chercherClients("o_o")).isEmpty());
  EXPECT_TRUE(attendre(_donnees->facturesPayees("", "", "%")).isEmpty());
}

// The recorded line: its numbers, its fixed values, its business day and no effect on any stock.
TEST_F(TestServeurEssai, LocationBusLigneEnregistree) {
  ouvrirBasePrete();
  reglerPreferences({"idm=M1", "idsuc=S1", "auto_sync_active=non"});
  auto& db = DatabaseService::instance();
  // Ten units of the same barcode come in first, so a hire that wrongly touched the stock would
  // change a real figure.
  semis(db).insert("entre_sorties", {{"produit", "Navette"},
                                     {"barcode", "B1"},
                                     {"operation", "Entrée"},
                                     {"qte", 10.0},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"},
                                     {"status", "0"},
                                     {"date_operation", "2024-03-01"}});
  Executor* ex = attendre(db.database());
  const auto stock = [&] { return StockService::sommeJournal(*ex, "B1", "S1", "M1", false); };
  const double avant = stock();

  horloge::fixer(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
  auto donnees = LocationBusDonnees::creer("non", {"M1", "S1"});
  attendre(donnees->ajouterOperation(
      locationBus::ligne(saisie(), horloge::maintenant(), "M1", "S1", "a@b.cd", "Awa")));
  // Second entry without bus or client key, dated in February while the clock stands in March, to
  // tell apart the columns that follow the entry from those that follow the clock.
  SaisieLocation sansBus = saisie();
  sansBus.bus.clear();
  sansBus.busChoisi.clear();
  sansBus.iuClient.clear();
  sansBus.date = "2024-02-28";
  horloge::fixer(QDateTime(QDate(2024, 3, 2), QTime(9, 5, 3)));
  attendre(donnees->ajouterOperation(locationBus::ligne(sansBus, horloge::maintenant(), "M1", "S1", "", "")));
  const Rows r = db.rawQuery("SELECT * FROM ventes ORDER BY id");
  ASSERT_EQ(r.size(), 2);
  const Row& l = r[0];
  // The key is "LB", fourteen digits of date and time, then four more characters: 2 + 14 + 4 = 20.
  // The invoice number is that key without its two letters, so the two can be matched.
  EXPECT_TRUE(l.value("iu").toString().startsWith("LB20240307090503"));
  EXPECT_EQ(l.value("iu").toString().size(), 20);
  EXPECT_EQ(l.value("facture").toString(), l.value("iu").toString().mid(2));
  for (const char* c : {"qte"}) EXPECT_EQ(l.value(c).toDouble(), 1.0);
  // One amount fills both purchase and sale columns, unit and total alike, as the quantity is 1.
  for (const char* c : {"pa", "pv", "tot_pa", "tot_pv"}) EXPECT_EQ(l.value(c).toDouble(), 1500.5) << c;
  // Several columns hold something other than their name suggests: tableid the bus plate, serveur
  // its make, print_rired its model and id_produit the client key. Code that reads a hire has to
  // follow this mapping.
  const QList<QPair<const char*, QString>> attendus = {{"status", "6"},         {"nature", "Service"},
                                                       {"operation", "Sortie"}, {"mode_paiement", "Cash"},
                                                       {"etat", "no"},          {"mois", "03"},
                                                       {"annee", "2024"},       {"tableid", "KIN-1234"},
                                                       {"serveur", "Toyota"},   {"print_rired", "Coaster"},
                                                       {"id_produit", "C1"},    {"barcode", "B1"},
                                                       {"id_categorie", "K1"},  {"id_user", "a@b.cd"},
                                                       {"user", "Awa"},         {"journee", "2024-03-07"}};
  for (const auto& [c, v] : attendus) EXPECT_EQ(l.value(c).toString(), v) << c;
  const Row& m = r[1];
  EXPECT_NE(m.value("iu"), l.value("iu"));
  // The month comes from the clock, 2 March, while the business day comes from the entry, 28
  // February.
  EXPECT_EQ(m.value("mois").toString(), "03");
  EXPECT_EQ(m.value("journee").toString(), "2024-02-28");
  // A missing bus or client gives empty text in these columns.
  for (const char* c : {"tableid", "serveur", "print_rired", "id_produit"})
    EXPECT_EQ(m.value(c).toString(), "") << c;
  // Both hires carry barcode B1 and quantity 1, yet the stock hasn't moved.
  EXPECT_EQ(stock(), avant);
  // The same product sold as goods does count: the hires are left out for their nature alone.
  semis(db).insert("ventes", {{"barcode", "B1"},
                              {"qte", 2.0},
                              {"status", "0"},
                              {"idm", "M1"},
                              {"id_suc", "S1"},
                              {"nature", "Produit"}});
  EXPECT_EQ(stock(), avant - 2);
}

// Two hires of one second never share their key.
TEST(LocationBusNumeros, UniquesEtFormes) {
  const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 3));
  // The same instant passed twice must give two different keys, so the time alone can't make up
  // the key. The two numbers checked next are built from the second alone.
  EXPECT_NE(locationBus::iuLigne(t), locationBus::iuLigne(t));
  EXPECT_EQ(locationBus::numeroEncaissement(t), "FACT20240307090503");
  EXPECT_EQ(locationBus::numeroReleve(t), "F20240307090503");
  // The action comes first and the fields keep their given order; a null value is sent as the text
  // "null" and not dropped.
  EXPECT_EQ(locationBus::formulaire("get_client_by_iu", {{"iu", QVariant()}, {"idm", "M1"}}),
            (QList<QPair<QString, QString>>{{"action", "get_client_by_iu"}, {"iu", "null"}, {"idm", "M1"}}));
}

// Tests of the endpoint side alone, where the server's answer is set by hand or the request it
// received is examined.
class LocationBusApiTest : public TestServeurEssai {
 protected:
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Sets the status and body returned for the hire endpoint; it stays in force until it is
  // replaced or cleared, so a test can change the answer between two calls.
  void repondre(int statut, const QByteArray& corps) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.typeContenu = "application/json";
    serveurEssai().setComportement(kChemin, c);
  }
};

// The sent line: its 28 keys in order, reals with their fraction, the rest as text.
TEST_F(LocationBusApiTest, AddOperationEnvoieLaLigneDansLOrdre) {
  PreferencesStore::instance().setString("auto_sync_active", "non");
  auto donnees = LocationBusDonnees::creer("oui", {"M1", "S1"});
  // Must exist before the call, since it has to catch the log entry written while the line is
  // being sent.
  CaptureJournal journal;
  attendre(donnees->ajouterOperation(
      locationBus::ligne(saisie(), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)), "M1", "S1", "", "")));
  const RequeteHttp r = serveurEssai().requetesRecues(kChemin).constLast();
  EXPECT_EQ(r.champs.first().first, "action");
  const QString data = r.valeur("data");
  EXPECT_TRUE(journal.contient("add_operation data : " + data));
  QStringList cles;
  // The members are read from the raw text, because a QJsonObject would sort the keys and hide a
  // wrong order.
  for (const auto& [nom, brut] : jsonBrut::membres(data.toUtf8())) cles << nom;
  EXPECT_EQ(cles, locationBus::colonnesLigne());
  EXPECT_EQ(cles.size(), 28);
  // Checked as text on purpose: once parsed, 1.0 and 1 are the same number, and the fraction the
  // server is sent would no longer show.
  EXPECT_TRUE(data.contains(R"("qte":1.0,)"));
  EXPECT_TRUE(data.contains(R"("tot_pv":1500.5,)"));
  EXPECT_TRUE(data.contains(R"("status":"6")"));
  EXPECT_TRUE(data.contains(R"("tel_client":"")"));
  EXPECT_TRUE(data.contains(R"("id_categorie":"K1")"));
  // A column the line lacks is sent as the text "null".
  EXPECT_TRUE(QString::fromUtf8(locationBus::ligneJson({{"produit", "Navette"}}))
                  .contains(R"("id_categorie":"null")"));
}

// Every way the call fails gives its own text.
TEST_F(LocationBusApiTest, EchecsDeLAppel) {
  auto donnees = LocationBusDonnees::creer("oui", {"M1", "S1"});
  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  // The HTTP status wins over the body: a 500 fails even with "success" inside. An error without a
  // message, or JSON that isn't an object, gives the general text. A total must be a whole number,
  // so both 2.5 and the text "4" are refused.
  const QList<Cas> cas = {
      {500, R"({"status":"success","total":3})", "HTTP 500"},
      {200, R"({"status":"error","message":"Firme inconnue"})", "Firme inconnue"},
      {200, R"({"status":"error"})", "Erreur API"},
      {200, R"([1,2])", "Erreur API"},
      {200, "<html>oops</html>", texteEchecServeur(EchecServeur::ReponseIllisible)},
      {200, R"({"status":"success","total":2.5})", "Format de 'total' invalide"},
      {200, R"({"status":"success","total":"4"})", "Format de 'total' invalide"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.corps.toStdString());
    repondre(c.statut, c.corps);
    EXPECT_EQ(echecDe(donnees->compterBus()), c.attendu);
  }
  // A success without a total is read as 0, unlike a total of the wrong type, which fails.
  repondre(200, R"({"status":"success"})");
  EXPECT_EQ(attendre(donnees->compterBus()), 0);
  // One amount that isn't a number refuses the whole answer, so no partial totals are returned.
  repondre(200, R"({"status":"success","data":{"USD":10,"FC":"x"}})");
  EXPECT_EQ(echecDe(donnees->entreesMois("2024-03-01", "2024-03-31")), "Format des totaux invalide");
  // Currencies keep the server's order, which QJsonObject would sort.
  repondre(200, R"({"status":"success","data":{"USD":10,"FC":2.5}})");
  EXPECT_EQ(attendre(donnees->entreesMois("2024-03-01", "2024-03-31")),
            (TotauxDevises{{"USD", 10}, {"FC", 2.5}}));

  serveurEssai().effacerComportements();
  // Time is simulated from here, so a wait of many seconds is checked without spending it.
  horloge::simulerDelais(true);
  ComportementEssai pendu;
  pendu.delaiMs = 60000;
  serveurEssai().setComportement(kChemin, pendu);
  QString echec;
  bool fini = false;
  // The lambda takes its data as parameters and captures nothing: its temporary closure is gone
  // while the coroutine still waits, and captures would go with it. The two references point to
  // locals declared before the task.
  auto t = [](LocationBusDonnees* d, QString& e, bool& f) -> QCoro::Task<> {
    try {
      co_await d->compterBus();
    } catch (const ErreurMeruva& x) {
      e = x.message();
    }
    f = true;
  }(donnees.get(), echec, fini);
  ASSERT_TRUE(expirerRequetes(14000));
  epuiserEvenements();
  // After 14 simulated seconds, with pending events handled, the call must still be waiting.
  // Another 1.5 seconds must end it, which places the time limit between 14 and 15.5 seconds, well
  // before the server's 60.
  EXPECT_FALSE(fini);
  ASSERT_TRUE(expirerRequetes(1500));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(echec, texteEchecServeur(EchecServeur::DelaiDepasse));
}

}  // namespace locationBusDonneesTest
