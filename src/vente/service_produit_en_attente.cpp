/*
 * Keeps a per-day register of keys in the local table `produits_attente` and answers whether a key
 * is new today. A key counts within one firm and one branch, both read from the preferences at
 * each call, so the same key is new again the next day or in another branch.
 */
#include "vente/service_produit_en_attente.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"

ServiceProduitEnAttente& serviceProduitEnAttente() {
  // Allocated once and never deleted, so no destructor runs on it at exit.
  static ServiceProduitEnAttente* s = new ServiceProduitEnAttente(DatabaseService::instance());
  return *s;
}

QCoro::Task<bool> ServiceProduitEnAttente::fonctionVerification(QString cle) {
  try {
    const auto& prefs = PreferencesStore::instance();
    const auto idSuc = prefs.getString(QStringLiteral("idsuc"));
    const auto idm = prefs.getString(QStringLiteral("idm"));
    // Thrown inside the try: a device without firm or branch gets the logged failure and false,
    // like a database error.
    if (!idSuc || !idm) throw ErreurMeruva(QStringLiteral("id_suc ou idm absent des préférences"));
    co_await _db.database();
    const QString jour = horloge::maintenant().date().toString(formatsDate::kJourStocke);
    // The look-up and the insert run with no wait between them, on the one UI thread: no other
    // call can slip in and record the same key twice.
    Requete r;
    r.columns = {QStringLiteral("id")};
    r.where = QStringLiteral("barcode = ? AND date_operation = ? AND idm = ? AND id_suc = ?");
    r.whereArgs = {cle, jour, *idm, *idSuc};
    r.limit = 1;
    if (!_db.query(QStringLiteral("produits_attente"), r).isEmpty()) co_return false;
    _db.insert(QStringLiteral("produits_attente"),
               {{QStringLiteral("barcode"), cle},
                {QStringLiteral("id_suc"), *idSuc},
                {QStringLiteral("idm"), *idm},
                {QStringLiteral("date_operation"), jour}},
               Conflit::Replace);
    co_return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur fonctionVerification: ") + texteErreur(e);
  }
  // Reached only after a caught failure, so false means either already recorded or not recorded at
  // all.
  co_return false;
}
