/*
 * Answers which columns a table has from one process-wide cache keyed by table name, filled from
 * SQLite on a miss. The mutex is released while the query runs, so two threads may read the same
 * table at once.
 */
#include "core/colonnes_tables.h"

#include <QHash>
#include <QMutex>

#include "core/executor.h"

namespace colonnesTables {
namespace {
QMutex mutex;
QHash<QString, QSet<QString>> cache;
}  // namespace
}  // namespace colonnesTables

std::optional<QSet<QString>> ColonnesTables::colonnesDe(Executor& executor, const QString& table) {
  {
    QMutexLocker v(&colonnesTables::mutex);
    const auto it = colonnesTables::cache.constFind(table);
    if (it != colonnesTables::cache.constEnd()) return *it;
  }
  try {
    if (!identifiantSqlValide(table)) return std::nullopt;
    const Rows r = executor.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    // An unknown table gives no rows, not an error. Its absence is not cached, so a table created
    // later is found.
    if (r.isEmpty()) return std::nullopt;
    QSet<QString> cols;
    for (const Row& l : r) cols.insert(l.value(QStringLiteral("name")).toString());
    QMutexLocker v(&colonnesTables::mutex);
    colonnesTables::cache.insert(table, cols);
    return cols;
  } catch (...) {
    return std::nullopt;
  }
}

void ColonnesTables::viderCacheColonnes() {
  QMutexLocker v(&colonnesTables::mutex);
  colonnesTables::cache.clear();
}

void ColonnesTables::oublierColonnes(const QString& table) {
  QMutexLocker v(&colonnesTables::mutex);
  colonnesTables::cache.remove(table);
}
