#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariantList>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// Form posts of the pulls and of the hand-operated uploads, through the one shared client.
namespace ApiHttp {
// Posts the text fields; after a client failure (refused, reset, unreachable) the kept connections
// are dropped and the same fields go once more. No time-out of its own: the caller gives one.
QCoro::Task<ReponseServeur> post(QString chemin, ChampsFormulaire champs, int delaiMs = 0);
}  // namespace ApiHttp

// Marks as sent the rows a screen has uploaded by hand through its own endpoint, in runs of at most
// 400 ids. Writes the table's own state column (etat_sync for some tables), and on a table outside
// the registry its older status_sync flag as well when it has one. extraWhere is code text
// joined with " AND " (e.g. "status != ?" with 5, so that lines on credit stay to send). A row is
// marked only when every column it was sent with still holds the value sent, as the push engine
// does: a line edited while its copy travelled stays to send. Gives how many rows were marked.
int marquerLotEnvoye(Executor& executor, const QString& table, const Rows& lignes,
                     const QString& extraWhere = {}, const QVariantList& extraArgs = {});

// SQLite's "IS" on two values read from the same column: nulls alike, numbers by value, the rest
// by type and content.
bool memeValeurSqlite(const QVariant& a, const QVariant& b);
