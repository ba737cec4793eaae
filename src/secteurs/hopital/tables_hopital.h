#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

// The hospital screens check their tables when they open and recreate a missing one as the schema
// migrations leave it (declaration, etat, iu and the sync index), so that its rows still reach the
// synchronisation engine. Each check waits for the schema runner, logs one line and never throws.
namespace tablesHopital {
// The five tables of the patient register, in the order it checks them.
const QStringList& tablesPatients();
// Whether the table now exists (it did, or it was created).
QCoro::Task<bool> verifier(QString table);
QCoro::Task<> verifierTablesPatients();
}  // namespace tablesHopital

// A hospital identifier: the prefix ("P", "UH", "FS", "BS" or none), the local time as 14 digits
// and a random tail that no other identifier of this device got in the same second.
QString identifiantHopital(const QString& prefixe = {});
