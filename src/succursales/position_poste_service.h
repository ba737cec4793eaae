#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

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
  // The firm's choice for this post (`geo_postes_active`); off stops the reports at once.
  void definirActif(bool on);

  static const QString kCheminJeton;  // "/meruva/mob/api_fidelite_positions.php"
  static const QString kCheminCarte;  // "/meruva/mob/carte_positions.php"
  static constexpr int kDelaiJetonMs = 25000;
  // A token opening the map of the firm's posts (owner only); none on any failure or refusal.
  static QCoro::Task<std::optional<QString>> jetonCarte();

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
