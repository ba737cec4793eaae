/*
 * Loads a firm's branches from the local database or from the server and returns both in the same
 * row type. The internetOnly setting picks the source, and there is no fallback from one to the
 * other. Exceptions from either source are logged and end in an empty list, so the caller cannot
 * tell a failure from a firm without branches.
 */
#include "accueil/vue_succursale.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/serveur_client.h"

// The strings are taken by value so the coroutine owns them across its awaits; `db` is a plain
// pointer and must outlive the local query.
QCoro::Task<QList<LigneSuccursale>> _loadSuccursalesList(DatabaseService* db, QString idm,
                                                         QString internetOnly) {
  QList<LigneSuccursale> lignes;
  if (idm.isEmpty()) co_return lignes;
  try {
    if (internetOnly != QStringLiteral("oui")) {
      Executor* ex = co_await db->database();
      for (const Row& r :
           ex->rawQuery(QStringLiteral("SELECT id_suc, nom_succursal, secteur FROM succursal WHERE idm = ? "
                                       "ORDER BY nom_succursal ASC"),
                        {idm})) {
        const QString secteur = r.value(QStringLiteral("secteur")).toString();
        lignes << LigneSuccursale{r.value(QStringLiteral("id_suc")).toString(),
                                  r.value(QStringLiteral("nom_succursal")).toString(), secteur, secteur};
      }
      co_return lignes;
    }
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get")},
                                  {QStringLiteral("idm"), idm}};
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/api_succursal.php"), champs, 10000);
    // An HTTP error status is let through to the test below, which treats it as an empty answer
    // without logging.
    if (rep.echec != EchecServeur::ErreurHttp) rep.leverSiEchec();
    if (rep.statutHttp != 200) co_return lignes;  // the server answered: a refusal, not a failure
    if (!rep.lireJson()) throw ErreurServeur(rep.echec, rep.texteEchec());
    if (!serveur::status(rep.json)) co_return lignes;
    for (const QJsonValue& v : serveur::data(rep.json).toArray()) {
      const QJsonObject o = v.toObject();
      // The id is read from "id_suc" when that field is present, even if empty, and from "id"
      // otherwise.
      const QString id =
          serveur::texte(o.contains(QStringLiteral("id_suc")) ? o.value(QStringLiteral("id_suc"))
                                                              : o.value(QStringLiteral("id")));
      const QString secteur = serveur::texte(o.value(QStringLiteral("secteur")));
      lignes << LigneSuccursale{id, serveur::texte(o.value(QStringLiteral("nom_succursal"))), secteur,
                                secteur};
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("_loadSuccursalesList: ") + QString::fromUtf8(e.what());
    // Drops rows gathered before the exception, so a partial list is never returned.
    lignes.clear();
  }
  co_return lignes;
}
