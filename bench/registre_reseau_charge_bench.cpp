// The school's serving post while client posts search its register of 5,000 pupils over the local
// network: the UI thread's longest pause under one search, then under 10 clients sending 10 searches
// each, whole and net of its waits for a processor, beside the same timer with no request. Exits
// non-zero when a net pause reaches 50 ms.
//   ./build-bench/bench/bench_registre_reseau_charge
#include <sqlite3.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "charge_serveur_bench.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/routes_registre_reseau.h"
#include "succursales/server_api.h"

namespace {
constexpr int kElevesRC = 5000;
constexpr double kObjectifRC = 50;

void remplirRC(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* e = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, sexe, code, classe, section, optiona, "
      "tel_mere, tel_pere, tutaire, tel_tutaire, tot_frais, idm, id_suc, status) VALUES "
      "(?, 'Mwamba', 'Esther', 'F', ?, '1A', 'SEC', 'OPT', '0991234567', '0821234567', 'Mbuyi', "
      "'0810000000', 300, 'M1', 'S1', '0')",
      -1, &e, nullptr);
  char nom[32], code[32];
  for (int i = 0; i < kElevesRC; ++i) {
    std::snprintf(nom, sizeof nom, "Kabongo%d", i);
    std::snprintf(code, sizeof code, "2601%08d", i);
    sqlite3_bind_text(e, 1, nom, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(e, 2, code, -1, SQLITE_TRANSIENT);
    sqlite3_step(e);
    sqlite3_reset(e);
  }
  sqlite3_finalize(e);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

struct MesureRC {
  PausesCharge p;
  int ok = 0, autres = 0;
};

// `clients` threads each send `requetes` whole-register searches; the UI thread ticks a 1 ms timer.
MesureRC mesurerRC(int port, int clients, int requetes) {
  MesureRC m;
  std::atomic<int> ok{0}, autres{0}, finis{0};
  std::vector<std::thread> fils;
  for (int c = 0; c < clients; ++c)
    fils.emplace_back([&, port] {
      for (int i = 0; i < requetes; ++i)
        (statutCharge(port, "/apprenants/M1/S1/a", QStringLiteral("127.0.0.1")) == 200 ? ok : autres)++;
      ++finis;
    });
  QEventLoop boucle;
  m.p.debut();
  QTimer tic;
  tic.setInterval(1);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    m.p.tic();
    if (finis == clients) boucle.quit();
  });
  tic.start();
  boucle.exec();
  for (std::thread& f : fils) f.join();
  m.ok = ok;
  m.autres = autres;
  return m;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("M1"));
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
  remplirRC(baseMigreeBench());
  return executerMesureBench(
      app,
      [](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        routesRegistreReseau::enregistrer();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        code = 0;
        const struct { int clients, requetes; } charges[] = {{1, 1}, {10, 10}};
        for (const auto& c : charges) {
          const MesureRC m = mesurerRC(serverApi::port(), c.clients, c.requetes);
          const bool rate = m.p.nettesMs >= kObjectifRC || m.ok == 0;
          std::printf(
              "%d x %d recherches GET /apprenants (%d élèves) : pause la plus longue de l'interface %.1f ms, "
              "%.1f ms hors attente d'un processeur, objectif < %.0f ms %s ; %d réponses 200, %d autres\n",
              c.clients, c.requetes, kElevesRC, m.p.pauseMs, m.p.nettesMs, kObjectifRC,
              rate ? "MANQUÉ" : "OK", m.ok, m.autres);
          if (rate) code = 1;
        }
        serverApi::stopServer();
      },
      QStringLiteral("bench_registre_reseau_charge"));
}
