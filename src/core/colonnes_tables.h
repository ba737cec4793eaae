#pragma once

#include <QSet>
#include <QString>
#include <optional>

class Executor;

// The columns of each table, read from SQLite once and kept until the schema changes: the database
// service filters what it writes by them, the schema runner asks which tables exist. Thread-safe.
class ColonnesTables {
 public:
  // Nothing when the table does not exist or its name is no SQL identifier.
  static std::optional<QSet<QString>> colonnesDe(Executor& executor, const QString& table);
  static void viderCacheColonnes();

 protected:
  // The table may have changed: its columns are read again at the next question.
  static void oublierColonnes(const QString& table);
};
