#pragma once

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/fin_processus.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/preparation_envoi.h"
#include "core/taches.h"
#include "outils_bench.h"
#include "pause_bench.h"

// What the benchmarks that measure services share: a quiet console, a migrated database, the
// measure run as a task in the event loop.

// A run started where no session gives a runtime folder (a root shell, a CI job) gets its own: Qt's
// shared fallback would hold the documents shown on screen of every run at once, and warn.
inline void runtimePriveBench() {
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return;
  static QTemporaryDir dossier;
  if (dossier.isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dossier.path()));
}

// Only warnings and errors reach the console: the services' own lines would drown the figures.
inline void silencerJournalBench() {
  runtimePriveBench();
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
  for (const QString& nom : MigrationService::nomsIndexesLecture() + preparationEnvoi::nomsIndexes())
    if (nom != QLatin1String("idx_ventes_facture_status"))
      c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + nom);
  return chemin;
}

using PreferencesBench = std::initializer_list<std::pair<const char*, const char*>>;

// The run's data in the temporary folder `dossier`, its preference store opened there with these values.
inline void donneesBench(const QTemporaryDir& dossier, PreferencesBench preferences) {
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    for (const auto& [cle, valeur] : preferences)
      p.setString(QString::fromUtf8(cle), QString::fromUtf8(valeur));
  });
}

// Firm M1, branch S1 with nothing sent on its own, in the temporary data folder `dossier`; gives the
// path of the database migrated without its read indexes, ready for a fill.
inline QString donneesM1S1Bench(const QTemporaryDir& dossier) {
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}});
  return baseMigreeSansIndexBench();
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

// `nu` run twice on a bare connection to the database at `chemin`: the first reads the schema and warms
// the pages, as the measured side was warmed; gives the second's milliseconds.
inline double secondTourNuBench(const QString& chemin, const std::function<void(sqlite3*)>& nu) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  double ms = 0;
  for (int tour = 0; tour < 2; ++tour) {
    const auto t0 = std::chrono::steady_clock::now();
    nu(db);
    ms = msDepuisBench(t0);
  }
  sqlite3_close(db);
  return ms;
}

// The mean of `tours` runs of `f`, after one run that loads the fonts and fills the caches.
template <typename F>
double moyenneApresChauffeBench(F f, int tours) {
  f();
  QElapsedTimer chrono;
  chrono.start();
  for (int i = 0; i < tours; ++i) f();
  return double(chrono.nsecsElapsed()) / 1e6 / tours;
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

// A figure beside its bare sqlite3 floor and its goal, the name in a column `largeur` wide.
inline void lignePlancherBench(int largeur, const char* nom, double ms, double plancher, double but,
                               bool ok) {
  std::printf("%-*s %9.2f ms   plancher %8.2f ms (sqlite3 nu)   but < %.0f ms  %s\n", largeur, nom, ms,
              plancher, but, ok ? "OK" : "MANQUÉ");
}

// Fills the base at `chemin` with `remplir`, and says how long that took.
inline void remplirBench(const QString& chemin, void (*remplir)(const QString&)) {
  const auto t0 = std::chrono::steady_clock::now();
  remplir(chemin);
  std::printf("Base remplie en %.1f s\n", msDepuisBench(t0) / 1000);
}

// Runs the measure in the event loop, then quits; gives the code it set (1 when it never did, or
// when the measure threw: its reason is printed and the loop still ends).
inline int executerMesureBench(QCoreApplication& app, std::function<QCoro::Task<>(int&)> mesure,
                               const QString& nom) {
  // Line by line even into a pipe or a log: a long run shows where it stands.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int code = 1;
  // Figures taken on a base the application refused (taken for a replaced file) mean nothing.
  bool refusee = false;
  const QMetaObject::Connection refus = QObject::connect(
      &DatabaseService::instance(), &DatabaseService::fichierRemplace, &app, [&](const QString& message) {
        if (!refusee)
          std::printf("ÉCHEC : %s : base refusée par l'application : %s\n", qUtf8Printable(nom),
                      qUtf8Printable(message));
        refusee = true;
      });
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
  // What the measure left under way (a screen's request) ends here, not suspended with the process.
  finProcessus::terminer();
  QCoreApplication::sendPostedEvents();
  QObject::disconnect(refus);
  return refusee ? 1 : code;
}

using MesureBaseBench = std::function<QCoro::Task<>(int&, QString)>;

// The same for a measure of the base at `chemin`.
inline int executerMesureBench(QCoreApplication& app, MesureBaseBench mesure, const QString& chemin,
                               const QString& nom) {
  return executerMesureBench(
      app, [mesure, chemin](int& code) { return mesure(code, chemin); }, nom);
}

// How a benchmark's base is made before its measure.
struct BaseBench {
  void (*remplir)(const QString&);
  bool sansIndex = false;  // migrated without its read indexes: a fill of many rows goes in far faster
  bool dureeDite = true;   // "Base remplie en … s" once filled
};

enum class PlateformeBench {
  Aucune,  // no windows, no platform asked for
  Offscreen,
  OffscreenParDefaut  // unless QT_QPA_PLATFORM names another
};

// Before the application is made: Qt reads the platform once, then.
inline void plateformeBench(PlateformeBench plateforme) {
  if (plateforme == PlateformeBench::Offscreen ||
      (plateforme == PlateformeBench::OffscreenParDefaut && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A benchmark's process: its application, a data folder of its own with these preferences, the log
// quiet, `avantBase` run (a fixed clock, quiet hooks), the base made, then `mesure` run on it.
template <typename Application>
int lancerBench(int& argc, char** argv, PlateformeBench plateforme, PreferencesBench preferences,
                BaseBench base, MesureBaseBench mesure, const QString& nom,
                const std::function<void()>& avantBase = {}) {
  silencerJournalBench();
  plateformeBench(plateforme);
  Application app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, preferences);
  if (avantBase) avantBase();
  const QString chemin = base.sansIndex ? baseMigreeSansIndexBench() : baseMigreeBench();
  if (base.dureeDite)
    remplirBench(chemin, base.remplir);
  else
    base.remplir(chemin);
  return executerMesureBench(app, std::move(mesure), chemin, nom);
}

// The same for a measure that finds the base by itself.
template <typename Application>
int lancerBench(int& argc, char** argv, PlateformeBench plateforme, PreferencesBench preferences,
                BaseBench base, QCoro::Task<> (*mesure)(int&), const QString& nom,
                const std::function<void()>& avantBase = {}) {
  return lancerBench<Application>(
      argc, argv, plateforme, preferences, base, [mesure](int& code, QString) { return mesure(code); }, nom,
      avantBase);
}
