#include "core/comptes_paiement.h"

namespace comptesPaiement {
QString cle(const QString& idm, const QString& compte) { return QStringLiteral("CP_%1_%2").arg(idm, compte); }

QString cleSql() { return QStringLiteral("'CP_' || COALESCE(idm, '') || '_' || COALESCE(compte, '')"); }

Row ligne(const QString& compte, const QString& idm, const QVariant& status) {
  return {{QStringLiteral("compte"), compte},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("status"), status},
          {QStringLiteral("iu"), cle(idm, compte)}};
}
}  // namespace comptesPaiement
