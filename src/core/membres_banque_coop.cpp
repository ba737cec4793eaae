/*
 * Builds one key, MB_idm_tmp, as a C++ string or SQL expression reading NULL as empty.
 */
#include "core/membres_banque_coop.h"

namespace membresBanqueCoop {
QString cle(const QString& idm, const QString& tmp) { return QStringLiteral("MB_%1_%2").arg(idm, tmp); }

QString cleSql() { return QStringLiteral("'MB_' || COALESCE(idm, '') || '_' || COALESCE(tmp, '')"); }
}  // namespace membresBanqueCoop
