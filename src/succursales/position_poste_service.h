#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/types.h"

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

  static constexpr int kDelaiEnvoiMs = 25000;
  static constexpr int kTailleFile = 200;
  static constexpr int kTailleLot = 50;
  // Sends the firm's oldest queued readings; gives how many the server stored and left the queue.
  QCoro::Task<int> viderLaFile();
  // One reading: the position when one comes, then the queue is sent.
  QCoro::Task<> _relever();

  // Tests: what a reading does (default: _relever), and a stopped timer again.
  using Releve = std::function<QCoro::Task<>()>;
  void setReleve(Releve releve);
  void arreter();

 private:
  PositionPosteService();
  void relever();
  static QCoro::Task<std::optional<Row>> _position();
  static void _mettreEnAttente(const Row& ligne);
  QTimer _minuterie;
  Releve _releve;
  bool _enCours = false;
};
