/*
 * Reads and writes the extra services of one branch, with two paths in each operation: a call to
 * TransportApi when enLigne is true, else SQL on the local table. The caller picks the path by
 * passing the flag, while firm and branch come from the preferences at each call. A service is
 * identified by its iu, and withdrawing one only changes its status, which charger filters on.
 */
#include "secteurs/transport/services_transport_donnees.h"

#include "core/database_service.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/transport_api.h"

namespace servicesTransportDonnees {
namespace {
const QString kTable = QStringLiteral("services_transport");

}  // namespace
}  // namespace servicesTransportDonnees

namespace servicesTransportDonnees {
bool enLigne() { return preferencesTransport::enLigne(); }

QCoro::Task<Rows> charger(bool enLigne) {
  const QString idm = preferencesTransport::lire("idm");
  const QString idSuc = preferencesTransport::lire("idsuc");
  if (enLigne) {
    // Same conditions as the local query below: status 0 and the current branch. Change both
    // together, or the list would depend on the mode.
    const Row filtre{{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("id_suc"), idSuc}};
    Rows r =
        co_await TransportApi::lister(idm, QStringLiteral("libelle"), QStringLiteral("asc"), kTable, filtre);
    co_return r;
  }
  // Awaited before rawQuery, which runs synchronously on the instance.
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM services_transport WHERE idm = ? AND id_suc = ? AND status = '0' "
                     "ORDER BY libelle COLLATE NOCASE ASC"),
      {idm, idSuc});
}

lecteurNombre::MontantSaisi lirePrix(const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::montant(texte, QStringLiteral("Prix"), regles);
}

// " usd " gives "USD"; "   " trims to nothing and falls back to the preference.
QString devise(const QString& texte) {
  const QString d = texte.trimmed().toUpper();
  return d.isEmpty() ? preferencesTransport::lire("devise") : d;
}

// The texts come by value, so the coroutine's frame keeps them across its waits. An empty
// iuOrigine means a new service and draws a fresh iu.
QCoro::Task<QString> enregistrer(bool enLigne, QString libelle, double montant, QString devise,
                                 QString description, QString iuOrigine) {
  const QString iu = iuOrigine.isEmpty() ? newIu(preferencesTransport::lire("id")) : iuOrigine;
  const QString idm = preferencesTransport::lire("idm");
  const Row ligne{{QStringLiteral("iu"), iu},
                  {QStringLiteral("libelle"), libelle},
                  {QStringLiteral("montant"), montant},
                  {QStringLiteral("devise"), devise},
                  {QStringLiteral("description"), description},
                  {QStringLiteral("idm"), idm},
                  {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")},
                  {QStringLiteral("status"), QStringLiteral("0")}};
  if (enLigne) {
    co_await TransportApi::upsert(idm, ligne, kTable);
    co_return iu;
  }
  co_await DatabaseService::instance().database();
  DatabaseService& db = DatabaseService::instance();
  // The iu decides between insert and update, then the update aims at the local id found. An iu
  // the table does not hold is inserted, even when it came from an edited row.
  const Rows trouve = db.rawQuery(
      QStringLiteral("SELECT id FROM services_transport WHERE idm = ? AND iu = ? LIMIT 1"), {idm, iu});
  if (trouve.isEmpty())
    db.insert(kTable, ligne, Conflit::Replace);
  else
    db.update(kTable, ligne, QStringLiteral("id = ?"), {trouve.first().value(QStringLiteral("id"))});
  co_return iu;
}

QCoro::Task<> supprimer(bool enLigne, QString iu) {
  const QString idm = preferencesTransport::lire("idm");
  if (enLigne) {
    const Row champs{{QStringLiteral("status"), QStringLiteral("1")}};
    co_await TransportApi::updateChamps(champs, idm, kTable, QString(), iu);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE services_transport SET status = '1', etat = 'no' WHERE idm = ? AND iu = ?"),
      {idm, iu});
}
}  // namespace servicesTransportDonnees
