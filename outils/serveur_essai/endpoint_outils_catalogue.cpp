#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The catalogue's tools on an online-only device, on produits_stock_essai:
//   api_produits.php  copier_produits (idm, id_suc_source, id_suc_cible: live products with a
//                     barcode missing from the target, copied without stock; copies, ignores),
//                     export_produits (idm, id_suc, only_stock "1"/"0", format "import": the
//                     import columns too; data, ordered by name)
namespace {

ReponseHttp reponseOC(QJsonObject o, bool succes = true) {
  o.insert(QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error"));
  return ReponseHttp::json(o);
}

ReponseHttp outilsEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty())
    return reponseOC({{QStringLiteral("message"), QStringLiteral("Identifiant de l'entreprise manquant")}},
                     false);
  if (action == QLatin1String("copier_produits")) {
    const QString source = r.valeur(QStringLiteral("id_suc_source"));
    const QString cible = r.valeur(QStringLiteral("id_suc_cible"));
    const QString filtre = QStringLiteral("idm = ? AND id_suc = ? AND status = '0' AND barcode <> ''");
    const int total =
        b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits_stock_essai WHERE ") + filtre,
                   {idm, source})
            .first()
            .value(QStringLiteral("n"))
            .toInt();
    const int copies = b.rawUpdate(
        QStringLiteral(
            "INSERT INTO produits_stock_essai (idm, id_suc, produit, barcode, qte, pa, pv, nature, "
            "status, stoc_risque) SELECT idm, ?, produit, barcode, 0, pa, pv, nature, '0', stoc_risque "
            "FROM produits_stock_essai s WHERE ") +
            filtre +
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM produits_stock_essai t WHERE t.idm = s.idm AND "
                           "t.id_suc = ? AND t.barcode = s.barcode AND t.status = '0')"),
        {cible, idm, source, cible});
    return reponseOC({{QStringLiteral("copies"), QString::number(copies)},
                      {QStringLiteral("ignores"), QString::number(total - copies)}});
  }
  const bool import = r.valeur(QStringLiteral("format")) == QLatin1String("import");
  QString sql = QStringLiteral("SELECT produit, barcode, qte, pa, pv, '' AS devise");
  if (import)
    sql += QStringLiteral(
        ", '' AS id_categorie, '' AS categorie, stoc_risque, '' AS dateexp, nature, "
        "1 AS point_acheteur, 0 AS point_parrain1, 0 AS point_parrain2");
  sql += QStringLiteral(" FROM produits_stock_essai WHERE idm = ? AND id_suc = ? AND status = '0'");
  if (r.valeur(QStringLiteral("only_stock")) == QLatin1String("1")) sql += QStringLiteral(" AND qte > 0");
  QJsonArray a;
  for (const Row& l : b.rawQuery(sql + QStringLiteral(" ORDER BY produit COLLATE NOCASE"),
                                 {idm, r.valeur(QStringLiteral("id_suc"))}))
    a.append(QJsonObject::fromVariantMap(l));
  return reponseOC({{QStringLiteral("data"), a}});
}

}  // namespace

std::optional<ReponseHttp> produitsOutilsEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  static const QStringList actions{"copier_produits", "export_produits"};
  if (!actions.contains(r.valeur(QStringLiteral("action")))) return std::nullopt;
  return serveur.avecBase([&](ConnexionSqlite& b) { return outilsEssai(b, r); });
}
