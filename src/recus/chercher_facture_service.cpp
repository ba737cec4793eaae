#include "recus/chercher_facture_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "recus/historique_ventes_service.h"

namespace chercherFacture {
QString numeroDepuisScan(const QString& scan) {
  const qsizetype fin = scan.indexOf(QStringLiteral(" -- "));
  return (fin < 0 ? scan : scan.left(fin)).trimmed();
}

std::optional<FactureTrouvee> chercherLocal(QString facture, QString idm, QString idSucCourant) {
  DatabaseService& db = DatabaseService::instance();
  // One invoice: the device's branch when it has one of that number, else the newest branch's.
  const Rows tete = db.rawQuery(
      QStringLiteral("SELECT id_suc, client, date_operation FROM ventes WHERE facture = ? AND idm = ? "
                     "AND status IN (0, '0') ORDER BY (COALESCE(id_suc, '') = ?) DESC, id LIMIT 1"),
      {facture, idm, idSucCourant});
  if (tete.isEmpty()) return std::nullopt;
  FactureTrouvee f;
  f.facture = facture;
  f.idSuc = tete.first().value(QStringLiteral("id_suc")).toString();
  f.client = tete.first().value(QStringLiteral("client")).toString();
  f.dateOperation = tete.first().value(QStringLiteral("date_operation")).toString();
  const Rows totaux = db.rawQuery(
      QStringLiteral("SELECT devise, SUM(CASE WHEN qte_vente IS NOT NULL AND qte_vente <> 0 THEN qte_vente "
                     "ELSE qte END * pv - COALESCE(remise, 0) + COALESCE(tva, 0)) AS total FROM ventes "
                     "WHERE facture = ? AND idm = ? AND status IN (0, '0') AND COALESCE(id_suc, '') = ? "
                     "GROUP BY devise"),
      {facture, idm, f.idSuc});
  for (const Row& t : totaux)
    f.totaux << qMakePair(t.value(QStringLiteral("devise")).toString(),
                          t.value(QStringLiteral("total")).toDouble());
  return f;
}

QCoro::Task<FactureTrouvee> chercherEnLigne(QString facture, QString idm) {
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_facture_info")},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("facture"), facture}};
  const ReponseServeur r = co_await ApiHttp::post(QStringLiteral("/meruva/mob/api_imprimer_encore.php"),
                                                  champs, horloge::delaiMs(kDelaiMs));
  if (r.statutHttp == 0) r.leverSiEchec();
  // Read whatever the status code: a refusal may come with an error status.
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Reponse serveur invalide"));
  const QJsonObject o = doc.object();
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw FactureRefusee(m.isEmpty() ? QStringLiteral("Facture introuvable") : m);
  }
  FactureTrouvee f;
  f.facture = facture;
  f.client = serveur::texte(o.value(QStringLiteral("client")));
  f.dateOperation = serveur::texte(o.value(QStringLiteral("date_operation")));
  for (const QJsonValue& v : o.value(QStringLiteral("totaux")).toArray()) {
    const QJsonObject t = v.toObject();
    f.totaux << qMakePair(serveur::texte(t.value(QStringLiteral("devise"))),
                          lecteurNombre::valeur(t.value(QStringLiteral("total"))).value_or(0));
  }
  co_return f;
}
}  // namespace chercherFacture
