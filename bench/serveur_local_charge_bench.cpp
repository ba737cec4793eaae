// The server till's UI thread while the shop's other tills load the local product service's list of
// 20,000 products: its longest pause under 10 and under 500 simultaneous requests, beside the same
// timer with no request, and how long the reachability route takes meanwhile. Exits non-zero when a
// pause reaches 50 ms.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "succursales/server_api.h"

namespace {
constexpr int kProduitsCharge = 20000;
constexpr double kObjectifPauseMs = 50;

void remplirCharge(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, tot_pa, tot_pv, tva, devise, idm, "
      "id_suc, nature, status, emplacement, fournisseur) VALUES (?, ?, 100, 150, 12, 1200, 1800, 16, "
      "'USD', 'M1', 'S1', 'Produit', 0, 'Rayon A', 'Grossiste Kin')",
      -1, &st, nullptr);
  for (int i = 0; i < kProduitsCharge; ++i) {
    const QByteArray nom = QStringLiteral("Produit numéro %1").arg(i).toUtf8();
    const QByteArray bc = QByteArray::number(600000000 + i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The status of one GET from a thread of its own (0 when no answer came), from the given address.
int statutCharge(int port, const QByteArray& chemin, const QString& depuis) {
  QTcpSocket s;
  if (!s.bind(QHostAddress(depuis), 0)) return 0;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(10000)) return 0;
  s.write("GET " + chemin + " HTTP/1.1\r\nHost: a\r\n\r\n");
  QByteArray recu;
  while (s.waitForReadyRead(180000)) recu += s.readAll();
  recu += s.readAll();
  return recu.startsWith("HTTP/1.1 ") ? recu.mid(9, 3).toInt() : 0;
}

struct ChargeMesuree {
  double pauseMs = 0;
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
  for (int i = 0; i < n; ++i)
    clients.emplace_back([&, port] {
      const int s = statutCharge(port, "/produits/M1/S1", QStringLiteral("127.0.0.1"));
      (s == 200 ? ok : s == 503 ? occupes : autres)++;
      ++finis;
    });
  clients.emplace_back([&, port] {
    QElapsedTimer t;
    t.start();
    if (statutCharge(port, "/utilisateurs", QStringLiteral("127.0.0.2")) == 200) joignable = t.elapsed();
    ++finis;
  });
  QEventLoop boucle;
  QElapsedTimer depuis;
  depuis.start();
  QTimer tic;
  tic.setInterval(1);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    m.pauseMs = std::max(m.pauseMs, double(depuis.nsecsElapsed()) / 1e6);
    depuis.restart();
    if (finis == n + 1) boucle.quit();
  });
  tic.start();
  boucle.exec();
  for (std::thread& c : clients) c.join();
  m.ok = ok;
  m.occupes = occupes;
  m.autres = autres;
  m.joignableMs = double(joignable);
  return m;
}

double pauseAuRepos() {
  double pire = 0;
  QEventLoop boucle;
  QElapsedTimer depuis, total;
  depuis.start();
  total.start();
  QTimer tic;
  tic.setInterval(1);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    pire = std::max(pire, double(depuis.nsecsElapsed()) / 1e6);
    depuis.restart();
    if (total.elapsed() > 500) boucle.quit();
  });
  tic.start();
  boucle.exec();
  return pire;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  const QString chemin = baseMigreeBench();
  remplirCharge(chemin);
  return executerMesureBench(
      app,
      [](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        const double repos = pauseAuRepos();
        code = 0;
        for (const int n : {10, 500}) {
          const ChargeMesuree m = mesurerCharge(serverApi::port(), n);
          std::printf(
              "%d requêtes GET /produits (%d produits) : pause la plus longue de l'interface %.1f ms "
              "(au repos %.1f ms), objectif < %.0f ms ; %d listes, %d « occupé », %d sans réponse ; "
              "route de joignabilité %.0f ms\n",
              n, kProduitsCharge, m.pauseMs, repos, kObjectifPauseMs, m.ok, m.occupes, m.autres, m.joignableMs);
          if (m.pauseMs >= kObjectifPauseMs || m.ok == 0) code = 1;
        }
        serverApi::stopServer();
      },
      QStringLiteral("bench_serveur_local_charge"));
}
