/*
 * Downloads a branch's data in bulk and keeps the badge that offers this, and the banner that
 * shows its progress, in step with the run. An import starts from an accepted offer, by itself
 * after a sign-in, or for a chosen period, and _importEnCours keeps these runs from overlapping. A
 * run publishes its steps, then an end message, and a timer clears both message and banner a few
 * seconds later. After an initial import that timer also judges the badge again. Completion is
 * remembered in the preferences, per branch and per firm, and later decisions read those marks.
 */
#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "sync/auto_sync_service.h"
#include "sync/dashboard_import_service.h"

namespace {
constexpr int kFinImportMs = 6000;
constexpr int kFinInjoignableMs = 5000;

// Built outside the coroutines: a lambda held in a coroutine frame has no linkage.
std::function<void(int, int, QString)> progressionImport(AutoSyncService* moteur) {
  // The raw pointer stays valid because the engine's single instance is not destroyed. Steps go
  // out with termine false; the end is announced separately by _publierFinImport.
  return [moteur](int i, int n, QString etape) {
    moteur->setImportProgress(ImportProgress{i, n, etape, false});
  };
}

// The separator keeps pairs apart: firm 1 with branch 23 gives "import_suc_1|23", firm 12 with
// branch 3 gives "import_suc_12|3".
QString cleMarqueImport(const QString& idm, const QString& idsuc) {
  return QStringLiteral("import_suc_") + idm + QStringLiteral("|") + idsuc;
}

// The firm whose first download at sign-in has not completed yet: kept over sign-out, so that the
// next sign-in tries again even though the rows a partial run brought make the base look filled.
const QString kImportInitialAttendu = QStringLiteral("import_initial_attendu");
}  // namespace

void AutoSyncService::setImportProgress(std::optional<ImportProgress> p) {
  _importProgress = std::move(p);
  Q_EMIT importProgressChange();
}

void AutoSyncService::setImportEnCours(bool enCours) { _importEnCours = enCours; }

// One row in one of the three tables is enough. An empty idsuc widens the question to the whole
// firm, which is how _aDonneesLocales uses it; an empty idm answers false without a query.
bool AutoSyncService::_aDonneesSuccursale(Executor& db, const QString& idm, const QString& idsuc) {
  if (idm.isEmpty()) return false;
  for (const char* table : {"produits", "ventes", "clients"}) {
    try {
      // A table name cannot be a bound parameter, so it is joined in from the fixed list above;
      // the identifiers are bound. The number of placeholders must follow the same idsuc test as
      // the argument list below.
      const QString sql = QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(table) +
                          (idsuc.isEmpty() ? QStringLiteral(" WHERE idm = ? LIMIT 1")
                                           : QStringLiteral(" WHERE idm = ? AND id_suc = ? LIMIT 1"));
      const QVariantList args = idsuc.isEmpty() ? QVariantList{idm} : QVariantList{idm, idsuc};
      if (!db.rawQuery(sql, args).isEmpty()) return true;
    } catch (const std::exception&) {
      // A table that cannot be read counts as empty.
    }
  }
  return false;
}

// Ends in _afficherBadgeImport on every path, so a running import, inactive sending or an error
// hides a badge shown earlier. The completed-import mark is tested before the database is opened,
// which spares the queries on a branch already imported.
QCoro::Task<> AutoSyncService::evaluerImportInitial(PreferencesStore* prefs) {
  PreferencesStore& p = prefs ? *prefs : PreferencesStore::instance();
  bool montrer = false;
  if (!_importEnCours) {
    try {
      const QString idm = p.getString(QStringLiteral("idm")).value_or(QString());
      const QString idsuc = p.getString(QStringLiteral("idsuc")).value_or(QString());
      const QString marque = cleMarqueImport(idm, idsuc);
      if (_actif(p) && !idm.isEmpty() && !p.valeur(marque).toBool()) {
        Executor* db = co_await DatabaseService::instance().database();
        montrer = !_aDonneesSuccursale(*db, idm, idsuc);
      }
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("[AutoSync/import] évaluation: ") + QString::fromUtf8(e.what());
      montrer = false;
    }
  }
  _afficherBadgeImport(montrer);
}

void AutoSyncService::_afficherBadgeImport(bool visible) {
  // Sent before the comparison below, so a repeated request still reaches a window although the
  // state does not change.
  if (visible) Q_EMIT badgeImportDemande();
  if (visible == _badgeImport) return;
  _badgeImport = visible;
  if (visible)
    qInfo().noquote() << QStringLiteral("[AutoSync/import] succursale sans données → badge import affiché");
  Q_EMIT badgeImportChange(visible);
}

void AutoSyncService::_montrerBandeauImport() {
  if (_bandeauImport) return;
  _bandeauImport = true;
  Q_EMIT bandeauImportChange(true);
}

void AutoSyncService::_retirerBandeauImport() {
  if (!_bandeauImport) return;
  _bandeauImport = false;
  Q_EMIT bandeauImportChange(false);
}

void AutoSyncService::_finirImportApres(int msReels, bool reevaluer) {
  _timerFinImport->arreter();
  // The callback of an earlier run is dropped first: connections add up, and one elapsed timer
  // would otherwise run both, with the older run's reevaluer as well.
  disconnect(_timerFinImport, nullptr, this, nullptr);
  connect(_timerFinImport, &Minuterie::ecoulee, this, [this, reevaluer] {
    setImportProgress(std::nullopt);
    _retirerBandeauImport();
    // After a partial or failed initial import the completion mark is missing, so this can bring
    // the badge back if the branch still has no rows.
    if (reevaluer) lancerTache(evaluerImportInitial(), QStringLiteral("[AutoSync/import] évaluation"));
  });
  _timerFinImport->demarrer(horloge::delaiMs(msReels));
}

void AutoSyncService::_publierFinImport(const QString& message) {
  // One step out of one reads as a full bar whatever the outcome; the message alone tells success
  // from failure.
  setImportProgress(ImportProgress{1, 1, message, true});
}

QCoro::Task<> AutoSyncService::ouvrirFeuilleImportInitial() {
  if (!_crochets.offreImportInitial) co_return;
  const PreferencesStore& p = PreferencesStore::instance();
  QString nom = p.texte(QStringLiteral("nomsuccursale"));
  // A branch without a stored name is offered under its identifier.
  if (nom.isEmpty()) nom = p.texte(QStringLiteral("idsuc"));
  const bool accepte = co_await _crochets.offreImportInitial(nom);
  if (!accepte) co_return;
  try {
    co_await lancerImportInitial();
  } catch (...) {
    log(QStringLiteral("import initial: ") + texteErreurCourante(std::current_exception()));
  }
}

QCoro::Task<bool> AutoSyncService::lancerImportInitial() {
  if (_importEnCours) {
    qInfo().noquote() << QStringLiteral("[AutoSync/import] déjà en cours → ignore");
    co_return false;
  }
  PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  if (idm.isEmpty()) co_return false;
  // Taken before the probe, so that a second run asked for meanwhile is refused.
  _importEnCours = true;
  // The clean-up of a previous run may still be pending and would wipe this run's progress.
  _timerFinImport->arreter();
  _afficherBadgeImport(false);
  if (!co_await _ping()) {
    // Lowered before the timer is armed: evaluerImportInitial hides the badge for as long as an
    // import counts as running.
    _importEnCours = false;
    _publierFinImport(QStringLiteral("Serveur injoignable — vérifiez la connexion."));
    _montrerBandeauImport();
    _finirImportApres(kFinInjoignableMs, true);
    co_return false;
  }
  qInfo().noquote() << QStringLiteral("[AutoSync/import] LANCEMENT EXPLICITE de l'import initial idm=") +
                           idm + QStringLiteral(" idsuc=") + idsuc;
  setImportProgress(ImportProgress{0, 0, QStringLiteral("Préparation…"), false});
  _montrerBandeauImport();
  const QDateTime debut = horloge::maintenant();
  bool ok = false;
  try {
    auto moteurImport = DashboardImportService::creer();
    // The period asked for runs from 1 January 2020 at midnight to now.
    ok = co_await moteurImport->importAllSilencieux(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                    horloge::maintenant(), progressionImport(this),
                                                    p.texte(QStringLiteral("secteur")));
    // Started without waiting, so the recount of rows to send delays neither the marks nor the end
    // message.
    lancerTache(refreshCounts(), QStringLiteral("[AutoSync] refreshCounts"));
    const QString duree = QString::number(debut.secsTo(horloge::maintenant()));
    if (ok) {
      // The three entries belong together: the branch mark silences the badge, import_initial_fait
      // stops the sign-in import for this firm, and the awaited entry has served its purpose. A
      // partial run writes none of them.
      p.ecrireEnLot([&] {
        p.setBool(cleMarqueImport(idm, idsuc), true);
        p.setString(QStringLiteral("import_initial_fait"), idm);
        p.remove(kImportInitialAttendu);
      });
      log(QStringLiteral("import initial OK en ") + duree + QStringLiteral("s (idsuc=") + idsuc +
          QStringLiteral(")"));
      _publierFinImport(QStringLiteral("Toutes vos données sont bien là."));
    } else {
      log(QStringLiteral("import initial PARTIEL en ") + duree + QStringLiteral("s (idsuc=") + idsuc +
          QStringLiteral(")"));
      _publierFinImport(QStringLiteral("Import incomplet — relancez depuis le badge."));
    }
  } catch (...) {
    log(QStringLiteral("import initial: ") + texteErreurCourante(std::current_exception()));
    // An exception leaves no end message: the progress goes at once, while the banner is withdrawn
    // by the timer below.
    setImportProgress(std::nullopt);
    ok = false;
  }
  _importEnCours = false;
  _finirImportApres(kFinImportMs, true);
  co_return ok;
}

QCoro::Task<> AutoSyncService::importPremiereConnexion() {
  PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  // _actif comes first and requires an idm, so an absent import_initial_fait can never equal an
  // empty firm here.
  if (!_actif(p) || p.texte(QStringLiteral("import_initial_fait")) == idm ||
      p.valeur(cleMarqueImport(idm, idsuc)).toBool())
    co_return;
  // A device that already holds the firm's rows was not just handed over: the badge offers it instead.
  if (p.texte(kImportInitialAttendu) != idm) {
    Executor* db = co_await DatabaseService::instance().database();
    if (_aDonneesLocales(*db, idm)) co_return;
    // Written before the download starts. If the run is cut after bringing some rows, the next
    // sign-in finds this entry equal to idm, skips the test for local rows and downloads again.
    p.setString(kImportInitialAttendu, idm);
  }
  co_await lancerImportInitial();
  // Runs whatever the import returned, so the regular ticks start even after a failed download.
  kick();
}

// Unlike the initial import, this sends no probe, writes no completion mark and leaves the badge
// alone at its end. The dates are taken by value because the coroutine outlives the call that
// started it.
QCoro::Task<> AutoSyncService::importerManuel(QDateTime debut, QDateTime fin) {
  if (_importEnCours) co_return;
  _importEnCours = true;
  _timerFinImport->arreter();
  setImportProgress(ImportProgress{0, 0, QStringLiteral("Préparation…"), false});
  _montrerBandeauImport();
  const QDateTime depart = horloge::maintenant();
  try {
    auto moteurImport = DashboardImportService::creer();
    const bool ok = co_await moteurImport->importAllSilencieux(
        debut, fin, progressionImport(this), PreferencesStore::instance().texte(QStringLiteral("secteur")));
    lancerTache(refreshCounts(), QStringLiteral("[AutoSync] refreshCounts"));
    log(QStringLiteral("import manuel ") + (ok ? QStringLiteral("OK") : QStringLiteral("partiel")) +
        QStringLiteral(" en ") + QString::number(depart.secsTo(horloge::maintenant())) + QStringLiteral("s"));
    _publierFinImport(ok ? QStringLiteral("Import terminé.")
                         : QStringLiteral("Import partiel — reprise auto."));
  } catch (...) {
    log(QStringLiteral("import manuel: ") + texteErreurCourante(std::current_exception()));
    setImportProgress(std::nullopt);
  }
  _importEnCours = false;
  _finirImportApres(kFinImportMs, false);
}
