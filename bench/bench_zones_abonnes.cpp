// The zone push's merge: 2,000 zones answered by the server, half of them already on the device (they
// take the server's id and the acknowledgement), half new (inserted). Goal: the merge under 1 s, measured
// through the subscriber service in its transaction; then the whole push to the loopback stand-in
// holding the same zones, for information. Floor: the same updates and inserts by bare sqlite3,
// statements prepared once, in one transaction.
//   ./build-bench/bench/bench_zones_abonnes
#include <sqlite3.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <string>

#include "core/database_service.h"
#include "core/executor.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kZonesBZA = 2000;

QString iuBZA(int i) { return QStringLiteral("Z%1").arg(i, 6, 10, QLatin1Char('0')); }

// The device holds the even-numbered zones, unacknowledged.
void remplirBZA(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO zones_abonnes (nom, idm, id_suc, status, iu, status_sync, etat, id_enligne, "
      "date_creation) VALUES (?, 'M1', 'S1', '0', ?, 'no', 'no', 0, '2026-12-18T09:00:00.000000')",
      -1, &st, nullptr);
  for (int i = 0; i < kZonesBZA; i += 2) {
    const std::string nom = "Zone " + std::to_string(i), iu = iuBZA(i).toStdString();
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QJsonArray reponseBZA() {
  QJsonArray a;
  for (int i = 0; i < kZonesBZA; ++i)
    a.append(QJsonObject{{"iu", iuBZA(i)},
                         {"id_enligne", i + 1},
                         {"nom", QStringLiteral("Zone %1").arg(i)},
                         {"id_suc", "S2"},
                         {"status", "0"},
                         {"date_creation", "2026-12-18T09:00:00.000000"}});
  return a;
}

void remettreBZA() {
  DatabaseService& db = DatabaseService::instance();
  db.execute(QStringLiteral("DELETE FROM zones_abonnes WHERE id_suc = 'S2'"));
  db.execute(QStringLiteral("UPDATE zones_abonnes SET etat = 'no', status_sync = 'no', id_enligne = 0"));
}

double plancherBZA(const QString& chemin, const QJsonArray& zones) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  exec(db, "DELETE FROM zones_abonnes WHERE id_suc = 'S2'");
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt *maj = nullptr, *ins = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE zones_abonnes SET id_enligne = ?, status_sync = 'ok', etat = 'ok' WHERE iu = ?",
                     -1, &maj, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT OR REPLACE INTO zones_abonnes (nom, idm, id_suc, status, iu, status_sync, etat, "
                     "id_enligne, date_creation) VALUES (?, 'M1', 'S2', '0', ?, 'ok', 'ok', ?, ?)",
                     -1, &ins, nullptr);
  for (int i = 0; i < zones.size(); ++i) {
    const QJsonObject z = zones.at(i).toObject();
    const std::string iu = z.value("iu").toString().toStdString();
    if (i % 2 == 0) {
      sqlite3_bind_int64(maj, 1, z.value("id_enligne").toInteger());
      sqlite3_bind_text(maj, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(maj);
      sqlite3_reset(maj);
    } else {
      const std::string nom = z.value("nom").toString().toStdString();
      sqlite3_bind_text(ins, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 3, z.value("id_enligne").toInteger());
      sqlite3_bind_text(ins, 4, "2026-12-18T09:00:00.000000", -1, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
  }
  sqlite3_finalize(maj);
  sqlite3_finalize(ins);
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerBZA(int& code, ServeurEssai* serveur) {
  const QString chemin = DatabaseService::instance().cheminFichier();
  co_await DatabaseService::instance().database();
  const QJsonArray zones = reponseBZA();
  double pire = 0;
  for (int essai = 0; essai < 3; ++essai) {
    remettreBZA();
    // The zones as the send read them: their acknowledgement is part of the merge.
    const Rows envoyees =
        DatabaseService::instance().rawQuery("SELECT * FROM zones_abonnes WHERE idm = 'M1' ORDER BY id");
    const auto t0 = std::chrono::steady_clock::now();
    const int n = DatabaseService::instance().transaction(
        [&](Executor& ex) { return AbonnesService::fusionnerZones(ex, "M1", "S1", zones, envoyees); });
    const double ms = msDepuisBench(t0);
    pire = std::max(pire, ms);
    std::printf("fusion de %d zones (%d écrites), essai %d : %.1f ms\n", kZonesBZA, n, essai + 1, ms);
  }

  // The whole push: the device's 2,000 zones out, the server's 2,000 back and merged.
  QList<QJsonObject> serveurZones;
  for (const QJsonValue& v : zones) serveurZones << v.toObject();
  import_essai::deposer(*serveur, "zones_abonnes", serveurZones, "M1", "S2");
  remettreBZA();
  const auto t0 = std::chrono::steady_clock::now();
  co_await AbonnesService::instance().syncZones("M1", "S1");
  const double pousse = msDepuisBench(t0);
  const int acquittees = DatabaseService::instance()
                             .rawQuery("SELECT COUNT(*) AS n FROM zones_abonnes WHERE etat = 'ok'")
                             .value(0)
                             .value("n")
                             .toInt();

  DatabaseService::instance().close();
  const double plancher = plancherBZA(chemin, zones);
  std::printf("fusion de %d zones par le service (pire de 3) : %.1f ms (objectif 1000 ms)\n", kZonesBZA,
              pire);
  std::printf("plancher sqlite3 nu, mêmes écritures préparées une fois : %.1f ms\n", plancher);
  std::printf("poussée complète au serveur d'essai en boucle locale : %.1f ms, %d zones acquittées\n", pousse,
              acquittees);
  code = pire < 1000 && acquittees == kZonesBZA ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({});
  remplirBZA(baseMigreeBench());
  ServeurEssai* s = &banc.serveur;
  return executerMesureBench(
      app, [s](int& c) { return mesurerBZA(c, s); }, QStringLiteral("bench_zones_abonnes"));
}
