// Stock reconciliation on the stock engine's large branch (20,000 products, 1,000,000 movements,
// 500,000 sale lines) against the stand-in server on loopback. The device's journal cursor is
// already at the server's end and the server's sheets differ for 400 products. Times reconcilier
// end to end, then garderLocal of the 400 gaps, with a 10 ms timer on the UI thread measuring the
// longest stall. Floors, measured in the same run on a bare connection: the full recompute that
// the comparison includes (its share is printed) and the 400 product recomputations the decision
// includes. Exits non-zero when a goal is missed: the comparison under 10 s with no stall over
// 100 ms, the decision under 1 s.
#include "base_stock_bench.h"
#include "mesure_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "core/api_http.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_pulls.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/stock_service.h"
#include "sync/journal_pull_service.h"
#include "sync/stock_reconciliation_service.h"

namespace {
constexpr int kEcarts = 400;
constexpr double kComparaisonMaxMs = 10000;
constexpr double kDecisionMaxMs = 1000;
constexpr double kPauseMaxMs = 100;

// The recompute the comparison runs, on a connection of its own.
double recalculComplet(const QString& chemin) {
  ConnexionSqlite c;
  c.ouvrir(chemin);
  const auto t0 = std::chrono::steady_clock::now();
  c.commencer();
  StockService::supprimerReportsPosterieurs(c, QStringLiteral("S1"), QStringLiteral("M1"));
  StockService::recalculerToutDepuisJournal(c, QStringLiteral("S1"), QStringLiteral("M1"));
  c.valider();
  return msDepuisBench(t0);
}

// The server's sheets: the device's own figures, 3 more for every 50th product but the services.
QStringList deposerFiches(ServeurEssai& serveur, const QString& chemin) {
  ConnexionSqlite c;
  c.ouvrir(chemin);
  const Rows produits = c.rawQuery(QStringLiteral(
      "SELECT barcode, produit, qte, nature FROM produits WHERE idm = 'M1' AND id_suc = 'S1' ORDER BY id"));
  QList<QJsonObject> fiches;
  QStringList differents;
  for (int i = 0; i < produits.size(); ++i) {
    const Row& p = produits.at(i);
    double qte = p.value(QStringLiteral("qte")).toDouble();
    if (i % 50 == 25 && differents.size() < kEcarts) {
      qte += 3;
      differents << p.value(QStringLiteral("barcode")).toString();
    }
    fiches << QJsonObject{{"iu", QStringLiteral("P%1").arg(i)},
                          {"barcode", p.value(QStringLiteral("barcode")).toString()},
                          {"produit", p.value(QStringLiteral("produit")).toString()},
                          {"qte", qte},
                          {"status", "0"},
                          {"nature", p.value(QStringLiteral("nature")).toString()}};
  }
  pulls_essai::deposer(serveur, QStringLiteral("produits"), fiches);
  // Every row the server holds is already known here.
  const QString fin =
      QStringLiteral(R"(["%1",%2])").arg(pulls_essai::position(fiches.size())).arg(fiches.size());
  PreferencesStore::instance().setString(
      JournalPullService::_cleComplet(QStringLiteral("M1"), QStringLiteral("S1")),
      QStringLiteral(R"({"v":%1,"e":%1,"p":%1})").arg(fin));
  return differents;
}

QCoro::Task<> mesurerReconciliation(ServeurEssai* serveur, int& code) {
  auto& db = DatabaseService::instance();
  co_await db.init();
  db.close();
  const QString chemin = chemins::cheminBase();
  QElapsedTimer t;
  t.start();
  base_stock_bench::generer(chemin);
  std::printf("Base générée en %.1f s : %d produits, %d mouvements, %d lignes de vente\n",
              t.elapsed() / 1000.0, base_stock_bench::kProduits, base_stock_bench::kMouvements,
              base_stock_bench::kVentes);
  recalculComplet(chemin);  // the first run also drops the generated baselines that come too late
  const double plancherRecalcul = recalculComplet(chemin);
  const QStringList differents = deposerFiches(*serveur, chemin);
  co_await db.init();
  // The network stack starts on its first request, once per process: not part of the comparison.
  co_await ApiHttp::post(QStringLiteral("/meruva/mob/ping.php"), {});

  // The probe: the longest gap between two ticks of a 10 ms timer on the UI thread, less the 10 ms.
  GuetteurPauseBench sondeComparaison(10, GuetteurPauseBench::Ecart::Net);
  t.restart();
  const bool ok = co_await StockReconciliationService::reconcilier();
  const double msComparaison = t.elapsed();
  sondeComparaison.arreter();
  const double pauseComparaison = sondeComparaison.maxMs();
  const int ecarts = StockReconciliationService::ecarts();
  std::printf(
      "reconcilier : %.2f s (but < %.0f s), %s, %d écart(s) (attendu %d) ; pause max de l'interface %.0f ms\n"
      "  recalcul complet seul (supprimerReportsPosterieurs + recalculerToutDepuisJournal) : %.2f s, "
      "soit %.0f %% de la comparaison\n",
      msComparaison / 1000, kComparaisonMaxMs / 1000, ok ? "réussie" : "échouée", ecarts, kEcarts,
      pauseComparaison, plancherRecalcul / 1000, 100 * plancherRecalcul / msComparaison);

  t.restart();
  const int gardes = co_await StockReconciliationService::garderLocal(differents);
  const double msDecision = t.elapsed();
  db.close();
  ConnexionSqlite nu;
  nu.ouvrir(chemin);
  const auto t0 = std::chrono::steady_clock::now();
  for (const QString& bc : differents)
    StockService::recomputeProduit(nu, bc, QStringLiteral("S1"), QStringLiteral("M1"));
  const double plancherDecision = msDepuisBench(t0);
  std::printf(
      "garderLocal : %d produit(s) en %.0f ms (but < %.0f ms) ; plancher, %d recomputeProduit seuls : "
      "%.0f ms\n",
      gardes, msDecision, kDecisionMaxMs, kEcarts, plancherDecision);

  code = 0;
  if (!ok || ecarts != kEcarts || msComparaison >= kComparaisonMaxMs || pauseComparaison > kPauseMaxMs)
    code = 1;
  if (gardes != kEcarts || msDecision >= kDecisionMaxMs) code = 1;
  std::printf("%s\n", code == 0 ? "Objectifs atteints" : "Objectif manqué");
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  silencerJournalBench();
  return executerMesureBench(
      app, [&banc](int& c) { return mesurerReconciliation(&banc.serveur, c); },
      QStringLiteral("bench_reconciliation"));
}
