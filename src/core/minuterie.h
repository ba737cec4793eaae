#pragma once

#include <QObject>
#include <QTimer>

// A single-shot timer on the clock of `horloge`, for time-outs and pauses after typing. It is a
// plain QTimer, except while tests simulate delays (horloge::simulerDelais): it then ends only when
// horloge::avancer reaches its moment, so that a loaded machine never makes it end early or late.
// Lives on one thread, like a QTimer; `ecoulee` is emitted from that thread's event loop.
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

  // horloge::avancer moved simulated time to `ecouleMs`: the timers it reached end.
  static void tempsSimuleAvance(qint64 ecouleMs);

 signals:
  void ecoulee();

 private:
  void finSimulee(quint64 generation);

  QTimer _reel;
  int _delaiMs = 0;
  qint64 _echeanceSimulee = -1;  // in horloge::ecouleSimuleMs; -1: not waiting on simulated time
  quint64 _generation = 0;       // bumped at each start and stop: an older end is dropped
};
