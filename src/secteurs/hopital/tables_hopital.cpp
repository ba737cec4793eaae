/*
 * Joins a prefix, a timestamp and a random tail into an identifier, drawing again while the tail
 * is already in a set guarded by a mutex.
 */
#include "secteurs/hopital/tables_hopital.h"

#include <QMutex>
#include <QSet>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"

namespace {
QMutex mutexIdHopital;
QString secondeIdHopital;
QSet<QString> queuesIdHopital;
}  // namespace

QString identifiantHopital(const QString& prefixe) {
  const QString date = horloge::maintenant().toString(formatsDate::kHorodatage);
  QString queue;
  {
    QMutexLocker verrou(&mutexIdHopital);
    // A changed timestamp already tells identifiers apart, so earlier tails can go.
    if (date != secondeIdHopital) {
      secondeIdHopital = date;
      queuesIdHopital.clear();
    }
    do {
      queue = queueIu();
    } while (queuesIdHopital.contains(queue));
    queuesIdHopital.insert(queue);
  }
  return prefixe + date + queue;
}
