#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QPointer>

#include "core/types.h"

class Lot;
class QWidget;

// The members and their savings balances fetched from the server into the local tables.
namespace recevoirCoopec {
struct Bilan {
  int nouveaux = 0;
  int modifies = 0;
  int inchanges = 0;
};
// Queues the writes of an answer's rows against the local rows; throws when a real number is unreadable.
// Rows of another firm or branch than the signed-in one are skipped.
Bilan preparerMembres(const QJsonArray& data, const Rows& locaux, Lot& lot, const QString& idm,
                      const QString& idsuc);
Bilan preparerSoldes(const QJsonArray& data, const Rows& locaux, Lot& lot, const QString& idm,
                     const QString& idsuc);
// Each step shows its own dialog and, while `ecran` lives, its messages. True when the step wrote.
QCoro::Task<bool> recevoirSoldesEpargne(QPointer<QWidget> ecran);
QCoro::Task<bool> recevoirMembresEpargne(QPointer<QWidget> ecran);
}  // namespace recevoirCoopec
