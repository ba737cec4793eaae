#pragma once

#include <QString>

#include "core/types.h"

// A payment account is known to a firm by its name: every device seeds the same six, and a removed one
// comes back under its old row, so the key comes from the firm and the name and one account made on two
// devices is one row for the server.
namespace comptesPaiement {
QString cle(const QString& idm, const QString& compte);
// The same key as an SQL expression over a row of compte_tresorerie.
QString cleSql();
// An account's row as a device makes it, under that key.
Row ligne(const QString& compte, const QString& idm, const QVariant& status = 0);
}  // namespace comptesPaiement
