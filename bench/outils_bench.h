#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#if defined(__unix__)
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Runs SQL on the bare connection used to fill a benchmark database; a failure ends the program,
// since the figures would mean nothing.
inline void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "SQL: %s (%s)\n", err ? err : "?", sql);
    std::exit(2);
  }
}

// Opens the benchmark database for filling: no waiting on the disk, everything in one transaction
// that the caller commits. The transaction stays in a large page cache (spilled, a million-line fill
// writes and rereads its pages through a write-ahead log of several hundred megabytes), and the
// statement journals that the tables' triggers need stay in memory (in a file, a million-line fill
// writes a hundred gigabytes of them).
inline sqlite3* ouvrirPourRemplir(const char* chemin) {
  sqlite3* db = nullptr;
  if (sqlite3_open(chemin, &db) != SQLITE_OK) {
    std::fprintf(stderr, "Ouverture impossible : %s\n", chemin);
    std::exit(2);
  }
  exec(db,
       "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; PRAGMA cache_size = -1048576;"
       "PRAGMA temp_store = MEMORY; BEGIN");
  return db;
}

// Gives the heap a closed fill connection freed back to the system: its page cache (up to a
// gigabyte) stays resident otherwise, and a memory figure taken after it would measure the fill.
inline void rendreMemoireRemplissage() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Commits a fill and lets the file system settle it. Closing frees the fill's whole write-ahead log (a
// gigabyte for a million sale lines); the file system finishes that work at its next journal commit,
// which is otherwise the first fsync of the measure, one checkpoint that then takes seconds.
inline void terminerRemplissage(sqlite3* db) {
  exec(db, "COMMIT");
  sqlite3_close(db);
  rendreMemoireRemplissage();
#if defined(__unix__)
  ::sync();
#endif
}

// The two indexes the stock switch-over step declares for the stock sums, built once a fill is committed.
inline void indexesRecalculBench(sqlite3* db) {
  exec(db, "CREATE INDEX IF NOT EXISTS idx_es_recalc ON entre_sorties(idm, id_suc, barcode, status)");
  exec(db, "CREATE INDEX IF NOT EXISTS idx_v_recalc ON ventes(idm, id_suc, barcode, status)");
}

// n live products of firm M1, branch S1, as the local product service lists them.
inline void remplirProduitsLocauxBench(const char* chemin, int n) {
  sqlite3* db = ouvrirPourRemplir(chemin);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, tot_pa, tot_pv, tva, devise, idm, "
      "id_suc, nature, status, emplacement, fournisseur) VALUES (?, ?, 100, 150, 12, 1200, 1800, 16, "
      "'USD', 'M1', 'S1', 'Produit', 0, 'Rayon A', 'Grossiste Kin')",
      -1, &st, nullptr);
  for (int i = 0; i < n; ++i) {
    const std::string nom = "Produit numéro " + std::to_string(i);
    const std::string bc = std::to_string(600000000 + i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

inline double msDepuisBench(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The upper middle of an even count, so that two runs give the slower; 0 when nothing was timed.
template <typename Liste>
double medianeBench(Liste v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// `f` timed `fois` times; the median of those runs.
template <typename F>
double medianeDeBench(int fois, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < fois; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    t.push_back(msDepuisBench(t0));
  }
  return medianeBench(std::move(t));
}

struct StatsBench {
  double mediane, p95;
};
inline StatsBench statsBench(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

// Built by appending: GCC 12 warns wrongly about `"A" + std::to_string(n)` at -O2.
inline std::string texteNumeroBench(const char* prefixe, long long n) {
  std::string s(prefixe);
  s += std::to_string(n);
  return s;
}

inline void lierTexteBench(sqlite3_stmt* st, int i, const std::string& t) {
  sqlite3_bind_text(st, i, t.c_str(), -1, SQLITE_TRANSIENT);
}

// Steps `st` to its end, every column's bytes asked for, as a service reading each value would.
inline std::size_t octetsLusBench(sqlite3_stmt* st) {
  std::size_t octets = 0;
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) octets += std::size_t(sqlite3_column_bytes(st, c));
  return octets;
}

inline std::size_t octetsLusBench(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  const std::size_t octets = octetsLusBench(st);
  sqlite3_finalize(st);
  return octets;
}

// The floor beside a service's read: the statement on bare SQLite, on a connection kept open, each
// value touched once.
inline double plancherOctetsBench(sqlite3* db, const std::string& sql) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::size_t octets = octetsLusBench(db, sql.c_str());
  const double ms = msDepuisBench(t0);
  // Never true: keeps the reads from being dropped by the optimiser.
  if (octets == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// The statement bound with its text arguments and stepped through, every column read as text as the
// service would; gives the rows.
inline int lignesTexteBench(sqlite3* db, const char* sql, const std::vector<std::string>& args) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (size_t i = 0; i < args.size(); ++i)
    sqlite3_bind_text(st, int(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
  int n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
    ++n;
  }
  sqlite3_finalize(st);
  return n;
}

// The statement prepared once on a bare connection and run `n` times, `lier` binding run i; the
// milliseconds of each run.
inline std::vector<double> executionsNuesBench(sqlite3* db, const char* sql,
                                               const std::function<void(sqlite3_stmt*, int)>& lier, int n) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    lier(st, i);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    t.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  return t;
}

// The statement bound with its text arguments and stepped to its end, no column read.
inline void parcourirNuBench(sqlite3* db, const char* sql, const std::vector<std::string>& args = {}) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (size_t i = 0; i < args.size(); ++i)
    sqlite3_bind_text(st, int(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
}

// Statements and their text arguments.
using RequetesNuesBench = std::vector<std::pair<const char*, std::vector<std::string>>>;

// Statements run one after the other on a bare connection; milliseconds.
inline double plancherRequetesBench(sqlite3* db, const RequetesNuesBench& requetes) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& [sql, args] : requetes) parcourirNuBench(db, sql, args);
  return msDepuisBench(t0);
}

// Each thread of the process (Linux's schedstat; empty elsewhere): its time on a processor, its wait
// for one while ready to run, and how many times it was put on one (each wake-up after a wait counts).
struct FilBench {
  long tid = 0;
  std::string nom;
  double processeurMs = 0, attenteMs = 0;
  long passages = 0;
};
inline std::vector<FilBench> filsBench() {
  std::vector<FilBench> fils;
  std::error_code erreur;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", erreur)) {
    FilBench f;
    f.tid = std::atol(e.path().filename().c_str());
    std::getline(std::ifstream(e.path() / "comm"), f.nom);
    double processeurNs = 0, attenteNs = 0;
    if (!(std::ifstream(e.path() / "schedstat") >> processeurNs >> attenteNs >> f.passages)) continue;
    f.processeurMs = processeurNs / 1e6;
    f.attenteMs = attenteNs / 1e6;
    fils.push_back(std::move(f));
  }
  return fils;
}

// What each thread did between two readings; a thread born in between counts from zero.
inline std::vector<FilBench> ecartFilsBench(const std::vector<FilBench>& avant,
                                            const std::vector<FilBench>& apres) {
  std::vector<FilBench> ecarts;
  for (const FilBench& f : apres) {
    FilBench d = f;
    for (const FilBench& a : avant)
      if (a.tid == f.tid) {
        d.processeurMs -= a.processeurMs;
        d.attenteMs -= a.attenteMs;
        d.passages -= a.passages;
      }
    ecarts.push_back(std::move(d));
  }
  return ecarts;
}

// Those that ran at least `seuilMs` in between, one line each.
inline void imprimerFilsBench(const std::vector<FilBench>& avant, const std::vector<FilBench>& apres,
                              double seuilMs = 5) {
  for (const FilBench& d : ecartFilsBench(avant, apres))
    if (d.processeurMs >= seuilMs)
      std::printf("  fil %ld %-16s processeur %7.1f ms, attente d'un processeur %6.1f ms, %ld passages\n",
                  d.tid, d.nom.c_str(), d.processeurMs, d.attenteMs, d.passages);
}

// The thread that ran longest in between.
inline FilBench filLePlusOccupeBench(const std::vector<FilBench>& avant, const std::vector<FilBench>& apres) {
  FilBench plus;
  for (FilBench& d : ecartFilsBench(avant, apres))
    if (d.processeurMs > plus.processeurMs) plus = std::move(d);
  return plus;
}

// A goal missed (`hors`) is said, and leaves its failure in `code`.
inline void horsObjectifBench(bool hors, const char* quoi, int& code) {
  if (!hors) return;
  std::printf("ÉCHEC : %s hors objectif\n", quoi);
  code = 1;
}

// The same, the goal's milliseconds said too.
inline void horsObjectifBench(bool hors, const char* quoi, double objectifMs, int& code) {
  if (!hors) return;
  std::printf("ÉCHEC : %s hors objectif (%.0f ms)\n", quoi, objectifMs);
  code = 1;
}
