// The school's serving post while client posts search its register of 5,000 pupils over the local
// network: the UI thread's longest pause under one search, then under 10 clients sending 10 searches
// each, then under 10 clients posting 50 fee payments each, whole and net of its waits for a
// processor, beside the same timer with no request. Exits non-zero when a net pause reaches 50 ms or
// a payment is not stored once.
//   ./build-bench/bench/bench_registre_reseau_charge
#include <sqlite3.h>

#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "appairage_bench.h"
#include "charge_serveur_bench.h"
#include "core/database_service.h"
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

// The status of one POST of a JSON body (0 when no answer came).
int statutPostRC(int port, const QByteArray& chemin, const QByteArray& corps) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(10000)) return 0;
  s.write("POST " + chemin + " HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + jetonCharge() +
          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(corps.size()) +
          "\r\nConnection: close\r\n\r\n" + corps);
  QByteArray recu;
  while (s.waitForReadyRead(180000)) recu += s.readAll();
  recu += s.readAll();
  return recu.startsWith("HTTP/1.1 ") ? recu.mid(9, 3).toInt() : 0;
}

// A school-fee payment of client `c`, its `i`-th: a key of its own, on a pupil of its own.
QByteArray paiementRC(int c, int i) {
  char corps[512];
  std::snprintf(corps, sizeof corps,
                "{\"produit\":\"Frais Scolaire\",\"id_produit\":\"FRSC\",\"mois\":\"12\",\"annee\":\"2026\","
                "\"iu\":\"bench%02d%04d\",\"facture\":\"FS%02d%04d\",\"id_categorie\":\"FRSC\",\"qte\":1,"
                "\"pa\":0,\"pv\":10,\"date_operation\":\"2026-12-17\",\"idm\":\"M1\",\"id_suc\":\"S1\","
                "\"status\":0,\"tot_pa\":0,\"tot_pv\":10,\"devise\":\"USD\",\"operation\":\"2026-2027\","
                "\"barcode\":\"2601%08d\",\"nature\":\"PAIEMENT FRAIS\"}",
                c, i, c, i, c * 100 + i % 100);
  return QByteArray(corps);
}

struct MesureRC {
  PausesCharge p;
  int ok = 0, autres = 0;
};

// `clients` threads each send `requetes` whole-register searches, or as many payments; the UI
// thread ticks a 1 ms timer.
MesureRC mesurerRC(int port, int clients, int requetes, bool ecritures) {
  MesureRC m;
  std::atomic<int> ok{0}, autres{0}, finis{0};
  std::vector<std::thread> fils;
  for (int c = 0; c < clients; ++c)
    fils.emplace_back([&, port, c] {
      for (int i = 0; i < requetes; ++i) {
        const int statut = ecritures ? statutPostRC(port, "/ventes", paiementRC(c, i))
                                     : statutCharge(port, "/apprenants/M1/S1/a", QStringLiteral("127.0.0.1"));
        (statut == 200 ? ok : autres)++;
      }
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
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"annee", "2026-2027"}});
  remplirRC(baseMigreeBench());
  return executerMesureBench(
      app,
      [](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        routesRegistreReseau::enregistrer();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        jetonCharge() = appairerBench(QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port()));
        code = 0;
        const struct {
          int clients, requetes;
          bool ecritures;
        } charges[] = {{1, 1, false}, {10, 10, false}, {10, 50, true}};
        for (const auto& c : charges) {
          const MesureRC m = mesurerRC(serverApi::port(), c.clients, c.requetes, c.ecritures);
          bool rate = m.p.nettesMs >= kObjectifRC || m.ok == 0;
          if (c.ecritures) {
            const int stockes =
                DatabaseService::instance()
                    .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE iu LIKE 'bench%'"))
                    .value(0)
                    .value(QStringLiteral("n"))
                    .toInt();
            rate = rate || m.ok != c.clients * c.requetes || stockes != m.ok;
            std::printf(
                "%d x %d paiements POST /ventes : pause la plus longue de l'interface %.1f ms, %.1f ms hors "
                "attente d'un processeur, objectif < %.0f ms %s ; %d réponses 200, %d autres, %d lignes "
                "stockées\n",
                c.clients, c.requetes, m.p.pauseMs, m.p.nettesMs, kObjectifRC, rate ? "MANQUÉ" : "OK", m.ok,
                m.autres, stockes);
          } else {
            std::printf(
                "%d x %d recherches GET /apprenants (%d élèves) : pause la plus longue de l'interface %.1f "
                "ms, "
                "%.1f ms hors attente d'un processeur, objectif < %.0f ms %s ; %d réponses 200, %d autres\n",
                c.clients, c.requetes, kElevesRC, m.p.pauseMs, m.p.nettesMs, kObjectifRC,
                rate ? "MANQUÉ" : "OK", m.ok, m.autres);
          }
          if (rate) code = 1;
        }
        serverApi::stopServer();
      },
      QStringLiteral("bench_registre_reseau_charge"));
}
