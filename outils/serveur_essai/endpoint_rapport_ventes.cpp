#include <QJsonArray>
#include <QJsonObject>

#include "core/erreur.h"
#include "core/journee_commerciale.h"
#include "rapports/sales_report_service.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The sales report endpoint runs the device's own report statements over the stand-in's copies of
// `ventes`, `journaliers` and `login` (the tests create them) and, as the firm's server does, sends
// every number as text.
namespace {

QJsonValue texteRapportVentesEssai(const QVariant& v) {
  if (v.isNull()) return QJsonValue::Null;
  switch (v.typeId()) {
    case QMetaType::Double:
      return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::LongLong:
    case QMetaType::Int:
      return QString::number(v.toLongLong());
    default:
      return v.toString();
  }
}

ReponseHttp rapportVentesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const auto champ = [&r](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  const QString action = champ("action"), idm = champ("idm");
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
  const QString caissier = champ("caissier");
  const QString axe =
      champ("journee") == QLatin1String("1") ? JourneeCommerciale::axe({}) : QStringLiteral("date_operation");
  const bool synthese = champ("synthese") == QLatin1String("oui");
  const bool frais = champ("forme") == QLatin1String("frais");
  QVariantList params{idm, champ("id_suc"), champ("date_debut"), champ("date_fin")};
  if (action != QLatin1String("lignes_paiements") && caissier != QLatin1String("tous")) params << caissier;

  QString sql;
  if (action == QLatin1String("lignes_ventes"))
    sql = SalesReportService::_requeteVentes(axe, caissier, frais, synthese);
  else if (action == QLatin1String("lignes_supprimees"))
    sql = SalesReportService::_requeteSupprimees(axe, caissier, frais, synthese);
  else if (action == QLatin1String("lignes_paiements"))
    sql = SalesReportService::_requetePaiements();
  else if (action == QLatin1String("totaux_moyens"))
    sql = SalesReportService::_requeteTotauxParMoyen(axe, caissier);
  else if (action == QLatin1String("get_ventes_client")) {
    // A customer's paid lines of the branch, as the device's own report selects them.
    sql = QStringLiteral(
        "SELECT produit, CASE WHEN qte_vente IS NOT NULL AND qte_vente <> 0 THEN qte_vente ELSE qte END AS "
        "qte, pv, "
        "remise, (CASE WHEN qte_vente IS NOT NULL AND qte_vente <> 0 THEN qte_vente ELSE qte END) * pv - "
        "remise "
        "AS total_pv, devise, date_operation FROM ventes WHERE CAST(status AS TEXT) = '0' AND idm = ? AND "
        "id_suc = ? AND client = ? AND date_operation >= ? AND date_operation < date(?, '+1 day') "
        "ORDER BY date_operation DESC");
    params = {idm, champ("id_suc"), champ("client"), champ("date_debut"), champ("date_fin")};
  } else if (action == QLatin1String("ventes_par_serveur") || action == QLatin1String("ventes_du_serveur")) {
    // The restaurant's waiter report, selected as the device does; date_fin is the day after the period.
    const QString qte = QStringLiteral(
        "(CASE WHEN qte_vente IS NOT NULL AND qte_vente <> 0 THEN qte_vente ELSE COALESCE(qte, 0) END)");
    const QString montant = qte + QStringLiteral(" * COALESCE(pv, 0) - COALESCE(remise, 0)");
    params = {idm, champ("id_suc"), champ("date_debut"), champ("date_fin")};
    if (action == QLatin1String("ventes_par_serveur")) {
      sql = QStringLiteral("SELECT serveur, devise, COUNT(*) AS nb, SUM(") + montant +
            QStringLiteral(
                ") AS total FROM ventes WHERE status = '0' AND idm = ? AND id_suc = ? AND serveur "
                "IS NOT NULL AND serveur <> '' AND serveur <> 'no' AND date_operation >= ? AND "
                "date_operation < ? GROUP BY serveur, devise ORDER BY serveur");
    } else {
      sql = QStringLiteral("SELECT produit, ") + qte + QStringLiteral(" AS qte, pv, remise, ") + montant +
            QStringLiteral(
                " AS total_pv, devise, date_operation FROM ventes WHERE status = '0' AND idm = ? "
                "AND id_suc = ? AND date_operation >= ? AND date_operation < ? AND serveur = ? "
                "ORDER BY date_operation DESC");
      params << champ("serveur");
    }
  } else if (action == QLatin1String("get_caissiers")) {
    sql = QStringLiteral("SELECT nom, email FROM login WHERE idm = ? ORDER BY id");
    params = {idm};
  } else {
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  }
  try {
    QJsonArray data;
    serveur.avecBase([&](ConnexionSqlite& b) {
      for (const Row& ligne : b.rawQuery(sql, params)) {
        QJsonObject o;
        for (auto it = ligne.begin(); it != ligne.end(); ++it)
          o.insert(it.key(), texteRapportVentesEssai(*it));
        data.append(o);
      }
    });
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
  } catch (const std::exception& e) {
    return reponseEssai::refus(texteErreur(e));
  }
}

}  // namespace

void enregistrerRapportVentes(ServeurEssai& serveur) {
  serveur.endpoint(QString::fromLatin1(SalesReportService::kChemin),
                   [&serveur](const RequeteHttp& r) { return rapportVentesEssai(serveur, r); });
}
