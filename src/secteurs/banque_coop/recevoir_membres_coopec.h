#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QPointer>

#include "core/types.h"
#include "sync/fusion_recue.h"

class QWidget;

// The members and their savings balances fetched from the server into the local tables.
namespace recevoirCoopec {
struct Bilan {
  int nouveaux = 0;
  int modifies = 0;
  int inchanges = 0;
  int gardes = 0;  // changed here and not yet sent: kept as they are
  void compter(FusionRecue::Issue issue);
};
// Writes an answer's rows through `fusion` (keyed tmp, idm, idsuc for the members; iu, idm, idsuc for
// the balances) against the local rows; throws when a real number is unreadable. Rows of another firm or
// branch than the signed-in one are skipped.
Bilan preparerMembres(const QJsonArray& data, const Rows& locaux, FusionRecue& fusion, const QString& idm,
                      const QString& idsuc);
Bilan preparerSoldes(const QJsonArray& data, const Rows& locaux, FusionRecue& fusion, const QString& idm,
                     const QString& idsuc);
// Each step shows its own dialog and, while `ecran` lives, its messages. True when the step wrote.
QCoro::Task<bool> recevoirSoldesEpargne(QPointer<QWidget> ecran);
QCoro::Task<bool> recevoirMembresEpargne(QPointer<QWidget> ecran);
}  // namespace recevoirCoopec
