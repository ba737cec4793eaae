#pragma once

#include <QString>

#include "core/types.h"

// A unit of measure is known to a firm by its name: every device seeds the same defaults, and a name
// is held for good once taken, so the key comes from the firm and the name and one unit made on two
// devices is one row for the server.
namespace unitesMesure {
QString cle(const QString& idm, const QString& unite);
// The same key as an SQL expression over a row of unite_mesure.
QString cleSql();
// A unit's row as a device makes it, under that key.
Row ligne(const QString& unite, const QString& contenant, const QString& idm, int status = 0);
}  // namespace unitesMesure
