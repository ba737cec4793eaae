#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QTimer>
#include <functional>

// Reports this device's position to the account server while a user is signed in, so the owner
// can locate the points of sale. One timer for the whole run of the application.
class PositionPosteService : public QObject {
  Q_OBJECT
 public:
  static constexpr int kIntervalleMs = 300'000;
  static PositionPosteService& instance();

  // False without a firm; else on unless the firm turned it off (`geo_postes_active`).
  static QCoro::Task<bool> actif();
  // First call while active: one reading now, then one every five minutes. Later calls do nothing.
  QCoro::Task<> demarrer();
  bool demarre() const { return _minuterie.isActive(); }

  // Tests: what a reading does (default: the position report of the sign-in's service), and a
  // stopped timer again.
  using Releve = std::function<QCoro::Task<>()>;
  void setReleve(Releve releve);
  void arreter();

 private:
  PositionPosteService();
  void relever();
  QTimer _minuterie;
  Releve _releve;
};
