#pragma once

#include <QString>
#include <QVariantList>

#include "core/types.h"

class Executor;

// The one definition of an expense row (table depenses): the writers of every sector insert and change
// rows through here, under the expense module's scope, and the expenses screen runs the table's upkeep
// before it works on it.
namespace depenseLigne {
inline const QString kTable = QStringLiteral("depenses");

// The row restricted to the table's columns, as the table stands; the row unchanged when the table
// is missing, when nothing would remain, or on any error.
Row _colonnesConnues(Executor& executor, const Row& ligne);
// Inserts on a caller's transaction (conflict rule "replace"); the caller tells the sync engine.
qint64 inserer(Executor& executor, const Row& ligne);
// Inserts on the database and tells the synchronisation engine.
qint64 inserer(const Row& ligne);
// Changes the rows `where` selects, on a caller's transaction; the caller marks them to send.
int modifier(Executor& executor, const Row& valeurs, const QString& where, const QVariantList& args);

// The voucher number of an expense, a withdrawal or a till entry: the local time to the second, then
// newIu's random tail, so that two devices of the firm saving within the same second keep apart. It is
// the row's merge key.
QString numeroBon();
// At most 5 earlier values of `colonne` (motif or beneficiaire) of the branch holding the text, under
// the key "v"; none for another column. Throws on a database failure.
Rows valeursPrecedentes(const QString& colonne, const QString& texte, const QString& idm,
                        const QString& idSuc);

}  // namespace depenseLigne
