#include <QScopeGuard>

#include "base_stock.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/proprietaires.h"
#include "stock/ecriture_stock.h"
#include "stock/stock_service.h"
#include "support/semis_essai.h"
#include "sync/auto_sync_service.h"

namespace {

using Reports = BaseStock;

Row entree(const QString& bc, double qte) {
  return {{"produit", bc},    {"operation", "Entree"}, {"qte", qte},  {"date_operation", "2024-06-01"},
          {"status", "0"},    {"barcode", bc},         {"idm", "M1"}, {"id_suc", "S1"},
          {"user", "Caisse"}, {"etat", "no"}};
}

TEST_F(Reports, PremiereEntreeLaisseLeReportPuisLeMouvement) {
  horloge::fixer(QDateTime(QDate(2024, 6, 3), QTime(10, 0)));
  const qint64 id = produit("P10", 10);
  EXPECT_DOUBLE_EQ(*EcritureStock::enregistrerMouvement(entree("P10", 5)), 15);
  EXPECT_DOUBLE_EQ(qteProduit("P10"), 15);

  const Rows r = reports("P10");
  ASSERT_EQ(r.size(), 1);
  const Row& rep = r.first();
  EXPECT_DOUBLE_EQ(rep["qte"].toDouble(), 10);
  EXPECT_DOUBLE_EQ(rep["new_qte"].toDouble(), 10);
  EXPECT_EQ(rep["num"].toString(), "REPINIT_P10_S1");
  EXPECT_EQ(rep["iu"].toString(), "REPINIT_P10_S1");
  EXPECT_EQ(rep["user"].toString(), "SYSTEME");
  EXPECT_EQ(rep["id_user"].toString(), "SYSTEME");
  EXPECT_EQ(rep["etat"].toString(), "ok");
  EXPECT_EQ(rep["status"].toString(), "0");
  EXPECT_EQ(rep["id_produit"].toString(), QString::number(id));
  EXPECT_EQ(rep["date_operation"].toString(), "2024-06-03");
  EXPECT_EQ(rep["motif"].toString(), "Report de solde a la bascule stock par mouvements");
  EXPECT_EQ(rep["provenance"].toString(), "");

  // Touched again: no second opening balance.
  EXPECT_DOUBLE_EQ(*EcritureStock::enregistrerMouvement(entree("P10", 1)), 16);
  EXPECT_EQ(reports("P10").size(), 1);
}

TEST_F(Reports, ReglesDuReportInitial) {
  const struct {
    const char* bc;
    double stocke;
    double journal;  // entries already recorded
    bool pose;
    double qte;
  } cas[] = {
      {"NEG", -3, 0, true, -3},           // stored negative, empty journal
      {"NEG_J", -3, 2, false, 0},         // d < 0 and a positive journal
      {"MOINS", 4, 6, false, 0},          // stored below the journal but not negative
      {"PETIT", 10.00005, 10, false, 0},  // a gap of 0.00005
      {"EGAL", 6, 6, false, 0},           // nothing to carry over
      {"PLUS", 8, 6, true, 2},            // carries the difference
  };
  for (const auto& c : cas) {
    produit(c.bc, c.stocke);
    if (c.journal != 0) mouvement({.barcode = c.bc, .qte = c.journal});
    EXPECT_EQ(StockService::ensureReportInitial(*db, c.bc, "S1", "M1"), c.pose) << c.bc;
    const Rows r = reports(c.bc);
    ASSERT_EQ(r.size(), c.pose ? 1 : 0) << c.bc;
    if (c.pose) {
      EXPECT_DOUBLE_EQ(r.first()["qte"].toDouble(), c.qte) << c.bc;
      EXPECT_DOUBLE_EQ(r.first()["new_qte"].toDouble(), c.stocke) << c.bc;
    }
  }
  // Negative journal, stored lower still: the balance brings the journal down to it.
  produit("NEG_NEG", -5);
  vente({.barcode = "NEG_NEG", .qte = 2});
  EXPECT_TRUE(StockService::ensureReportInitial(*db, "NEG_NEG", "S1", "M1"));
  EXPECT_DOUBLE_EQ(reports("NEG_NEG").first()["qte"].toDouble(), -3);

  produit("SERV", 10, "Service");
  EXPECT_FALSE(StockService::ensureReportInitial(*db, "SERV", "S1", "M1"));
  EXPECT_FALSE(StockService::ensureReportInitial(*db, "", "S1", "M1"));
  EXPECT_FALSE(StockService::ensureReportInitial(*db, "INCONNU", "S1", "M1"));
  // A deleted balance does not stop a new one.
  produit("SUPPR", 4);
  mouvement({.barcode = "SUPPR", .operation = "Report initial", .qte = 4, .status = "1"});
  EXPECT_TRUE(StockService::ensureReportInitial(*db, "SUPPR", "S1", "M1"));
}

TEST_F(Reports, EcritureQuiEchoueNeLaisseRien) {
  produit("ECHEC", 10);
  mouvement({.barcode = "ECHEC", .qte = 0});  // a journal that does not explain the stored 10
  const int avant = compte("SELECT COUNT(*) FROM entre_sorties");
  // The engine as at a start: an earlier test of the process may have left it unhooked from the write
  // notices, or still ticking.
  AutoSyncService::instance().reinitialiser();
  const auto auRepos = qScopeGuard([] { AutoSyncService::instance().reinitialiser(); });
  const int passes = AutoSyncService::instance().passesLancees();
  horloge::setFacteurDelais(0.005);
  EXPECT_THROW(EcritureStock::executer("entre_sorties", "ECHEC", "S1", "M1",
                                       [](Executor& t) {
                                         {
                                           const proprietaires::PorteeEssai essai;
                                           t.insert("entre_sorties", {{"barcode", "ECHEC"},
                                                                      {"operation", "Sortie"},
                                                                      {"qte", 4.0},
                                                                      {"status", "0"},
                                                                      {"idm", "M1"},
                                                                      {"id_suc", "S1"}});
                                         }
                                         t.execute("INSERT INTO table_absente VALUES (1)");
                                       }),
               std::exception);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties"), avant);
  EXPECT_TRUE(reports("ECHEC").isEmpty());
  EXPECT_DOUBLE_EQ(qteProduit("ECHEC"), 10);
  laisserPasserTempsReel(60);  // a pass, were one asked, would be launched meanwhile
  EXPECT_EQ(AutoSyncService::instance().passesLancees(), passes);  // nothing to tell

  // The same write without the failure commits all three and tells the engine once.
  EXPECT_DOUBLE_EQ(*EcritureStock::executer("entre_sorties", "ECHEC", "S1", "M1",
                                            [](Executor& t) {
                                              const proprietaires::PorteeEssai essai;
                                              t.insert("entre_sorties", {{"barcode", "ECHEC"},
                                                                         {"operation", "Sortie"},
                                                                         {"qte", 4.0},
                                                                         {"status", "0"},
                                                                         {"idm", "M1"},
                                                                         {"id_suc", "S1"}});
                                            }),
                   6);
  EXPECT_EQ(reports("ECHEC").size(), 1);
  EXPECT_TRUE(attendreQue([&] { return AutoSyncService::instance().passesLancees() == passes + 1; }));
}

TEST_F(Reports, ReconstructionApresImport) {
  // Imported 20; the server knows an entry of 5; a local exit of 2 is not sent yet.
  produit("IMP", 20);
  mouvement({.barcode = "IMP", .operation = "Report initial", .qte = 7, .etat = "ok"});
  mouvement({.barcode = "IMP", .qte = 5, .etat = "ok"});
  mouvement({.barcode = "IMP", .operation = "Sortie", .qte = 2, .etat = "no"});
  StockService::reconstruireBaselineApresImport(*db, "S1", "M1");
  const Rows r = reports("IMP");
  ASSERT_EQ(r.size(), 1);
  EXPECT_DOUBLE_EQ(r.first()["qte"].toDouble(), 15);
  EXPECT_DOUBLE_EQ(r.first()["new_qte"].toDouble(), 20);
  EXPECT_EQ(r.first()["motif"].toString(), "Report de solde apres import du stock serveur");
  EXPECT_EQ(r.first()["etat"].toString(), "ok");
  EXPECT_DOUBLE_EQ(qteProduit("IMP"), 18);
  EXPECT_DOUBLE_EQ(ligneProduit("IMP")["tot_pv"].toDouble(), 54);
}

TEST_F(Reports, ReconstructionNeReecritQueLesQuantitesQuiChangent) {
  semis(db).execute("CREATE TEMP TABLE ecritures (barcode TEXT)");
  semis(db).execute(
      "CREATE TEMP TRIGGER compte_ecritures AFTER UPDATE OF qte ON produits BEGIN "
      "INSERT INTO ecritures VALUES (new.barcode); END");
  produit("TEL", 20);    // the balance gives its stored quantity back: the row keeps it unwritten
  produit("LOCAL", 20);  // a local exit not yet sent comes off the imported quantity
  mouvement({.barcode = "LOCAL", .operation = "Sortie", .qte = 2, .etat = "no"});
  db->rawUpdate("UPDATE produits SET tot_pa = 0, tot_pv = 0");
  StockService::reconstruireBaselineApresImport(*db, "S1", "M1");
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ecritures"), 1);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ecritures WHERE barcode = 'LOCAL'"), 1);
  EXPECT_DOUBLE_EQ(qteProduit("TEL"), 20);
  EXPECT_DOUBLE_EQ(qteProduit("LOCAL"), 18);
  EXPECT_DOUBLE_EQ(ligneProduit("TEL")["tot_pv"].toDouble(), 60) << "the totals follow all the same";
  EXPECT_DOUBLE_EQ(ligneProduit("LOCAL")["tot_pa"].toDouble(), 36);
}

TEST_F(Reports, ReconstructionZeroEtNegatifs) {
  produit("ZERO", 5);  // the journal already gives it: the zero balance goes
  mouvement({.barcode = "ZERO", .qte = 5});
  produit("NEGIMP", 2);  // would need -3 although the stored quantity is positive: zeroed, then removed
  mouvement({.barcode = "NEGIMP", .qte = 5});
  produit("STOCKNEG", -4);  // a stored negative keeps its negative balance
  produit("SERV", 9, "Service");
  StockService::reconstruireBaselineApresImport(*db, "S1", "M1", QStringList{});
  EXPECT_TRUE(reports("ZERO").isEmpty());
  EXPECT_TRUE(reports("NEGIMP").isEmpty());
  EXPECT_DOUBLE_EQ(qteProduit("NEGIMP"), 5);
  ASSERT_EQ(reports("STOCKNEG").size(), 1);
  EXPECT_DOUBLE_EQ(reports("STOCKNEG").first()["qte"].toDouble(), -4);
  EXPECT_DOUBLE_EQ(qteProduit("STOCKNEG"), -4);
  EXPECT_TRUE(reports("SERV").isEmpty());
  EXPECT_DOUBLE_EQ(qteProduit("SERV"), 9);
}

TEST_F(Reports, PorteeDeLaReconstruction) {
  for (const char* bc : {"A", "B", "C"}) produit(bc, 10);
  // Three barcodes, one repeated: two products rebuilt, the third keeps its old balance.
  mouvement({.barcode = "C", .operation = "Report initial", .qte = 1});
  StockService::reconstruireBaselineApresImport(*db, "S1", "M1", QStringList{"A", "B", "A"});
  EXPECT_EQ(reports("A").size(), 1);
  EXPECT_EQ(reports("B").size(), 1);
  ASSERT_EQ(reports("C").size(), 1);
  EXPECT_DOUBLE_EQ(reports("C").first()["qte"].toDouble(), 1);
  EXPECT_DOUBLE_EQ(qteProduit("C"), 10);

  // More than 500: the whole branch.
  QStringList beaucoup;
  for (int i = 0; i < 501; ++i) beaucoup << QStringLiteral("X%1").arg(i);
  StockService::reconstruireBaselineApresImport(*db, "S1", "M1", beaucoup);
  ASSERT_EQ(reports("C").size(), 1);
  EXPECT_DOUBLE_EQ(reports("C").first()["qte"].toDouble(), 10);
}

TEST_F(Reports, ReconstructionDansLaTransactionDeLAppelant) {
  produit("T", 10);
  auto& service = DatabaseService::instance();
  EXPECT_THROW(service.transaction([](Executor& t) {
    StockService::reconstruireBaselineApresImport(t, "S1", "M1");
    throw std::runtime_error("annulé");
  }),
               std::runtime_error);
  EXPECT_TRUE(reports("T").isEmpty());
  service.transaction([](Executor& t) { StockService::reconstruireBaselineApresImport(t, "S1", "M1"); });
  EXPECT_EQ(reports("T").size(), 1);
}

TEST_F(Reports, SuppressionDesReportsPosterieurs) {
  // Laid one day after a live entry: deleted.
  mouvement({.barcode = "TARD", .qte = 3, .date = "2024-06-01"});
  mouvement(
      {.barcode = "TARD", .operation = "Report initial", .qte = 9, .date = "2024-06-02", .newQte = 12.0});
  // Same day as the entry, and the movements of that day do not give its quantity: kept.
  mouvement({.barcode = "MEME", .qte = 3, .date = "2024-06-01"});
  mouvement(
      {.barcode = "MEME", .operation = "Report initial", .qte = 9, .date = "2024-06-01", .newQte = 12.0});
  // Movements up to its day already give what it carries: deleted.
  mouvement({.barcode = "COUVERT", .qte = 5, .date = "2024-06-01"});
  mouvement(
      {.barcode = "COUVERT", .operation = "Report initial", .qte = 5, .date = "2024-06-01", .newQte = 5.0});
  // Only later movements would give it: kept.
  mouvement(
      {.barcode = "FUTUR", .operation = "Report initial", .qte = 5, .date = "2024-06-01", .newQte = 5.0});
  mouvement({.barcode = "FUTUR", .qte = 5, .date = "2024-06-05"});
  // A deleted entry does not count.
  mouvement({.barcode = "MORT", .qte = 3, .date = "2024-05-01", .status = "1"});
  mouvement(
      {.barcode = "MORT", .operation = "Report initial", .qte = 9, .date = "2024-06-02", .newQte = 12.0});

  EXPECT_EQ(StockService::supprimerReportsPosterieurs(*db, "S1", "M1"), 2);
  EXPECT_TRUE(reports("TARD").isEmpty());
  EXPECT_EQ(reports("MEME").size(), 1);
  EXPECT_TRUE(reports("COUVERT").isEmpty());
  EXPECT_EQ(reports("FUTUR").size(), 1);
  EXPECT_EQ(reports("MORT").size(), 1);
}

TEST_F(Reports, ReparationDesReportsNegatifs) {
  // new_qte 0: the stored quantity was not negative, the balance is wrong.
  produit("NQ0", 3);
  mouvement({.barcode = "NQ0", .operation = "Report initial", .qte = -2, .newQte = 0.0});
  mouvement({.barcode = "NQ0", .qte = 5});
  // No new_qte: repaired because it turns positive stock negative.
  produit({.barcode = "SANSNQ", .qte = 0, .idSuc = "S2"});
  const qint64 sansNq =
      mouvement({.barcode = "SANSNQ", .operation = "Report initial", .qte = -8, .idSuc = "S2"});
  {
    const proprietaires::PorteeEssai essai;
    db->rawUpdate("UPDATE entre_sorties SET new_qte = NULL WHERE id = ?", {sansNq});
  }
  mouvement({.barcode = "SANSNQ", .qte = 5, .idSuc = "S2"});
  // Stored negative: a true negative balance, kept.
  produit("VRAI", -4);
  mouvement({.barcode = "VRAI", .operation = "Report initial", .qte = -4, .newQte = -4.0});
  // Carried a negative quantity, yet it turns positive stock negative: repaired.
  produit("NEGNQ", -10);
  mouvement({.barcode = "NEGNQ", .operation = "Report initial", .qte = -10, .newQte = -10.0});
  mouvement({.barcode = "NEGNQ", .qte = 5});
  // No new_qte but the journal alone is not positive: kept.
  const qint64 garde = mouvement({.barcode = "GARDE", .operation = "Report initial", .qte = -3});
  {
    const proprietaires::PorteeEssai essai;
    db->rawUpdate("UPDATE entre_sorties SET new_qte = '  ' WHERE id = ?", {garde});
  }
  // Another firm is not touched.
  mouvement({.barcode = "NQ0", .operation = "Report initial", .qte = -2, .newQte = 0.0, .idm = "M2"});
  // A zero balance of the firm goes with the repaired ones.
  mouvement({.barcode = "Z0", .operation = "Report initial", .qte = 0.00002});

  const Rows r = StockService::reparerReportsNegatifs(*db, "M1");
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0]["barcode"].toString(), "NQ0");
  EXPECT_EQ(r[0]["id_suc"].toString(), "S1");
  EXPECT_EQ(r[1]["barcode"].toString(), "SANSNQ");
  EXPECT_EQ(r[1]["id_suc"].toString(), "S2");
  EXPECT_EQ(r[2]["barcode"].toString(), "NEGNQ");
  EXPECT_DOUBLE_EQ(qteProduit("NEGNQ"), 5);
  EXPECT_TRUE(reports("NQ0").isEmpty());
  EXPECT_DOUBLE_EQ(qteProduit("NQ0"), 5);
  EXPECT_TRUE(reports("SANSNQ", "S2").isEmpty());
  EXPECT_DOUBLE_EQ(qteProduit("SANSNQ", "S2"), 5);
  EXPECT_EQ(reports("VRAI").size(), 1);
  EXPECT_EQ(reports("GARDE").size(), 1);
  EXPECT_TRUE(reports("Z0").isEmpty());
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE idm = 'M2'"), 1);

  EXPECT_TRUE(StockService::reparerReportsNegatifs(*db, "").isEmpty());
}

TEST_F(Reports, ReparationLimiteeEtMotifAjoute) {
  for (int i = 0; i < 3; ++i)
    mouvement(
        {.barcode = QStringLiteral("L%1").arg(i), .operation = "Report initial", .qte = -1, .newQte = 2.0});
  EXPECT_EQ(StockService::reparerReportsNegatifs(*db, "M1", 2).size(), 2);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Report initial'"), 1);
  EXPECT_EQ(StockService::reparerReportsNegatifs(*db, "M1", 2).size(), 1);

  // The reason of a repaired row (seen inside a transaction, before the zero rows go).
  mouvement({.barcode = "MOT", .operation = "Report initial", .qte = -1, .newQte = 2.0});
  semis(db).rawUpdate("UPDATE entre_sorties SET motif = 'Ancien' WHERE barcode = 'MOT'");
  semis(db).execute(
      "CREATE TEMP TRIGGER garder_motif BEFORE DELETE ON entre_sorties BEGIN "
      "INSERT INTO temp_motifs VALUES (old.motif, old.qte); END");
  semis(db).execute("CREATE TEMP TABLE temp_motifs (motif TEXT, qte REAL)");
  StockService::reparerReportsNegatifs(*db, "M1");
  const Rows m = db->rawQuery("SELECT motif, qte FROM temp_motifs");
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.first()["motif"].toString(), "Ancien [corrige : report negatif contre stock positif]");
  EXPECT_DOUBLE_EQ(m.first()["qte"].toDouble(), 0);
}

TEST_F(Reports, PaniersFantomesSelonLeurAge) {
  horloge::fixer(QDateTime(QDate(2024, 6, 10), QTime(9, 0)));
  const struct {
    const char* bc;
    QVariant date;
    QVariant status;
    QVariant tableid;
    bool supprime;
  } cas[] = {
      {"TROIS_J", "2024-06-07", "3", QVariant(), true},  {"DEUX_J", "2024-06-08", "3", QVariant(), false},
      {"HIER", "2024-06-09", "3", QVariant(), false},    {"TABLE", "2024-06-01", "3", "T4", false},
      {"TABLE_VIDE", "2024-06-01", "3", "", true},       {"SANS_DATE", "", "3", QVariant(), true},
      {"DATE_NULLE", QVariant(), "3", QVariant(), true}, {"PAYEE", "2024-06-01", "0", QVariant(), false},
  };
  for (const auto& c : cas) {
    const qint64 id = vente({.barcode = c.bc, .qte = 1, .status = c.status, .tableid = c.tableid});
    {
      const proprietaires::PorteeEssai essai;
      semis(db).rawUpdate("UPDATE ventes SET date_operation = ? WHERE id = ?", {c.date, id});
    }
  }
  vente({.barcode = "AUTRE_SUC", .qte = 1, .status = "3", .date = "2024-01-01", .idSuc = "S2"});

  EXPECT_EQ(StockService::purgerPaniersFantomes(*db, "S1", "M1"), 4);
  for (const auto& c : cas)
    EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE barcode = ?", {c.bc}), c.supprime ? 0 : 1) << c.bc;
  EXPECT_EQ(compte("SELECT COUNT(*) FROM ventes WHERE barcode = 'AUTRE_SUC'"), 1);
}

TEST_F(Reports, ReportsRecreesApresPurge) {
  produit("P", 0);
  produit("Q", 6);
  produit("SERV", 0, "Service");
  mouvement({.barcode = "P", .operation = "Report initial", .qte = 40});
  {
    const proprietaires::PorteeEssai essai;
    vente({.barcode = "P", .qte = 2});  // sale lines outlive the purge
    db->rawUpdate("DELETE FROM entre_sorties WHERE operation <> 'Report initial'");
  }

  StockService::rebaselineApresPurge(*db, "S1", "M1");
  ASSERT_EQ(reports("P").size(), 1);
  EXPECT_DOUBLE_EQ(reports("P").first()["qte"].toDouble(), 2);
  EXPECT_EQ(reports("P").first()["motif"].toString(), "Report recree apres purge du journal");
  ASSERT_EQ(reports("Q").size(), 1);
  EXPECT_DOUBLE_EQ(reports("Q").first()["qte"].toDouble(), 6);
  EXPECT_TRUE(reports("SERV").isEmpty());
  // The journal now reproduces the stored quantities.
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, "P", "S1", "M1", false), 0);
  EXPECT_DOUBLE_EQ(StockService::sommeJournal(*db, "Q", "S1", "M1", false), 6);
}

}  // namespace
