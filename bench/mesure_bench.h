#pragma once

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "outils_bench.h"
#include "pause_bench.h"

// What the benchmarks that measure services share: a quiet console, a migrated database, the
// measure run as a task in the event loop.

// Only warnings and errors reach the console: the services' own lines would drown the figures.
inline void silencerJournalBench() {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type != QtDebugMsg && type != QtInfoMsg) std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
  });
}

// The database at the data folder's path, brought to the current schema; gives its path.
inline QString baseMigreeBench() {
  const QString chemin = chemins::cheminBase();
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  ConnexionSqlite schema;
  schema.ouvrir(chemin);
  MigrationService().migrate(schema);
  return chemin;
}

// The same without the read indexes, for a fill of many rows: they go in far faster, and the
// database service builds those indexes again when it opens the file.
inline QString baseMigreeSansIndexBench() {
  const QString chemin = baseMigreeBench();
  ConnexionSqlite c;
  c.ouvrir(chemin);
  // The kept invoice count's triggers look each new sale line's invoice up: without its index every
  // insert scans the lines already written, and a fill of a million lines never ends.
  c.execute(QStringLiteral(
      "CREATE INDEX IF NOT EXISTS idx_ventes_facture_status ON ventes (idm, id_suc, facture, status)"));
  for (const QString& nom : MigrationService::nomsIndexesLecture())
    if (nom != QLatin1String("idx_ventes_facture_status"))
      c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + nom);
  return chemin;
}

// Firm M1, branch S1 with nothing sent on its own, in the temporary data folder `dossier`; gives the
// path of the database migrated without its read indexes, ready for a fill.
inline QString donneesM1S1Bench(const QTemporaryDir& dossier) {
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("auto_sync_active", "non");
  });
  return baseMigreeSansIndexBench();
}

inline double msDepuisBench(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The worst keystroke of a search typed then erased: the field set, events run and the screen
// repainted. The first round warms the caches, the second is measured; `auPire` runs at each new
// worst, while the screen still shows it.
struct PireFrappeBench {
  double ms = 0;
  QString frappe;
};
inline PireFrappeBench pireFrappeBench(QWidget* ecran, QLineEdit* champ, const QStringList& frappes,
                                       const std::function<void()>& auPire) {
  PireFrappeBench pire;
  for (int tour = 0; tour < 2; ++tour)
    for (const QString& f : frappes) {
      const auto t0 = std::chrono::steady_clock::now();
      champ->setText(f);
      QCoreApplication::processEvents();
      ecran->repaint();
      const double ms = msDepuisBench(t0);
      if (tour == 1 && ms > pire.ms) {
        pire = {ms, f};
        auPire();
      }
    }
  return pire;
}

// The floor beside it: `nu` runs one keystroke's statements on a bare connection to the database at
// `chemin`, worst of the second round.
inline double plancherFrappesBench(const QString& chemin, const QStringList& frappes,
                                   const std::function<double(sqlite3*, const std::string&)>& nu) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  exec(db, "PRAGMA cache_size = -65536");
  double plancher = 0;
  for (int tour = 0; tour < 2; ++tour)
    for (const QString& f : frappes) {
      const double ms = nu(db, f.toStdString());
      if (tour == 1) plancher = std::max(plancher, ms);
    }
  sqlite3_close(db);
  return plancher;
}

// Polls `pret` every millisecond; past `limite` it throws, so a screen that never shows what is
// awaited ends the benchmark with the reason instead of hanging it.
inline QCoro::Task<> attendreBench(std::function<bool()> pret, QString quoi,
                                   std::chrono::milliseconds limite = std::chrono::seconds(60)) {
  const auto t0 = std::chrono::steady_clock::now();
  while (!pret()) {
    if (std::chrono::steady_clock::now() - t0 > limite)
      throw std::runtime_error("attente sans fin : " + quoi.toStdString());
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  }
}

// Runs the measure in the event loop, then quits; gives the code it set (1 when it never did, or
// when the measure threw: its reason is printed and the loop still ends).
inline int executerMesureBench(QCoreApplication& app, std::function<QCoro::Task<>(int&)> mesure,
                               const QString& nom) {
  // Line by line even into a pipe or a log: a long run shows where it stands.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int code = 1;
  QTimer::singleShot(0, [&] {
    auto tache = [](std::function<QCoro::Task<>(int&)> m, int& c, QString n) -> QCoro::Task<> {
      try {
        co_await m(c);
      } catch (const std::exception& e) {
        std::printf("ÉCHEC : %s : %s\n", qUtf8Printable(n), e.what());
        c = 1;
      } catch (...) {
        std::printf("ÉCHEC : %s : erreur inconnue\n", qUtf8Printable(n));
        c = 1;
      }
      QCoreApplication::quit();
    };
    lancerTache(tache(mesure, code, nom), nom);
  });
  app.exec();
  return code;
}
