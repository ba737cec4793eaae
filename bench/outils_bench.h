#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#if defined(__unix__)
#include <unistd.h>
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
// that the caller commits.
inline sqlite3* ouvrirPourRemplir(const char* chemin) {
  sqlite3* db = nullptr;
  if (sqlite3_open(chemin, &db) != SQLITE_OK) {
    std::fprintf(stderr, "Ouverture impossible : %s\n", chemin);
    std::exit(2);
  }
  exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN");
  return db;
}

// Commits a fill and lets the file system settle it. Closing frees the fill's whole write-ahead log (a
// gigabyte for a million sale lines); the file system finishes that work at its next journal commit,
// which is otherwise the first fsync of the measure, one checkpoint that then takes seconds.
inline void terminerRemplissage(sqlite3* db) {
  exec(db, "COMMIT");
  sqlite3_close(db);
#if defined(__unix__)
  ::sync();
#endif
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
