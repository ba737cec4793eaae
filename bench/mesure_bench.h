#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/migration_service.h"
#include "core/taches.h"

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
  for (const QString& nom : MigrationService::nomsIndexesLecture())
    c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + nom);
  return chemin;
}

inline double msDepuisBench(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the measure in the event loop, then quits; gives the code it set (1 when it never did).
inline int executerMesureBench(QCoreApplication& app, std::function<QCoro::Task<>(int&)> mesure,
                               const QString& nom) {
  // Line by line even into a pipe or a log: a long run shows where it stands.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int code = 1;
  QTimer::singleShot(0, [&] {
    auto tache = [](std::function<QCoro::Task<>(int&)> m, int& c) -> QCoro::Task<> {
      co_await m(c);
      QCoreApplication::quit();
    };
    lancerTache(tache(mesure, code), nom);
  });
  app.exec();
  return code;
}
