#include "core/minuterie.h"

#include <QMutex>
#include <algorithm>

#include "core/horloge.h"

namespace {
// The timers waiting on simulated time. Guarded: horloge::avancer may run on another thread than
// the timers it ends.
QMutex minuteriesMutex;
QList<Minuterie*>& minuteriesSimulees() {
  static QList<Minuterie*> l;
  return l;
}
}  // namespace

Minuterie::Minuterie(QObject* parent) : QObject(parent) {
  static const bool abonnee = (horloge::setSuiviAvance(&Minuterie::tempsSimuleAvance), true);
  Q_UNUSED(abonnee);
  _reel.setSingleShot(true);
  connect(&_reel, &QTimer::timeout, this, &Minuterie::ecoulee);
}

Minuterie::~Minuterie() { arreter(); }

void Minuterie::demarrer(int ms) {
  arreter();
  _delaiMs = ms;
  if (ms <= 0 || !horloge::delaisSimules()) {
    _reel.start(std::max(0, ms));
    return;
  }
  QMutexLocker v(&minuteriesMutex);
  _echeanceSimulee = horloge::ecouleSimuleMs() + ms;
  minuteriesSimulees().append(this);
}

void Minuterie::arreter() {
  _reel.stop();
  QMutexLocker v(&minuteriesMutex);
  ++_generation;
  if (_echeanceSimulee >= 0) {
    _echeanceSimulee = -1;
    minuteriesSimulees().removeOne(this);
  }
}

void Minuterie::setRepetee(bool repetee) {
  _repetee = repetee;
  _reel.setSingleShot(!repetee);
}

bool Minuterie::active() const {
  QMutexLocker v(&minuteriesMutex);
  return _reel.isActive() || _echeanceSimulee >= 0;
}

void Minuterie::tempsSimuleAvance(qint64 ecouleMs) {
  QMutexLocker v(&minuteriesMutex);
  QList<Minuterie*> atteintes;
  for (Minuterie* m : minuteriesSimulees())
    if (m->_echeanceSimulee <= ecouleMs) atteintes.append(m);
  // Earliest first, as real timers would end.
  std::stable_sort(atteintes.begin(), atteintes.end(), [](const Minuterie* a, const Minuterie* b) {
    return a->_echeanceSimulee < b->_echeanceSimulee;
  });
  // Queued, as a QTimer ends from the event loop: the code moving the clock never runs a time-out's
  // handler in the middle of its own work.
  for (Minuterie* m : atteintes)
    QMetaObject::invokeMethod(
        m, [m, g = m->_generation] { m->finSimulee(g); }, Qt::QueuedConnection);
}

void Minuterie::finSimulee(quint64 generation) {
  {
    QMutexLocker v(&minuteriesMutex);
    if (generation != _generation || _echeanceSimulee < 0) return;  // stopped or started again since
    if (_repetee && _delaiMs > 0) {
      // Ends queued before this one ran are dropped: one end however far the clock moved, as a late QTimer.
      ++_generation;
      _echeanceSimulee = horloge::ecouleSimuleMs() + _delaiMs;
    } else {
      _echeanceSimulee = -1;
      minuteriesSimulees().removeOne(this);
    }
  }
  Q_EMIT ecoulee();
}
