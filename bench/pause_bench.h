#pragma once

#include <qcoro/qcorotask.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

// The UI thread's longest gap between two ticks of a timer, from its construction to arreter() (or
// while it lives). `intervalleMs` is the tick asked for; a net watch takes it off every gap, leaving
// only the wait the work caused. `aChaqueTic` runs at each tick, after the gap is counted.
class GuetteurPauseBench {
 public:
  enum class Ecart { Brut, Net };
  explicit GuetteurPauseBench(int intervalleMs = 5, Ecart ecart = Ecart::Brut,
                              std::function<void()> aChaqueTic = {})
      : _retenueNs(ecart == Ecart::Net ? qint64(intervalleMs) * 1000000 : 0),
        _aChaqueTic(std::move(aChaqueTic)) {
    _minuteur.setTimerType(Qt::PreciseTimer);
    _minuteur.setInterval(intervalleMs);
    QObject::connect(&_minuteur, &QTimer::timeout, [this] {
      compter();
      if (_aChaqueTic) _aChaqueTic();
    });
    _chrono.start();
    _minuteur.start();
  }
  // A gap still under way when it is read counts too: work that never let the timer tick is seen.
  double maxMs() const {
    const qint64 enCours = _minuteur.isActive() ? _chrono.nsecsElapsed() - _dernier - _retenueNs : 0;
    return double(std::max(_maxNs, enCours)) / 1e6;
  }
  qint64 max() const { return qint64(maxMs()); }
  void arreter() {
    if (!_minuteur.isActive()) return;
    compter();
    _minuteur.stop();
  }
  // Watches again after arreter(), the time between left out.
  void reprendre() {
    _dernier = _chrono.nsecsElapsed();
    _minuteur.start();
  }

 private:
  void compter() {
    const qint64 t = _chrono.nsecsElapsed();
    _maxNs = std::max(_maxNs, t - _dernier - _retenueNs);
    _dernier = t;
  }
  QTimer _minuteur;
  QElapsedTimer _chrono;
  qint64 _dernier = 0;
  qint64 _maxNs = 0;
  qint64 _retenueNs;
  std::function<void()> _aChaqueTic;
};

// The longest gap between two turns of the UI thread's event loop while `tache` runs: the pause a
// user feels, the work's end included.
inline QCoro::Task<double> pauseMaxBench(std::function<QCoro::Task<>()> tache) {
  GuetteurPauseBench guetteur(0);
  co_await tache();
  guetteur.arreter();
  co_return guetteur.maxMs();
}
