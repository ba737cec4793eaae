/*
 * Runs the cash report's state object with no screen, against a seeded local base and then against
 * a test server that answers with prepared JSON. In local mode the tests insert rows, call
 * _loadReportData through a helper and compare the rows, currencies and opening balances it
 * returns. Online, the answer must be registered before the call, and the request received is
 * compared too. The fixture's state object keeps its branch, account and mode between calls within
 * a test, so the order of the steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QUrlQuery>

#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "tresorerie/rapport_caisse_donnees.h"
#include "tresorerie_fixture.h"

namespace {

// Taken from the class itself, so the prepared answers and the recorded requests are looked up
// under the path the state declares.
const QString kCheminCaisse = QString::fromLatin1(RapportCaisseScreenState::kChemin);

// One line per report row: type|libelle|client|date|entree/sortie per currency.
QStringList resume(const DonneesRapportCaisse& d) {
  QStringList r;
  // The amounts follow the order of d.devises, not the keys of the row. A currency the row has no
  // key for reads as 0/0, so each line has one pair per listed currency.
  for (const Row& l : d.lignes) {
    QString t = l.value("type").toString() + "|" + l.value("libelle").toString() + "|" +
                l.value("client").toString() + "|" + l.value("date_operation").toString();
    for (const QString& c : d.devises)
      t += "|" + QString::number(l.value("entree_" + c).toDouble()) + "/" +
           QString::number(l.value("sortie_" + c).toDouble());
    r << t;
  }
  return r;
}

// Holds one report state set to firm M1, working currency FC and all accounts. The helpers write
// rows for the same firm, so a row is found by default and a test states only what should set it
// apart.
class RapportCaisseTest : public TresoTest {
 protected:
  void SetUp() override {
    TresoTest::SetUp();
    st.idm = "M1";
    st.devise = "FC";
    st.compte = "Tous";
    // This row ties the e-mail a@x to the name Awa. The expense filter depends on it, because
    // expenses record the cashier's name where the other tables record the e-mail.
    base().insert("login", {{"nom", "Awa"}, {"email", "a@x"}, {"idm", "M1"}});
  }
  // Takes the row by value and completes that copy. A default is used only when the key is absent:
  // a key given with an empty or null value keeps it, which lets a test store a missing amount on
  // purpose.
  static void ligne(const QString& table, Row r) {
    const proprietaires::PorteeEssai essai;
    r.insert("idm", r.value("idm", "M1"));
    r.insert("id_suc", r.value("id_suc", "S1"));
    r.insert("status", r.value("status", "0"));
    r.insert("mode_paiement", r.value("mode_paiement", "Cash"));
    base().insert(table, r);
  }
  // The last argument of _loadReportData, the all-users flag, is derived from the user here, so
  // the two can't contradict each other in the local tests.
  DonneesRapportCaisse local(const QString& user = "Tous", const QString& compte = "Tous",
                             const QString& debut = "2024-03-01", const QString& fin = "2024-03-05") {
    return attendre(st._loadReportData(debut, fin, user, compte, user == "Tous"));
  }
  // A small day of every source, all by cashier a@x (Awa) in FC unless said.
  void journee() {
    // The empty libelle is deliberate: the report must then show the fallback label
    // "Approvisionnement".
    ligne("approvisionner_caisse", {{"montant", 100},
                                    {"devise", "FC"},
                                    {"date_operation", "2024-03-02"},
                                    {"caisse", "a@x"},
                                    {"libelle", ""}});
    // Counts for tot_pv less remise plus tva: 50 - 5 + 2 = 47. The next sale has the same product,
    // client and day, so both are reported as one row of 47 + 30 = 77.
    ligne("ventes", {{"produit", "Riz"},
                     {"client", "Bob"},
                     {"devise", "FC"},
                     {"tot_pv", 50},
                     {"remise", 5},
                     {"tva", 2},
                     {"date_operation", "2024-03-03"},
                     {"id_user", "a@x"}});
    ligne("ventes", {{"produit", "Riz"},
                     {"client", "Bob"},
                     {"devise", "FC"},
                     {"tot_pv", 30},
                     {"remise", 0},
                     {"tva", 0},
                     {"date_operation", "2024-03-03"},
                     {"id_user", "a@x"}});
    // On credit: only its later payment (journaliers) counts.
    ligne("ventes", {{"produit", "Sel"},
                     {"client", "Eve"},
                     {"devise", "FC"},
                     {"tot_pv", 900},
                     {"date_operation", "2024-03-03"},
                     {"id_user", "a@x"},
                     {"status", "5"}});
    // Brings in USD, the second currency of the day, and an empty motif that must be shown as
    // "Dépense". The user is the name Awa, not the e-mail.
    ligne("depenses", {{"montant", 20},
                       {"devise", "USD"},
                       {"motif", ""},
                       {"beneficiaire", "Jean"},
                       {"date_operation", "2024-03-04"},
                       {"user", "Awa"}});
    // An empty currency counts as the working one, so these 40 land in FC. The label is built from
    // the facture number.
    ligne("journaliers", {{"montant", 40},
                          {"devise", ""},
                          {"client", "Eve"},
                          {"facture", "F12"},
                          {"date_operation", "2024-03-04"},
                          {"iduser", "a@x"}});
    // The invoice goes in first because the payment below needs its id. The number H1 and the
    // client Hôte shown on the payment's row come from here.
    const qint64 f =
        semis(base()).insert("hotel_factures", {{"numero", "H1"}, {"client_nom", "Hôte"}, {"idm", "M1"}});
    // The last minute of the end day, written with a "T" and milliseconds, must still fall inside
    // a period given as plain dates.
    ligne("hotel_paiements", {{"id_facture", f},
                              {"montant", 70},
                              {"devise", "FC"},
                              {"date_paiement", "2024-03-05T23:59:00.250"},
                              {"user", "a@x"}});
    // No invoice is inserted with id 999. The payment must stay in the report, with the general
    // label "Encaissement de facture" and an empty client, because the money was received all the
    // same.
    ligne("hotel_paiements", {{"id_facture", 999},
                              {"montant", 5},
                              {"devise", "FC"},
                              {"date_paiement", "2024-03-05 14:20:11"},
                              {"user", "a@x"}});
    // One second past midnight on 6 March is outside a period ending on 5 March, so these 8 must
    // not appear.
    ligne("hotel_paiements",
          {{"montant", 8}, {"devise", "FC"}, {"date_paiement", "2024-03-06 00:00:01"}, {"user", "a@x"}});
    // Two balances in one currency on the start day add up: 60 + 40 = 100. The 999 dated the day
    // before must stay out of that sum.
    ligne("solde_caisse",
          {{"montant", 60}, {"devise", "FC"}, {"date_operation", "2024-03-01"}, {"caisse", "a@x"}});
    ligne("solde_caisse",
          {{"montant", 40}, {"devise", "FC"}, {"date_operation", "2024-03-01"}, {"caisse", "a@x"}});
    ligne("solde_caisse",
          {{"montant", 999}, {"devise", "FC"}, {"date_operation", "2024-02-29"}, {"caisse", "a@x"}});
  }
  RapportCaisseScreenState st;
};

TEST_F(RapportCaisseTest, EverySourceGivesItsRowsInDateOrder) {
  journee();
  const DonneesRapportCaisse d = local();
  EXPECT_EQ(d.devises, QStringList({"FC", "USD"}));
  EXPECT_EQ(d.soldesInitiaux, (QMap<QString, double>{{"FC", 100}}));  // the start day only
  // Nine movements go in and six rows come out: the credit sale and the payment of 6 March drop
  // out, and the two Riz sales become one. Hotel payment times are cut from the date shown.
  EXPECT_EQ(resume(d), QStringList({
                           "approvisionnement|Approvisionnement||2024-03-02|100/0|0/0",
                           "vente|Riz|Bob|2024-03-03|77/0|0/0",
                           "depense|Dépense|Jean|2024-03-04|0/0|0/20",
                           "journalier|Paiement progressif pour la facture F12|Eve|2024-03-04|40/0|0/0",
                           "vente|Encaissement de facture||2024-03-05|5/0|0/0",
                           "vente|Encaissement facture H1|Hôte|2024-03-05|70/0|0/0",
                       }));
}

TEST_F(RapportCaisseTest, MissingHotelTableIsLoggedAndSkipped) {
  journee();
  // Dropped only after journee() has run, since journee() inserts into this table. The two hotel
  // payments of the period are lost and the other four rows must survive, with one line in the
  // log.
  semis(base()).execute("DROP TABLE hotel_paiements");
  CaptureJournal journal;
  const DonneesRapportCaisse d = local();
  EXPECT_EQ(d.lignes.size(), 4);
  EXPECT_EQ(journal.compte("Encaissements d'hébergement absents du rapport : "), 1);
}

TEST_F(RapportCaisseTest, FiltersByUserAccountAndBranch) {
  journee();
  // Another cashier, another account, another branch: each one drops out under its filter.
  ligne("approvisionner_caisse", {{"montant", 1},
                                  {"devise", "FC"},
                                  {"date_operation", "2024-03-02"},
                                  {"caisse", "b@x"},
                                  {"mode_paiement", "MPESA"},
                                  {"id_suc", "S2"}});
  ligne("depenses", {{"montant", 2}, {"devise", "FC"}, {"date_operation", "2024-03-02"}, {"user", "a@x"}});
  ligne("solde_caisse", {{"montant", 3},
                         {"devise", "CDF"},
                         {"date_operation", "2024-03-01"},
                         {"caisse", "b@x"},
                         {"mode_paiement", "MPESA"}});

  // The six rows of the day plus the supply and the expense added above. No branch has been chosen
  // yet, so the supply of S2 is included.
  EXPECT_EQ(local().lignes.size(), 8);
  EXPECT_EQ(local().devises, QStringList({"FC", "USD", "CDF"}));  // a currency met only in the balances

  // Expenses match the login name "Awa", the rest the e-mail.
  const DonneesRapportCaisse a = local("a@x");
  // Of the eight rows, the supply of b@x drops out, and so does the expense recorded under "a@x",
  // since expenses are compared with the name Awa.
  EXPECT_EQ(a.lignes.size(), 6);
  EXPECT_EQ(a.soldesInitiaux, (QMap<QString, double>{{"FC", 100}}));

  // Without a login row the e-mail itself is compared with the expense's user.
  base().execute("DELETE FROM login");
  // With no name to find, the match moves from the expense recorded under Awa to the one recorded
  // under a@x, so there is still exactly one.
  EXPECT_EQ(resume(local("a@x")).filter("depense").size(), 1);

  // The account filter applies to movements and opening balances alike: one MPESA supply and the
  // MPESA balance of 3 CDF remain, and the FC balances paid in Cash go.
  const DonneesRapportCaisse m = local("Tous", "MPESA");
  EXPECT_EQ(m.lignes.size(), 1);
  EXPECT_EQ(m.soldesInitiaux, (QMap<QString, double>{{"CDF", 3}}));

  // The branch is read from the state, not passed as an argument, so it stays in force for the
  // calls that follow. S2 holds one of the eight rows and S1 the other seven.
  st.succursale = "S2";
  EXPECT_EQ(local().lignes.size(), 1);
  st.succursale = "S1";
  EXPECT_EQ(local().lignes.size(), 7);
}

TEST_F(RapportCaisseTest, RunningBalancesAndTotals) {
  ligne("solde_caisse",
        {{"montant", 100}, {"devise", "FC"}, {"date_operation", "2024-03-01"}, {"caisse", "a@x"}});
  ligne("approvisionner_caisse", {{"montant", 50}, {"devise", "FC"}, {"date_operation", "2024-03-02"}});
  ligne("depenses", {{"montant", 30}, {"devise", "FC"}, {"motif", "Taxi"}, {"date_operation", "2024-03-03"}});
  // Amounts left empty count 0 rather than stopping the report.
  ligne("depenses", {{"montant", QVariant()}, {"devise", "FC"}, {"date_operation", "2024-03-03"}});
  DonneesRapportCaisse d = local();
  // Changes d.lignes in place by putting the opening row first, so three rows become four. It has
  // to come before the running balances, which take their starting amount from that row.
  RapportCaisseScreenState::insererSoldeInitial(d.lignes, d.devises, d.soldesInitiaux);
  ASSERT_EQ(d.lignes.size(), 4);
  EXPECT_EQ(d.lignes[0].value("libelle").toString(), "SOLDE INITIAL");
  EXPECT_FALSE(d.lignes[0].contains("date_operation"));
  // The opening 100, then 100 + 50 = 150, then 150 - 30 = 120, and the expense with no amount
  // leaves 120. Index 1 in the next check is therefore the supply, at 150.
  EXPECT_EQ(RapportCaisseScreenState::soldesCourants(d.lignes, "FC"), (QList<double>{100, 150, 120, 120}));
  EXPECT_EQ(RapportCaisseScreenState::_calculateCurrentBalance(d.lignes, 1, "FC"), 150);
  const TotauxRapport t = RapportCaisseScreenState::_calculateTotals(d.lignes, d.devises);
  // The opening balance counts as an entry in these totals: 100 + 50 = 150, less 30 paid out,
  // gives 120, the same as the last running balance.
  EXPECT_EQ(t["FC"].entree, 150);
  EXPECT_EQ(t["FC"].sortie, 30);
  EXPECT_EQ(t["FC"].solde, 120);

  // An empty period: the working currency alone and nothing else.
  const DonneesRapportCaisse vide = local("Tous", "Tous", "2025-01-01", "2025-01-31");
  EXPECT_EQ(vide.devises, QStringList({"FC"}));
  EXPECT_TRUE(vide.lignes.isEmpty());
  EXPECT_TRUE(vide.soldesInitiaux.isEmpty());
}

TEST_F(RapportCaisseTest, OnlineAsksTheServerByNamedFields) {
  enLigne(true);
  st.internetOnly = "oui";
  st.succursale = "S1";
  // The answer mixes forms on purpose: a balance sent as text, an empty one, a currency missing
  // from the list, a row with no currency, and a later date placed first.
  serveurEssai().setComportement(
      kCheminCaisse,
      {.statut = 200,
       .corps = R"({"status":"success","devises":["FC","USD"],"initialBalances":{"FC":"100","USD":""},
                   "operations":[{"type":"vente","libelle":"Riz","client":"Bob","date_operation":"2024-03-09",
                                  "devise":"USD","montant":7},
                                 {"type":"depense","libelle":"Taxi","date_operation":"2024-03-02",
                                  "devise":"EUR","montant":9},
                                 {"type":"depense","libelle":"Eau","date_operation":"2024-03-03","montant":4}]})"});
  const DonneesRapportCaisse d =
      attendre(st._loadReportData("2024-03-01", "2024-03-31", "a@x", "MPESA", false));
  // The text "100" is read as a number, and the empty text becomes 0 while USD keeps its entry.
  EXPECT_EQ(d.soldesInitiaux, (QMap<QString, double>{{"FC", 100}, {"USD", 0}}));
  // The server's order is kept; an unlisted currency counts nowhere; no currency means the working one.
  EXPECT_EQ(resume(d), QStringList({"vente|Riz|Bob|2024-03-09|0/0|7/0", "depense|Taxi||2024-03-02|0/0|0/0",
                                    "depense|Eau||2024-03-03|0/4|0/0"}));
  const auto recues = serveurEssai().requetesRecues(kCheminCaisse);
  ASSERT_EQ(recues.size(), 1);
  // The whole set of fields is compared, so one field too many fails as surely as one missing. The
  // all-users flag false travels as "0", and defaultDevise carries the state's working currency.
  const ChampsHttp attendus{{"action", "get_full_report"},
                            {"idm", "M1"},
                            {"id_suc", "S1"},
                            {"startDate", "2024-03-01"},
                            {"endDate", "2024-03-31"},
                            {"userEmail", "a@x"},
                            {"modePaiement", "MPESA"},
                            {"isAllUsers", "0"},
                            {"defaultDevise", "FC"}};
  EXPECT_EQ(recues.first().champs, attendus);

  // Keys left out: the working currency alone, no balances, no rows.
  serveurEssai().setComportement(kCheminCaisse, {.statut = 200, .corps = R"({"status":"success"})"});
  const DonneesRapportCaisse nu =
      attendre(st._loadReportData("2024-03-01", "2024-03-31", "Tous", "Tous", true));
  EXPECT_EQ(nu.devises, QStringList({"FC"}));
  EXPECT_TRUE(nu.soldesInitiaux.isEmpty());
  EXPECT_TRUE(nu.lignes.isEmpty());

  // An amount that is no number fails the report rather than count 0 in its totals.
  for (const auto& [corps, attendu] :
       {std::pair{R"("initialBalances":{"FC":"cent"})", "« initialBalances » n'est pas un nombre : « cent »"},
        std::pair{R"("operations":[{"type":"vente","devise":"FC","montant":"7,5,0"}])",
                  "« montant » n'est pas un nombre : « 7,5,0 »"},
        std::pair{R"("operations":[{"type":"vente","devise":"FC","montant":[7]}])",
                  "« montant » n'est pas un nombre : « ? »"}}) {
    // Each fragment is closed into a full object with a success status, so the failure can come
    // only from the amount. A value that is neither text nor number, such as [7], is quoted as
    // "?".
    serveurEssai().setComportement(
        kCheminCaisse, {.statut = 200, .corps = QByteArray(R"({"status":"success",)") + corps + "}"});
    EXPECT_EQ(refus(st._loadReportData("2024-03-01", "2024-03-31", "Tous", "Tous", true)),
              QString::fromUtf8(attendu))
        << corps;
  }
}

TEST_F(RapportCaisseTest, ServerFailuresCarryTheirTexts) {
  struct Cas {
    ComportementEssai c;
    QString attendu;
  };
  // A refusal without a message gets a general text, a refusal with one passes it on unchanged,
  // and an HTTP failure with an unreadable body is reported by its code.
  const QList<Cas> cas{
      {{.statut = 200, .corps = R"({"status":"error"})"}, "Erreur API"},
      {{.statut = 200, .corps = R"({"status":"error","message":"Refusé"})"}, "Refusé"},
      {{.statut = 500, .corps = "oops"}, "HTTP 500"},
  };
  st.internetOnly = "oui";
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kCheminCaisse, c.c);
    EXPECT_EQ(refus(st.appelerLeServeur("get_users", {{"idm", "M1"}})), c.attendu);
  }
  serveurEssai().setComportement(kCheminCaisse, {.statut = 200, .corps = "pas du json"});
  // Here the test asks only that some text is given, not which one.
  EXPECT_FALSE(refus(st.appelerLeServeur("get_users", {})).isEmpty());
  st.internetOnly = "non";
  // Forgets the requests of the cases above; otherwise the empty list checked below could not show
  // that offline mode refuses before anything is sent.
  serveurEssai().oublierRequetes();
  EXPECT_EQ(refus(st.appelerLeServeur("get_users", {})), "Mode hors ligne");
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminCaisse).isEmpty());
}

TEST_F(RapportCaisseTest, ChoiceListsLocalOnlineAndBroken) {
  // The two accounts differ in status: 0 is offered in the list and 1 is left out.
  base().insert("compte_tresorerie", {{"compte", "MPESA"}, {"idm", "M1"}, {"status", 0}});
  base().insert("compte_tresorerie", {{"compte", "Vieux"}, {"idm", "M1"}, {"status", 1}});
  attendre(st.chargerModesPaiement());
  EXPECT_EQ(st.comptes.first(), "Tous");
  EXPECT_TRUE(st.comptes.contains("MPESA"));
  EXPECT_FALSE(st.comptes.contains("Vieux"));
  attendre(st._loadUsers());
  // One entry for all users, with id 0 and in first place, followed by the single login row.
  ASSERT_EQ(st.utilisateurs.size(), 2);
  EXPECT_EQ(st.utilisateurs[0].value("id").toInt(), 0);
  EXPECT_EQ(st.utilisateurs[1].value("email").toString(), "a@x");

  st.internetOnly = "oui";
  serveurEssai().setComportement(kCheminCaisse, {.statut = 500});
  CaptureJournal journal;
  attendre(st.chargerModesPaiement());
  // When the server fails, the accounts are replaced by a short fallback list, so MPESA from the
  // local load is gone. The users are treated differently and keep their earlier list.
  EXPECT_EQ(st.comptes, QStringList({"Tous", "Cash"}));
  EXPECT_EQ(st.compte, "Tous");
  attendre(st._loadUsers());
  EXPECT_EQ(st.utilisateurs.size(), 2);  // kept as it was
  EXPECT_EQ(journal.compte("Erreur chargement utilisateurs: HTTP 500"), 1);
}

}  // namespace
