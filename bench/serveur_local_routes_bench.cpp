// The serving post's UI thread while the shop's other tills call the four product routes of the
// local service (sales summary, the two stock notices, one product) on a product of 300 000 sale
// lines: its longest pause for one summary, under 50 clients on each of the four routes at once,
// and under 20 clients sending two stock notices each, whole and net of its waits for a processor,
// beside the same timer with no request; the summary's answer time beside its bare SQL. Exits
// non-zero when a net pause reaches 50 ms.
#include <sqlite3.h>

#include "appairage_bench.h"
#include "charge_serveur_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "succursales/server_api.h"

namespace {
constexpr int kLignesProduitSLR = 300000;
constexpr double kObjectifPauseSLR = 50;

// Product 1 (barcode 600000000) sold 300 000 times, 40 of its lines in open baskets, and its
// opening balance in the journal.
void remplirVentesSLR(const char* chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO ventes (produit, id_produit, barcode, qte, pa, pv, tot_pa, tot_pv, tva, "
                     "remise, devise, idm, id_suc, status, etat, date_operation) VALUES ('Produit numéro 0', "
                     "'1', '600000000', 1, 100, 150, 100, 150, 0, 0, 'USD', 'M1', 'S1', ?, 'ok', ?)",
                     -1, &st, nullptr);
  for (int i = 0; i < kLignesProduitSLR; ++i) {
    sqlite3_bind_int(st, 1, i < 40 ? 3 : 1);
    const std::string jour =
        "2026-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "-15";
    sqlite3_bind_text(st, 2, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db,
       "INSERT INTO entre_sorties (barcode, idm, id_suc, operation, qte, status) VALUES ('600000000', "
       "'M1', 'S1', 'Report initial', 400000, '0')");
  terminerRemplissage(db);
}

struct MesureSLR {
  double pauseMs = 0, nettesMs = 0;
  int ok = 0, occupes = 0, autres = 0;
};

// Fires the given GETs at once, each from a thread of its own, the i-th client from the address
// 127.0.0.<10 + i % clients> (each till of the shop has its own); the UI thread ticks a 1 ms timer.
MesureSLR mesurerSLR(int port, const std::vector<QByteArray>& chemins, int clients = 1) {
  MesureSLR m;
  std::atomic<int> ok{0}, occupes{0}, autres{0}, finis{0};
  const int n = int(chemins.size());
  std::vector<std::thread> fils;
  fils.reserve(chemins.size());
  for (size_t i = 0; i < chemins.size(); ++i) {
    try {
      fils.emplace_back(
          [&, port, chemin = chemins[i], depuis = QStringLiteral("127.0.0.%1").arg(10 + int(i) % clients)] {
            const int s = statutCharge(port, chemin, depuis);
            (s == 200 ? ok : s == 503 ? occupes : autres)++;
            ++finis;
          });
    } catch (const std::system_error&) {
      ++autres;
      ++finis;
    }
  }
  QEventLoop boucle;
  PausesCharge p;
  p.debut();
  QTimer tic;
  tic.setInterval(1);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    p.tic();
    if (finis == n) boucle.quit();
  });
  tic.start();
  boucle.exec();
  for (std::thread& c : fils) c.join();
  m.pauseMs = p.pauseMs;
  m.nettesMs = p.nettesMs;
  m.ok = ok;
  m.occupes = occupes;
  m.autres = autres;
  return m;
}

double sqlNuSLR(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT SUM(tot_pv + tva), SUM(qte), SUM(remise) FROM ventes WHERE id_produit = ? AND "
                     "status = 3",
                     -1, &st, nullptr);
  QElapsedTimer t;
  t.start();
  sqlite3_bind_text(st, 1, "1", -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  const double ms = double(t.nsecsElapsed()) / 1e6;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  const QString chemin = baseMigreeBench();
  remplirProduitsLocauxBench(chemin.toUtf8().constData(), 1000);
  remplirVentesSLR(chemin.toUtf8().constData());
  const double nu = sqlNuSLR(chemin);
  return executerMesureBench(
      app,
      [nu](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        jetonCharge() = appairerBench(QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port()));
        const int port = serverApi::port();
        code = 0;
        const QByteArray routes[] = {"/produits/nombreVente/1", "/produits/updateStock/1/10.0/1000.0/1500.0",
                                     "/searchProduits/1", "/actualiserStock/1/10.0/1000.0/1500.0"};
        const auto rapporter = [&](const char* quoi, const MesureSLR& m) {
          std::printf(
              "%-44s pause la plus longue de l'interface %8.1f ms, %8.1f ms hors attente d'un processeur, "
              "objectif < %.0f ms ; %d réponses 200, %d « occupé », %d autres %s\n",
              quoi, m.pauseMs, m.nettesMs, kObjectifPauseSLR, m.ok, m.occupes, m.autres,
              m.nettesMs >= kObjectifPauseSLR || m.ok == 0 ? "MANQUÉ" : "OK");
          if (m.nettesMs >= kObjectifPauseSLR || m.ok == 0) code = 1;
        };
        QElapsedTimer t;
        t.start();
        const MesureSLR seul = mesurerSLR(port, {routes[0]});
        std::printf("un GET nombreVente (%d lignes de vente) : réponse en %.1f ms, SQL nu %.2f ms\n",
                    kLignesProduitSLR, double(t.nsecsElapsed()) / 1e6, nu);
        rapporter("un GET nombreVente", seul);
        std::vector<QByteArray> quatre;
        for (int i = 0; i < 50; ++i)
          for (const QByteArray& r : routes) quatre.push_back(r);
        rapporter("50 clients x 4 routes", mesurerSLR(port, quatre, 50));
        std::vector<QByteArray> actualisations(40, routes[3]);
        rapporter("20 clients x 2 actualiserStock", mesurerSLR(port, actualisations, 20));
        serverApi::stopServer();
      },
      QStringLiteral("bench_serveur_local_routes"));
}
