#pragma once

//! les rangées comme SQLite les tient, chaque colonne par `quote()` (NULL, '' et 0 distincts) : `rangees`,
//! `surDefauts` (une écriture sur les défauts de sa table) et `image`/`ecrits`, tout ce qu'un événement a
//! écrit dans le fichier, table par table, pour l'épingler colonne par colonne ou vérifier qu'une coupure
//! ne laisse rien.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

// Rows as SQLite stores them, each column through quote(): 'texte', 1.0, 1 and NULL stay apart, so a
// write pinned this way also pins the type of each value.
namespace lignesStockees {

using Rangee = QMap<QString, QString>;

// The rows of `table` matching `ou`, in id order; the key and the time stamps the table sets left out.
QList<Rangee> rangees(const QString& table, const QString& ou = QStringLiteral("1"),
                      const QVariantList& args = {});
// What a bare insert leaves in `table` (its defaults), thrown away.
Rangee parDefaut(const QString& table);
// `ecrit` over the table's defaults: the whole row a write of those columns leaves.
Rangee surDefauts(const QString& table, const Rangee& ecrit);
// Fails the test unless `vu` is `avant` (the table's defaults when empty) with the columns of `ecrit`
// over it, every column compared; each column of `ecrit` must be one of the table's.
void attendre(const Rangee& vu, const QString& table, const Rangee& ecrit, Rangee avant = {});

// The hour SQLite's own triggers give a line written without one: `moment`'s rather than the wall
// clock's, so that the minute cannot turn between a write and the row it is compared with.
void heureDesDeclencheurs(const QDateTime& moment);

// A text as quote() gives it.
inline QString texte(const QString& t) { return "'" + QString(t).replace("'", "''") + "'"; }

// Every row of the file, by table and rowid.
using Image = QMap<QString, QMap<qint64, Rangee>>;
Image image();
// Per table, the rows `apres` holds that `avant` did not hold as they are (new or changed), and the
// rowids of those it no longer holds under "<table>-".
QMap<QString, QList<Rangee>> ecrits(const Image& avant, const Image& apres);

}  // namespace lignesStockees
