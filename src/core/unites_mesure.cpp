/*
 * Builds a unit's key in C++ and in SQL; both forms must yield the same text, as "UM_F1_kg" for
 * idm F1 and unit kg.
 */
#include "core/unites_mesure.h"

namespace unitesMesure {
QString cle(const QString& idm, const QString& unite) { return QStringLiteral("UM_%1_%2").arg(idm, unite); }

// Without COALESCE a null idm, which ligne stores for an empty one, would make the whole key null.
QString cleSql() { return QStringLiteral("'UM_' || COALESCE(idm, '') || '_' || COALESCE(unite, '')"); }

Row ligne(const QString& unite, const QString& contenant, const QString& idm, int status) {
  return {{QStringLiteral("unite"), unite},
          {QStringLiteral("contenant"), contenant},
          {QStringLiteral("idm"), idm.isEmpty() ? QVariant() : QVariant(idm)},
          {QStringLiteral("status"), status},
          {QStringLiteral("iu"), cle(idm, unite)}};
}
}  // namespace unitesMesure
