#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "core/types.h"

// What the transport registers share: the branch's rows read, a row written or soft-deleted, on the
// device or on the server when the device works online only.
namespace registreTransport {
// The branch's live rows of `table`, newest first.
QCoro::Task<Rows> charger(bool enLigne, QString table);
QCoro::Task<Rows> chargerLocal(QString table);
// Merge key of a new row: the clock to the second, then a tail never given twice on the device.
QString nouvelIu();
// A new row (no id) gets its merge key and is inserted; an existing one is changed by its id.
QCoro::Task<> enregistrer(bool enLigne, QString table, Row ligne, std::optional<qint64> id);
// Marks the row deleted and, on the device, to send in the same statement (`colonneEnvoi`: the
// table's "to send" column), so the deletion reaches the server.
QCoro::Task<> supprimer(bool enLigne, QString table, QString colonneEnvoi, qint64 id);
}  // namespace registreTransport
