#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/executor.h"

// Every row of a synchronised table carries its own merge key: the server keeps one row per key, so a
// row written without one would take the place of another. The write layer gives the key a writer did
// not give; a trigger per table, made from the registry, does the same for rows written in plain SQL.
namespace cleLigne {

// A key another device can hold for another row is no key: empty, "no", "0", "null", "inconnu".
bool reelle(const QVariant& iu);
// The same test in SQL, on the expression given (a column, NEW.iu).
QString sansCleSql(const QString& expression);
// A new key in SQL for the row `rowid` of a statement: the clock, the local row id (unique on this
// device) and the random tail of newIu (unique among devices).
QString nouvelleCleSql(const QString& rowid);

// Whether the table is synchronised and, as `aCle` reads the file (asked only then), has the column.
using AColonneCle = std::function<bool()>;
// The values with a key of newIu when none was given and the table takes one.
Row avecCle(const QString& table, const Row& valeurs, const AColonneCle& aCle);
// A bulk insertion that gives each row its key the same way; `faire` makes the insertion of the
// columns it is given.
std::unique_ptr<InsertionEnBloc> enBlocAvecCle(
    const QString& table, const QStringList& colonnes, const AColonneCle& aCle,
    const std::function<std::unique_ptr<InsertionEnBloc>(const QStringList&)>& faire);

// The trigger that keys a row written without one; made by the push's preparation of each table, from
// a table name already checked.
QString nomDeclencheur(const QString& table);
QString texteDeclencheur(const QString& table);
// Makes the trigger, or replaces the one the file holds (`present`) when its text is not the current.
void tenirDeclencheur(Executor& db, const QString& table, bool present);

}  // namespace cleLigne
