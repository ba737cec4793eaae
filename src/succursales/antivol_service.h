#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <optional>

#include "core/minuterie.h"
#include "core/serveur_client.h"

// Protects the firm's registered terminals: traces to the account server at each home entry and
// periodically, and the full-window block the server may order, which the block page shows
// (succursales/antivol_ecran_blocage.h). One instance for the process.
class AntivolService : public QObject {
  Q_OBJECT
 public:
  static AntivolService& instance();

  static const QString kChemin;  // "/meruva/mob/api_antivol_wumio.php"
  static constexpr int kDelaiMs = 30000;
  static constexpr qint64 kIntervalleMinMs = 120'000;
  static constexpr int kPeriodeLibreMs = 900'000;
  static constexpr int kPeriodeBloqueMs = 300'000;

  // Shows a stored block again, sends an opening trace and keeps the periodic ones going.
  void demarrer();
  // One trace; motif "ouverture", "periodique" or "demande". Never throws.
  QCoro::Task<> signaler(QString motif, bool avecPosition = false);
  // Registers this terminal; the server's refusal or the network's failure is thrown.
  QCoro::Task<> appairer(QString serie);

  // The one exchange with the server: the object when its status is "success", else throws.
  static QCoro::Task<QJsonObject> appeler(QString action, ChampsFormulaire champs, bool proprietaire = false);
  static ChampsFormulaire compte(bool proprietaire);
  static QString serie();
  static bool estDemande(const QVariantMap& donnees);
  static std::optional<bool> localisationToujours();
  static bool demanderToujours();

  bool bloque() const { return _bloque; }
  bool programme() const { return _timer.active(); }
  int intervalleProgramme() const { return _timer.intervalle(); }
  bool traceEnCours() const { return _enCours; }
  // Tests: a fresh service (no trace yet, no schedule, nothing shown).
  void reinitialiser();

 Q_SIGNALS:
  // The block page is to be shown (or taken away): a stored block at start, or the server's answer.
  void blocageAMontrer(bool bloquer);

 private:
  AntivolService();
  void _poserBlocage(bool bloquer);
  void _montrerBlocage(bool bloquer);
  void _relireBlocage();
  void _programmer(bool force = false);
  static QCoro::Task<ChampsFormulaire> _champsTrace(bool avecPosition);
  static QString _appareilId();

  Minuterie _timer;
  bool _premierCoup = false;
  bool _enCours = false;
  QDateTime _dernierSignal;
  bool _bloque = false;
};
