/*
 * Tests the cash report for savings and credit firms, mostly through its real screen widget, from
 * the choice of dates and user to the finished PDF. Rows are seeded locally or served as JSON,
 * rassembler() turns them into labelled rows, balances and totals, and pdf() prints that result.
 * The opening balance is handled apart from the movements: it starts the running balance but is
 * not counted among the entries. A screen must have finished loading before choices are made on
 * it, which the opening helper takes care of.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "tresorerie/payment_mode_service.h"
#include "tresorerie/rapport_caisse_finances.h"
#include "tresorerie_fixture.h"
#include "ui/avis.h"
#include "ui/theme.h"

namespace {

// Written out here rather than read from the class. Answers are registered under this exact path,
// so it must equal the one the state posts to.
const QString kCheminEpargne = QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php");

// The extracted text may break a line anywhere: compared without any white space.
bool contientFin(QString texte, QString morceau) {
  // Both texts are taken by value because remove() changes the string it is called on. The
  // expression is static, so it is built once for the many page checks.
  static const QRegularExpression blanc(QStringLiteral("\\s+"));
  return texte.remove(blanc).contains(morceau.remove(blanc));
}

// "libelle|client|entree FC/sortie FC|entree USD/sortie USD" per row.
QStringList resumeFin(const Rows& lignes, const QStringList& devises) {
  QStringList r;
  // A key missing from the row reads as 0, so an amount in an unlisted currency shows as 0/0 in
  // each column, and so does the opening row, whose amount sits under another key.
  for (const Row& l : lignes) {
    QString t = l.value("libelle").toString() + "|" + l.value("client").toString();
    for (const QString& d : devises)
      t += "|" + QString::number(l.value("entree_" + d).toDouble()) + "/" +
           QString::number(l.value("sortie_" + d).toDouble());
    r << t;
  }
  return r;
}

// Seeds a firm in the savings and credit sector and opens the screen on March 2024. The three row
// helpers share one pattern: a complete default row, then the caller's values on top.
class RapportFinancesTest : public TresoTest {
 protected:
  void SetUp() override {
    TresoTest::SetUp();
    // These preferences decide results checked below: FC is the working currency and comes first,
    // the sector turns "Epargne" into "Épargne" in labels, and the firm's name is searched for on
    // the PDF pages.
    reglerPreferences({"devise=FC", "secteur=EPARGNE ET CREDIT", "entreprise=Coopec Umoja"});
    base().insert("login", {{"nom", "Awa"}, {"email", "a@x"}, {"idm", "M1"}});
  }
  // Amount and currency are variants so that a test can store text or nothing at all. The
  // depositor is Bob unless replaced, which is why Bob appears as the client in the expected rows.
  static void operation(const QString& op, const QString& type, const QVariant& montant,
                        const QVariant& devise, const QString& date, const QVariantMap& autres = {}) {
    QVariantMap r{{"operation", op},  {"type", type},           {"montant", montant},
                  {"devise", devise}, {"depose_par", "Bob"},    {"date_operation", date},
                  {"idm", "M1"},      {"id_suc", "S1"},         {"status", "0"},
                  {"id_user", "a@x"}, {"mode_paiement", "Cash"}};
    // insert() replaces the value of a key already present, so the caller's values win over the
    // defaults, including a null one.
    for (auto it = autres.begin(); it != autres.end(); ++it) r.insert(it.key(), it.value());
    semis(base()).insert("operations", r);
  }
  // The default user is the name Awa, while operations and balances carry the e-mail a@x. The user
  // filter must cope with both.
  static void depense(const QVariantMap& autres) {
    QVariantMap r{{"montant", 10}, {"devise", "FC"},         {"date_operation", "2024-03-04"},
                  {"idm", "M1"},   {"id_suc", "S1"},         {"status", "0"},
                  {"user", "Awa"}, {"mode_paiement", "Cash"}};
    for (auto it = autres.begin(); it != autres.end(); ++it) r.insert(it.key(), it.value());
    semis(base()).insert("depenses", r);
  }
  static void solde(double montant, const QString& devise, const QString& date,
                    const QVariantMap& autres = {}) {
    QVariantMap r{{"montant", montant}, {"devise", devise}, {"caisse", "a@x"}, {"date_operation", date},
                  {"idm", "M1"},        {"id_suc", "S1"},   {"status", "0"},   {"mode_paiement", "Cash"}};
    for (auto it = autres.begin(); it != autres.end(); ++it) r.insert(it.key(), it.value());
    semis(base()).insert("solde_caisse", r);
  }
  // Returns a loaded screen with the period and user chosen but the payment mode left as loaded. A
  // load that never ends is recorded as a failure without stopping the helper, since a fatal
  // assertion can't be used in a function that returns a value.
  std::unique_ptr<RapportCaisseScreenFinances> ouvrir(const QString& utilisateur = "Tous") {
    auto e = std::make_unique<RapportCaisseScreenFinances>();
    e->resize(800, 640);
    EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
    // The start is set before the end, because choisirFin refuses an end date that lies before the
    // start.
    e->choisirDebut(QDate(2024, 3, 1));
    e->choisirFin(QDate(2024, 3, 31));
    e->choisirUtilisateur(utilisateur);
    return e;
  }
};

TEST_F(RapportFinancesTest, LabelsFollowKindProductAndSector) {
  struct Cas {
    const char *secteur, *operation, *type, *attendu;
  };
  // The product matters only for deposits and withdrawals, and the sector only when that product
  // is Epargne. An operation with no label of its own, here "frais", is returned as it was
  // recorded.
  const Cas cas[] = {
      {"ONG", "depot", "Epargne", "Dépôt Cotisation"},
      {"EPARGNE ET CREDIT", "depot", "Epargne", "Dépôt Épargne"},
      {"ONG", "depot", "Credit", "Dépôt"},
      {"ONG", "retrait", "Epargne", "Retrait Cotisation"},
      {"EPARGNE ET CREDIT", "retrait", "Epargne", "Retrait Épargne"},
      {"EPARGNE ET CREDIT", "retrait", "", "Retrait"},
      {"ONG", "octroi", "Epargne", "Octroi de crédit"},
      {"EPARGNE ET CREDIT", "rembours", "Credit", "Remboursement de crédit"},
      {"EPARGNE ET CREDIT", "frais", "Epargne", "frais"},
  };
  RapportCaisseScreenFinancesState st;
  for (const Cas& c : cas) {
    // The accented texts are held as UTF-8 bytes in plain char arrays, so they are converted
    // explicitly before being compared.
    st.secteur = QString::fromUtf8(c.secteur);
    EXPECT_EQ(st._formatOperationLibelle(c.operation, c.type), QString::fromUtf8(c.attendu))
        << c.secteur << " " << c.operation << " " << c.type;
  }
}

TEST_F(RapportFinancesTest, LocalRowsDirectionsBalancesAndTotals) {
  // The balances that count are 100 + 20 = 120 FC and 7 USD. The 500 is dated before the period
  // and the 900 has status 1, so neither may be added.
  solde(100, "FC", "2024-03-01");
  solde(20, "FC", "2024-03-03");   // balances of the whole period add up
  solde(7, "USD", "2024-03-02");   // a currency met only here still gets its columns
  solde(500, "FC", "2024-02-28");  // before the period
  solde(900, "FC", "2024-03-02", {{"status", "1"}});
  operation("depot", "Epargne", 50, "FC", "2024-03-02");
  operation("retrait", "Epargne", 30, "FC", "2024-03-03");
  operation("frais", "Epargne", "2", QVariant(), "2024-03-03");  // text amount, no currency: working one
  operation("rembours", "Credit", 40, "", "2024-03-05");         // empty currency: working one
  operation("octroi", "Credit", 60, "FC", "2024-03-06");
  // Three deposits that must stay out, each for one reason: status 1, another branch, and a date
  // after the period. The large amount would show at once in the totals.
  operation("depot", "Epargne", 999, "FC", "2024-03-06", {{"status", "1"}});
  operation("depot", "Epargne", 999, "FC", "2024-03-06", {{"id_suc", "S2"}});
  operation("depot", "Epargne", 999, "FC", "2024-04-01");
  // Three steps for an expense label: the motif if there is one, otherwise the category after
  // "Dépense - ", otherwise "Dépense " with its trailing space. The beneficiary goes in the client
  // column.
  depense({{"motif", QVariant()}, {"categorie", QVariant()}, {"beneficiaire", "Taxi Jo"}});
  depense({{"motif", ""}, {"categorie", "Transport"}, {"montant", 5}, {"date_operation", "2024-03-07"}});
  depense({{"motif", "Loyer"}, {"montant", QVariant()}, {"date_operation", "2024-03-08"}});

  auto e = ouvrir();
  CaptureJournal journal;
  const auto r = attendre(e->rassembler());
  EXPECT_EQ(r.devises, QStringList({"FC", "USD"}));
  EXPECT_EQ(r.soldes, (QMap<QString, double>{{"FC", 120}, {"USD", 7}}));
  EXPECT_EQ(r.caissier, "Tous les utilisateurs");
  EXPECT_EQ(
      resumeFin(r.lignes, r.devises),
      QStringList({"SOLDE INITIAL||0/0|0/0", "Dépôt Épargne|Bob|50/0|0/0", "Retrait Épargne|Bob|0/30|0/0",
                   "frais|Bob|0/2|0/0", "Dépense |Taxi Jo|0/10|0/0", "Remboursement de crédit|Bob|40/0|0/0",
                   "Octroi de crédit|Bob|0/60|0/0", "Dépense - Transport||0/5|0/0", "Loyer||0/0|0/0"}));
  // The opening amount is kept under its own key per currency, not as an entry, which is why the
  // row above reads 0/0 and the totals below leave it out.
  EXPECT_EQ(r.lignes[0].value("solde_initial_FC").toDouble(), 120);
  EXPECT_EQ(r.lignes[0].value("solde_initial_USD").toDouble(), 7);
  // From 120: +50 = 170, -30 = 140, -2 = 138, -10 = 128, +40 = 168, -60 = 108, -5 = 103, and the
  // expense without an amount leaves 103.
  EXPECT_EQ(RapportCaisseScreenFinancesState::soldesCourants(r.lignes, "FC", r.soldes),
            (QList<double>{120, 170, 140, 138, 128, 168, 108, 103, 103}));
  EXPECT_EQ(RapportCaisseScreenFinancesState::_calculateCurrentBalance(r.lignes, 2, "FC", r.soldes), 140);
  const TotauxCaisseDevise fc = r.totaux.value("FC");
  // Entries are 50 + 40 = 90 and payments 30 + 2 + 10 + 60 + 5 = 107. With the opening 120 that
  // gives 120 + 90 - 107 = 103.
  EXPECT_EQ(fc.entree, 90);
  EXPECT_EQ(fc.sortie, 107);
  EXPECT_EQ(fc.solde, 103);  // the last running balance
  EXPECT_EQ(r.totaux.value("USD").solde, 7);
  // The logged number counts the opening row as well: five operations are not in play here, but
  // four operations, one fee included, and three expenses would give fewer than 9 without it.
  EXPECT_EQ(journal.compte("Nombre total d'opérations récupérées : 9"), 1);
}

TEST_F(RapportFinancesTest, BalancesWithAndWithoutOpeningRow) {
  operation("depot", "Epargne", 50, "FC", "2024-03-02");
  operation("retrait", "Epargne", 30, "FC", "2024-03-03");
  auto e = ouvrir();
  auto r = attendre(e->rassembler());
  // With no balance recorded no opening row is added, so the list holds the two movements and the
  // running balance starts from 0: 50, then 20.
  ASSERT_EQ(r.lignes.size(), 2);
  EXPECT_EQ(RapportCaisseScreenFinancesState::soldesCourants(r.lignes, "FC", r.soldes),
            (QList<double>{50, 20}));
  EXPECT_EQ(r.totaux.value("FC").solde, 20);

  // The same screen is asked again after the insert, so rassembler() has to read the base anew
  // instead of reusing its last result.
  solde(100, "FC", "2024-03-01");
  r = attendre(e->rassembler());
  EXPECT_EQ(RapportCaisseScreenFinancesState::soldesCourants(r.lignes, "FC", r.soldes),
            (QList<double>{100, 150, 120}));
  // Entries stay at 50 although the balance now opens at 100; only the final figure moves, from 20
  // to 100 + 50 - 30 = 120.
  EXPECT_EQ(r.totaux.value("FC").entree, 50);
  EXPECT_EQ(r.totaux.value("FC").sortie, 30);
  EXPECT_EQ(r.totaux.value("FC").solde, 120);
}

TEST_F(RapportFinancesTest, UserModeAndBranchFilters) {
  base().insert("login", {{"nom", "Eli"}, {"email", "e@x"}, {"idm", "M1"}});
  // The amounts are distinct powers of two, so a total tells exactly which rows were counted: 5
  // can only be 1 + 4.
  operation("depot", "Epargne", 1, "FC", "2024-03-02");
  operation("depot", "Epargne", 2, "FC", "2024-03-02", {{"id_user", "e@x"}});
  operation("depot", "Epargne", 4, "FC", "2024-03-02", {{"mode_paiement", "MPESA"}});
  depense({{"montant", 8}});                    // recorded under Awa's name
  depense({{"montant", 16}, {"user", "a@x"}});  // an e-mail is not her name
  solde(32, "FC", "2024-03-01");
  solde(64, "FC", "2024-03-01", {{"caisse", "e@x"}});
  auto e = ouvrir("a@x");
  auto r = attendre(e->rassembler());
  // The filter receives the e-mail but the report names the cashier, so the name is looked up in
  // the login rows. The same name selects her expense of 8 and leaves out the 16.
  EXPECT_EQ(r.caissier, "Awa");
  EXPECT_EQ(r.soldes.value("FC"), 32);
  EXPECT_EQ(r.totaux.value("FC").entree, 5);  // hers, on every account
  EXPECT_EQ(r.totaux.value("FC").sortie, 8);

  e->choisirUtilisateur("Tous les utilisateurs");
  e->choisirModePaiement("MPESA");
  r = attendre(e->rassembler());
  // Only the deposit of 4 was made by MPESA. Both opening balances were recorded in Cash, so none
  // is left for this mode.
  EXPECT_EQ(r.totaux.value("FC").entree, 4);
  EXPECT_TRUE(r.soldes.isEmpty());

  // An empty branch preference reports the rows without a branch, not every branch.
  PreferencesStore::instance().setString("idsuc", "");
  operation("depot", "Epargne", 128, "FC", "2024-03-02", {{"id_suc", ""}});
  operation("depot", "Epargne", 256, "FC", "2024-03-02", {{"id_suc", QVariant()}});
  e->choisirModePaiement("Tous");
  r = attendre(e->rassembler());
  // 128 + 256 = 384: a branch stored as empty text and one stored as null both count as no branch,
  // while the rows of S1 stay out.
  EXPECT_EQ(r.totaux.value("FC").entree, 384);
}

TEST_F(RapportFinancesTest, FailingBalanceReadFailsTheReport) {
  operation("depot", "Epargne", 50, "FC", "2024-03-02");
  auto e = ouvrir();
  // The table goes only once the screen has loaded, so the failure happens while the report is
  // being gathered.
  semis(base()).execute("DROP TABLE solde_caisse");
  CaptureJournal journal;
  // The wait ends normally even though the report fails: the error is turned into a notice and a
  // log line. The busy state must be cleared as well, or the screen would stay blocked.
  attendre(e->_generateAndShowPdf());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur lors de la génération du rapport : "))
      << Avis::dernier().toStdString();
  EXPECT_EQ(journal.compte("Soldes initiaux non lus : "), 1);
  EXPECT_FALSE(e->occupe());
}

TEST_F(RapportFinancesTest, MissingFieldsAskForThem) {
  // Built by hand instead of with ouvrir(), which always chooses a user; the missing user is the
  // point of this test.
  auto e = std::make_unique<RapportCaisseScreenFinances>();
  ASSERT_TRUE(attendreQue([&] { return e->charge(); }));
  e->choisirDebut(QDate(2024, 3, 1));
  e->choisirFin(QDate(2024, 3, 31));
  attendre(e->_generateAndShowPdf());
  EXPECT_EQ(Avis::dernier(), "Veuillez sélectionner les dates et un utilisateur");
  // The end date never goes before the start.
  EXPECT_FALSE(e->choisirFin(QDate(2024, 2, 1)));
  EXPECT_EQ(Avis::dernier(), "La date de fin ne peut pas être avant la date de début");
}

TEST_F(RapportFinancesTest, OnlineSendsNamedFieldsAndReadsTheAnswer) {
  enLigne(true);
  // The users are requested before the accounts, so this answer, limited by fois = 1, is meant for
  // the list of users.
  serveurEssai().setComportement(
      kCheminEpargne, {.statut = 200,
                       .corps = R"({"status":"success","data":[{"id":3,"nom":"Awa","email":"a@x"}]})",
                       .fois = 1});
  auto e = std::make_unique<RapportCaisseScreenFinances>();
  ASSERT_TRUE(attendreQue([&] { return e->charge(); }));
  // The entry for all users comes first, then the one user sent by the server.
  ASSERT_EQ(e->etat().utilisateurs.size(), 2);
  EXPECT_EQ(e->etat().utilisateurs[0].value("username").toString(), "tous");
  // A firm the server knows no account of is given the defaults, as on every online cash screen.
  EXPECT_EQ(e->etat().comptes, QStringList{"Tous"} + PaymentModeService::defauts());
  auto recues = serveurEssai().requetesRecues(kCheminEpargne);
  ASSERT_EQ(recues.size(), 2);
  EXPECT_EQ(recues[0].champs, (ChampsHttp{{"action", "get_users"}, {"idm", "M1"}}));
  EXPECT_EQ(recues[1].champs, (ChampsHttp{{"action", "get_comptes_tresorerie"}, {"idm", "M1"}}));

  e->choisirDebut(QDate(2024, 3, 1));
  e->choisirFin(QDate(2024, 3, 31));
  e->choisirUtilisateur("a@x");
  e->choisirModePaiement("Tous");
  // Clears the two loading requests, so the single request expected below is the report's own.
  serveurEssai().oublierRequetes();
  // The answer holds the awkward cases together: an amount as text, a null amount, a row without a
  // currency, an expense in an unlisted currency, and a balance whose currency is empty.
  serveurEssai().setComportement(kCheminEpargne, {.statut = 200, .corps = R"({"status":"success",
         "operations":[{"operation":"depot","type":"Epargne","montant":"50","devise":"USD","depose_par":"Bob",
                        "date_operation":"2024-03-02"},
                       {"operation":"retrait","type":"Epargne","montant":null,"date_operation":"2024-03-03"}],
         "depenses":[{"montant":3,"devise":"EUR","motif":"Eau","date_operation":"2024-03-04"}],
         "soldes_initiaux":[{"devise":"FC","solde_initial":"100"},{"devise":"","solde_initial":5}],
         "devises_operations":[{"devise":"USD"},{"devise":"FC"}]})"});
  const auto r = attendre(e->rassembler());
  recues = serveurEssai().requetesRecues(kCheminEpargne);
  ASSERT_EQ(recues.size(), 1);
  EXPECT_EQ(recues[0].champs, (ChampsHttp{{"action", "get_rapport_tresorerie"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"},
                                          {"date_debut", "2024-03-01"},
                                          {"date_fin", "2024-03-31"},
                                          {"id_user", "a@x"},
                                          {"mode_paiement", "Tous"}}));
  EXPECT_EQ(r.caissier, "Awa");
  // The server lists USD before FC, yet the working currency comes first in the report.
  EXPECT_EQ(r.devises, QStringList({"FC", "USD"}));
  // The balance with an empty currency is left out rather than added to FC, which would have given
  // 105. Operations with an empty currency are treated the other way and count in the working one.
  EXPECT_EQ(r.soldes, (QMap<QString, double>{{"FC", 100}}));
  // An unlisted currency counts nowhere; a missing amount counts 0.
  EXPECT_EQ(resumeFin(r.lignes, r.devises),
            QStringList({"SOLDE INITIAL||0/0|0/0", "Dépôt Épargne|Bob|0/0|50/0", "Retrait Épargne||0/0|0/0",
                         "Eau||0/0|0/0"}));

  // An amount that is no number, in any list of the answer, fails the report: no total as if right.
  for (const auto& [corps, attendu] :
       {std::pair{R"("operations":[{"operation":"depot","montant":"x","devise":"FC"}])",
                  "« montant » n'est pas un nombre : « x »"},
        std::pair{R"("depenses":[{"montant":{"v":3},"devise":"FC"}])",
                  "« montant » n'est pas un nombre : « ? »"},
        std::pair{R"("soldes_initiaux":[{"devise":"FC","solde_initial":"cent"}])",
                  "« solde_initial » n'est pas un nombre : « cent »"}}) {
    // Each case breaks a different list of the answer while the status stays "success", so the
    // amount alone must make rassembler() fail.
    serveurEssai().setComportement(
        kCheminEpargne, {.statut = 200, .corps = QByteArray(R"({"status":"success",)") + corps + "}"});
    EXPECT_EQ(refus(e->rassembler()), QString::fromUtf8(attendu)) << corps;
  }
}

TEST_F(RapportFinancesTest, ServerFailuresCarryTheirTexts) {
  struct Cas {
    ComportementEssai c;
    QString attendu;
  };
  // The server's own message is preferred even when the HTTP code is 500. The last case is valid
  // JSON but an array, so it has no status to read and is refused as such.
  const QList<Cas> cas{
      {{.statut = 200, .corps = R"({"status":"error","message":"Refusé"})"}, "Refusé"},
      {{.statut = 200, .corps = R"({"status":"error"})"}, "Erreur serveur"},
      {{.statut = 500, .corps = R"({"status":"error","message":"Base indisponible"})"}, "Base indisponible"},
      {{.statut = 200, .corps = R"([1,2])"}, "Réponse invalide"},
  };
  RapportCaisseScreenFinancesState st;
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kCheminEpargne, c.c);
    EXPECT_EQ(refus(st._apiEpargnePost({{"action", "get_users"}})), c.attendu);
  }
  // A body that isn't JSON has no message to pass on, so the text says it is unreadable. Only the
  // start is compared, leaving the rest free.
  serveurEssai().setComportement(kCheminEpargne, {.statut = 500, .corps = "<html>oops"});
  EXPECT_TRUE(refus(st._apiEpargnePost({{"action", "get_users"}})).startsWith("Réponse illisible"));

  // Lists that cannot load: the users stay, the accounts fall back.
  st.enLigne = true;
  // The state has loaded nothing before, so the users stay empty here, while the accounts get the
  // two fallback entries and the mode remains "Tous".
  CaptureJournal journal;
  attendre(st._loadUsers());
  EXPECT_TRUE(st.utilisateurs.isEmpty());
  EXPECT_EQ(journal.compte("Erreur lors du chargement des utilisateurs: "), 1);
  attendre(st.chargerModesPaiement());
  EXPECT_EQ(st.comptes, QStringList({"Tous", "Cash"}));
  EXPECT_EQ(st.modePaiement, "Tous");
}

TEST_F(RapportFinancesTest, PdfOpeningRowFirstModeLineAndHeadingsOnce) {
  solde(100, "FC", "2024-03-01", {{"mode_paiement", "MPESA"}});
  // Sixty rows are enough to run over the first page. Deposits and withdrawals alternate, and the
  // day is 2 + i % 20, which runs from 2 to 21 and so stays within March.
  for (int i = 0; i < 60; ++i)
    operation(i % 2 ? "retrait" : "depot", "Epargne", 10, "FC",
              QString("2024-03-%1").arg(2 + i % 20, 2, 10, QChar('0')), {{"mode_paiement", "MPESA"}});
  auto e = ouvrir();
  e->choisirModePaiement("MPESA");
  const auto r = attendre(e->rassembler());
  int pages = 0;
  const QStringList textes = textesPagesPdf(e->pdf(r, &pages));
  // Must be a fatal check: textes[1] is read further down and needs a second page.
  ASSERT_GE(pages, 2);
  for (const QString& t : textes) {
    EXPECT_TRUE(contientFin(t, "Coopec Umoja"));
    EXPECT_TRUE(contientFin(t, "Mode de paiement : MPESA"));
    EXPECT_FALSE(contientFin(t, "Succursale"));
  }
  // Works on a copy, since remove() would otherwise strip the list entry itself. The headings and
  // figures are therefore searched for with their spaces gone, as in "EntréeFC".
  const QString p1 = QString(textes.first()).remove(QRegularExpression("\\s+"));
  for (const char* entete : {"N°", "Libellé", "Client/Bénéficiaire", "EntréeFC", "SortieFC", "SoldeFC"})
    EXPECT_TRUE(p1.contains(QString::fromUtf8(entete))) << entete;
  EXPECT_FALSE(p1.contains("Date")) << "no date column";
  EXPECT_LT(p1.indexOf("SOLDEINITIAL"), p1.indexOf("DépôtÉpargne"));
  // The opening row prints 0,00 in, 0,00 out and a balance of 100,00; without spaces the three
  // figures run together.
  EXPECT_TRUE(p1.contains("SOLDEINITIAL0,000,00100,00")) << p1.left(400).toStdString();
  // The firm's name and the payment mode are repeated on each page, but the column headings are
  // printed on the first page only.
  EXPECT_FALSE(contientFin(textes[1], "Client/Bénéficiaire"));
  EXPECT_TRUE(contientFin(textes.last(), "TOTAUX")) << textes.last().right(300).toStdString();

  // The whole flow ends when the options dialog closes. The general report writes the same file.
  const QString copie = QDir(copieTravail::dossier()).filePath("rapport_caisse.pdf");
  // Removes any copy left by an earlier run, so that finding the file at the end shows this flow
  // wrote it.
  QFile::remove(copie);
  // The task is kept and not awaited yet: it ends only when the dialog closes, so waiting here
  // would never return.
  auto tache = e->_generateAndShowPdf();
  QDialog* d = nullptr;
  // The dialog is found by its object name among the top-level windows, and only once visible,
  // because it opens some time after the task has started.
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "optionsRapportCaisse" && w->isVisible()) d = qobject_cast<QDialog*>(w);
    return d != nullptr;
  }));
  EXPECT_TRUE(e->occupe());
  // Cancelling closes the options but does not remove the report: the working copy must still
  // exist afterwards, and the screen must no longer be busy.
  d->findChild<QPushButton*>("annuler")->click();
  attendre(std::move(tache));
  EXPECT_FALSE(e->occupe());
  EXPECT_TRUE(QFile::exists(copie));
}

TEST_F(RapportFinancesTest, SaveCopiesWithoutAskingAndSaysSo) {
  QString src;
  // The helper fills src through its parameter. If it fails fatally the test stops here instead of
  // going on with an empty path.
  ASSERT_NO_FATAL_FAILURE(rapportASauver(src));
  auto e = ouvrir();
  attendre(e->_savePdfToAppDirectory(src));
  EXPECT_EQ(Avis::dernier(), "PDF sauvegardé dans Quovane");
  // Checks the folder as well as the notice: exactly one file of the expected name pattern must be
  // there.
  EXPECT_EQ(QDir(QDir(dossier()).filePath("docs/Quovane")).entryList({"rapport_caisse_*.pdf"}).size(), 1);
}

TEST_F(RapportFinancesTest, Captures) {
  const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES");
  // Writes pictures for people to look at, so it is skipped unless a target folder is given in the
  // environment.
  if (dossierCaptures.isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES unset";
  solde(100, "FC", "2024-03-01");
  solde(15, "USD", "2024-03-01");
  operation("depot", "Epargne", 50, "FC", "2024-03-02");
  operation("retrait", "Epargne", 30, "FC", "2024-03-03");
  operation("frais", "Epargne", 1, "FC", "2024-03-03");
  operation("octroi", "Credit", 200, "USD", "2024-03-04");
  operation("rembours", "Credit", 25, "USD", "2024-03-09");
  depense({{"motif", ""}, {"categorie", "Transport"}, {"beneficiaire", "Taxi Jo"}});
  for (const bool sombre : {false, true}) {
    // The theme is applied before the screen is built, so each of the two pictures shows a screen
    // created under its own theme.
    theme::appliquer(sombre);
    auto e = ouvrir();
    e->show();
    // Lets pending events run after show(), so that layout and painting are done before the
    // picture is taken.
    epuiserEvenements();
    EXPECT_TRUE(e->grab().save(dossierCaptures + "/RapportCaisseScreenFinances" +
                               (sombre ? "_sombre.png" : "_clair.png")));
  }
  // Returns to the light theme, which would otherwise stay dark for the PDF below and for tests
  // run later in the same process.
  theme::appliquer(false);
  auto e = ouvrir();
  EXPECT_TRUE(premierePagePdf(e->pdf(attendre(e->rassembler())), 1.5)
                  .save(dossierCaptures + "/rapport_caisse_finances_page1.png"));
}

}  // namespace
