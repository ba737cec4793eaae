/*
 * Checks the stock statement of a product: a carried-over line, then the period's movements with a
 * running balance. The first tests feed handmade rows to ReleveStock::construire() and look at its
 * lines, totals and help texts without a database. The others go through charger(), which reads
 * the local base or, when internetOnly is "oui", the test server, and must give lines of the same
 * form. resume() turns the lines into text so that a whole statement can be compared at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/proprietaires.h"
#include "produits/catalogue_service.h"
#include "produits/releve_stock.h"
#include "serveur_essai/serveur_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// "libelle entree sortie solde" per line, two decimals.
QStringList resume(const QList<LigneReleve>& lignes) {
  // Values under half a cent become plain zero; otherwise a rounding residue such as -0.001 would
  // print as "-0.00" and fail the comparison.
  const auto deux = [](double x) { return QString::number(std::abs(x) < 0.005 ? 0.0 : x, 'f', 2); };
  QStringList r;
  for (const LigneReleve& l : lignes)
    r << QStringLiteral("%1 %2 %3 %4").arg(l.libelle, deux(l.entree), deux(l.sortie), deux(l.solde));
  return r;
}

// Quantities are given unsigned for sales and exits: source and operation decide the column. An
// empty motif stands for a row without detail.
Row mvt(const char* date, const char* op, double qte, const char* source = "entre_sorties") {
  return {{"date_operation", date}, {"operation", op}, {"qte", qte}, {"source", source}, {"motif", ""}};
}

TEST(ReleveStockLignes, OrdreClassementEtReport) {
  struct Cas {
    const char* nom;
    // Several cases list these out of order on purpose, since construire() does the sorting.
    Rows mouvements;
    // Balance before the period. It gets a line of its own when it is not zero: 10 gives "Solde
    // reporté", 0 gives none.
    double report;
    QStringList attendu;
  };
  // In "un même jour" the rows arrive in reverse of the expected order: report, entry, exit, sale,
  // giving 4, 6, 5, 4. Its first row says "Entree" but comes from "vente", and the source wins. A
  // negative initial report of -3 goes to the exit column as 3. Operation names are
  // case-sensitive: "entree", like "Bizarre", keeps a line with no label and no effect on the
  // balance.
  const Cas cas[] = {
      {"rien", {}, 0, {}},
      {"report seul", {}, 10, {"Solde reporté 0.00 0.00 10.00"}},
      {"report, entrée, vente",
       {mvt("2026-01-05", "", 3, "vente"), mvt("2026-01-02", "Entree", 5)},
       10,
       {"Solde reporté 0.00 0.00 10.00", "Entrée 5.00 0.00 15.00", "Vente 0.00 3.00 12.00"}},
      {"un même jour",
       {mvt("2026-01-02", "Entree", 1, "vente"), mvt("2026-01-02", "Sortie", 1),
        mvt("2026-01-02", "Entree", 2), mvt("2026-01-02", "Report initial", 4)},
       0,
       {"Report initial 4.00 0.00 4.00", "Entrée 2.00 0.00 6.00", "Sortie 0.00 1.00 5.00",
        "Vente 0.00 1.00 4.00"}},
      {"report initial négatif et inventaire",
       {mvt("2026-01-01", "Report initial", -3), mvt("2026-01-02", "Inventaire", 2),
        mvt("2026-01-03", "Retour", 1)},
       0,
       {"Report initial 0.00 3.00 -3.00", "Inventaire (écart) 2.00 0.00 -1.00", "Retour 1.00 0.00 0.00"}},
      {"opérations de sortie et inconnue",
       {mvt("2026-01-01", "Perdu", 1), mvt("2026-01-02", "Avarie", 1), mvt("2026-01-03", "Transfert", 1),
        mvt("2026-01-04", "Bizarre", 9), mvt("2026-01-05", "entree", 9)},
       5,
       {"Solde reporté 0.00 0.00 5.00", "Perdu 0.00 1.00 4.00", "Avarie 0.00 1.00 3.00",
        "Transfert 0.00 1.00 2.00", " 0.00 0.00 2.00", " 0.00 0.00 2.00"}},
  };
  for (const Cas& c : cas) {
    const auto lignes = ReleveStock::construire(c.mouvements, c.report, QStringLiteral("2026-01-01"));
    EXPECT_EQ(resume(lignes), c.attendu) << c.nom;
  }
  // The net is the period's movement alone.
  const auto l = ReleveStock::construire({mvt("2026-01-05", "", 3, "vente"), mvt("2026-01-02", "Entree", 5)},
                                         10, QStringLiteral("2026-01-01"));
  // The carried 10 is left out of the totals: 5 in, 3 out, net 2, while the last balance is 10 + 2
  // = 12.
  const TotauxReleve t = ReleveStock::totaux(l);
  EXPECT_DOUBLE_EQ(t.entree, 5);
  EXPECT_DOUBLE_EQ(t.sortie, 3);
  EXPECT_DOUBLE_EQ(t.net(), 2);
  // The carried-over line is no movement: it takes the period's start as its date and has no motif
  // at all, rather than an empty one.
  EXPECT_EQ(l.first().date, QStringLiteral("2026-01-01"));
  EXPECT_FALSE(l.first().motif.has_value());
}

TEST(ReleveStockLignes, AidesDesLignesDeCorrection) {
  Row inv = mvt("2026-01-02", "Inventaire", 2);
  inv.insert("motif", "Comptage du 2");
  // Sorting by date puts the initial report at index 0, the inventory at 1 and the entry at 2. The
  // report's empty motif adds no detail part, and an ordinary entry has no help text.
  const auto lignes =
      ReleveStock::construire({inv, mvt("2026-01-01", "Report initial", 1), mvt("2026-01-03", "Entree", 1)},
                              0, QStringLiteral("2026-01-01"));
  EXPECT_TRUE(
      ReleveStock::texteAide(lignes[0]).startsWith(QStringLiteral("Solde de départ posé automatiquement")));
  EXPECT_FALSE(ReleveStock::texteAide(lignes[0]).contains(QStringLiteral("Détail")));
  EXPECT_TRUE(ReleveStock::texteAide(lignes[1]).endsWith(QStringLiteral("\n\nDétail : Comptage du 2")));
  EXPECT_TRUE(ReleveStock::texteAide(lignes[2]).isEmpty());
}

// Seeds the device's base for firm 7, branch S1, mixing rows that count with rows that must be
// left out. The context starts without internetOnly, so charger() reads locally until a test sets
// it.
class ReleveStockSources : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    _c.idm = QStringLiteral("7");
    _c.idSuc = QStringLiteral("S1");
    auto& d = DatabaseService::instance();
    // Before the period: +10 in the journal, -2 sold.
    {
      const proprietaires::PorteeEssai essai;
      // The rows to leave out are the entry of 50 with status '1', the one of branch S2 and the
      // one of product Q. Bizarre stays in with no effect, and 12 - 2 gives the 10 before the
      // period.
      d.execute(QStringLiteral(
          "INSERT INTO entre_sorties (barcode, operation, qte, status, idm, id_suc, "
          "date_operation, motif) VALUES "
          "('P', 'Entree', 12, '0', '7', 'S1', '2025-12-01', ''), ('P', 'Perdu', 2, '0', '7', "
          "'S1', '2025-12-02', ''), "
          "('P', 'Entree', 50, '1', '7', 'S1', '2026-01-03', ''), ('P', 'Bizarre', 4, '0', '7', "
          "'S1', '2026-01-03', ''), "
          "('P', 'Inventaire', 2, '0', '7', 'S1', '2026-01-04', 'compté'), "
          "('P', 'Entree', 5, '0', '7', 'S2', '2026-01-04', ''), ('Q', 'Entree', 5, '0', '7', "
          "'S1', '2026-01-04', '')"));
      // Three sales count: 2 in December, then 1 with status '3' and 1 marked 'non'. The three
      // sales of 7 fall out for status '1', a NULL nature or vendre_sans_stock 'oui'; one let in
      // by mistake would shift the balance visibly.
      semis(d).execute(QStringLiteral(
          "INSERT INTO ventes (barcode, qte, status, nature, idm, id_suc, date_operation, vendre_sans_stock) "
          "VALUES "
          "('P', 2, '0', 'Produit', '7', 'S1', '2025-12-05', NULL), ('P', 1, '3', 'Produit', '7', 'S1', "
          "'2026-01-05', "
          "NULL), ('P', 7, '1', 'Produit', '7', 'S1', '2026-01-05', NULL), ('P', 7, '0', NULL, '7', 'S1', "
          "'2026-01-05', NULL), ('P', 7, '0', 'Produit', '7', 'S1', '2026-01-05', 'oui'), ('P', 1, '0', "
          "'Produit', "
          "'7', 'S1', '2026-01-06', 'non')"));
    }
  }
  ContexteCatalogue _c;
};

TEST_F(ReleveStockSources, LocalFiltreLesLignesEtReporteLeSolde) {
  // Opens at 12 - 2 - 2 = 8, then Bizarre leaves 8, the inventory gap of 2 gives 10, and two sales
  // of 1 give 9 and 8.
  const auto lignes = attendre(ReleveStock::charger(_c, "P", "2026-01-01", "2026-01-31"));
  EXPECT_EQ(resume(lignes), (QStringList{"Solde reporté 0.00 0.00 8.00", " 0.00 0.00 8.00",
                                         "Inventaire (écart) 2.00 0.00 10.00", "Vente 0.00 1.00 9.00",
                                         "Vente 0.00 1.00 8.00"}));
  EXPECT_EQ(lignes[2].motif.value_or(QString()), QStringLiteral("compté"));
  // A start after the end: the carried-over line alone.
  EXPECT_EQ(resume(attendre(ReleveStock::charger(_c, "P", "2026-02-01", "2026-01-01"))),
            (QStringList{"Solde reporté 0.00 0.00 8.00"}));
  // Nothing before and nothing in the period.
  EXPECT_TRUE(attendre(ReleveStock::charger(_c, "Q", "2020-01-01", "2025-01-01")).isEmpty());
}

TEST_F(ReleveStockSources, EnLigneLitLesNombresEnTexte) {
  // The firm's pushed rows: the sheet is read from them, not from this device's.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // Fixes the firm and branch to those of _c; the iu given with a row tells it apart from the
    // others of its table.
    const auto pousser = [&](const char* table, const QJsonObject& ligne) {
      lignesPousseesSemees::pousser(b, QLatin1String(table), QStringLiteral("7"), QStringLiteral("S1"),
                                    ligne);
    };
    pousser("entre_sorties", {{"barcode", "P"},
                              {"operation", "Entree"},
                              {"qte", 10},
                              {"status", "0"},
                              {"date_operation", "2025-12-01"},
                              {"iu", "E1"}});
    pousser("entre_sorties", {{"barcode", "P"},
                              {"operation", "Entree"},
                              {"qte", 5},
                              {"status", "0"},
                              {"date_operation", "2026-01-02"},
                              {"iu", "E2"}});
    pousser("ventes", {{"barcode", "P"},
                       {"qte", 3},
                       {"status", "0"},
                       {"nature", "Produit"},
                       {"date_operation", "2026-01-02"},
                       {"iu", "V1"}});
  });
  // Switches the source. The local base would open at 8, so the 10 expected below can come from
  // the server alone.
  _c.internetOnly = QStringLiteral("oui");
  // The start date is unpadded on purpose. Compared as text, "2026-01-02" sorts before "2026-1-1"
  // and would fall out of the period, so the date has to be sent as "2026-01-01".
  const auto lignes = attendre(ReleveStock::charger(_c, "P", "2026-1-1", "2026-01-31"));
  EXPECT_EQ(resume(lignes), (QStringList{"Solde reporté 0.00 0.00 10.00", "Entrée 5.00 0.00 15.00",
                                         "Vente 0.00 3.00 12.00"}));
  const RequeteHttp r = serveurEssai().requetesRecues(CatalogueService::kChemin).last();
  EXPECT_EQ(r.valeur(QStringLiteral("action")), QStringLiteral("get_mouvements"));
  EXPECT_EQ(r.valeur(QStringLiteral("startDate")), QStringLiteral("2026-01-01"));
  EXPECT_EQ(r.valeur(QStringLiteral("barcode")), QStringLiteral("P"));
}

}  // namespace
