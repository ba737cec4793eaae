#include "secteurs/transport/sieges_donnees.h"

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/transport_api.h"

namespace {
const QString kTableSD = QStringLiteral("sieges_engins");

}  // namespace

namespace siegesDonnees {
bool enLigne() { return preferencesTransport::enLigne(); }

QStringList etats(const QString& etatStocke) {
  QStringList e{QStringLiteral("Disponible"), QStringLiteral("Occupé"), QStringLiteral("Maintenance"),
                QStringLiteral("Hors service")};
  if (!etatStocke.isEmpty() && !e.contains(etatStocke)) e << etatStocke;
  return e;
}

QCoro::Task<Rows> charger(bool enLigne) {
  const QString idm = preferencesTransport::lire("idm");
  const QString idSuc = preferencesTransport::lire("idsuc");
  if (enLigne) {
    const Row filtre{{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("id_suc"), idSuc}};
    Rows r =
        co_await TransportApi::lister(idm, QStringLiteral("sys"), QStringLiteral("desc"), kTableSD, filtre);
    co_return r;
  }
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM sieges_engins WHERE status = '0' AND idm = ? AND id_suc = ? "
                     "ORDER BY sys DESC, id DESC"),
      {idm, idSuc});
}

Rows filtrer(const Rows& lignes, const QString& requete) {
  if (requete.isEmpty()) return lignes;
  const QString q = requete.toLower();
  Rows r;
  for (const Row& l : lignes)
    for (const char* c : {"nom", "etat", "occupant"})
      if (l.value(QString::fromLatin1(c)).toString().toLower().contains(q)) {
        r << l;
        break;
      }
  return r;
}

QCoro::Task<> enregistrer(bool enLigne, QString nom, QString etat, std::optional<qint64> id) {
  Row ligne{{QStringLiteral("nom"), nom},
            {QStringLiteral("etat"), etat},
            {QStringLiteral("occupant"), QString()},
            {QStringLiteral("idm"), preferencesTransport::lire("idm")},
            {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")},
            {QStringLiteral("status"), QStringLiteral("0")}};
  if (!id) {
    ligne.insert(QStringLiteral("iu"),
                 horloge::maintenant().toString(QStringLiteral("yyyyMMddHHmmss")) + queueIu());
    if (enLigne) {
      co_await TransportApi::upsert(preferencesTransport::lire("idm"), ligne, kTableSD);
      co_return;
    }
    co_await DatabaseService::instance().database();
    DatabaseService::instance().insert(kTableSD, ligne, Conflit::Replace);
    co_return;
  }
  if (enLigne) {
    co_await TransportApi::updateChamps(ligne, preferencesTransport::lire("idm"), kTableSD,
                                        QString::number(*id));
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(kTableSD, ligne, QStringLiteral("id = ?"), {*id});
}

QCoro::Task<> supprimer(bool enLigne, qint64 id) {
  if (enLigne) {
    const Row champs{{QStringLiteral("status"), QStringLiteral("1")}};
    co_await TransportApi::updateChamps(champs, preferencesTransport::lire("idm"), kTableSD,
                                        QString::number(id));
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE sieges_engins SET status = '1', etat_sync = 'no' WHERE id = ?"), {id});
}
}  // namespace siegesDonnees
