#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/serveur_client.h"
#include "succursales/version_distante.h"

// Keeps the installed application up to date: asks the account server for the latest build,
// offers it in the floating banner, downloads and verifies the installer, then hands over to it.
// What the user sees (the banner, the dialogs) lives in succursales/maj_vues.h.
class AppUpdateService : public QObject {
  Q_OBJECT
 public:
  static AppUpdateService& instance();

  static const QString kChemin;           // "/meruva/mob/app_update.php"
  static const QString kCheminManifeste;  // "/meruva/app/version.json"
  static constexpr qint64 kIntervalleVerifMs = 21'600'000;
  static constexpr qint64 kReportMs = 86'400'000;

  struct InfoPaquet {
    QString version;
    QString buildNumber;
    QString store;
  };

  void demarrer(const QStringList& arguments);
  QCoro::Task<std::optional<VersionDistante>> interroger();
  QCoro::Task<> verifierAuto();
  QCoro::Task<> surNotificationMaj(bool force = false);
  QCoro::Task<EtatMaj> verifierManuel();
  bool estPlusRecente(const VersionDistante& distante) const;
  bool estObligatoire(const VersionDistante& distante) const;
  static qint64 buildDe(const InfoPaquet& info);
  const InfoPaquet& infoLocale();
  QString sourceInstallation();
  bool modePlay() const { return false; }
  bool installeeParPlay() const { return false; }
  void proposer(const VersionDistante& distante, bool obligatoire);
  QCoro::Task<std::optional<QString>> paquetPret(VersionDistante distante);

  // Asks the user before the application closes for the installer: true to go on.
  using Confirmer = std::function<QCoro::Task<bool>(VersionDistante)>;
  // Without `confirmer` (nor a test answer) nothing is installed.
  QCoro::Task<> telechargerEtInstaller(VersionDistante distante, Confirmer confirmer = {});
  void annulerTelechargement();
  QCoro::Task<bool> installerPaquetPret(VersionDistante distante, Confirmer confirmer = {});
  void reporter();
  QCoro::Task<QList<VersionDistante>> historique();
  // Back in front after the installer was started: a failed or cancelled installation is offered
  // again as ready.
  void didChangeAppLifecycleState(Qt::ApplicationState etat);

  const std::optional<MajBandeau>& bandeau() const { return _bandeau; }
  std::optional<VersionDistante> derniereVersion;
  QDateTime derniereVerification;

  static QString _dossierMaj();
  static QString _nomPaquet(qint64 build);
  static QString _mo(qint64 octets);
  void _infoBandeau(const QString& message, int dureeMs = 6000);
  void _cacherBandeau();
  void _montrerBandeau();
  QCoro::Task<> _nettoyerAnciensApk();
  QCoro::Task<> _confirmerApresMaj();
  void _redemarrerOrdinateur();
  bool telechargementEnCours() const { return _telechargementEnCours; }

  // Tests: the installed package, the confirmation answer (none: ask the user), and a fresh state.
  void setInfoLocale(const InfoPaquet& info) { _info = info; }
  using Confirmation = std::function<bool(const VersionDistante&)>;
  void setConfirmation(Confirmation c) { _confirmation = std::move(c); }
  void reinitialiser();

 Q_SIGNALS:
  void bandeauChange();
  // The banner is to be shown (it goes when bandeauChange leaves no banner state).
  void bandeauAMontrer();
  // The awaited update runs: the user may restart the computer now (_redemarrerOrdinateur).
  void majInstallee(QString version, QString build);

 private:
  AppUpdateService();
  void publier(MajBandeau b);
  ChampsFormulaire champsIdentite(const QString& action);
  void _preparerIdentiteAppareil();
  QCoro::Task<std::optional<VersionDistante>> derniere();
  QCoro::Task<std::optional<VersionDistante>> manifeste();
  QCoro::Task<bool> _confirmerFermetureWindows(Confirmer confirmer, VersionDistante distante);
  void _memoriserAttente(const VersionDistante& distante);
  QCoro::Task<> _lancerInstallation(QString fichier, VersionDistante distante);
  QCoro::Task<> _lancerInstalleurWindows(QString fichier);
  QCoro::Task<> _confirmerAuServeur();
  QCoro::Task<> _surRetourAuPremierPlan();
  void montrerMerci();
  static void _viderDossier(const QString& dossier);
  static void _viderDossierSauf(const QString& dossier, const QString& nom);

  bool _demarre = false;
  QTimer _minuteurPeriodique;
  QTimer _minuteurInfo;
  bool _interrogationEnCours = false;
  bool _telechargementEnCours = false;
  std::shared_ptr<AnnulationServeur> _annulation;
  std::optional<VersionDistante> _versionAttendue;
  std::optional<InfoPaquet> _info;
  std::optional<QString> _device;
  bool _identitePrete = false;
  QString _modele;
  QString _os;
  std::optional<MajBandeau> _bandeau;
  Confirmation _confirmation;
};
