/*
 * Checks the customer reports, the turnover and loyalty sums and the subscription payments, first
 * as plain calculations, then against a prepared database with a test server beside it. Reports
 * are judged by their text: each PDF goes through a temporary file and an outside converter, and
 * the tests search what comes back for amounts, titles and order. Database tests mostly build
 * sales from one default row with a few columns replaced, write them in a short inner scope, then
 * read them back through the report functions. The upload runs as a background task that raises a
 * flag, which its test waits on before looking at the server and the rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "clients/abonnements_clients.h"
#include "clients/rapport_ventes_client.h"
#include "clients/rapports_clients.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "serveur_essai/serveur_essai.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace rapportsClientsTest {

namespace rc = rapportsClients;
namespace ab = abonnementsClients;

namespace {
// Needs pdftotext on the PATH. The text is empty when the temporary file cannot be opened or the
// tool does not start, so the checks for a title or an amount then fail. A capture name changes
// nothing in the result; it only adds a picture of the first page.
QString pdfTexte(const QByteArray& pdf, const QString& capture = {}) {
  QTemporaryFile f(QDir::temp().filePath(QStringLiteral("rapport_client_XXXXXX.pdf")));
  if (!f.open()) return {};
  f.write(pdf);
  // The converters open the file by its name in another process, so buffered bytes must be written
  // out first. The file is removed when f is destroyed, hence both tools finish inside this
  // function.
  f.flush();
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  // Pictures are made only when MERUVA_CAPTURES names a folder. The exit code is ignored, so a
  // machine without pdftoppm still runs the test.
  if (!capture.isEmpty() && !dossier.isEmpty()) {
    QDir().mkpath(dossier);
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                       f.fileName(), dossier + QLatin1Char('/') + capture});
  }
  QProcess p;
  // -layout keeps the cells of one printed row on one text line, which the patterns with \s+
  // between two cells rely on; the final "-" sends the text to standard output.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The task is taken by value so that the coroutine frame owns it after the caller has returned.
// The flag is set only if the task ends normally: after an exception it stays false and the
// waiting test fails. The bool must outlive the task.
QCoro::Task<> suivre(QCoro::Task<> t, bool* fini) {
  co_await std::move(t);
  *fini = true;
}
void lancerTacheSuivie(QCoro::Task<> t, bool* fini) { lancerTache(suivre(std::move(t), fini), "essai"); }

// One sale of a single unit whose price equals its total, with no discount or tax, so its net
// amount is totPv unless a test says otherwise.
Row vente(const QString& client, double totPv, const QString& date, const QString& status = "0",
          const QVariantMap& autres = {}) {
  Row r{{"client", client},  {"tot_pv", totPv}, {"remise", 0.0},  {"tva", 0.0}, {"date_operation", date},
        {"status", status},  {"idm", "M1"},     {"id_suc", "S1"}, {"qte", 1},   {"pv", totPv},
        {"produit", "Savon"}};
  // Applied after the defaults, so a key given in autres replaces the default: {"id_suc", "S9"}
  // moves the sale to another branch.
  for (auto it = autres.begin(); it != autres.end(); ++it) r[it.key()] = it.value();
  return r;
}
}  // namespace

// ---- pure rules ----

TEST(DatesAbonnement, CalculateDateFin) {
  // Days past the end of a month roll into the next one instead of stopping at its last day: 31
  // January plus 1 month is "31 February", so 3 March in 2025 and 2 March in leap year 2024. Going
  // back follows the same rule, 31 March minus 1 month giving 3 March. "Hebdo" moves by single
  // days, "Semaine" by seven, and letter case does not matter.
  const struct {
    const char* base;
    int n;
    const char* frequence;
    const char* attendu;
  } cas[] = {
      {"2025-01-31", 3, "Mois", "2025-05-01"},      {"2025-01-31", 1, "Mois", "2025-03-03"},
      {"2024-01-31", 1, "mensuel", "2024-03-02"},   {"2024-02-29", 1, "Annuel", "2025-03-01"},
      {"2025-11-15", 2, "Trimestre", "2026-05-15"}, {"2025-11-15", 1, "SEMESTRE", "2026-05-15"},
      {"2025-03-10", 3, "Hebdo", "2025-03-13"},     {"2025-03-10", 2, "Semaine", "2025-03-24"},
      {"2025-03-10", 0, "Jour", "2025-03-10"},      {"2025-03-31", -1, "Mois", "2025-03-03"},
      {"2025-10-10", 5, "Mois", "2026-03-10"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(
        ab::calculateDateFin(QDate::fromString(c.base, Qt::ISODate), c.n, c.frequence).toString(Qt::ISODate),
        c.attendu)
        << c.base << " + " << c.n << " " << c.frequence;
  // A count that is not a whole number falls back to 1 and is not truncated: "2.5" gives 1, not 2.
  // Blanks around the number are accepted.
  EXPECT_EQ(ab::repetitions("abc"), 1);
  EXPECT_EQ(ab::repetitions(" 3 "), 3);
  EXPECT_EQ(ab::repetitions("2.5"), 1);
}

TEST(ChiffreAffaireClients, LesDeuxCasTravaillesEtLesConversions) {
  // In FC, 100 USD at 2300 is 230000, plus 46000 makes 276000, and 5 % of that is 13800. In USD,
  // 46000 / 2300 is 20, plus 100 makes 120, and 5 % is 6.
  const QList<rc::LigneSource> sources{{"Kasongo", "USD", 100}, {"Kasongo", "FC", 46000}};
  rc::RapportCA fc = rc::grouper(sources, "FC");
  rc::appliquerRemise(fc, 5, "FC", 2300);
  ASSERT_EQ(fc.lignes.size(), 1);
  EXPECT_DOUBLE_EQ(fc.lignes[0].total_conv, 276000);
  EXPECT_DOUBLE_EQ(fc.lignes[0].remise, 13800);
  // FC is first although the USD source was given first: the list does not follow the order of the
  // sources.
  EXPECT_EQ(fc.devises, QStringList({"FC", "USD"}));
  rc::RapportCA usd = rc::grouper(sources, "USD");
  rc::appliquerRemise(usd, 5, "USD", 2300);
  EXPECT_DOUBLE_EQ(usd.lignes[0].total_conv, 120);
  EXPECT_DOUBLE_EQ(usd.lignes[0].remise, 6);

  // A currency outside the FC and USD pair leaves the amount as it is, as does converting a
  // currency to itself once blanks and case are ignored. "CDF" counts as FC and "$" as USD, so
  // 4600 / 2300 gives 2.
  EXPECT_DOUBLE_EQ(rc::convertir("EUR", "FC", 10, 2300), 10);
  EXPECT_DOUBLE_EQ(rc::convertir(" usd ", "USD", 10, 2300), 10);
  EXPECT_DOUBLE_EQ(rc::convertir("CDF", "$", 4600, 2300), 2);
  // With a rate of 0 the amount comes back unconverted; there is no division.
  EXPECT_DOUBLE_EQ(rc::convertir("FC", "USD", 4600, 0), 4600);
  // Zero, negative, unreadable and empty rates all give 2300, so a caller of effectif gets a
  // usable divisor for them.
  for (const char* t : {"0", "-4", "abc", ""})
    EXPECT_DOUBLE_EQ(tauxChange::effectif(QVariant(QString::fromUtf8(t))), 2300) << t;
  EXPECT_DOUBLE_EQ(tauxChange::effectif(QVariant(QStringLiteral("2500"))), 2500);
  // Kept with a decimal comma or thousands groups, as the profile writes it; 1 converts nothing.
  EXPECT_DOUBLE_EQ(tauxChange::effectif(QVariant(QStringLiteral("2650,5"))), 2650.5);
  EXPECT_DOUBLE_EQ(tauxChange::effectif(QVariant(QStringLiteral("2 800"))), 2800);
  EXPECT_DOUBLE_EQ(tauxChange::effectif(QVariant(QStringLiteral("1"))), 2300);
}

TEST(ChiffreAffaireClients, GroupementOrdreEtSourcesEnLigne) {
  // Ordered by the unconverted sum: 50 USD ranks below 1,000 FC whatever the rate.
  const rc::RapportCA r = rc::grouper(
      {{"Dollar", "USD", 50}, {"Franc", "FC", 1000}, {"", "FC", 999}, {"Zero", "FC", 0}, {"Sans", "", 7}},
      "FC");
  // Five sources give three lines: the one without a customer name and the one whose amount is 0
  // are dropped.
  QStringList noms;
  for (const auto& l : r.lignes) noms << l.client;
  EXPECT_EQ(noms, QStringList({"Franc", "Dollar", "Sans"}));
  // The source had an empty currency and is counted as FC.
  EXPECT_EQ(r.lignes[2].amounts.value(0).first, "FC");

  const QJsonArray data = QJsonDocument::fromJson(
                              R"([{"client":"A","ca":"120.5","devise":"USD"},{"client":"B","montant":30},
                                  {"client":"C","montant":null,"ca":9}])")
                              .array();
  // The amount is read from montant whenever that key is present, and from ca only when it is
  // absent. Text such as "120.5" is accepted, and B, which has no currency, takes the FC passed
  // here.
  const auto s = rc::sourcesEnLigne(data, "FC");
  ASSERT_EQ(s.size(), 3);
  EXPECT_DOUBLE_EQ(s[0].t, 120.5);
  EXPECT_EQ(s[1].dv, "FC");
  EXPECT_DOUBLE_EQ(s[2].t, 0);  // `montant` present but null: not replaced by `ca`
  // An amount that is no number refuses the answer rather than leave the customer out as 0.
  for (const auto& [corps, attendu] :
       {std::pair{R"([{"client":"C","montant":"x","ca":9}])", "« montant » n'est pas un nombre : « x »"},
        std::pair{R"([{"client":"C","ca":{"v":9}}])", "« ca » n'est pas un nombre : « ? »"}}) {
    // ADD_FAILURE is reached only if nothing was thrown. An exception of another type is not
    // caught here and fails the test too.
    try {
      rc::sourcesEnLigne(QJsonDocument::fromJson(corps).array(), "FC");
      ADD_FAILURE() << corps;
    } catch (const ErreurMeruva& e) {
      // The message names the field actually read and quotes its value; an object, which has no
      // text to quote, is shown as "?".
      EXPECT_EQ(e.message(), QString::fromUtf8(attendu));
    }
  }
}

TEST(ChiffreAffaireClients, PdfSafe) {
  // Arrows, bullets and long dashes become "-", and signs such as € or ™ are spelt out. Check
  // marks, emoji and Chinese characters are dropped, but the blanks around them stay, which
  // explains the double spaces expected. Accented Latin letters pass unchanged.
  const struct {
    QString entree, attendu;
  } cas[] = {
      {QString::fromUtf8("A→B ← C ↔ D ⟶ • · – —"), "A-B - C - D - - - - -"},
      {QString::fromUtf8("x ⇒ y…"), "x => y..."},
      {QString::fromUtf8("“Mama” ‘Bibi’"), "\"Mama\" 'Bibi'"},
      {QString::fromUtf8("№5 €3 ✓✔✅ ★☆ Kin™"), "No5 EUR3  ** Kin(TM)"},
      {QString::fromUtf8("Éloïse 😀 漢"), QString::fromUtf8("Éloïse  ")},
  };
  for (const auto& c : cas) EXPECT_EQ(rc::pdfSafe(c.entree), c.attendu) << c.entree.toStdString();
  EXPECT_EQ(rc::pdfSafe(QVariant()), "");
}

TEST(FideliteClients, EquivalentsSoldeEtRegroupement) {
  rc::ReglagesFidelite r;
  r.montantPoints = "1000";
  // Without the usage rule, points are valued at the earning rate: 2.5 points at 1000 each make
  // 2500.
  EXPECT_DOUBLE_EQ(rc::computeEquiv(2.5, r), 2500);
  r.pointsFidelite = "abc";  // counts as 1
  EXPECT_DOUBLE_EQ(rc::computeEquiv(2, r), 2000);
  // From here the usage pair replaces the earning pair: 25 points / 10 x 500 = 1250, the half step
  // included. A step of 0 points gives 0 instead of a division by zero.
  r.parUtilisation = "oui";
  r.pointsUtilisation = "10";
  r.montantUtilisation = "500";
  EXPECT_DOUBLE_EQ(rc::computeEquiv(25, r), 1250);
  r.pointsUtilisation = "0";
  EXPECT_DOUBLE_EQ(rc::computeEquiv(25, r), 0);

  // Names are trimmed before grouping, so both Marie rows join: 10 + 5 earned, 4 + 1 used, 10
  // left, with numbers accepted as text. The row with a blank name is dropped. Paul used 150 of
  // 120, which would leave -30.
  const Rows rows{{{"client", " Marie "}, {"pts_cumul", 10}, {"pts_utilise", "4"}},
                  {{"client", "Marie"}, {"pts_cumul", "5"}, {"pts_utilise", 1}},
                  {{"client", "  "}, {"pts_cumul", 99}},
                  {{"client", "Paul"}, {"pts_cumul", 120}, {"pts_utilise", 150}}};
  const auto l = rc::grouperFidelite(rows, rc::ReglagesFidelite{});
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].client, "Marie");
  EXPECT_DOUBLE_EQ(l[0].cumul, 15);
  EXPECT_DOUBLE_EQ(l[0].restant, 10);
  EXPECT_DOUBLE_EQ(l[1].restant, 0);  // never below 0
  EXPECT_DOUBLE_EQ(l[1].equivalent, 0);

  // A Sunday: the Monday six days before through that Sunday.
  const auto semaine = rc::periodeFiltre("semaine", QDate(2025, 3, 16));
  EXPECT_EQ(semaine.first, QDate(2025, 3, 10));
  EXPECT_EQ(semaine.second, QDate(2025, 3, 16));
  // A filter name that is not recognised ends on the last day of the month, 29 February in this
  // leap year.
  EXPECT_EQ(rc::periodeFiltre("autre", QDate(2024, 2, 10)).second, QDate(2024, 2, 29));
}

TEST(ListesClients, LibelleDeSuccursaleEtSelection) {
  const QHash<QString, QString> noms{{"S2", "Limete"}};
  // The label is looked for in steps: an empty id means all branches, then the map of names, then
  // the current branch's own name when the id matches it, and last the id itself.
  EXPECT_EQ(rc::sucLabel("", noms, "S1", "Gombe"), "Toutes");
  EXPECT_EQ(rc::sucLabel("S2", noms, "S1", "Gombe"), "Limete");
  EXPECT_EQ(rc::sucLabel("S1", {}, "S1", "Gombe"), "Gombe");
  EXPECT_EQ(rc::sucLabel("S1", {}, "S1", ""), "S1");
  // Branch ids are compared as text, so a row holding the number 2 matches "2". An empty id keeps
  // the rows of both branches.
  const Rows charges{{{"client", "a"}, {"id_suc", "S1"}}, {{"client", "b"}, {"id_suc", 2}}};
  EXPECT_EQ(rc::clientsForReport(charges, "2").size(), 1);
  EXPECT_EQ(rc::clientsForReport(charges, "").size(), 2);
}

// ---- with a database ----

class RapportsClientsBase : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
  }
  DatabaseService& db() { return DatabaseService::instance(); }
  // The date is fixed so that the printed header does not depend on the day of the run. avecCA
  // decides whether the turnover column is printed.
  rc::EnteteListe entete(bool ca = true) {
    rc::EnteteListe e;
    e.entreprise = "Boutique Kivu";
    e.nomSuccursale = "Gombe";
    e.succursale = "Gombe";
    e.agent = "Ali";
    e.maintenant = QDateTime(QDate(2025, 4, 2), QTime(10, 0));
    e.avecCA = ca;
    return e;
  }
};

TEST_F(RapportsClientsBase, ListesEtCadre) {
  // bob owes 0.50 and Alice nothing. Chantal's total is text, and her unreadable payment counts as
  // 0, so she owes 300.
  const Rows clients{{{"client", "bob"}, {"montant", 100}, {"montant_paye", 99.5}, {"id_suc", "S1"}},
                     {{"client", "Alice"}, {"montant", 100}, {"montant_paye", 100}, {"id_suc", "S1"}},
                     {{"client", "Chantal"}, {"montant", "300"}, {"montant_paye", "x"}, {"id_suc", "S1"}}};
  const QHash<QString, double> ca{{"bob", 12.5}};
  const rc::Liste liste = rc::listeClients(entete(), clients, ca);
  const QString t = pdfTexte(liste.pdf, "pdf_liste_clients");
  EXPECT_LT(t.indexOf("Alice"), t.indexOf("bob"));
  EXPECT_TRUE(t.contains("C.A. total (année)"));
  EXPECT_TRUE(t.contains("12,50 FC"));
  EXPECT_TRUE(t.contains("LISTE DES CLIENTS"));
  EXPECT_TRUE(t.contains("Page 1/1"));
  EXPECT_FALSE(rc::listeClients(entete(false), clients, ca).pdf.isEmpty());
  // The turnover figures are still passed here: only the flag in the header removes the column.
  EXPECT_FALSE(pdfTexte(rc::listeClients(entete(false), clients, ca).pdf).contains("C.A."));

  // Only customers who still owe are kept, so 2 of the 3: Chantal with 300 is printed before bob
  // with 0.50.
  const rc::Liste dettes = rc::clientsAvecDette(entete(), clients, ca);
  EXPECT_EQ(dettes.lignes, 2);
  EXPECT_EQ(dettes.nomFichier, "dettesClients");
  const QString td = pdfTexte(dettes.pdf, "pdf_clients_dette");
  EXPECT_TRUE(td.contains("0,50"));
  EXPECT_LT(td.indexOf("Chantal"), td.indexOf("bob"));
  EXPECT_FALSE(td.contains("Alice"));
  // clients[1] is Alice, fully paid. A list with nothing to print answers with a message for the
  // user.
  EXPECT_EQ(rc::clientsAvecDette(entete(), {clients[1]}, {}).message, "Aucun client avec un solde impayé.");
  EXPECT_EQ(rc::listeClients(entete(), {}, {}).message, "Aucun client à afficher.");
}

TEST_F(RapportsClientsBase, ClientsALivrerEtPagination) {
  const Rows commandes{
      {{"client", "Fin"}, {"date_retrait", "2025-04-30"}, {"status_commande", "encours"}},
      {{"client", "Debut"}, {"date_retrait", "2025-04-01"}},
      {{"client", "Clos"}, {"date_retrait", "2025-04-10"}, {"status_commande", "clos"}},
      {{"client", "Inconnu"}, {"date_retrait", "inconnu"}},
      {{"client", "Apres"}, {"date_retrait", "2025-05-01"}},
  };
  // Both ends of the period count, so 1 and 30 April are kept. The closed order, the unreadable
  // date and 1 May are left out, while an order without any status counts as open.
  const rc::Liste l = rc::clientsALivrer(entete(), commandes, QDate(2025, 4, 1), QDate(2025, 4, 30));
  EXPECT_EQ(l.lignes, 2);
  const QString t = pdfTexte(l.pdf, "pdf_clients_livrer");
  EXPECT_LT(t.indexOf("Debut"), t.indexOf("Fin"));
  EXPECT_TRUE(t.contains(QRegularExpression("2025-04-01\\s+-\\s+2025-04-30")));
  // A period given backwards is not swapped; it simply matches no order.
  EXPECT_EQ(rc::clientsALivrer(entete(), commandes, QDate(2025, 4, 30), QDate(2025, 4, 1)).message,
            "Aucun client à livrer sur cette période.");

  // An empty firm prints "MERUVA"; a blank pair is left out; the header repeats on each page.
  rc::Cadre c("", "", "Essai");
  c.infos = {{"Adresse", "  "}, {"Agent", "Ali"}};
  c.colonnes = {{"#"}, {"Nom"}};
  for (int i = 0; i < 100; ++i) c.lignes.append({QString::number(i + 1), "Nom " + QString::number(i)});
  int pages = 0;
  const QString tc = pdfTexte(rc::produire(c, &pages), "pdf_cadre_trois_pages");
  EXPECT_EQ(pages, 3);
  EXPECT_TRUE(tc.contains("MERUVA"));
  EXPECT_FALSE(tc.contains("Adresse"));
  for (const char* p : {"Page 1/3", "Page 2/3", "Page 3/3"}) EXPECT_TRUE(tc.contains(p)) << p;
  // Only the header can match: in the body, "Nom" comes after a row number, never after "#".
  EXPECT_EQ(tc.count(QRegularExpression("#\\s+Nom\\s")), 3);  // the header once per page
}

TEST_F(RapportsClientsBase, ChiffreAffaireAnneeEtSourcesLocales) {
  // The year is asked of the database, and both the rows and the report use that same value, so
  // the test holds when the year changes.
  const int annee = db().transaction([](Executor& e) { return rc::anneeUtcBase(e); });
  const QString cette = QString::number(annee), avant = QString::number(annee - 1);
  {
    const proprietaires::PorteeEssai essai;
    // Three sales count: 100, the 50 with status 5, and 20 - 5 discount + 1 tax = 16 from branch
    // S9, since the yearly figure takes the whole firm. Status 3 and last year's 31 December are
    // left out.
    for (const Row& r :
         {vente("Ana", 100, cette + "-01-01"), vente("Ana", 50, cette + "-06-01", "5"),
          vente("Ana", 70, cette + "-06-01", "3"), vente("Ana", 900, avant + "-12-31"),
          vente("Ana", 20, cette + "-02-02", "0", {{"remise", 5}, {"tva", 1}, {"id_suc", "S9"}})})
      semis(db()).insert("ventes", r);
  }
  const auto ca = db().transaction([&](Executor& e) { return rc::caAnnee(e, "M1", annee); });
  EXPECT_DOUBLE_EQ(ca.value("Ana"), 100 + 50 + 16);

  // Turnover sources: paid sales net of discounts and payments, period ends included, per currency.
  {
    const proprietaires::PorteeEssai essai;
    // Unlike the yearly figure, this period leaves out status 5. It keeps 100 USD on the first day
    // and 40 - 10 = 30 on the last, drops 1 April, and adds the 46000 payment from journaliers.
    semis(db()).insert("ventes", vente("Bea", 100, "2025-03-01", "0", {{"devise", "USD"}}));
    semis(db()).insert("ventes", vente("Bea", 40, "2025-03-31", "0", {{"remise", 10}}));
    semis(db()).insert("ventes", vente("Bea", 500, "2025-04-01"));
    semis(db()).insert("ventes", vente("Bea", 500, "2025-03-15", "5"));
    db().insert("journaliers", {{"client", "Bea"},
                                {"montant", 46000},
                                {"devise", "FC"},
                                {"status", 0},
                                {"date_operation", "2025-03-10"},
                                {"idm", "M1"},
                                {"id_suc", "S1"}});
  }
  const auto sources = db().transaction(
      [](Executor& e) { return rc::sourcesLocales(e, "M1", "S1", "2025-03-01", "2025-03-31", "FC"); });
  rc::RapportCA r = rc::grouper(sources, "FC");
  ASSERT_EQ(r.lignes.size(), 1);
  // Collected in a map because the order of the amounts inside a line is not what is tested here.
  QMap<QString, double> parDevise;
  for (const auto& [dv, v] : r.lignes[0].amounts) parDevise[dv] = v;
  EXPECT_DOUBLE_EQ(parDevise.value("USD"), 100);
  EXPECT_DOUBLE_EQ(parDevise.value("FC"), 30 + 46000);

  rc::appliquerRemise(r, 2.75, "FC", 2300);
  rc::EnteteCA e{"",
                 "",
                 "",
                 "",
                 "Ali",
                 "Toutes",
                 "FC",
                 QDate(2025, 3, 1),
                 QDate(2025, 3, 31),
                 QDateTime(QDate(2025, 4, 2), QTime(9, 0)),
                 2.75,
                 2300};
  const QString t = pdfTexte(rc::produire(rc::cadreCA(e, r)), "pdf_chiffre_affaire");
  // The rate grouped as a screen writes it, whatever blank the PDF text gives back.
  EXPECT_TRUE(t.contains(QRegularExpression("2,75 %\\s+\\(taux 2\\D?300\\)")));
  EXPECT_FALSE(t.contains("(taux 2300)"));
  // The discount percentage is expected in two forms, exact as 2,75 and rounded to a whole number
  // as 3; both must be in the text.
  EXPECT_TRUE(t.contains("Remise 2,75% (FC)"));
  EXPECT_TRUE(t.contains("Remise 3% (FC)"));
  EXPECT_TRUE(t.contains("CHIFFRE D'AFFAIRE PAR CLIENT"));
}

TEST_F(RapportsClientsBase, PaiementAbonnement) {
  {
    const proprietaires::PorteeEssai essai;
    db().insert("clients", {{"client", "Kasa"},
                            {"iu", "CK"},
                            {"idm", "M1"},
                            {"id_suc", "S1"},
                            {"status", "0"},
                            {"date_debut", "2025-03-10"},
                            {"etat", "oui"}});
  }
  // The values are given by position. The two dates matter: "2025-03-10" is the current due date
  // and "2025-01-31" the payment date. With strict mode off, the 3 months run from the payment
  // date, through "31 April", to 1 May.
  ab::Paiement p{"Kasa", "0810", "CK", "Gym", "F1", "Mois", "2025-03-10", "USD", 50, "2025-01-31", "3"};
  ab::PreferencesPaiement prefs{"Ali", "M1", "S1", "ali@x", "7", false};
  const QDateTime quand(QDate(2025, 4, 2), QTime(8, 30, 5));
  const auto r1 = ab::payer(db(), p, prefs, quand);
  EXPECT_EQ(r1.nouvelleEcheance, "2025-05-01");
  // The line carries 3 units at 50, so 150. Its date and month come from the time passed to payer,
  // 2 April, and not from the payment date in p.
  const Row ligne = db().rawQuery("SELECT * FROM ventes WHERE facture = ?", {r1.facture}).value(0);
  EXPECT_EQ(ligne["qte"].toDouble(), 3);
  EXPECT_EQ(ligne["tot_pv"].toDouble(), 150);
  EXPECT_EQ(ligne["devise"].toString(), "USD");
  EXPECT_EQ(ligne["date_operation"].toString(), "2025-04-02");
  EXPECT_EQ(ligne["mois"].toString(), "04");
  EXPECT_EQ(ligne["etat"].toString(), "no");
  EXPECT_EQ(ligne["status"].toString(), "0");
  // The key begins with C, the 7 from the preferences and the payment time to the second, followed
  // by four more characters.
  EXPECT_TRUE(ligne["iu"].toString().startsWith("C720250402083005"));
  EXPECT_EQ(ligne["iu"].toString().size(), QString("C720250402083005").size() + 4);
  EXPECT_EQ(r1.facture, "FS20250402083005");
  // The customer row was inserted with "oui"; the payment sets it back to "no" together with the
  // new due date.
  EXPECT_EQ(db().rawQuery("SELECT etat FROM clients WHERE iu = 'CK'").value(0)["etat"].toString(), "no");

  // Strict mode counts from the current due date; a second payment in the same second gets its own number.
  prefs.dateStricte = true;
  // An unreadable count means 1 month. It runs from the due date held in p, 10 March, giving 10
  // April: payer works from p, not from the 1 May the first payment stored.
  p.nombre = "abc";
  p.datePaiement = "2025-04-02";
  const auto r2 = ab::payer(db(), p, prefs, quand);
  EXPECT_EQ(r2.nouvelleEcheance, "2025-04-10");
  EXPECT_NE(r2.facture, r1.facture);
  EXPECT_EQ(
      db().rawQuery("SELECT qte FROM ventes WHERE facture = ?", {r2.facture}).value(0)["qte"].toDouble(), 1);

  // A failing due-date update leaves neither the line nor the date.
  semis(db()).execute(
      "CREATE TRIGGER echec_essai BEFORE UPDATE OF date_debut ON clients BEGIN "
      "SELECT RAISE(ABORT, 'refus essai'); END");
  // Counted after the trigger is in place and before the refused payment. An equal count
  // afterwards shows that the sale was undone with the customer update; the due date must still be
  // the 10 April of the second payment.
  const int avant = db().rawQuery("SELECT COUNT(*) AS n FROM ventes").value(0)["n"].toInt();
  EXPECT_THROW(ab::payer(db(), p, prefs, quand), std::exception);
  EXPECT_EQ(db().rawQuery("SELECT COUNT(*) AS n FROM ventes").value(0)["n"].toInt(), avant);
  EXPECT_EQ(db().rawQuery("SELECT date_debut FROM clients WHERE iu = 'CK'").value(0)["date_debut"].toString(),
            "2025-04-10");
  // Strict mode is still on, so this date is the starting point, and an unreadable one is refused
  // rather than replaced by today.
  p.dateDebutActuelle = "pas une date";
  EXPECT_THROW(ab::payer(db(), p, prefs, quand), ErreurMeruva);
}

// The paid line column by column as SQLite keeps it, and the client's new due date beside it.
TEST_F(RapportsClientsBase, PaiementAbonnementColonneParColonne) {
  namespace cs = lignesStockees;
  {
    const proprietaires::PorteeEssai essai;
    db().insert("clients", {{"client", "Kasa"},
                            {"iu", "CK"},
                            {"idm", "M1"},
                            {"id_suc", "S1"},
                            {"status", "0"},
                            {"date_debut", "2025-03-10"},
                            {"etat", "oui"}});
  }
  // Taken before the payment, as the base for the customer row expected at the end.
  const auto clientAvant = cs::rangees("clients", "iu = 'CK'");
  // 12.5 x 3 = 37.5, a price with decimals. The values expected below are written as SQL literals,
  // so the stored type is checked as well: '04' must be text and 3.0 a real number.
  ab::Paiement p{"Kasa", "0810", "CK", "Gym", "F1", "Mois", "2025-03-10", "USD", 12.5, "2025-01-31", "3"};
  const ab::PreferencesPaiement prefs{"Ali", "M1", "S1", "ali@x", "7", false};
  const QDateTime quand(QDate(2025, 4, 2), QTime(8, 30, 5));
  cs::heureDesDeclencheurs(quand);
  const auto r = ab::payer(db(), p, prefs, quand);
  // The condition "1" takes the whole table, so the size check also shows that the payment wrote a
  // single line.
  const auto lignes = cs::rangees("ventes", "1");
  ASSERT_EQ(lignes.size(), 1);
  // Nothing of a basket: no server, no table, no stock unit of its own.
  cs::attendre(lignes[0], "ventes",
               {{"produit", "'Gym'"},
                {"id_produit", "'AB2025AFMMC'"},
                {"id_categorie", "'IAB2025AFMMC'"},
                {"barcode", "'F1'"},
                {"nature", "'Abonnement'"},
                {"qte", "3.0"},
                {"pa", "12.5"},
                {"pv", "12.5"},
                {"tot_pa", "37.5"},
                {"tot_pv", "37.5"},
                {"remise", "0.0"},
                {"tva", "0.0"},
                {"mois", "'04'"},
                {"annee", "'2025'"},
                {"date_operation", "'2025-04-02'"},
                {"journee", "'2025-04-02'"},
                {"heure", "'08:30'"},
                {"facture", "'FS20250402083005'"},
                {"iu", cs::texte(r.iu)},
                {"client", "'Kasa'"},
                {"tel_client", "'0810'"},
                {"user", "'Ali'"},
                {"id_user", "'ali@x'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"status", "'0'"},
                {"mode_paiement", "'Cash'"},
                {"operation", "'Sortie'"},
                {"devise", "'USD'"}});
  EXPECT_TRUE(r.iu.startsWith("C720250402083005")) << r.iu.toStdString();
  // Only the due date and etat are changed in the earlier copy, then the whole table is compared
  // with it: a change in another column, or a second customer row, fails the test.
  auto client = clientAvant.value(0);
  client.insert("date_debut", cs::texte(r.nouvelleEcheance));
  client.insert("etat", "'no'");
  EXPECT_EQ(cs::rangees("clients", "1"), QList<cs::Rangee>{client});
}

TEST_F(RapportsClientsBase, EnvoiDesVentesLaisseLesLignesACredit) {
  {
    const proprietaires::PorteeEssai essai;
    // V1 is an ordinary sale, V2 has status 5 and V3 belongs to another branch; this is the only
    // difference the upload has to act on.
    semis(db()).insert("ventes", vente("A", 10, "2025-04-02", "0", {{"iu", "V1"}}));
    semis(db()).insert("ventes", vente("A", 10, "2025-04-02", "5", {{"iu", "V2"}}));
    semis(db()).insert("ventes", vente("A", 10, "2025-04-02", "0", {{"iu", "V3"}, {"id_suc", "S2"}}));
  }
  bool fini = false;
  // fini is a local captured by address, so the wait below must succeed before the test goes on to
  // read the results.
  lancerTacheSuivie(ab::syncVentesBackground("M1", "S1"), &fini);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  const auto recues = serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php");
  ASSERT_EQ(recues.size(), 1);
  const QString envoye = recues[0].valeur("ventes");
  EXPECT_TRUE(envoye.contains("V1"));
  EXPECT_TRUE(envoye.contains("V2"));
  EXPECT_FALSE(envoye.contains("V3"));
  // Sorted by iu, so the indexes 0 to 2 are V1 to V3. V1 is no longer "no" once sent. V2 was in
  // the request yet keeps "no", and V3 was not sent at all.
  const Rows etats = db().rawQuery("SELECT iu, etat FROM ventes ORDER BY iu");
  EXPECT_NE(etats[0]["etat"], "no");
  EXPECT_EQ(etats[1]["etat"], "no");
  EXPECT_EQ(etats[2]["etat"], "no");
}

TEST_F(RapportsClientsBase, VentesDUnClient) {
  {
    const proprietaires::PorteeEssai essai;
    semis(db()).insert("ventes",
                       vente("Ana", 10, "2025-04-30", "0", {{"qte", 2}, {"pv", 5}, {"devise", "USD"}}));
    semis(db()).insert("ventes", vente("Ana", 10, "2025-05-01"));
    semis(db()).insert("ventes", vente("Ana", 10, "2025-04-15", "5"));
    semis(db()).insert("ventes", vente("ana", 10, "2025-04-15"));
    semis(db()).insert("ventes",
                       vente("Ana", 0, "2025-04-01", "0",
                             {{"qte", 12}, {"qte_vente", 3}, {"pv", 100}, {"remise", 20}, {"devise", ""}}));
  }
  // Two of the five sales remain. 1 May is outside the period, status 5 is left out, and "ana" is
  // another customer because case counts in the name.
  const Rows l = db().transaction([](Executor& e) {
    return rapportVentesClient::lignes(e, "M1", "S1", "Ana", QDate(2025, 4, 1), QDate(2025, 4, 30));
  });
  ASSERT_EQ(l.size(), 2);
  // The latest sale comes first, so l[1] is the one of 1 April. Its quantity is qte_vente, 3,
  // instead of qte, 12, and its total is worked out again as 3 x 100 - 20 = 280 whatever tot_pv
  // holds.
  EXPECT_EQ(l[0]["date_operation"], "2025-04-30");
  EXPECT_DOUBLE_EQ(l[1]["qte"].toDouble(), 3);
  EXPECT_DOUBLE_EQ(l[1]["total_pv"].toDouble(), 280);
  // The sale with an empty currency is added under FC, the currency passed here. USD holds the
  // other one, 2 x 5 = 10.
  const auto t = rapportVentesClient::totaux(l, "FC");
  EXPECT_EQ(t.keys(), QStringList({"FC", "USD"}));
  EXPECT_DOUBLE_EQ(t.value("USD"), 10);
  EXPECT_EQ(montants::formatFr(2), "2,00");
  // Amounts kept as text become real numbers, with a decimal comma accepted, and a null discount
  // becomes 0.0.
  const Rows texte = rapportVentesClient::normaliser(
      {{{"qte", "2"}, {"pv", "1,5"}, {"remise", QVariant()}, {"total_pv", "3"}}});
  EXPECT_DOUBLE_EQ(texte[0]["pv"].toDouble(), 1.5);
  EXPECT_EQ(texte[0]["remise"], QVariant(0.0));
  EXPECT_EQ(texte[0]["qte"], QVariant(2.0));
  // A text that is no number refuses the lines: the report would show its total as right.
  try {
    rapportVentesClient::normaliser({{{"qte", "2"}, {"pv", "1,5"}, {"total_pv", "x"}}});
    ADD_FAILURE() << "total_pv x";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "« total_pv » n'est pas un nombre : « x »");
  }
  rapportVentesClient::EntetePdf e{"",
                                   "Gombe",
                                   "",
                                   "",
                                   "Ali",
                                   "Ana",
                                   "FC",
                                   QDate(2025, 4, 1),
                                   QDate(2025, 4, 30),
                                   QDateTime(QDate(2025, 4, 30), QTime(9, 0))};
  const QString p = pdfTexte(rapportVentesClient::pdf(e, l, t), "pdf_ventes_client");
  // This report prints day/month/year dates with a real arrow between them, whereas the delivery
  // list prints ISO dates with a dash.
  EXPECT_TRUE(p.contains(QRegularExpression(QString::fromUtf8("01/04/2025\\s+→\\s+30/04/2025"))));
  EXPECT_TRUE(p.contains("MERUVA"));
}

}  // namespace rapportsClientsTest
