#pragma once

#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include "core/taches.h"
#include "mesure_bench.h"
#include "outils_bench.h"

// What the school benchmarks share: their process, their goal lines, the pupils of the attendance.
namespace ecole_commun_bench {

// A figure beside its bare SQLite floor and its goal, the name in a column `largeur` wide; true when met.
inline bool ligne(int largeur, const char* nom, double ms, double plancher, double but) {
  const bool ok = ms < but;
  std::printf("%-*s %9.2f ms   SQLite nu %8.2f ms   but < %6.0f ms  %s\n", largeur, nom, ms, plancher, but,
              ok ? "OK" : "MANQUÉ");
  return ok;
}

// Day d of the school year, weekends skipped from 1 September 2025.
inline QDate jourScolaire(int d) { return QDate(2025, 9, 1).addDays(d / 5 * 7 + d % 5); }
inline std::string jourScolaireIso(int d) {
  return jourScolaire(d).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// `n` pupils "Eleve i", codes MAT100000 on, `parClasse` to each class C0, C1...; section SEC, option BIO.
inline void remplirEleves(sqlite3* db, int n, int parClasse) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, code, classe, section, optiona, idm, id_suc, "
      "status) VALUES (?, 'Mukendi', 'Jean', ?, ?, 'SEC', 'BIO', 'M1', 'S1', 0)",
      -1, &st, nullptr);
  for (int i = 0; i < n; ++i) {
    const std::string nom = texteNumeroBench("Eleve ", i), code = texteNumeroBench("MAT", 100000 + i),
                      classe = texteNumeroBench("C", i / parClasse);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, classe.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// Turns of the event loop until `fini`, a millisecond apart, while `o` lives.
inline QCoro::Task<> attendre(QObject* o, std::function<bool()> fini) {
  while (!fini()) co_await attendreTantQueVit(o, std::chrono::milliseconds(1));
}

using Mesure = QCoro::Task<> (*)(int&, QString);

// The measure, its exception said on stderr: the code then keeps the failure it starts with.
inline QCoro::Task<> sansException(Mesure mesure, int& code, QString chemin) {
  try {
    co_await mesure(code, chemin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Échec : %s\n", e.what());
  }
}

// The process of a benchmark driving the school's screens, on a base migrated without its read indexes.
inline int lancer(int& argc, char** argv, PreferencesBench preferences, void (*remplir)(const QString&),
                  Mesure mesure, const QString& nom) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, preferences,
      {.remplir = remplir, .sansIndex = true, .dureeDite = false},
      [mesure](int& code, QString chemin) { return sansException(mesure, code, chemin); }, nom,
      // The screens close before the last figures are printed.
      [] { QApplication::setQuitOnLastWindowClosed(false); });
}
}  // namespace ecole_commun_bench
