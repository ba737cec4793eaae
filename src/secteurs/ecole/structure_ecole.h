#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

#include "core/types.h"

// The school's structure tables (years, sections, options, classes, fees) as their list screens
// write them: no widgets here.
namespace structureEcole {
extern const QString kDoublon;           // an add whose name or code is already taken
extern const QString kRefusSuppression;  // a delete by anyone but an Admin
extern const QString kAucuneDonnee;      // a push with no row

// A new row's key: the local time to the second, then newIu's random tail so that two rows of
// the same second on one device never share it.
QString nouvelIu();
// Whether a live row already has that name or that code (exact comparison). Compared with every
// row loaded, not only those a search leaves shown, so a hidden code is never taken twice.
bool doublon(const Rows& lignes, const QString& nom, const QString& code);
// The rows whose given columns, as lower-case text, contain the lower-case search text.
Rows filtrer(const Rows& lignes, const QString& recherche, const QStringList& colonnes);
// The `iu` of the row whose `id` reads as the same text; empty when none.
QString iuDe(const Rows& lignes, const QVariant& id);
// Rows whose `id` is no integer cannot be edited or deleted: they are left out with a console line.
Rows idsEntiers(const Rows& lignes);
// "Admin" exactly.
bool admin();
// The local mode's whole-table push of the firm's and branch's rows, deleted ones included; the
// rows keep their etat for the engine. True when the server accepted; failures are only logged.
QCoro::Task<bool> pousser(QString table, QString chemin, QString champ);
}  // namespace structureEcole
