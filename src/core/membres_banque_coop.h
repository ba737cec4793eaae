#pragma once

#include <QString>

// A bank member is numbered by the server (`tmp`), and every device of the firm fetches the same
// member under that number: the key comes from the firm and the number, so one member fetched on two
// devices is one row for the server.
namespace membresBanqueCoop {
QString cle(const QString& idm, const QString& tmp);
// The same key as an SQL expression over a row of membres.
QString cleSql();
}  // namespace membresBanqueCoop
