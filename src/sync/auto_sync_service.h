#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/registre_sync.h"
#include "core/types.h"
#include "sync/sync_status.h"

class Executor;
class PreferencesStore;
class Minuterie;
class TravailleurBase;
namespace auto_sync_detail {
struct LotEnVol;
}

// Where a branch import stands: steps done out of the steps, what it says, and whether it ended
// (complete, partial or the server out of reach: the message says which).
struct ImportProgress {
  int fait = 0;
  int total = 0;
  QString message;
  bool termine = false;
};

// Options of one push pass: force ignores the back-off, ignoreMode the device's conditions; retour (the
// server answers again) ignores the back-off without waiting for a pass under way.
struct OptionsSync {
  bool force = false;
  bool ignoreMode = false;
  bool retour = false;
};

// What one table send did: rows turned "ok", refusals reported by the server.
struct ResultatEnvoiTable {
  int acked = 0;
  int rejetes = 0;
};

// The push engine: sends every row marked "no" of the sector's synchronised tables to the firm's
// account server, every ten minutes and 2 s after each burst of local writes, one pass at a time,
// backing off while the server cannot be reached.
class AutoSyncService : public QObject {
  Q_OBJECT
 public:
  static AutoSyncService& instance();

  void start();
  void kick();
  // A null table means that any table may have changed. The domains reach it through AvisEcriture.
  void notifyWrite(const QString& table = QString());
  // Completes when the pass, or the refusal to run one, is over. Failures after the probe are
  // passed on once the engine is idle again.
  QCoro::Task<> syncNow(OptionsSync options = {});

  static QCoro::Task<> pauserEnvoi();
  static void reprendreEnvoi();
  void demanderArret();

  static bool _actif(const PreferencesStore& preferences);
  QCoro::Task<bool> _ping();

  const SyncStatus& status() const { return _status; }

  // Pending counts, quarantine review and forced export.
  QCoro::Task<> refreshCounts();
  QCoro::Task<int> rafraichirQuarantaine();
  QCoro::Task<int> relancerQuarantaine();
  QCoro::Task<> relancerTable(FicheSync entree);
  QCoro::Task<> exportForce(QDate debut, QDate fin);
  static int quarantaine();

  // Table push protocol.
  QCoro::Task<ResultatEnvoiTable> _syncTable(FicheSync entree, QString idm, QString idsuc);
  void _ensureSyncReady(Executor& db, const QString& table, const QString& etatCol);
  void _quarantaineRejets(Executor& db, const QString& table, const QString& etatCol,
                          const QJsonArray& rejetes);

  // Server stock maintenance requests; none ever fails.
  QCoro::Task<> _reancrerBaselineServeur(PreferencesStore* prefs, QString idm, QString idSuc);
  QCoro::Task<> _reconcilierCacheServeur(PreferencesStore* prefs);
  QCoro::Task<bool> demanderEntretienServeur(QString idm, QString idSuc);
  QCoro::Task<> signalerReportsNegatifsAuServeur(QString idm, Rows repares);
  QCoro::Task<> _verifierReportsServeurQuotidien(QString idm, QStringList branches);
  // The installation's authorisation keys of the two stock requests (empty when not configured).
  static QString cleReancrage(const PreferencesStore& p);
  static QString cleRecalcCache(const PreferencesStore& p);

  // The engine tick, the online-only tick with its offer to switch to local mode, and the start-up
  // repair of a local-mode device. Failures are logged under their own prefixes.
  QCoro::Task<> _tick();
  QCoro::Task<> _reception();
  QCoro::Task<> _tickEnLigne(PreferencesStore* prefs);
  void _proposerBasculeHorsLigne(PreferencesStore* prefs);
  QCoro::Task<> reparationDemarrage();
  // The tick, the repair and the two requests after a clean pass on their hooks.
  void brancherTick();

  // Work of later stages that a pass or the start-up runs; each does nothing until it is set.
  struct Crochets {
    // The engine tick (push pass, pulls, online-only mode); unset: a push pass.
    std::function<QCoro::Task<>()> tick;
    // The start-up work 10 s after start, before the first tick; unset: the counts of rows to send.
    std::function<QCoro::Task<>()> demarrage;
    // The start-up repair of stock and loyalty data, 14 s after start.
    std::function<QCoro::Task<>()> reparationDemarrage;
    // The pulls of what the firm's other devices sent, every 30 s besides the tick's.
    std::function<QCoro::Task<>()> reception;
    // After a clean pass: the server baseline re-anchoring, then the server stock cache realignment.
    std::function<QCoro::Task<>(QString idm, QString idsuc)> reancrerBaseline;
    std::function<QCoro::Task<>(QString idm, QString idsuc)> realignerCacheStock;
    // The device's daily reminders: rows not sent, the morning stock text, the evening takings text.
    std::function<void(int)> alertesPending;
    std::function<void(QString)> alerteMatin;
    std::function<void(QString)> alerteRecettes;
    // Sends the queued product edits to the other branches; gives how many went.
    std::function<QCoro::Task<int>()> viderPropagation;
    // The bulk import of a period (its progress shows in the import banner).
    std::function<void(QDate debut, QDate fin)> importerManuel;
    // The initial-import offer over the root window, for the branch name: true when accepted.
    // Unset while no window can show it.
    std::function<QCoro::Task<bool>(QString nomSuccursale)> offreImportInitial;
  };
  Crochets& crochets() { return _crochets; }

  // The branch import's progress, absent outside an import (and a while after its end); listen to
  // importProgressChange.
  const std::optional<ImportProgress>& importProgress() const { return _importProgress; }
  void setImportProgress(std::optional<ImportProgress> p);
  // Set while an import runs: the badge then stays hidden.
  void setImportEnCours(bool enCours);
  // The initial-import badge is offered while the branch has neither data nor a completed import,
  // and sending may run. Failures are logged and hide it.
  QCoro::Task<> evaluerImportInitial(PreferencesStore* prefs = nullptr);
  static bool _aDonneesSuccursale(Executor& db, const QString& idm, const QString& idsuc);
  static bool _aDonneesLocales(Executor& db, const QString& idm) { return _aDonneesSuccursale(db, idm, {}); }
  void _afficherBadgeImport(bool visible);
  void masquerBadgeImport() { _afficherBadgeImport(false); }
  bool badgeImport() const { return _badgeImport; }

  // The offer, then the initial import when it is accepted; failures are logged.
  QCoro::Task<> ouvrirFeuilleImportInitial();
  // The whole history of the branch, in the background: true when every step succeeded. Refused
  // (false) while another import runs.
  QCoro::Task<bool> lancerImportInitial();
  // After a sign-in: the initial import by itself when this device never completed one for the firm
  // and holds none of its rows, or when such a first download was cut short; then the pulls take
  // over.
  QCoro::Task<> importPremiereConnexion();
  // One period, in the background; ignored while another import runs.
  QCoro::Task<> importerManuel(QDateTime debut, QDateTime fin);
  bool importEnCours() const { return _importEnCours; }
  // Whether the progress banner is wanted over the window; listen to bandeauImportChange.
  void _montrerBandeauImport();
  void _retirerBandeauImport();
  bool bandeauImport() const { return _bandeauImport; }

  // Logs "[AutoSync yyyy-MM-dd HH:mm:ss] " + message.
  static void log(const QString& message);

  // Forgets the state of the run (timers, back-off, pause, prepared tables) and listens to the
  // database's write notices again: for a replaced database file, and for tests.
  void reinitialiser();

  bool estDemarre() const { return _demarre; }
  bool passeEnCours() const { return _passeEnCours; }
  int passesLancees() const { return _passes; }  // syncNow calls
  bool relancePrevue() const;                    // a re-run asked for during a pass is waiting
  int echecs() const { return _echecs; }
  const QDateTime& dernierEchec() const { return _dernierEchec; }
  const QDateTime& finBackoff() const { return _finBackoff; }
  // Rows wait for the link: the next answer of the server (a reception, any screen's call) pushes them,
  // whatever the back-off.
  bool lienAttendu() const { return _lienAttendu; }
  void serveurRepond();

 Q_SIGNALS:
  void statusChange();
  void quarantaineChangee(int n);
  void importProgressChange();
  void badgeImportChange(bool visible);
  // Every request to show the badge, changed or not: a window that could not take it may now.
  void badgeImportDemande();
  void bandeauImportChange(bool visible);

 private:
  AutoSyncService();
  ~AutoSyncService() override;
  void publier(const SyncStatus::Changements& c);
  void _echec();
  void lancerTick();
  QString _lireBuild();
  QCoro::Task<> passe(QString idm, QString idsuc, QString secteur, quint64 generation);
  QCoro::Task<> fermerPasse(quint64 generation);
  QCoro::Task<> attendreFinDePasse();
  int recompterQuarantaine(Executor& db);
  bool aBrancheCol(const QString& table) const { return _brancheCol.value(table, true); }
  void appliquerReponse(Executor& db, const FicheSync& entree, const QString& t, const QString& col,
                        const auto_sync_detail::LotEnVol& envoi, const QJsonObject& reponse,
                        ResultatEnvoiTable& total);

  Minuterie* _timerTick = nullptr;
  Minuterie* _timerEcriture = nullptr;
  Minuterie* _timerKick = nullptr;
  Minuterie* _timerRelance = nullptr;
  Minuterie* _timerDemarrage = nullptr;
  Minuterie* _timerReparation = nullptr;
  Minuterie* _timerReception = nullptr;
  Minuterie* _timerRetour = nullptr;  // the pass of the link's return

  SyncStatus _status;
  bool _demarre = false;
  bool _passeEnCours = false;
  bool _relanceDemandee = false;
  bool _arretDemande = false;
  bool _lienAttendu = false;
  int _echecs = 0;
  int _passes = 0;
  // Moved by reinitialiser(): a pass begun before it stops at its next table and leaves the new
  // run's state alone, so that it never sends a replaced file's rows nor ends a later pass.
  quint64 _generation = 0;
  QDateTime _finBackoff;
  QDateTime _dernierEchec;
  QDateTime _dernierRetour;

  QSet<QString> _tablesPretes;
  QSet<QString> _tablesManquantes;
  QHash<QString, bool> _brancheCol;
  Crochets _crochets;
  std::optional<ImportProgress> _importProgress;
  bool _importEnCours = false;
  bool _badgeImport = false;
  bool _bandeauImport = false;
  // The clean-up after a run's end; a new run cancels it, else it would take the new run's banner.
  Minuterie* _timerFinImport = nullptr;
  void _finirImportApres(int msReels, bool reevaluer);
  void _publierFinImport(const QString& message);
  // Batches are read on one connection while the answers to those before are written on another.
  std::unique_ptr<TravailleurBase> _lecteur;
  std::unique_ptr<TravailleurBase> _travailleur;
  int _lotsEnVolPermis = 1;                      // batches sent before the oldest is answered
  std::unique_ptr<TravailleurBase> _reparateur;  // the start-up repair, off the UI thread
  QString _build = QStringLiteral("0");          // read once per run
};
