#pragma once

#include <sqlite3.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

// The query plan SQLite chooses, its steps joined by " ; " (to name a missing index beside a figure).
inline QString planSqlBench(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (QByteArray("EXPLAIN QUERY PLAN ") + sql).constData(), -1, &st, nullptr);
  QStringList etapes;
  while (sqlite3_step(st) == SQLITE_ROW)
    etapes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  sqlite3_finalize(st);
  return etapes.join(QStringLiteral(" ; "));
}

// The bare statement, prepared, bound with text values and stepped to the end: the floor a
// service's figure is compared with. Milliseconds.
inline double nuSqlBench(sqlite3* db, const char* sql, const QList<QByteArray>& args) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 0; i < args.size(); ++i) sqlite3_bind_text(st, i + 1, args[i].constData(), -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
