/*
 * Runs the periodic and start-up work of the automatic synchronisation. A tick takes one of two
 * paths by the internet_only preference: an all-online device pings the server, then refreshes its
 * local copy or offers to go offline, while a hybrid device awaits syncNow and then starts the
 * import, pull, reconciliation and propagation jobs without waiting for them. The reception path
 * does its pulls in sequence. The start-up repair runs its stock SQL on the _reparateur worker and
 * comes back with a BilanReparation that decides which server follow-up is started. brancherTick
 * must have run before these paths can be reached through the hooks in _crochets.
 */
#include <QPointer>
#include <QWidget>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "fidelite/fidelite_service.h"
#include "stock/stock_service.h"
#include "sync/auto_sync_service.h"
#include "sync/bascule_hors_ligne_dialog.h"
#include "sync/journal_pull_service.h"
#include "sync/mirror_service.h"
#include "sync/refs_pull_service.h"
#include "sync/stock_reconciliation_service.h"
#include "ui/avis.h"
#include "ui/navigateur.h"

namespace auto_sync_detail {
// What the worker part of the start-up repair did (named outside the file's anonymous namespace:
// a coroutine frame holds it).
struct BilanReparation {
  // The branches the repair goes through, without duplicates or empty names, the device's own
  // first when it has one.
  QStringList succursales;
  // The rows handed back by reparerReportsNegatifs; whether there are any picks the follow-up sent
  // to the server.
  Rows repares;
  int purges = 0;
  int supprimes = 0;
};
}  // namespace auto_sync_detail
using auto_sync_detail::BilanReparation;

namespace {
// Ten minutes (10 × 60 × 1000 ms) between two offers to go offline.
constexpr qint64 kIntervalleOffreMs = 600000;
constexpr int kDureeMessageBasculeMs = 6000;

// A device that never stored the preference counts as hybrid, since an absent value reads as
// "non".
QString internetOnlyTick(const PreferencesStore& p) {
  return p.getString(QStringLiteral("internet_only")).value_or(QStringLiteral("non"));
}

// Must be called from inside a catch block: it turns std::current_exception() into text, and
// outside a handler there is no exception to read.
void logJobTick(const QString& prefixe) {
  AutoSyncService::log(prefixe + texteErreurCourante(std::current_exception()));
}

// The tick's background jobs: each logs its own failure under its prefix and goes no further.
QCoro::Task<> tickImportInitial() {
  try {
    co_await AutoSyncService::instance().evaluerImportInitial();
  } catch (...) {
    logJobTick(QStringLiteral("import initial: "));
  }
}

// `periodique`: the reception timer's own pull, which no earlier pull holds back.
QCoro::Task<> tickPullJournal(bool periodique) {
  try {
    co_await JournalPullService::instance().pullDelta(false, true, periodique);
  } catch (...) {
    logJobTick(QStringLiteral("réception delta: "));
  }
}

QCoro::Task<> tickPullRefs(bool periodique) {
  try {
    co_await RefsPullService::instance().pull(periodique);
  } catch (...) {
    logJobTick(QStringLiteral("réception références: "));
  }
}

QCoro::Task<> tickReconciliation() {
  try {
    const bool fini = co_await StockReconciliationService::reconcilier();
    // The flag is cleared after a finished run and not before: when the server is out of reach, or
    // the run throws, stock_rebase_requis stays true and a later hybrid tick starts the job again.
    if (fini) {
      PreferencesStore::instance().setBool(QStringLiteral("stock_rebase_requis"), false);
      AutoSyncService::log(QStringLiteral("réconciliation stock : ") +
                           StockReconciliationService::dernierMessage());
    } else {
      AutoSyncService::log(QStringLiteral("réconciliation stock : reportée (serveur injoignable)"));
    }
  } catch (...) {
    logJobTick(QStringLiteral("réconciliation stock: "));
  }
}

QCoro::Task<> tickPropagation() {
  try {
    auto& crochets = AutoSyncService::instance().crochets();
    // The hook is optional; with none set the job ends without doing anything.
    if (crochets.viderPropagation) co_await crochets.viderPropagation();
  } catch (...) {
    logJobTick(QStringLiteral("propagation produits: "));
  }
}

// Runs on the repair worker with that worker's connection. The negative reports are corrected once
// for the firm, then the branches are repaired one by one. An error rolls back the branch at hand
// and goes on to the caller: with branches A, B and C and a failure in B, A stays committed and C
// is not reached.
BilanReparation reparerStockSurFil(ConnexionSqlite& c, const QString& idm, const QString& idsuc) {
  BilanReparation b;
  b.succursales << idsuc;
  for (const Row& r :
       c.rawQuery(QStringLiteral(
                      "SELECT DISTINCT id_suc FROM produits WHERE idm = ? AND COALESCE(id_suc, '') <> ''"),
                  {idm})) {
    const QString suc = r.value(QStringLiteral("id_suc")).toString();
    if (!b.succursales.contains(suc)) b.succursales << suc;
  }
  // idsuc was put in first whatever it held; when empty it is taken out here, so that no
  // transaction runs for a nameless branch.
  b.succursales.removeAll(QString());
  b.repares = StockService::reparerReportsNegatifs(c, idm);
  for (const QString& suc : b.succursales) {
    // One branch per transaction, so that the screens' writes wait at most one branch.
    c.commencer();
    try {
      b.purges += StockService::purgerPaniersFantomes(c, suc, idm);
      b.supprimes += StockService::supprimerReportsPosterieurs(c, suc, idm);
      StockService::recalculerToutDepuisJournal(c, suc, idm);
      c.valider();
    } catch (...) {
      c.annuler();
      throw;
    }
  }
  return b;
}

int rattacherLignesBanque(ConnexionSqlite& c, const QString& idm) {
  // The exchange desk's bank rows, whose branch older versions left empty.
  const proprietaires::Portee change(proprietaires::Proprietaire::change);
  // etat goes to 'no', the state of a row still to send. The test on an empty id_suc makes the
  // statement repeatable: rows already attached no longer match, and the count returned is then 0.
  return c.rawUpdate(
      QStringLiteral("UPDATE caisse_change SET id_suc = '__BANQUE__', etat = 'no' WHERE idm = ? "
                     "AND caissier_iu = '__BANQUE__' AND COALESCE(id_suc, '') = ''"),
      {idm});
}
}  // namespace

QCoro::Task<> AutoSyncService::_tick() {
  PreferencesStore& p = PreferencesStore::instance();
  if (!p.estOuvert()) p.ouvrir();
  const bool enLigne = internetOnlyTick(p) == QLatin1String("oui");
  log(QStringLiteral("_tick déclenché · mode=") +
      (enLigne ? QStringLiteral("100% en ligne") : QStringLiteral("hybride")) + QStringLiteral(" · idm=") +
      p.texte(QStringLiteral("idm")) + QStringLiteral(" · idsuc=") + p.texte(QStringLiteral("idsuc")));
  if (enLigne) {
    co_await _tickEnLigne(&p);
    co_return;
  }
  // syncNow has finished or failed before the jobs below start. Its failure is logged and does not
  // hold them back.
  try {
    co_await syncNow();
  } catch (...) {
    log(QStringLiteral("syncNow: ") + texteErreurCourante(std::current_exception()));
  }
  // None of these tasks is awaited: the tick ends while they may still be running, and they can
  // overlap. Their wrappers catch their own failures, so one cannot stop another.
  lancerTache(tickImportInitial(), QStringLiteral("[AutoSync] tick"));
  lancerTache(tickPullJournal(false), QStringLiteral("[AutoSync] tick"));
  lancerTache(tickPullRefs(false), QStringLiteral("[AutoSync] tick"));
  if (p.getBool(QStringLiteral("stock_rebase_requis")).value_or(false))
    lancerTache(tickReconciliation(), QStringLiteral("[AutoSync] tick"));
  lancerTache(tickPropagation(), QStringLiteral("[AutoSync] tick"));
}

QCoro::Task<> AutoSyncService::_reception() {
  PreferencesStore& p = PreferencesStore::instance();
  if (!p.estOuvert()) p.ouvrir();
  // An all-online device reads its rows from the server, but the firm's settings are kept here too.
  if (internetOnlyTick(p) == QLatin1String("oui")) {
    co_await RefsPullService::instance().reglagesSeuls();
    co_return;
  }
  if (!_actif(p)) co_return;
  // One after the other, unlike in the tick. tickPullJournal swallows its failure, so the
  // references are asked for even after a failed journal pull.
  co_await tickPullJournal(true);
  co_await tickPullRefs(true);
  // A pull resting after a failure asks nothing: the period still finds out whether the link is back.
  if (_lienAttendu && !_passeEnCours) co_await _ping();
}

QCoro::Task<> AutoSyncService::_tickEnLigne(PreferencesStore* prefs) {
  // Awaited apart: GCC 12 mishandles a co_await inside a condition.
  const bool joignable = co_await _ping();
  if (joignable) {
    // The mirror import is left to run by itself, while the stock cache is awaited before the
    // online tick ends.
    lancerTache(MirrorService::instance().importSilencieux(), QStringLiteral("[AutoSync] miroir"));
    co_await _reconcilierCacheServeur(prefs);
  } else {
    _proposerBasculeHorsLigne(prefs);
  }
}

void AutoSyncService::_proposerBasculeHorsLigne(PreferencesStore* prefs) {
  PreferencesStore& p = prefs ? *prefs : PreferencesStore::instance();
  const qint64 maintenant = horloge::epochMs();
  // With nothing stored, the last offer counts as time 0 and the first one goes through. After an
  // offer at 1,000,000 ms, a call at 1,599,999 returns here (599,999 < 600,000) and one at
  // 1,600,000 goes on.
  if (maintenant - p.getInt(QStringLiteral("mirror_prompt_ms")).value_or(0) < kIntervalleOffreMs) return;
  Navigateur* nav = Navigateur::racine();
  QWidget* ecran = nav ? nav->courant() : nullptr;
  if (!ecran || !ecran->isVisible()) return;
  // Stamped after the screen checks, so a tick without a visible screen does not use up the ten
  // minutes, and before the answer, so a user who stays online is not asked again until they have
  // passed.
  p.setInt(QStringLiteral("mirror_prompt_ms"), maintenant);
  ouvrirDialogueBasculeHorsLigne(ecran, [] {
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
    // The screen is looked up again because the user may answer long after the dialog opened. The
    // mode is switched even when no screen is visible; just the notice is dropped.
    Navigateur* n = Navigateur::racine();
    QWidget* courant = n ? n->courant() : nullptr;
    if (courant && courant->isVisible())
      Avis::info(
          QStringLiteral("Mode hors ligne activé : vous travaillez sur la copie locale. Réactivez « Dépendre "
                         "à 100% d'internet » dans le profil quand la connexion sera rétablie."),
          kDureeMessageBasculeMs, courant->window());
  });
}

QCoro::Task<> AutoSyncService::reparationDemarrage() {
  try {
    PreferencesStore& p = PreferencesStore::instance();
    if (!p.estOuvert()) p.ouvrir();
    // Any value but "non" ends the repair here; an unset preference reads as "non" and goes on.
    if (internetOnlyTick(p) != QLatin1String("non")) co_return;
    const QString idm = p.texte(QStringLiteral("idm"));
    const QString idsuc = p.texte(QStringLiteral("idsuc"));
    if (idm.isEmpty()) co_return;
    // Awaited for its completion alone, ahead of the first job given to the worker; the result is
    // not used.
    co_await DatabaseService::instance().database();
    QCoro::Task<BilanReparation> tache =
        _reparateur->executer([idm, idsuc](ConnexionSqlite& c) { return reparerStockSurFil(c, idm, idsuc); });
    const BilanReparation bilan = co_await std::move(tache);

    const int rendus = co_await FideliteService::reparerPointsProduit();
    if (rendus > 0)
      log(QStringLiteral("points par produit rendus à %1 fiche(s) : le miroir les avait remis à zéro")
              .arg(rendus));

    // A try of its own: a failure here must not cost the summary and the server follow-up below.
    try {
      QCoro::Task<int> banque =
          _reparateur->executer([idm](ConnexionSqlite& c) { return rattacherLignesBanque(c, idm); });
      const int rattachees = co_await std::move(banque);
      if (rattachees > 0) {
        log(QStringLiteral(
                "%1 ligne(s) de banque rattachée(s) : un id_suc vide les empêchait de monter au serveur")
                .arg(rattachees));
      }
    } catch (...) {
      // A firm without the exchange desk's table has nothing to attach.
    }

    log(QStringLiteral(
            "auto-guérison stock OK · succursales=%1 · paniers fantômes purgés=%2 · reports posés après "
            "coup supprimés=%3 · reports négatifs corrigés=%4")
            .arg(bilan.succursales.size())
            .arg(bilan.purges)
            .arg(bilan.supprimes)
            .arg(bilan.repares.size()));
    // Exactly one follow-up is started: corrected rows are reported when there are some, otherwise
    // the daily check is asked for the branches visited.
    if (!bilan.repares.isEmpty())
      lancerTache(signalerReportsNegatifsAuServeur(idm, bilan.repares),
                  QStringLiteral("[AutoSync] entretien"));
    else
      lancerTache(_verifierReportsServeurQuotidien(idm, bilan.succursales),
                  QStringLiteral("[AutoSync] entretien"));
  } catch (...) {
    log(QStringLiteral("auto-guérison: ") + texteErreurCourante(std::current_exception()));
  }
}

// Fills the hooks that lead to these coroutines. The lambdas hold a bare this, so the service has
// to outlive any use of the hooks.
void AutoSyncService::brancherTick() {
  _crochets.tick = [this] { return _tick(); };
  _crochets.reparationDemarrage = [this] { return reparationDemarrage(); };
  _crochets.reception = [this] { return _reception(); };
  _crochets.reancrerBaseline = [this](QString idm, QString idsuc) {
    return _reancrerBaselineServeur(nullptr, std::move(idm), std::move(idsuc));
  };
  // The hook's two arguments are dropped: the realignment takes no branch from its caller.
  _crochets.realignerCacheStock = [this](QString, QString) { return _reconcilierCacheServeur(nullptr); };
}
