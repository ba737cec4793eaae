#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>
#if defined(__unix__)
#include <unistd.h>
#endif

#include "mesure_bench.h"
#include "outils_bench.h"

// What the restaurant benchmarks share: their process, medians, waits and goal checks.
namespace restaurant_bench {
inline void attendre(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A median at or above its goal is a failure, said and returned in `code`.
inline void verifier(int& code, double valeur, double objectif, const char* quoi) {
  if (valeur < objectif) return;
  std::printf("ÉCHEC : %s au-delà de %.0f ms\n", quoi, objectif);
  code = 1;
}

// Offscreen, in a data folder of its own, with these preferences; `avantBase` runs once the log is
// quiet, then the migrated base is filled by `remplir`, settled on disk, and `mesure` is run.
inline int lancer(int& argc, char** argv, PreferencesBench preferences, void (*remplir)(const QString&),
                  std::function<QCoro::Task<>(int&)> mesure, const QString& nom,
                  const std::function<void()>& avantBase = {}) {
  silencerJournalBench();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, preferences);
  if (avantBase) avantBase();
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplir(chemin);
#if defined(__unix__)
  // The fill writes without syncing: its hundreds of megabytes would otherwise reach the disk in the
  // first checkpoint of the measure, one tap that then waits a second.
  ::sync();
#endif
  std::printf("Base remplie en %.1f s\n", msDepuisBench(t0) / 1000);
  return executerMesureBench(app, std::move(mesure), nom);
}
}  // namespace restaurant_bench
