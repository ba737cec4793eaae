#include "sync/api_http.h"

#include "core/executor.h"
#include "core/sync_registry.h"

namespace ApiHttp {
QCoro::Task<ReponseServeur> post(QString chemin, ChampsFormulaire champs, int delaiMs) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, champs, delaiMs);
  if (r.echec != EchecServeur::PasDeConnexion) co_return r;
  ServeurClient::instance().reinitialiser();
  co_return co_await ServeurClient::instance().postFormulaire(chemin, champs, delaiMs);
}
}  // namespace ApiHttp

void marquerLotEnvoye(Executor& executor, const QString& table, const Rows& lignes, const QString& extraWhere,
                      const QVariantList& extraArgs) {
  constexpr int kIdsParMarquage = 400;
  const QString colonne = SyncRegistry::etatColDe(table).value_or(QStringLiteral("etat"));
  QVariantList ids;
  for (const Row& l : lignes) {
    const QVariant id = l.value(QStringLiteral("id"));
    if (id.isValid() && !id.isNull()) ids << id;
  }
  for (qsizetype debut = 0; debut < ids.size(); debut += kIdsParMarquage) {
    const QVariantList morceau = ids.mid(debut, kIdsParMarquage);
    QStringList marques(morceau.size(), QStringLiteral("?"));
    QString where = QStringLiteral("id IN (") + marques.join(QLatin1Char(',')) + QLatin1Char(')');
    if (!extraWhere.isEmpty()) where += QStringLiteral(" AND ") + extraWhere;
    executor.update(table, {{colonne, QStringLiteral("ok")}}, where, morceau + extraArgs);
  }
}
