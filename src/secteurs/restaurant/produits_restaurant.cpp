/*
 * Holds the desk's product list and announces each new one through emis. fetchProduits reads the
 * local table and asks the server for the list itself only when the desk is online and that table
 * gives no row. rafraichirEnFond first asks delta whether something changed, then reads the table
 * again. Both end in emettre, the one place where the shared list is replaced. demarrer has to be
 * called before the timer and the stock signal start refreshes on their own.
 */
#include "secteurs/restaurant/produits_restaurant.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "notifications/push_service.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "sync/journal_pull_service.h"
#include "sync/mirror_service.h"

namespace produitsRestaurant {
namespace {
// Each service returns a collection, reduced here to whether it holds anything: its content is
// dropped because the caller reads the table again.
QCoro::Task<bool> deltaServeur(bool enLigne, bool force) {
  if (enLigne) co_return !(co_await MirrorService::instance().importProduitsDelta(force)).isEmpty();
  co_return !(co_await JournalPullService::instance().pullDelta(force)).isEmpty();
}

// A time never set is invalid and gives false, so a first call is never held back. With 8 seconds,
// a read 7 seconds old gives true and one exactly 8 seconds old gives false.
bool avant(const QDateTime& depuis, int secondes) {
  return depuis.isValid() && depuis.secsTo(horloge::maintenant()) < secondes;
}
}  // namespace
}  // namespace produitsRestaurant

ProduitsRestaurant::ProduitsRestaurant(QObject* parent)
    : QObject(parent), delta(&produitsRestaurant::deltaServeur) {
  _minuterie = new QTimer(this);
  _minuterie->setObjectName(QStringLiteral("minuterieProduits"));
}

Rows ProduitsRestaurant::lire(Executor& db, const QString& idm, const QString& idSuc) {
  // The product columns the desk reads, not all of them: a map per row of every column made a
  // branch's 10,000 products take half a second.
  return db.rawQuery(
      QStringLiteral("SELECT id, produit, barcode, pa, pv, qte, nature, id_categorie, devise, "
                     "qte_par_gros, prix_gros, remise, tva, status, idm, id_suc FROM produits "
                     "WHERE status = 0 AND nature <> 'Consommable' AND idm = ? AND id_suc = ?"),
      {idm, idSuc});
}

// The list and the flag are set before the signal, so a slot that calls courants() or recu() sees
// the new state. An empty list counts as received too.
void ProduitsRestaurant::emettre(Rows liste) {
  _courants = std::move(liste);
  _recu = true;
  Q_EMIT emis();
}

QCoro::Task<> ProduitsRestaurant::fetchProduits(bool force) {
  if (!force && produitsRestaurant::avant(_derniereLecture, kEcartLectureS)) co_return;
  // Noted before the first wait, so a second unforced call made while this one is still reading
  // returns at once. A load that fails also uses up the 8 seconds.
  _derniereLecture = horloge::maintenant();
  QPointer<ProduitsRestaurant> self(this);
  const auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString idSuc = prefs.texte(QStringLiteral("idsuc"));
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    Rows rows = lire(*db, idm, idSuc);
    // Offline, even an empty table is the answer. Online, stored rows are shown without waiting
    // for the network, and the background refresh emits again if something changed.
    if (!tablesRestaurant::enLigne() || !rows.isEmpty()) {
      emettre(std::move(rows));
      if (tablesRestaurant::enLigne())
        lancerTache(rafraichirEnFond(false), QStringLiteral("Produits du bureau"));
      co_return;
    }
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_produits")}};
    const auto r = co_await apiRired::poster(champs);
    if (!self) co_return;
    // A list in the answer is emitted even when it is empty, and no error follows.
    if (const auto liste = apiRired::lignes(r)) {
      emettre(*liste);
      co_return;
    }
    // The empty list goes out before the error, so recu() is already true when a listener gets the
    // text.
    emettre({});
    QString m = QStringLiteral("Produits : serveur injoignable. Vérifiez la connexion.");
    if (r) {
      QString raison = serveur::message(*r);
      if (raison.isEmpty()) raison = QStringLiteral("réponse serveur invalide");
      m = QStringLiteral("Produits : ") + raison +
          QStringLiteral(" (api_caisse_rired.php à mettre à jour ?)");
    }
    Q_EMIT erreur(m);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la récupération des produits : ") + texteErreur(e);
  }
}

QCoro::Task<> ProduitsRestaurant::rafraichirEnFond(bool force) {
  if (!force && produitsRestaurant::avant(_dernierRafraichissement, kEcartRafraichissementS)) co_return;
  // Kept apart from the time of fetchProduits, so a load can start a refresh straight away. A
  // forced refresh sets it too: a timer tick within the next 20 seconds then does nothing.
  _dernierRafraichissement = horloge::maintenant();
  QPointer<ProduitsRestaurant> self(this);
  try {
    const bool change = co_await delta(tablesRestaurant::enLigne(), force);
    if (!self || !change) co_return;
    const auto& prefs = PreferencesStore::instance();
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    emettre(lire(*db, prefs.texte(QStringLiteral("idm")), prefs.texte(QStringLiteral("idsuc"))));
  } catch (...) {
    // The next refresh comes after the floor; nothing to tell the cashier.
  }
}

void ProduitsRestaurant::demarrer() {
  _minuterie->stop();
  _minuterie->setInterval(horloge::delaiMs(kMinuterieMs));
  // A unique connection needs a member function, not a lambda; with it, a second call to demarrer
  // does not make each timeout refresh twice.
  connect(_minuterie, &QTimer::timeout, this, &ProduitsRestaurant::tick, Qt::UniqueConnection);
  _minuterie->start();
  connect(&SignalStock::instance(), &SignalStock::change, this, &ProduitsRestaurant::surSignalStock,
          Qt::UniqueConnection);
}

void ProduitsRestaurant::tick() {
  lancerTache(rafraichirEnFond(false), QStringLiteral("Produits du bureau"));
}

void ProduitsRestaurant::surSignalStock() {
  lancerTache(rafraichirEnFond(true), QStringLiteral("Produits du bureau"));
}
