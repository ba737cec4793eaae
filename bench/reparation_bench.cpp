// The engine's start-up stock repair on the stock engine's large data (20,000 products,
// 1,000,000 movements, 500,000 sale lines with their abandoned baskets) split over two branches,
// with the stand-in server on loopback for the maintenance requests that follow. Times the repair
// end to end with a 10 ms timer on the UI thread measuring the longest stall. Floor, measured in
// the same run on a copy of the file through a bare connection: the same engine calls in the same
// transactions, without the worker, the preferences and the logs. Times the first start, which
// cleans the generated journal, and the next one. Exits non-zero when the goal is missed: the
// next start under 5 s, no stall over 100 ms in either.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "base_stock_bench.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "mesure_bench.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/stock_service.h"
#include "sync/auto_sync_service.h"

namespace {
constexpr double kReparationMaxMs = 5000;
constexpr double kPauseMaxMs = 100;

// Every other product, with its movements and sale lines, moves to branch S2.
void deuxSuccursales(const QString& chemin) {
  ConnexionSqlite c;
  c.ouvrir(chemin);
  c.commencer();
  c.execute(QStringLiteral("UPDATE produits SET id_suc = 'S2' WHERE id % 2 = 0"));
  c.execute(QStringLiteral("CREATE TEMP TABLE bc_s2 AS SELECT barcode FROM produits WHERE id_suc = 'S2'"));
  c.execute(
      QStringLiteral("UPDATE entre_sorties SET id_suc = 'S2' WHERE barcode IN (SELECT barcode FROM bc_s2)"));
  c.execute(QStringLiteral("UPDATE ventes SET id_suc = 'S2' WHERE barcode IN (SELECT barcode FROM bc_s2)"));
  c.valider();
}

// The same engine calls, each step timed, so that the figure shows where the time goes.
double plancherReparation(const QString& chemin) {
  ConnexionSqlite c;
  c.ouvrir(chemin);
  const QString idm = QStringLiteral("M1");
  const auto t0 = std::chrono::steady_clock::now();
  auto t = t0;
  StockService::reparerReportsNegatifs(c, idm);
  double negatifs = msDepuisBench(t), purge = 0, posterieurs = 0, recalcul = 0;
  for (const QString& suc : {QStringLiteral("S1"), QStringLiteral("S2")}) {
    c.commencer();
    t = std::chrono::steady_clock::now();
    StockService::purgerPaniersFantomes(c, suc, idm);
    purge += msDepuisBench(t);
    t = std::chrono::steady_clock::now();
    StockService::supprimerReportsPosterieurs(c, suc, idm);
    posterieurs += msDepuisBench(t);
    t = std::chrono::steady_clock::now();
    StockService::recalculerToutDepuisJournal(c, suc, idm);
    recalcul += msDepuisBench(t);
    c.valider();
  }
  std::printf(
      "  plancher par étape : reparerReportsNegatifs %.2f s, purgerPaniersFantomes %.2f s, "
      "supprimerReportsPosterieurs %.2f s, recalculerToutDepuisJournal %.2f s\n",
      negatifs / 1000, purge / 1000, posterieurs / 1000, recalcul / 1000);
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerReparation(int& code) {
  auto& db = DatabaseService::instance();
  co_await db.init();
  db.close();
  const QString chemin = chemins::cheminBase();
  QElapsedTimer t;
  t.start();
  base_stock_bench::generer(chemin);
  deuxSuccursales(chemin);
  std::printf(
      "Base générée en %.1f s : %d produits, %d mouvements, %d lignes de vente, succursales S1 et S2\n",
      t.elapsed() / 1000.0, base_stock_bench::kProduits, base_stock_bench::kMouvements,
      base_stock_bench::kVentes);
  const QString copie = chemin + QStringLiteral(".plancher");
  QFile::remove(copie);
  QFile::copy(chemin, copie);
  const double plancher = plancherReparation(copie);
  const double plancherSuivant = plancherReparation(copie);
  QFile::remove(copie);
  co_await db.init();

  // The first start cleans what the generated journal holds (one movement in ten a stray opening
  // balance, one sale line in six an abandoned basket); every later start finds a clean journal.
  double ms[2] = {0, 0}, pause[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    // The UI thread's longest gap between two ticks of a 10 ms timer, less the 10 ms.
    GuetteurPauseBench sonde(10, GuetteurPauseBench::Ecart::Net);
    t.restart();
    co_await AutoSyncService::instance().reparationDemarrage();
    ms[i] = double(t.elapsed());
    sonde.arreter();
    pause[i] = sonde.maxMs();
  }
  ConnexionSqlite verif;
  verif.ouvrir(chemin);
  const int fantomes =
      int(verif.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE status = '3'"))
              .first()
              .value(QStringLiteral("n"))
              .toLongLong());
  std::printf(
      "premier démarrage, nettoyage du journal : %.2f s ; pause max de l'interface %.0f ms ; paniers "
      "fantômes "
      "restants %d\n"
      "  plancher, les mêmes appels du moteur de stock sur une connexion nue : %.2f s\n"
      "démarrage suivant : %.2f s (but < %.0f s) ; pause max de l'interface %.0f ms (but <= %.0f ms)\n"
      "  plancher : %.2f s\n",
      ms[0] / 1000, pause[0], fantomes, plancher / 1000, ms[1] / 1000, kReparationMaxMs / 1000, pause[1],
      kPauseMaxMs, plancherSuivant / 1000);
  code = ms[1] < kReparationMaxMs && std::max(pause[0], pause[1]) <= kPauseMaxMs && fantomes == 0 ? 0 : 1;
  std::printf("%s\n", code == 0 ? "Objectifs atteints" : "Objectif manqué");
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The maintenance requests after the repair go to the stand-in, never to a real server.
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  silencerJournalBench();
  return executerMesureBench(app, mesurerReparation, QStringLiteral("bench_reparation"));
}
