#pragma once

#include <QObject>
#include <QTimer>

// A timer on the clock of `horloge`, for time-outs, pauses after typing and periodic work. It is a
// plain QTimer, except while tests simulate delays (horloge::simulerDelais): it then ends only when
// horloge::avancer reaches its moment, so that a loaded machine never makes it end early or late.
// Single-shot unless made repeating. Lives on one thread, like a QTimer; `ecoulee` is emitted from
// that thread's event loop.
class Minuterie : public QObject {
  Q_OBJECT
 public:
  explicit Minuterie(QObject* parent = nullptr);
  ~Minuterie() override;

  // Starts again from now, for ms (0 or less: at the next turn of the event loop).
  void demarrer(int ms);
  // Starts again from now for the last delay given.
  void redemarrer() { demarrer(_delaiMs); }
  void arreter();
  bool active() const;
  int intervalle() const { return _delaiMs; }  // the last delay given
  // A repeating timer starts again at each end, from that end (ms > 0). Like a late QTimer, a clock
  // moved past several periods at once ends it once.
  void setRepetee(bool repetee);
  bool repetee() const { return _repetee; }

  // horloge::avancer moved simulated time to `ecouleMs`: the timers it reached end.
  static void tempsSimuleAvance(qint64 ecouleMs);

 Q_SIGNALS:
  void ecoulee();

 private:
  void finSimulee(quint64 generation);

  QTimer _reel;
  int _delaiMs = 0;
  bool _repetee = false;
  qint64 _echeanceSimulee = -1;  // in horloge::ecouleSimuleMs; -1: not waiting on simulated time
  quint64 _generation = 0;       // bumped at each start and stop: an older end is dropped
};
