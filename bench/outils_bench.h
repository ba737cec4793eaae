#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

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
