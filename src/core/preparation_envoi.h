#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Executor;

// What the push reads on every synchronised table: its sending state column, a merge key (and the
// trigger that gives one to a row written without it), and two
// indexes (the firm's rows by state; the rows still to send, in id order). Made when the file is
// opened, on the schema's worker, so that the push changes no schema while screens and workers
// read: a schema change from one connection makes the others parse theirs again, search tables
// included, at any statement.
namespace preparationEnvoi {

// The state column as SQL text, its name checked.
QString colonneEtatSql(const QString& etatCol);
// The rows to send, written as the selections, the counts and the index write it.
QString conditionAEnvoyer(const QString& colonneSql, bool brancheCol);

// Nothing when the table does not exist; otherwise whether its rows carry a branch. Throws when a
// change fails. `indexes`: the file's index names, read once by a caller preparing many tables.
std::optional<bool> preparer(Executor& db, const QString& table, const QString& etatCol,
                             const QSet<QString>* indexes = nullptr);

// Every table of the registry that the file holds; one that fails is logged, the others prepared.
void preparerToutes(Executor& db);

// The names of the indexes the preparation makes, for every table of the registry.
QStringList nomsIndexes();

}  // namespace preparationEnvoi
