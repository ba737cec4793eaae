#include "recus/historique_factures_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "recus/historique_ventes_service.h"
#include "vente/ecriture_vente.h"

namespace {
QString jourFactures(QDate d) { return d.toString(formatsDate::kJourStocke); }

QCoro::Task<QJsonObject> posterFactures(ChampsFormulaire champs) {
  const ReponseServeur r = co_await ApiHttp::post(QStringLiteral("/meruva/mob/api_factures.php"), champs,
                                                  horloge::delaiMs(historiqueFactures::kDelaiMs));
  if (r.statutHttp == 0) r.leverSiEchec();
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP %1").arg(r.statutHttp));
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Reponse serveur invalide"));
  const QJsonObject o = doc.object();
  if (!serveur::status(o)) throw ErreurMeruva(serveur::message(o));
  co_return o;
}
}  // namespace

namespace historiqueFactures {
Rows sourceLocale(Executor& db, const QString& deviseDefaut, const QString& idm, const QString& idSuc,
                  QDate debut, QDate fin) {
  // The client and date of each group come from its newest line; a missing and an empty currency
  // stay two groups, as stored.
  QVariantList args{deviseDefaut, idm};
  QString sql = QStringLiteral(
      "SELECT g.facture, g.id_suc, v.client, v.date_operation, "
      "CASE WHEN g.devise IS NULL OR g.devise = '' THEN ? ELSE g.devise END AS devise, g.total, g.maxid "
      "FROM (SELECT facture, id_suc, devise, SUM(COALESCE(tot_pv, 0)) - SUM(COALESCE(remise, 0)) + "
      "SUM(COALESCE(tva, 0)) AS total, MAX(id) AS maxid FROM ventes WHERE idm = ? AND status IN (0, '0')");
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  sql += QStringLiteral(
      " AND date_operation >= ? AND date_operation < ? GROUP BY facture, id_suc, devise) g "
      "JOIN ventes v ON v.id = g.maxid ORDER BY g.maxid DESC");
  args << jourFactures(debut) << jourFactures(fin.addDays(1));
  return db.rawQuery(sql, args);
}

QCoro::Task<Rows> sourceEnLigne(QString idm, QString idSuc, QDate debut, QDate fin) {
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_factures")},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("id_suc"), idSuc},
                                {QStringLiteral("date_debut"), jourFactures(debut)},
                                {QStringLiteral("date_fin"), jourFactures(fin)}};
  const QJsonObject o = co_await posterFactures(champs);
  Rows lignes;
  for (const QJsonValue& v : serveur::data(o).toArray()) lignes << v.toObject().toVariantMap();
  co_return lignes;
}

QList<EntreeFacture> grouper(const Rows& source, const QString& deviseDefaut) {
  QList<EntreeFacture> entrees;
  QHash<QPair<QString, QString>, int> index;
  for (const Row& r : source) {
    const QString facture = r.value(QStringLiteral("facture")).toString();
    if (facture.isEmpty()) continue;
    const QString idSuc = r.value(QStringLiteral("id_suc")).toString();
    QString devise = r.value(QStringLiteral("devise")).toString();
    if (devise.trimmed().isEmpty()) devise = deviseDefaut;
    const QPair<QString, QString> cle{facture, idSuc};
    auto it = index.find(cle);
    if (it == index.end()) {
      EntreeFacture e;
      e.facture = facture;
      e.idSuc = idSuc;
      e.client = r.value(QStringLiteral("client")).toString();
      e.dateOperation = r.value(QStringLiteral("date_operation")).toString();
      it = index.insert(cle, int(entrees.size()));
      entrees << e;
    }
    EntreeFacture& e = entrees[*it];
    e.totaux[devise] += lecteurNombre::valeur(r.value(QStringLiteral("total"))).value_or(0);
    e.maxid = std::max(e.maxid, lecteurNombre::valeur(r.value(QStringLiteral("maxid"))).value_or(0));
  }
  std::stable_sort(entrees.begin(), entrees.end(),
                   [](const EntreeFacture& a, const EntreeFacture& b) { return a.maxid > b.maxid; });
  return entrees;
}

QList<EntreeFacture> filtrer(const QList<EntreeFacture>& entrees, const QString& recherche) {
  const QString t = recherche.toLower();
  if (t.isEmpty()) return entrees;
  QList<EntreeFacture> r;
  for (const EntreeFacture& e : entrees)
    if (e.facture.toLower().contains(t) || e.client.toLower().contains(t) ||
        e.dateOperation.toLower().contains(t))
      r << e;
  return r;
}

QString textePeriode(const QDate& debut, const QDate& fin) {
  if (!debut.isValid() && !fin.isValid()) return QStringLiteral("Aujourd'hui");
  if (!debut.isValid() || !fin.isValid()) return QStringLiteral("Sélectionner période");
  const QString a = debut.toString(formatsDate::kJour);
  const QString b = fin.toString(formatsDate::kJour);
  return a == b ? a : a + QStringLiteral(" - ") + b;
}

QDate lireDate(const QString& texte) {
  const QString t = texte.trimmed();
  QDate d = QDate::fromString(t.left(10), formatsDate::kJourStocke);
  if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate).date();
  return d;
}

void redaterLocal(const QString& idm, const QString& facture, const QString& idSuc, QDate nouvelle) {
  const QString jour = jourFactures(nouvelle);
  DatabaseService::instance().transaction(
      [&](Executor& t) { ecritureVente::redaterFacture(t, idm, idSuc, facture, jour); });
}

QCoro::Task<> redaterEnLigne(QString idm, QString facture, QDate nouvelle) {
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("update_date_facture")},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("facture"), facture},
                                {QStringLiteral("date"), jourFactures(nouvelle)}};
  co_await posterFactures(champs);
}
}  // namespace historiqueFactures
