#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

// A row as SQLite stores it, column by column: each value as `quote()` writes it, so that NULL, '' and
// 0, 0 and 0.0, '0' and 0 stay apart. The key and the time stamps the table fills itself are left out.
namespace colonnesStockees {

using Rangee = QMap<QString, QString>;

// The rows of `table` matching `ou`, in the order they were written.
QList<Rangee> rangees(const QString& table, const QString& ou, const QVariantList& args = {});
// The row a bare insert leaves, thrown away.
Rangee parDefaut(const QString& table);
// Expects `vu` to be the table's default row but for the columns of `ecrit`; each column that differs
// is named.
void attendre(const Rangee& vu, const QString& table, const Rangee& ecrit);
// The hour SQLite's own triggers give a line written without one: `moment`'s rather than the wall
// clock's, so that the minute cannot turn between a write and the row it is compared with.
void heureDesDeclencheurs(const QDateTime& moment);
// A text as `quote()` writes it.
QString texte(const QString& t);

}  // namespace colonnesStockees
