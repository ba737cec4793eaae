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
