/*
 * Decides when local rows are pushed to the server and runs the pass that pushes them, table after
 * table. Timers, local writes and server answers all lead to syncNow, which refuses or postpones a
 * pass while another runs, sending is paused, the device's settings forbid it or a back-off is in
 * force. An admitted pass probes the server, sends the sector's tables through _syncTable,
 * publishes its progress in _status and is closed by fermerPasse. _passeEnCours holds the single
 * place for a pass, and _generation separates a pass begun before reinitialiser from the state
 * that follows it.
 */
#include "sync/auto_sync_service.h"

#include <qcoro/qcorosignal.h>
#include <QDebug>
#include <algorithm>

#include "core/avis_ecriture.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/fin_processus.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "core/travailleur_base.h"

namespace {
constexpr int kTickMs = 600000;
constexpr int kCourtMs = 2000;  // write debounce, kick and re-run
constexpr int kPremierTickMs = 10000;
constexpr int kReparationMs = 14000;
// What another device wrote is here within half a minute, not at the ten-minute tick.
constexpr int kReceptionMs = 30000;
constexpr qint64 kEffacementBackoffMs = 30000;
constexpr int kPingMs = 5000;
// Scaled-down delays never shorten the probe below this: a busy machine must still reach a nearby server.
constexpr int kPingPlancherMs = 1000;
constexpr int kPauseAttenteMaxMs = 60000;

// Pauses still open. It is a count because pauses can overlap: sending resumes when the last one
// is released.
int pausesEnvoi = 0;

// The link itself failed, not the server's judgement of a batch.
bool coupure(std::exception_ptr e) {
  // Rethrowing is how the type held by an exception_ptr is reached. Other server errors and
  // foreign exceptions count as no cut, so they do not arm the push on the link's return.
  try {
    std::rethrow_exception(e);
  } catch (const ErreurServeur& s) {
    return s.echec() == EchecServeur::PasDeConnexion || s.echec() == EchecServeur::DelaiDepasse;
  } catch (...) {
    return false;
  }
}

QString texteResultatTable(const ResultatEnvoiTable& r) {
  // Refusals take precedence: 3 accepted and 2 refused give "3 envoyé(s), 2 rejeté(s)". The last
  // text is compared literally in passe to keep idle tables out of the log, so both places must
  // change together.
  if (r.rejetes >= 1) return QStringLiteral("%1 envoyé(s), %2 rejeté(s)").arg(r.acked).arg(r.rejetes);
  if (r.acked >= 1) return QStringLiteral("%1 envoyé(s)").arg(r.acked);
  return QStringLiteral("À jour");
}
}  // namespace

// Defined here because the header only declares TravailleurBase, and unique_ptr needs the complete
// type to delete it.
AutoSyncService::~AutoSyncService() = default;

AutoSyncService& AutoSyncService::instance() {
  // Allocated once and not deleted, so timers and callbacks that captured the engine keep a valid
  // pointer until the process ends.
  static AutoSyncService* s = new AutoSyncService;
  return *s;
}

AutoSyncService::AutoSyncService()
    : _lecteur(std::make_unique<TravailleurBase>(TravailleurBase::Avis::aucun)),
      _travailleur(std::make_unique<TravailleurBase>(TravailleurBase::Avis::aucun)),
      _reparateur(std::make_unique<TravailleurBase>()) {
  _timerTick = new Minuterie(this);
  _timerTick->setRepetee(true);
  connect(_timerTick, &Minuterie::ecoulee, this, [this] { lancerTick(); });
  _timerEcriture = new Minuterie(this);
  connect(_timerEcriture, &Minuterie::ecoulee, this,
          [this] { lancerTache(syncNow(), QStringLiteral("[AutoSync] syncNow")); });
  _timerKick = new Minuterie(this);
  connect(_timerKick, &Minuterie::ecoulee, this, [this] { lancerTick(); });
  _timerRelance = new Minuterie(this);
  connect(_timerRelance, &Minuterie::ecoulee, this,
          [this] { lancerTache(syncNow(), QStringLiteral("[AutoSync] syncNow")); });
  _timerDemarrage = new Minuterie(this);
  connect(_timerDemarrage, &Minuterie::ecoulee, this, [this] {
    // The start-up work is launched, not awaited: the first tick follows at once and both may
    // progress together.
    lancerTache(_crochets.demarrage ? _crochets.demarrage() : refreshCounts(),
                QStringLiteral("[AutoSync] refreshCounts"));
    lancerTick();
  });
  _timerFinImport = new Minuterie(this);
  _timerReception = new Minuterie(this);
  _timerReception->setRepetee(true);
  connect(_timerReception, &Minuterie::ecoulee, this, [this] {
    if (_crochets.reception) lancerTache(_crochets.reception(), QStringLiteral("[AutoSync] réception"));
  });
  _timerRetour = new Minuterie(this);
  connect(_timerRetour, &Minuterie::ecoulee, this,
          [this] { lancerTache(syncNow({.retour = true}), QStringLiteral("[AutoSync] syncNow")); });
  _timerReparation = new Minuterie(this);
  connect(_timerReparation, &Minuterie::ecoulee, this, [this] {
    if (_crochets.reparationDemarrage)
      lancerTache(_crochets.reparationDemarrage(), QStringLiteral("[AutoSync] réparation"));
  });
  DatabaseService::instance().setNotifieurEcriture([this](const QString& table) { notifyWrite(table); });
  connect(&AvisEcriture::instance(), &AvisEcriture::ecriture, this, &AutoSyncService::notifyWrite);
  serveurClientSuivi::surReponse([this] { serveurRepond(); });
  // At shutdown no timer may start new work, and a pass under way sends no further table once it
  // sees the flag.
  finProcessus::surArret([this] {
    for (Minuterie* t : {_timerTick, _timerEcriture, _timerKick, _timerRelance, _timerDemarrage,
                         _timerReparation, _timerFinImport, _timerReception, _timerRetour})
      t->arreter();
    _arretDemande = true;
  });
}

// Order matters at the top: the generation moves first, so a suspended pass that resumes later
// sees it is outdated and leaves the cleared fields alone. The hooks are cleared too and must be
// set again, otherwise a tick falls back to a plain push pass.
void AutoSyncService::reinitialiser() {
  ++_generation;
  // A timer added to the class has to join this list and the one in the constructor, or it would
  // fire into the new run.
  for (Minuterie* t : {_timerTick, _timerEcriture, _timerKick, _timerRelance, _timerDemarrage,
                       _timerReparation, _timerFinImport, _timerReception, _timerRetour})
    t->arreter();
  _status = SyncStatus();
  _demarre = _passeEnCours = _relanceDemandee = _arretDemande = _lienAttendu = false;
  _echecs = 0;
  _finBackoff = _dernierEchec = _dernierRetour = QDateTime();
  // An import's end is cleared by a timer stopped above: its banner would stay up for good.
  _importProgress.reset();
  _importEnCours = _badgeImport = _bandeauImport = false;
  _tablesPretes.clear();
  _tablesManquantes.clear();
  _brancheCol.clear();
  _crochets = Crochets();
  _lecteur->fermer();
  _travailleur->fermer();
  _reparateur->fermer();
  _build = QStringLiteral("0");
  _lotsEnVolPermis = 1;
  pausesEnvoi = 0;
  DatabaseService::instance().setNotifieurEcriture([this](const QString& table) { notifyWrite(table); });
  // The constructor's connection survives a reset; without the unique flag each write notice would
  // then arrive twice.
  connect(&AvisEcriture::instance(), &AvisEcriture::ecriture, this, &AutoSyncService::notifyWrite,
          Qt::UniqueConnection);
  serveurClientSuivi::surReponse([this] { serveurRepond(); });
}

void AutoSyncService::serveurRepond() {
  if (!_lienAttendu || _passeEnCours) return;
  // Once a period at most: a server whose probe fails while its other routes answer must not make
  // every answer a pass.
  const QDateTime maintenant = horloge::maintenant();
  if (_dernierRetour.isValid() && _dernierRetour.msecsTo(maintenant) < kReceptionMs) return;
  _dernierRetour = maintenant;
  // Disarmed here and armed again by a failed probe or a cut during a table, so one loss of the
  // link does not lead to a pass per answer.
  _lienAttendu = false;
  log(QStringLiteral("serveur de nouveau joignable → envoi de ce qui attend"));
  // What waited goes now, not when the back-off or the tick says; the pass resets the back-off.
  _timerRetour->demarrer(0);
}

void AutoSyncService::log(const QString& message) {
  qInfo().noquote() << QStringLiteral("[AutoSync ") +
                           horloge::maintenant().toString(formatsDate::kMomentStocke) + QStringLiteral("] ") +
                           message;
}

void AutoSyncService::publier(const SyncStatus::Changements& c) {
  _status = _status.copyWith(c);
  Q_EMIT statusChange();
}

void AutoSyncService::lancerTick() {
  // The hook replaces the plain pass; whoever sets it has to call syncNow itself if rows are to be
  // pushed.
  if (_crochets.tick)
    lancerTache(_crochets.tick(), QStringLiteral("[AutoSync] tick"));
  else
    lancerTache(syncNow(), QStringLiteral("[AutoSync] syncNow"));
}

void AutoSyncService::start() {
  if (_demarre) return;
  _demarre = true;
  _timerTick->demarrer(horloge::delaiMs(kTickMs));
  _timerDemarrage->demarrer(horloge::delaiMs(kPremierTickMs));
  _timerReparation->demarrer(horloge::delaiMs(kReparationMs));
  _timerReception->demarrer(horloge::delaiMs(kReceptionMs));
}

// Also starts an engine not yet started, so callers need not know its state.
void AutoSyncService::kick() {
  start();
  // The kick's tick pushes too: a write just before it needs no pass of its own.
  _timerEcriture->arreter();
  _timerKick->demarrer(horloge::delaiMs(kCourtMs));
}

void AutoSyncService::notifyWrite(const QString& table) {
  if (!table.isNull() && !registreSync::contient(table)) return;
  // A local write lifts the back-off, except within 30 s of the last failure. With a failure at
  // 12:00:00, a write at 12:00:10 leaves the wait in place and one at 12:00:40 ends it.
  if (!_dernierEchec.isValid() || _dernierEchec.msecsTo(horloge::maintenant()) >= kEffacementBackoffMs)
    _finBackoff = QDateTime();
  // The pending kick will push this write as well.
  if (_timerKick->active()) return;
  // Restarted by each write, so a burst gives one pass: writes at 0 s and 1.5 s lead to a push at
  // about 3.5 s.
  _timerEcriture->demarrer(horloge::delaiMs(kCourtMs));
}

// The two settings fail in opposite directions: a value of internet_only other than "non" stops
// sending, while a value of auto_sync_active other than "non" allows it. With neither stored, a
// known firm is enough.
bool AutoSyncService::_actif(const PreferencesStore& p) {
  return p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("non") &&
         p.texte(QStringLiteral("auto_sync_active"), QStringLiteral("oui")) != QLatin1String("non") &&
         !p.texte(QStringLiteral("idm")).isEmpty();
}

QCoro::Task<bool> AutoSyncService::_ping() {
  try {
    const ReponseServeur r = co_await ServeurClient::instance().get(
        QStringLiteral("/meruva/mob/ping.php"), {}, std::max(horloge::delaiMs(kPingMs), kPingPlancherMs));
    // Both the status and the body count, so a 200 page without "ok" is taken as unreachable.
    // Exceptions become false as well, and callers need no handler.
    co_return r.statutHttp == 200 && r.corps.contains("ok");
  } catch (...) {
    co_return false;
  }
}

void AutoSyncService::_echec() {
  _dernierEchec = horloge::maintenant();
  // Successive failures wait 1, 2, 4, 8 then 16 minutes; the counter stops at 5, so later ones
  // stay at 16.
  _echecs = std::min(_echecs + 1, 5);
  const int minutes = std::min(1 << (_echecs - 1), 30);
  _finBackoff = _dernierEchec.addSecs(qint64(minutes) * 60);
}

QCoro::Task<> AutoSyncService::syncNow(OptionsSync options) {
  ++_passes;
  // An asked-for pass runs after the one under way: that one may have read its rows before the caller wrote
  // its own, and the caller takes the end of this call for "sent".
  if (options.force && pausesEnvoi == 0) co_await attendreFinDePasse();
  // Tested again after the wait, which may have ended on its time limit, or another waiting call
  // may have taken the place first. The request is then kept as a re-run.
  if (_passeEnCours || pausesEnvoi > 0) {
    _relanceDemandee = true;
    co_return;
  }
  // Taken with no suspension since the test above, so two calls cannot both pass it. Each early
  // return below must give it back, or no later pass could start.
  _passeEnCours = true;
  const quint64 generation = _generation;
  PreferencesStore& prefs = PreferencesStore::instance();
  try {
    if (!prefs.estOuvert()) prefs.ouvrir();
  } catch (...) {
    _passeEnCours = false;
    log(QStringLiteral("syncNow: préférences indisponibles → ") +
        texteErreurCourante(std::current_exception()));
    co_return;
  }
  if (!options.ignoreMode && !_actif(prefs)) {
    log(QStringLiteral(
            "syncNow: NE DOIT PAS s'exécuter → internet_only=%1 (attendu non), auto_sync_active=%2 "
            "(ne doit pas être non), idm=%3")
            .arg(prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non")),
                 prefs.texte(QStringLiteral("auto_sync_active"), QStringLiteral("oui")),
                 prefs.texte(QStringLiteral("idm"))));
    _passeEnCours = false;
    co_return;
  }
  if (!options.force && !options.retour && _finBackoff.isValid() && horloge::maintenant() < _finBackoff) {
    log(QStringLiteral("syncNow: backoff actif jusqu'à %1 (échecs=%2) → report")
            .arg(_finBackoff.toString(formatsDate::kMomentStocke))
            .arg(_echecs));
    _passeEnCours = false;
    co_return;
  }
  // Requests made before this point are covered by the pass about to read the rows; those made
  // during it raise the flag again.
  _relanceDemandee = false;
  _arretDemande = false;
  publier({.running = true});
  std::exception_ptr erreur;
  try {
    co_await passe(prefs.texte(QStringLiteral("idm")), prefs.texte(QStringLiteral("idsuc")),
                   prefs.texte(QStringLiteral("secteur")), generation);
  } catch (...) {
    // Held until fermerPasse has run: a co_await is not allowed inside a catch block, and the
    // engine must be idle before the caller sees the error.
    erreur = std::current_exception();
  }
  co_await fermerPasse(generation);
  if (erreur) std::rethrow_exception(erreur);
}

// The strings are taken by value because the coroutine reads them after suspensions. The
// generation is compared again after waits, since reinitialiser can run during any of them.
QCoro::Task<> AutoSyncService::passe(QString idm, QString idsuc, QString secteur, quint64 generation) {
  const bool joignable = co_await _ping();
  if (generation != _generation) co_return;
  log(QStringLiteral("syncNow: présence internet = ") +
      (joignable ? QStringLiteral("OUI (serveur joignable)") : QStringLiteral("NON (serveur injoignable)")));
  if (!joignable) {
    _echec();
    _lienAttendu = true;
    co_return;
  }
  _lienAttendu = false;
  QMap<QString, QString> erreurs;
  QMap<QString, QString> resume;
  QStringList resumeLog;  // registry order
  bool envoye = false;
  for (const FicheSync& entree : registreSync::pourSecteur(secteur)) {
    if (generation != _generation) co_return;
    if (_arretDemande) {
      // The loop goes on instead of breaking so that each remaining table is shown as cancelled in
      // the summary.
      resume.insert(entree.label, QStringLiteral("Annulé"));
      resumeLog << entree.label + QStringLiteral(": Annulé");
      continue;
    }
    publier({.tableEnCours = entree.label, .resumeParTable = resume});
    QString issue;
    // Caught per table: one that fails does not keep the following ones from being sent.
    try {
      const ResultatEnvoiTable r = co_await _syncTable(entree, idm, idsuc);
      issue = texteResultatTable(r);
      if (r.rejetes >= 1)
        erreurs.insert(entree.table, QStringLiteral("%1 ligne(s) rejetée(s)").arg(r.rejetes));
      if (r.acked >= 1) envoye = true;
    } catch (...) {
      const QString texte = texteErreurCourante(std::current_exception());
      erreurs.insert(entree.table, texte);
      issue = QStringLiteral("Erreur : ") + texte;
      log(entree.table + QStringLiteral(": ") + texte);
      _dernierEchec = horloge::maintenant();
      if (coupure(std::current_exception())) _lienAttendu = true;
    }
    resume.insert(entree.label, issue);
    // The status keeps all tables, the log line only those where something happened.
    if (issue != QStringLiteral("À jour")) resumeLog << entree.label + QStringLiteral(": ") + issue;
  }
  if (generation != _generation) co_return;
  publier({.clearTableEnCours = true, .resumeParTable = resume});

  // The back-off follows the probe, not the tables: their errors are published in erreursParTable
  // and do not lengthen the next wait.
  _echecs = 0;
  _finBackoff = QDateTime();
  const qint64 finMs = horloge::epochMs();
  PreferencesStore::instance().setInt(QStringLiteral("auto_sync_last_ok_ms"), finMs);
  publier({.erreursParTable = erreurs, .lastOkMs = finMs});

  QString ligne = QStringLiteral("passe terminée · ") +
                  (erreurs.isEmpty() ? QStringLiteral("sans erreur")
                                     : QStringLiteral("%1 table(s) en erreur").arg(erreurs.size()));
  ligne += resumeLog.isEmpty() ? QStringLiteral(" · rien à envoyer (tout à jour)")
                               : QStringLiteral(" · ") + resumeLog.join(QStringLiteral(" | "));
  log(ligne);
  if (envoye) log(QStringLiteral("passe terminée (envois effectués)"));

  // These run while the pass still holds its place, so no other push overlaps them. An exception
  // from the first skips the second and reaches the caller of syncNow.
  if (erreurs.isEmpty() && !_arretDemande) {
    if (_crochets.reancrerBaseline) co_await _crochets.reancrerBaseline(idm, idsuc);
    if (_crochets.realignerCacheStock) co_await _crochets.realignerCacheStock(idm, idsuc);
  }
}

QCoro::Task<> AutoSyncService::fermerPasse(quint64 generation) {
  // An outdated pass must not free the place, which may by now belong to a pass of the new run.
  if (generation != _generation) co_return;
  // Cleared before publishing, because attendreFinDePasse tests it when statusChange arrives.
  _passeEnCours = false;
  publier({.running = false});
  co_await refreshCounts();
  if (_relanceDemandee) {
    _relanceDemandee = false;
    // Goes through a timer rather than a direct call, so the re-run starts after this pass has
    // returned and can take in writes made close together.
    _timerRelance->demarrer(horloge::delaiMs(kCourtMs));
  }
}

QCoro::Task<> AutoSyncService::attendreFinDePasse() {
  if (!_passeEnCours) co_return;
  // Woken as soon as the pass ends, or after a minute whatever it does.
  Minuterie reveil;
  // The local timer is also the connection's context, so Qt drops the connection when the timer
  // goes out of scope and the captured reference cannot outlive it.
  connect(this, &AutoSyncService::statusChange, &reveil, [this, &reveil] {
    if (!_passeEnCours) reveil.demarrer(0);
  });
  reveil.demarrer(horloge::delaiMs(kPauseAttenteMaxMs));
  co_await qCoro(&reveil, &Minuterie::ecoulee);
}

QCoro::Task<> AutoSyncService::pauserEnvoi() {
  // Raised before waiting, so no new pass can slip in once the current one ends. The wait is
  // bounded: after a minute the caller continues even if the pass still runs.
  ++pausesEnvoi;
  co_await instance().attendreFinDePasse();
}

void AutoSyncService::reprendreEnvoi() {
  if (pausesEnvoi <= 0) return;
  // Two pauses need two releases; the last one kicks the engine to send what was written
  // meanwhile. A release without a pause is ignored above.
  if (--pausesEnvoi == 0) instance().kick();
}

// Takes effect between tables: the one being sent is finished first. The next admitted pass clears
// the request.
void AutoSyncService::demanderArret() { _arretDemande = true; }

bool AutoSyncService::relancePrevue() const { return _timerRelance->active(); }
