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

inline double msDepuisBench(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the measure in the event loop, then quits; gives the code it set (1 when it never did).
inline int executerMesureBench(QCoreApplication& app, std::function<QCoro::Task<>(int&)> mesure,
                               const QString& nom) {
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
