/*
 * Sends forms through the shared client with one retry, then marks uploaded rows as sent. The
 * marking reads the rows again by id, compares each with the copy that travelled by way of
 * memeValeurSqlite, and updates only those still identical. The upload therefore comes first, and
 * the rows passed in must be the very ones that were sent.
 */
#include "core/api_http.h"

#include <QHash>

#include "core/executor.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"

namespace ApiHttp {
QCoro::Task<ReponseServeur> post(QString chemin, ChampsFormulaire champs, int delaiMs) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, champs, delaiMs);
  // Only a missing connection earns the second attempt; other results go back as they are. The
  // path and fields are passed without being moved because the second post needs them again, and
  // it gets the full delaiMs anew.
  if (r.echec != EchecServeur::PasDeConnexion) co_return r;
  ServeurClient::instance().reinitialiser();
  co_return co_await ServeurClient::instance().postFormulaire(chemin, champs, delaiMs);
}
}  // namespace ApiHttp

bool memeValeurSqlite(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  const int ta = a.typeId();
  const int tb = b.typeId();
  if (ta == tb) return a == b;
  if ((ta == QMetaType::LongLong && tb == QMetaType::Double) ||
      (ta == QMetaType::Double && tb == QMetaType::LongLong)) {
    const qint64 entier = ta == QMetaType::LongLong ? a.toLongLong() : b.toLongLong();
    const double reel = ta == QMetaType::Double ? a.toDouble() : b.toDouble();
    // Both directions are checked because a double cannot hold every 64-bit integer:
    // 9007199254740993 becomes 9007199254740992.0 as a double, and only the conversion back shows
    // the difference. The range test comes before that cast, which is undefined for a double
    // outside the qint64 range.
    return double(entier) == reel && reel >= -9.2e18 && reel <= 9.2e18 && qint64(reel) == entier;
  }
  return false;
}

int marquerLotEnvoye(Executor& executor, const QString& table, const Rows& lignes, const QString& extraWhere,
                     const QVariantList& extraArgs) {
  // The push's own mark on the rows the server took.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  // Keeps the number of placeholders in one statement bounded: 1000 ids go as 400, 400 and 200.
  constexpr int kIdsParMarquage = 400;
  const QString colonne = registreSync::etatColDe(table).value_or(QStringLiteral("etat"));
  // A table may keep the older flag beside its state column (the subscriptions' tables): both say the
  // row arrived.
  const QString ancienne =
      colonne == QLatin1String("status_sync") ? QString() : QStringLiteral("status_sync");
  // Points into lignes, which outlives this map, so the sent rows are not copied.
  QHash<qint64, const Row*> envoyees;
  QVariantList ids;
  for (const Row& l : lignes) {
    const QVariant id = l.value(QStringLiteral("id"));
    if (!id.isValid() || id.isNull()) continue;
    ids << id;
    envoyees.insert(id.toLongLong(), &l);
  }
  const QString extra = extraWhere.isEmpty() ? QString() : QStringLiteral(" AND ") + extraWhere;
  int marquees = 0;
  for (qsizetype debut = 0; debut < ids.size(); debut += kIdsParMarquage) {
    const QVariantList morceau = ids.mid(debut, kIdsParMarquage);
    const QString marques = QStringList(morceau.size(), QStringLiteral("?")).join(QLatin1Char(','));
    const Rows actuelles =
        executor.rawQuery(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id IN (") +
                              marques + QLatin1Char(')') + extra,
                          morceau + extraArgs);
    QVariantList inchangees;
    for (const Row& actuelle : actuelles) {
      const Row* envoyee = envoyees.value(actuelle.value(QStringLiteral("id")).toLongLong());
      if (!envoyee) continue;
      bool pareille = true;
      for (auto c = envoyee->cbegin(); c != envoyee->cend() && pareille; ++c) {
        // The state columns are left out of the comparison, since they track the sending and not
        // the content. A sent column that the table no longer returns counts as a difference.
        if (c.key() == colonne || c.key() == ancienne) continue;
        const auto maintenant = actuelle.constFind(c.key());
        pareille = maintenant != actuelle.cend() && memeValeurSqlite(c.value(), *maintenant);
      }
      if (pareille) inchangees << actuelle.value(QStringLiteral("id"));
    }
    if (inchangees.isEmpty()) continue;
    Row marque{{colonne, QStringLiteral("ok")}};
    // At least one row was read here, since inchangees is not empty, and SELECT * gives each row
    // the same columns, so the first one tells whether the older flag exists.
    if (!ancienne.isEmpty() && actuelles.first().contains(ancienne))
      marque.insert(ancienne, QStringLiteral("ok"));
    const QString places = QStringList(inchangees.size(), QStringLiteral("?")).join(QLatin1Char(','));
    // The extra condition is applied again at the write. Its arguments follow the ids because its
    // placeholders come after the IN list.
    marquees += executor.update(table, marque, QStringLiteral("id IN (") + places + QLatin1Char(')') + extra,
                                inchangees + extraArgs);
  }
  return marquees;
}
