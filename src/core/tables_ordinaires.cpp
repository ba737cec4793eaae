/*
 * Completes the header's subquery with a sort, runs it and gathers the name column into a list.
 */
#include "core/tables_ordinaires.h"

#include "core/executor.h"

namespace tablesOrdinaires {

QStringList liste(Executor& db) {
  QStringList noms;
  for (const Row& r : db.rawQuery(QLatin1String(kNoms) + QStringLiteral(" ORDER BY name")))
    noms << r.value(QStringLiteral("name")).toString();
  return noms;
}

}  // namespace tablesOrdinaires
