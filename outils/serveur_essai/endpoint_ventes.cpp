#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/lecteur_nombre.h"
#include "core/recherche_trigrammes.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/lot_service.h"

// The sale endpoint of an online-only device. Its products are those the devices pushed (negative ids);
// its basket is the checkout's (caisse_ventes, status '3', the line's id its rowid), so that the checkout
// closes what this screen put in, and the closed lines are pushed sale rows; the lots are the device's
// reckoning over the firm's pushed journal and sale lines.
// api_ventes.php: get_produits, search_produits, add_vente (an iu already received changes nothing),
// get_totals_by_devise, get_ventes_count, get_ventes_stats_batch, get_ventes_list, update_vente,
// delete_vente. api_produits.php: get_lots. A product's stock is what the firm's rows figure less what
// the open baskets hold of it. Refusals, failures and hangs are scripted with setComportement.
namespace {
// A pushed product's stock as the firm's rows figure it, less what the open baskets hold of it.
QString produitsVentesEssai() {
  static const QString sql =
      QStringLiteral(
          "(SELECT p.id, p.idm, p.id_suc, p.produit, p.barcode, p.pa, p.pv, COALESCE(json_extract(l.donnees, "
          "'$.prix_gros'), 0) AS prix_gros, p.qte - COALESCE((SELECT SUM(v.qte) FROM caisse_ventes v WHERE "
          "CAST(v.id_produit AS INTEGER) = p.id AND v.status = '3'), 0) AS qte, "
          "COALESCE(json_extract(l.donnees, '$.remise'), 0) AS remise, COALESCE(json_extract(l.donnees, "
          "'$.tva'), 0) AS tva, COALESCE(p.qte_par_gros, 0) AS qte_par_gros, p.nature, COALESCE(p.devise, "
          "'') AS devise, p.status, json_extract(l.donnees, '$.emplacement') AS emplacement, "
          "CAST(json_extract(l.donnees, '$.id_categorie') AS TEXT) AS id_categorie FROM %1 p JOIN "
          "auto_sync_lignes l ON l.rowid = -p.id)")
          .arg(lignes_poussees_essai::sqlProduits());
  return sql;
}

QJsonArray tableauVentesEssai(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}
bool ouiVentesEssai(const QString& v) { return v == QLatin1String("oui"); }

double stockVentesEssai(ConnexionSqlite& b, const QVariant& idProduit) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT qte FROM %1 WHERE id = ?").arg(produitsVentesEssai()),
                            {idProduit.toLongLong()});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("qte")).toDouble();
}

ReponseHttp ajouterVenteEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QJsonObject l = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object();
  const QString iu = l.value(QStringLiteral("iu")).toString();
  if (iu.isEmpty()) return reponseEssai::refus(QStringLiteral("Ligne sans iu"));
  const QVariant id = l.value(QStringLiteral("id_produit")).toVariant();
  // A line already in the basket, or already sold (its pushed row), is not put in again.
  if (b.rawQuery(QStringLiteral("SELECT 1 FROM caisse_ventes WHERE iu = ?"), {iu}).isEmpty() &&
      !lignes_poussees_essai::poussee(b, QStringLiteral("ventes"), l.value(QStringLiteral("idm")).toString(),
                                      iu)) {
    const bool controle = l.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
                          !ouiVentesEssai(l.value(QStringLiteral("vendre_sans_stock")).toString()) &&
                          !ouiVentesEssai(l.value(QStringLiteral("vente_stock_insuffisant")).toString());
    if (controle && stockVentesEssai(b, id) <= 0)
      return reponseEssai::refus(QStringLiteral("Stock insuffisant"));
    QVariantList valeurs;
    static const QStringList kColonnes{"iu",      "idm",     "id_suc",     "facture",         "id_produit",
                                       "produit", "barcode", "qte",        "qte_vente",       "pa",
                                       "pv",      "tva",     "remise",     "tot_pa",          "tot_pv",
                                       "devise",  "nature",  "numero_lot", "date_expiration", "unite_vente"};
    for (const QString& c : kColonnes) valeurs << l.value(c).toVariant();
    b.execute(QStringLiteral("INSERT INTO caisse_ventes (") + kColonnes.join(QLatin1Char(',')) +
                  QStringLiteral(", status) VALUES (") +
                  QStringList(kColonnes.size(), QStringLiteral("?")).join(',') + QStringLiteral(", '3')"),
              valeurs);
  }
  return reponseEssai::succes({{QStringLiteral("new_stock"), stockVentesEssai(b, id)}});
}

ReponseHttp modifierVenteEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString id = r.valeur(QStringLiteral("produit_id"));
  const Rows p = b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(produitsVentesEssai()),
                            {id.toLongLong()});
  if (p.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit non trouvé"));
  const double q = r.valeur(QStringLiteral("new_qte")).toDouble();
  const double pv = r.valeur(QStringLiteral("new_pv")).toDouble();
  const double remise = r.valeur(QStringLiteral("new_remise")).toDouble();
  const double qpg = p.first().value(QStringLiteral("qte_par_gros")).toDouble();
  const bool gros = r.valeur(QStringLiteral("apply_gros")) == QLatin1String("1");
  const double retail = gros && qpg > 0 ? q * qpg : q;
  const QVariantList cle{id, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                         r.valeur(QStringLiteral("facture"))};
  // The checkout's basket keeps an id as it came, a number or a text.
  const QString ou = QStringLiteral(
      "CAST(id_produit AS TEXT) = ? AND idm = ? AND id_suc = ? AND facture = ? AND status = '3'");
  const double avant =
      b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS s FROM caisse_ventes WHERE ") + ou, cle)
          .first()
          .value(QStringLiteral("s"))
          .toDouble();
  const bool controle = p.first().value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
                        !ouiVentesEssai(r.valeur(QStringLiteral("vendre_sans_stock"))) &&
                        !ouiVentesEssai(r.valeur(QStringLiteral("vente_stock_insuffisant")));
  if (controle && retail > stockVentesEssai(b, id) + avant)
    return reponseEssai::refus(QStringLiteral("Stock insuffisant"));
  const double tva = p.first().value(QStringLiteral("tva")).toDouble() * pv / 100.0 * q;
  b.execute(QStringLiteral("DELETE FROM caisse_ventes WHERE ") + ou, cle);
  if (q > 0)
    b.execute(QStringLiteral(
                  "INSERT INTO caisse_ventes (iu, idm, id_suc, facture, id_produit, produit, barcode, "
                  "qte, qte_vente, pa, pv, tva, remise, tot_pa, tot_pv, devise, nature, unite_vente, status) "
                  "SELECT ?, idm, id_suc, ?, id, produit, barcode, ?, ?, pa, ?, ?, ?, pa * ?, ?, devise, "
                  "nature, ?, '3' FROM %1 WHERE id = ?")
                  .arg(produitsVentesEssai()),
              {QStringLiteral("MAJ") + id + QString::number(q), r.valeur(QStringLiteral("facture")), retail,
               q, pv, tva, remise * q, retail, pv * q,
               gros ? QStringLiteral("gros") : QStringLiteral("detail"), id.toLongLong()});
  return reponseEssai::succes(
      {{QStringLiteral("devise"), p.first().value(QStringLiteral("devise")).toString()},
       {QStringLiteral("new_total_montant"), q * pv + tva},
       {QStringLiteral("new_total_remise"), remise * q},
       {QStringLiteral("new_stock"), stockVentesEssai(b, id)}});
}

ReponseHttp ventesEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString facture = r.valeur(QStringLiteral("facture"));
  const QString listables = QStringLiteral(
                                "SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = '0' AND "
                                "COALESCE(nature, '') <> 'Consommable' ")
                                .arg(produitsVentesEssai());
  const QString panier =
      QStringLiteral(" FROM caisse_ventes WHERE idm = ? AND id_suc = ? AND facture = ? AND status = '3'");
  if (action == QLatin1String("get_produits")) {
    const int taille = r.valeur(QStringLiteral("pageSize"), QStringLiteral("20")).toInt();
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauVentesEssai(
              b.rawQuery(listables + QStringLiteral("ORDER BY qte DESC, produit LIMIT ? OFFSET ?"),
                         {idm, idSuc, taille, r.valeur(QStringLiteral("page")).toInt() * taille}))}});
  }
  if (action == QLatin1String("search_produits")) {
    // Names compare without their accents, as the device's own search does.
    const QString motif =
        QLatin1Char('%') + rechercheTrigrammes::plier(r.valeur(QStringLiteral("query"))) + QLatin1Char('%');
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauVentesEssai(b.rawQuery(
              listables + QStringLiteral("AND (%1 LIKE ? OR LOWER(barcode) LIKE ?) ORDER BY produit")
                              .arg(rechercheTrigrammes::plierSql(QStringLiteral("produit"))),
              {idm, idSuc, motif, motif}))}});
  }
  if (action == QLatin1String("add_vente")) return ajouterVenteEssai(b, r);
  if (action == QLatin1String("get_totals_by_devise")) {
    QJsonObject totaux;
    for (const Row& t :
         b.rawQuery(QStringLiteral(
                        "SELECT COALESCE(devise, '') AS devise, SUM(tot_pv + tva) - SUM(remise) AS total") +
                        panier + QStringLiteral(" GROUP BY devise"),
                    {idm, idSuc, facture}))
      totaux.insert(t.value(QStringLiteral("devise")).toString(),
                    t.value(QStringLiteral("total")).toDouble());
    return reponseEssai::succes({{QStringLiteral("totals"), totaux}});
  }
  if (action == QLatin1String("get_ventes_count"))
    return reponseEssai::succes(
        {{QStringLiteral("count"),
          b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n") + panier + QStringLiteral(" AND qte > 0"),
                     {idm, idSuc, facture})
              .first()
              .value(QStringLiteral("n"))
              .toInt()}});
  if (action == QLatin1String("get_ventes_stats_batch")) {
    QJsonArray data;
    const QStringList ids = r.valeur(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Row& s :
         b.rawQuery(QStringLiteral("SELECT id_produit, SUM(qte) AS totalCount, SUM(remise) AS remise, "
                                   "SUM(tot_pv + tva) AS totalMontant") +
                        panier + QStringLiteral(" GROUP BY id_produit"),
                    {idm, idSuc, facture}))
      if (ids.contains(s.value(QStringLiteral("id_produit")).toString()))
        data.append(QJsonObject::fromVariantMap(s));
    return reponseEssai::succes({{QStringLiteral("data"), data}});
  }
  if (action == QLatin1String("get_ventes_list"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauVentesEssai(b.rawQuery(
                                                              QStringLiteral("SELECT rowid AS id, *") +
                                                                  panier + QStringLiteral(" ORDER BY rowid"),
                                                              {idm, idSuc, facture}))}});
  if (action == QLatin1String("update_vente")) return modifierVenteEssai(b, r);
  if (action == QLatin1String("delete_vente")) {
    // A line of the basket only: a closed one is a sale.
    const QString ligne = QStringLiteral(" FROM caisse_ventes WHERE rowid = ? AND status = '3'");
    const Rows l = b.rawQuery(QStringLiteral("SELECT id_produit, qte") + ligne,
                              {r.valeur(QStringLiteral("vente_id")).toLongLong()});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Ligne introuvable"));
    const QVariant id = l.first().value(QStringLiteral("id_produit"));
    b.execute(QStringLiteral("DELETE") + ligne, {r.valeur(QStringLiteral("vente_id")).toLongLong()});
    return reponseEssai::succes({{QStringLiteral("new_stock"), stockVentesEssai(b, id)}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

}  // namespace

QString produitsEnVenteEssai() { return produitsVentesEssai(); }

ReponseHttp produitsVentesEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("get_lots"))
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  // The device's own reckoning of the product's lots, over the firm's pushed journal and sale lines.
  const lignes_poussees_essai::TablesDuPoste tables(b, lotsVentesEssai());
  QJsonArray lots;
  for (const LotRestant& l :
       LotService::lotsRestants(b, r.valeur(QStringLiteral("barcode")), r.valeur(QStringLiteral("id_suc")),
                                r.valeur(QStringLiteral("idm")),
                                lecteurNombre::lire(r.valeur(QStringLiteral("stock_total"))).value_or(0)))
    lots << QJsonObject{{QStringLiteral("numero_lot"), l.numeroLot},
                        {QStringLiteral("date_expiration"), l.dateExpiration},
                        {QStringLiteral("restant"), l.quantite}};
  return reponseEssai::succes({{QStringLiteral("data"), lots}});
}

const QList<std::pair<QString, QStringList>>& lotsVentesEssai() {
  static const QList<std::pair<QString, QStringList>> t{
      {QStringLiteral("entre_sorties"),
       {"barcode", "status", "numero_lot", "date_expiration", "operation", "qte"}},
      {QStringLiteral("ventes"), {"barcode", "status", "numero_lot", "qte", "nature", "vendre_sans_stock"}},
      {QStringLiteral("produits"), {"barcode", "produit", "status", "nature", "qte", "dateexp"}}};
  return t;
}

void enregistrerVentes(ServeurEssai& serveur) {
  // A file of an earlier build still holds the stand-in's own lots, which nothing fills.
  serveur.avecBase(
      [](ConnexionSqlite& b) { b.execute(QStringLiteral("DROP TABLE IF EXISTS main.lots_vente_essai")); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_ventes.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return ventesEssai(b, r); });
  });
}
