/*
 * Checks the savings reports on short lists of operation rows built by hand: first the figures
 * computed from the rows, then the words of the PDF drawn from them. ligneOperation makes most of
 * the rows, texteDocument turns a document into searchable text and captures its first page on the
 * way, and contient looks for the expected phrases. Rows, context and print time are passed in as
 * arguments, so the expected sums can be worked out from the test itself.
 */
#include <gtest/gtest.h>

#include "impression/aide_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/epargne_cartes/feuille_cartes_archivees.h"
#include "secteurs/epargne_cartes/rapports_epargne.h"

namespace testRapportsEpargne {

namespace {
QString plat(QString t) {
  t.replace(QChar(0x202F), QLatin1Char(' '));
  return t;
}
// The amount is a QVariant because the tests pass numbers as well as text such as "1000,5".
// Member, date and card number stay fixed: the totals depend only on the arguments.
Row ligneOperation(const char* code, const QVariant& montant, const char* devise, const QVariant& mise = 0) {
  return {{"operation", code}, {"montant", montant},       {"devise", devise},
          {"mise", mise},      {"membre", "Mukendi Jean"}, {"date_operation", "2025-03-07"},
          {"numero", "48213"}};
}
const carnetEpargne::ContextePdf kContexte{"Likelemba", "Av. du Lac", "099", "Goma", "Agent Kabila", {}};
// A fixed print time, so the documents do not depend on the day the tests run.
const QDateTime kMaintenant(QDate(2025, 3, 7), QTime(11, 0));

// Produces the PDF once and uses the same bytes for the picture and for the text. front() needs at
// least one rendered page.
QString texteDocument(DocumentPdf& doc, const char* capture) {
  const QByteArray pdf = doc.produire();
  capturer(rendrePagesPdf(pdf, 100).front(), QString::fromLatin1(capture));
  return plat(texteDuPdf(pdf));
}
// Uses EXPECT, so one missing phrase does not hide the next; a failure prints the phrase and the
// whole text it was looked for in. The phrases hold accents, hence fromUtf8.
void contient(const QString& texte, std::initializer_list<const char*> attendus) {
  for (const char* a : attendus)
    EXPECT_TRUE(texte.contains(QString::fromUtf8(a))) << a << "\n" << texte.toStdString();
}
}  // namespace

TEST(RapportsEpargne, TotauxParDeviseDansLOrdreRencontre) {
  const Rows ops{ligneOperation("depot", 500.0, "USD"), ligneOperation("depot", "1000,5", "FC"),
                 ligneOperation("depot", "1000.5", "FC"), ligneOperation("depot", 20, "USD"),
                 ligneOperation("depot", "abc", "")};
  // USD is met first: 500 + 20 = 520. FC follows with 1000.5 twice, 2001. The last row has no
  // currency and an amount that is no number: it adds 0 but still opens an entry under the empty
  // currency.
  const auto t = rapportsEpargne::totauxParDevise(ops);
  // The size is asserted, not merely expected, because the lines below index into the list.
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0], (QPair<QString, double>("USD", 520)));
  // A stored amount written with a decimal comma counts as the number it says.
  EXPECT_EQ(t[1], (QPair<QString, double>("FC", 2001)));
  EXPECT_EQ(t[2], (QPair<QString, double>("", 0)));

  // The title is passed in lower case and expected in capitals in the printed text.
  auto doc = rapportsEpargne::documentOperations(kContexte, "Rapport de dépôts", "2025-03-01", "2025-03-07",
                                                 ops, kMaintenant);
  const QString texte = texteDocument(*doc, "epargne_rapport_depots");
  contient(texte, {"RAPPORT DE DÉPÔTS", "Période: 2025-03-01 au 2025-03-07", "Agent: Agent Kabila",
                   "Adresse: Av. du Lac", "N° carte", "Total USD", "Total FC", "520,00", "500,00 USD"});
  EXPECT_FALSE(texte.contains("520,00 USD"));  // the band's totals carry no currency
  // The printed totals keep the order of first encounter too, not the alphabetical one, which
  // would put FC before USD.
  EXPECT_LT(texte.indexOf("Total USD"), texte.indexOf("Total FC"));

  // Without operations the column headings are still printed, but no total is.
  auto vide = rapportsEpargne::documentOperations(kContexte, "Rapport de retraits", "2025-03-01",
                                                  "2025-03-07", {}, kMaintenant);
  const QString texteVide = plat(texteDuPdf(vide->produire()));
  EXPECT_TRUE(texteVide.contains("Membre"));
  EXPECT_FALSE(texteVide.contains("Total"));
}

TEST(RapportsEpargne, SituationEtProfit) {
  const Rows ops{ligneOperation("carte", 50, "FC"), ligneOperation("frais", 100, "FC"),
                 ligneOperation("depot", 700, "FC"), ligneOperation("retrait", 200, "FC"),
                 ligneOperation("carte", 10, "EUR")};
  // FC balance: 700 deposited - 200 withdrawn - 100 of fees = 400. The card sale of 50 stays out
  // of it.
  const auto s = rapportsEpargne::situation(ops);
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].devise, "FC");
  EXPECT_EQ(s[0].solde(), 400);
  EXPECT_EQ(s[1].devise, "EUR");  // met only through a card sale
  EXPECT_EQ(s[1].depots + s[1].retraits + s[1].frais, 0);

  // Expense totals come as text or as a number, and both must count. FC takes in 100 of fees + 50
  // for the card = 150, less 30 spent = 120. USD appears only among the expenses: it comes after
  // the currencies of the operations, with 0 - 30 = -30.
  const Rows depenses{{{"devise", "FC"}, {"total", "30"}}, {{"devise", "USD"}, {"total", 30.0}}};
  const auto p = rapportsEpargne::profit(ops, depenses);
  ASSERT_EQ(p.size(), 3);
  EXPECT_EQ(p[0].devise, "FC");
  EXPECT_EQ(p[0].entrees, 150);
  EXPECT_EQ(p[0].benefice(), 120);
  EXPECT_EQ(p[1].devise, "EUR");
  EXPECT_EQ(p[2].devise, "USD");
  EXPECT_EQ(p[2].benefice(), -30);

  const QString situation = texteDocument(
      *rapportsEpargne::documentSituation(kContexte, "2025-03-01", "2025-03-07", ops, kMaintenant),
      "epargne_rapport_situation");
  contient(situation, {"SITUATION GLOBALE", "Rubrique", "Dépôt", "Solde", "400,00 FC", "0,00 EUR"});
  // Deposits, withdrawals, fees and balance are all zero in EUR, which makes four. The search is
  // by substring, so a printed "10,00 EUR" for the card sale would match as well and raise the
  // count.
  EXPECT_EQ(situation.count("0,00 EUR"), 4);
  const QString profit = texteDocument(
      *rapportsEpargne::documentProfit(kContexte, "2025-03-01", "2025-03-07", ops, depenses, kMaintenant),
      "epargne_rapport_profit");
  contient(profit, {"RAPPORT DE PROFIT", "Entrées: Frais + achats de cartes", "Sorties: Dépenses", "Bénéfice",
                    "150,00 FC", "120,00 FC", "-30,00 USD"});

  // With no rows, each of the two reports prints a sentence of its own. The period is plain text
  // here: "a" and "b" need not be dates.
  EXPECT_TRUE(
      plat(texteDuPdf(rapportsEpargne::documentSituation(kContexte, "a", "b", {}, kMaintenant)->produire()))
          .contains("Aucune opération sur la période."));
  EXPECT_TRUE(
      plat(texteDuPdf(rapportsEpargne::documentProfit(kContexte, "a", "b", {}, {}, kMaintenant)->produire()))
          .contains("Aucune donnée sur la période."));
}

TEST(RapportsEpargne, StatistiquesDeLAgent) {
  // The last argument is the stake. All four FC rows carry 100, so the sum of stakes is 400: it
  // adds up operations, not cards. FC savings are 500 - 100 - 300 = 100, again without the card
  // sale. USD has only a card sale, so it gets no line for the other operations, yet its savings
  // line is there with zero.
  const Rows ops{ligneOperation("carte", 50, "FC", 100), ligneOperation("depot", 500, "FC", 100),
                 ligneOperation("frais", 100, "FC", 100), ligneOperation("retrait", 300, "FC", 100),
                 ligneOperation("carte", 5, "USD", 2)};
  const rapportPdf::Paires attendu{{"carte (FC)", "50,00\u00a0FC"},
                                   {"depot (FC)", "500,00\u00a0FC"},
                                   {"frais (FC)", "100,00\u00a0FC"},
                                   {"retrait (FC)", "300,00\u00a0FC"},
                                   {"Total épargne (FC)", "100,00\u00a0FC"},
                                   {"Valeur cartes (FC)", "50,00\u00a0FC"},
                                   {"Somme des mises (FC)", "400,00\u00a0FC"},
                                   {"carte (USD)", "5,00\u00a0USD"},
                                   {"Total épargne (USD)", "0,00\u00a0USD"},
                                   {"Valeur cartes (USD)", "5,00\u00a0USD"},
                                   {"Somme des mises (USD)", "2,00\u00a0USD"},
                                   {"Cartes vendues", "2"}};
  rapportPdf::Paires stats = rapportsEpargne::statistiquesAgent(ops);
  // Only the values are normalised; the labels are compared exactly as returned.
  for (auto& [l, v] : stats) v = plat(v);
  EXPECT_EQ(stats, attendu);
  // The count of cards sold is the one line that belongs to no currency, so it remains when there
  // are no operations.
  EXPECT_EQ(rapportsEpargne::statistiquesAgent({}), (rapportPdf::Paires{{"Cartes vendues", "0"}}));
  // The agent printed is the one passed as argument, not the one held by kContexte, which
  // documentOperations shows.
  const QString texte =
      texteDocument(*rapportsEpargne::documentAgent(kContexte, "agent@exemple.cd", "2025-03-01", "2025-03-07",
                                                    ops, kMaintenant),
                    "epargne_rapport_agent");
  contient(texte, {"RAPPORT DES OPÉRATIONS PAR AGENT", "Agent: agent@exemple.cd", "Opérations: 5",
                   "Statistiques", "Indicateur", "Somme des mises (FC)"});
}

TEST(CartesArchivees, CarnetDeQuatreLignesEtSommes) {
  // Sold for 50 with a stake of 100, one deposit of 5 boxes with its fee, paid out by 400.
  const Rows ops{
      {{"operation", "carte"}, {"montant", 50}, {"date_operation", "2025-03-01"}, {"nom_user", "Kabila"}},
      {{"operation", "depot"}, {"montant", 500}, {"date_operation", "2025-03-02"}, {"nombre_case", 5}},
      {{"operation", "frais"}, {"montant", 100}, {"date_operation", "2025-03-02"}},
      {{"operation", "retrait"}, {"montant", "400"}, {"date_operation", "2025-03-20"}}};
  // The withdrawal is stored as the text "400" and must be summed as a number.
  const archivesEpargne::Sommes s = archivesEpargne::sommes(ops);
  EXPECT_EQ(s.depots, 500);
  EXPECT_EQ(s.retraits, 400);
  EXPECT_EQ(s.frais, 150);  // the fee and the card sale

  Row carte{{"iu", "C1"},
            {"numero", "48213"},
            {"mise", 100},
            {"devise", "FC"},
            {"mois", "Mars"},
            {"annee", "2025"},
            {"date_operation", "2025-03-01"},
            {"membre", "Mukendi Jean"},
            {"telephone", "0990001122"},
            {"date_retrait", "2025-03-20"}};
  auto doc = archivesEpargne::documentCarnetArchive(kContexte, carte, ops);
  const QString texte = texteDocument(*doc, "epargne_carnet_archive");
  contient(texte, {"CARTE ARCHIVÉE", "CARTE ARCHIVÉE — retirée le 2025-03-20", "Nom: Mukendi Jean",
                   "Ouverte le: 2025-03-01", "Retirée le: 2025-03-20", "Édité par: Agent Kabila", "Agent",
                   "Kabila", "Total dépôts", "500,00 FC", "400,00 FC", "100,00 FC"});
  // The booklet has one line per operation, and the running balance of the last line must agree
  // with the overall one: 500 - 100 - 400 = 0.
  const carnetEpargne::Carnet c = carnetEpargne::calculer(ops);
  ASSERT_EQ(c.lignes.size(), 4);
  EXPECT_EQ(c.lignes.last().solde, 0);
  EXPECT_EQ(c.solde(), 0);

  // Both keys are optional. Without the withdrawal date the banner says "date inconnue" and the
  // "Retirée le:" line goes away; the search is case-sensitive, so the banner's small r does not
  // match it. Without the member the "Nom:" line is dropped, while membre() still gives a
  // replacement text.
  carte.remove("date_retrait");
  carte.remove("membre");
  const QString sansDate =
      plat(texteDuPdf(archivesEpargne::documentCarnetArchive(kContexte, carte, ops)->produire()));
  EXPECT_TRUE(sansDate.contains("retirée le date inconnue"));
  EXPECT_FALSE(sansDate.contains("Retirée le:"));
  EXPECT_FALSE(sansDate.contains("Nom:"));
  EXPECT_EQ(archivesEpargne::membre(carte), "Membre inconnu");
  EXPECT_EQ(archivesEpargne::nomCarnetArchive(carte), "carte_archivee_48213");
}

}  // namespace testRapportsEpargne
