// The server till's UI thread while the shop's other tills load the local product service's list of
// 20,000 products: its longest pause under 10 and under 500 simultaneous requests, whole and net of
// its waits for a processor (on a loaded machine), beside the same timer with no request, and how
// long the reachability route takes meanwhile. Exits non-zero when a net pause reaches 50 ms.
#include <sqlite3.h>

#include "appairage_bench.h"
#include "charge_serveur_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "succursales/server_api.h"

namespace {
constexpr int kProduitsCharge = 20000;
constexpr double kObjectifPauseMs = 50;

struct ChargeMesuree {
  double pauseMs = 0;
  double nettesMs = 0;
  int ok = 0, occupes = 0, autres = 0;
  double joignableMs = -1;  // the reachability route's answer time during the load
};

// Fires n list requests at once; the UI thread ticks a 1 ms timer and keeps its longest gap.
ChargeMesuree mesurerCharge(int port, int n) {
  ChargeMesuree m;
  std::atomic<int> ok{0}, occupes{0}, autres{0}, finis{0};
  std::atomic<qint64> joignable{-1};
  std::vector<std::thread> clients;
  clients.reserve(n + 1);
  // Under a memory limit the system may refuse a client's thread: that client counts as unanswered.
  const auto lancer = [&](std::function<void()> client) {
    try {
      clients.emplace_back(std::move(client));
    } catch (const std::system_error&) {
      ++autres;
      ++finis;
    }
  };
  for (int i = 0; i < n; ++i)
    lancer([&, port] {
      const int s = statutCharge(port, "/produits/M1/S1", QStringLiteral("127.0.0.1"));
      (s == 200 ? ok : s == 503 ? occupes : autres)++;
      ++finis;
    });
  lancer([&, port] {
    QElapsedTimer t;
    t.start();
    if (statutCharge(port, "/utilisateurs", QStringLiteral("127.0.0.2")) == 200) joignable = t.elapsed();
    ++finis;
  });
  QEventLoop boucle;
  PausesCharge p;
  p.debut();
  QTimer tic;
  tic.setInterval(1);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    p.tic();
    if (finis == n + 1) boucle.quit();
  });
  tic.start();
  boucle.exec();
  for (std::thread& c : clients) c.join();
  m.pauseMs = p.pauseMs;
  m.nettesMs = p.nettesMs;
  m.ok = ok;
  m.occupes = occupes;
  m.autres = autres;
  m.joignableMs = double(joignable);
  return m;
}

PausesCharge pausesAuRepos() {
  PausesCharge p;
  QEventLoop boucle;
  QElapsedTimer total;
  total.start();
  p.debut();
  QTimer tic;
  tic.setInterval(1);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    p.tic();
    if (total.elapsed() > 500) boucle.quit();
  });
  tic.start();
  boucle.exec();
  return p;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  const QString chemin = baseMigreeBench();
  remplirProduitsLocauxBench(chemin.toUtf8().constData(), kProduitsCharge);
  return executerMesureBench(
      app,
      [](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        jetonCharge() = appairerBench(QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port()));
        const PausesCharge repos = pausesAuRepos();
        code = 0;
        for (const int n : {10, 500}) {
          const ChargeMesuree m = mesurerCharge(serverApi::port(), n);
          std::printf(
              "%d requêtes GET /produits (%d produits) : pause la plus longue de l'interface %.1f ms, "
              "%.1f ms hors attente d'un processeur (au repos %.1f et %.1f ms), objectif < %.0f ms ; %d "
              "listes, "
              "%d « occupé », %d sans réponse ; route de joignabilité %.0f ms\n",
              n, kProduitsCharge, m.pauseMs, m.nettesMs, repos.pauseMs, repos.nettesMs, kObjectifPauseMs,
              m.ok, m.occupes, m.autres, m.joignableMs);
          if (m.nettesMs >= kObjectifPauseMs || m.ok == 0) code = 1;
        }
        serverApi::stopServer();
      },
      QStringLiteral("bench_serveur_local_charge"));
}
