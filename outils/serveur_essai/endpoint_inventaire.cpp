#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Physical inventories and the stock lists of an online-only device, on the stand-in's own tables:
//   api_inventaire.php  create, list (empty id_suc: every branch), produits (50 a page, search on
//                       name or barcode), save_counts (data: JSON list of lines, a line per
//                       barcode), detail, close (the gaps of the lines; nb_ecarts in the answer)
//   api_produits.php    get_produits (page, pageSize, total), search_produits, get_ruptures,
//                       get_lots_expirants (lots of lots_vente_essai), get_succursales (rows keyed
//                       `id`, as the older server sends them)
// Products are those of produits_stock_essai, then those the devices' sync pushed. A request without
// idm is refused with a message.
namespace {

// The products the online screens read: a test's rows of produits_stock_essai, then the products the
// devices pushed with the stock their rows figure, one per branch and barcode.
QString produitsEnLigne() {
  return QStringLiteral(
             "(SELECT id, idm, id_suc, produit, barcode, qte, pa, pv, nature, status, stoc_risque FROM "
             "produits_stock_essai UNION ALL SELECT id, idm, id_suc, produit, barcode, qte, pa, pv, nature, "
             "status, stoc_risque FROM %1 AS l WHERE NOT EXISTS (SELECT 1 FROM produits_stock_essai e WHERE "
             "e.idm = l.idm AND e.id_suc = l.id_suc AND e.barcode = l.barcode))")
      .arg(lignes_poussees_essai::sqlProduits());
}

QJsonArray tableauInv(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

ReponseHttp inventaireEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  const QString code = r.valeur(QStringLiteral("code"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  if (action == QLatin1String("create")) {
    if (code.isEmpty()) return reponseEssai::refus(QStringLiteral("Code manquant"));
    if (!b.rawQuery(QStringLiteral("SELECT 1 FROM inventaires_essai WHERE idm = ? AND code = ?"), {idm, code})
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Code déjà utilisé"));
    b.execute(QStringLiteral("INSERT INTO inventaires_essai (idm, id_suc, code, user, note, date_operation) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {idm, suc, code, r.valeur(QStringLiteral("user")), r.valeur(QStringLiteral("note")),
               r.valeur(QStringLiteral("date"))});
    return reponseEssai::succes();
  }
  if (action == QLatin1String("list"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauInv(b.rawQuery(QStringLiteral("SELECT * FROM inventaires_essai WHERE idm = ? AND (? = '' OR "
                                               "id_suc = ?) ORDER BY id DESC"),
                                {idm, suc, suc}))}});
  if (action == QLatin1String("produits")) {
    const QString q = QLatin1Char('%') + r.valeur(QStringLiteral("search")).trimmed() + QLatin1Char('%');
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauInv(b.rawQuery(
              QStringLiteral("SELECT id, produit, barcode, qte, pa FROM ") + produitsEnLigne() +
                  QStringLiteral(
                      " AS p WHERE idm = ? AND id_suc = ? AND status = '0' AND nature <> 'Service' AND "
                      "barcode "
                      "<> '' AND (produit LIKE ? OR barcode LIKE ?) ORDER BY produit LIMIT 50 OFFSET ?"),
              {idm, suc, q, q, r.valeur(QStringLiteral("page")).toInt() * 50}))}});
  }
  if (action == QLatin1String("save_counts")) {
    const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8());
    if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
    for (const QJsonValue& v : doc.array()) {
      const QJsonObject o = v.toObject();
      const QString bc = o.value(QStringLiteral("barcode")).toString();
      b.execute(
          QStringLiteral("DELETE FROM inventaire_lignes_essai WHERE idm = ? AND id_suc = ? AND code = ? "
                         "AND barcode = ?"),
          {idm, suc, code, bc});
      b.execute(
          QStringLiteral("INSERT INTO inventaire_lignes_essai (idm, id_suc, code, barcode, produit, "
                         "stock_theorique, stock_compte, pa) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          {idm, suc, code, bc, o.value(QStringLiteral("produit")).toString(),
           o.value(QStringLiteral("stock_theorique")).toDouble(),
           o.value(QStringLiteral("stock_compte")).toDouble(), o.value(QStringLiteral("pa")).toDouble()});
    }
    return reponseEssai::succes();
  }
  const QString lignes = QStringLiteral(
      "SELECT barcode, produit, stock_theorique, stock_compte, pa FROM inventaire_lignes_essai WHERE idm = ? "
      "AND "
      "id_suc = ? AND code = ? ORDER BY id");
  if (action == QLatin1String("detail"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauInv(b.rawQuery(lignes, {idm, suc, code}))}});
  if (action == QLatin1String("close")) {
    const Rows l = b.rawQuery(lignes, {idm, suc, code});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Aucune ligne comptée"));
    int ecarts = 0;
    double valeur = 0;
    for (const Row& x : l) {
      const double e = x.value(QStringLiteral("stock_compte")).toDouble() -
                       x.value(QStringLiteral("stock_theorique")).toDouble();
      if (e > -0.0001 && e < 0.0001) continue;
      ++ecarts;
      valeur += e * x.value(QStringLiteral("pa")).toDouble();
    }
    b.execute(
        QStringLiteral("UPDATE inventaires_essai SET statut = 'valide', nb_produits = ?, nb_ecarts = ?, "
                       "valeur_ecart = ? WHERE idm = ? AND id_suc = ? AND code = ?"),
        {static_cast<int>(l.size()), ecarts, valeur, idm, suc, code});
    return reponseEssai::succes({{QStringLiteral("nb_produits"), static_cast<int>(l.size())},
                                 {QStringLiteral("nb_ecarts"), ecarts},
                                 {QStringLiteral("valeur_ecart"), valeur}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

}  // namespace

std::optional<ReponseHttp> produitsStockEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  static const QStringList actions{"get_produits", "search_produits", "get_ruptures", "get_lots_expirants",
                                   "get_succursales"};
  if (!actions.contains(action)) return std::nullopt;
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("get_succursales")) {
      QJsonArray a;
      for (const Row& s : b.rawQuery(
               QStringLiteral("SELECT idsuc, nomsuccursale FROM succursales WHERE idm = ? ORDER BY idsuc"),
               {idm}))
        a.append(QJsonObject{
            {QStringLiteral("id"), s.value(QStringLiteral("idsuc")).toString()},
            {QStringLiteral("nom_succursal"), s.value(QStringLiteral("nomsuccursale")).toString()}});
      return reponseEssai::succes({{QStringLiteral("data"), a}});
    }
    const QString base = QStringLiteral("FROM ") + produitsEnLigne() +
                         QStringLiteral(" AS p WHERE idm = ? AND id_suc = ? AND status = '0'");
    if (action == QLatin1String("get_produits")) {
      const int taille = std::max(1, r.valeur(QStringLiteral("pageSize")).toInt());
      const int total =
          b.rawQuery(QStringLiteral("SELECT COUNT(*) AS c ") + base, {idm, suc}).first().value("c").toInt();
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            tableauInv(b.rawQuery(
                QStringLiteral("SELECT * ") + base + QStringLiteral(" ORDER BY produit LIMIT ? OFFSET ?"),
                {idm, suc, taille, r.valeur(QStringLiteral("page")).toInt() * taille}))},
           {QStringLiteral("total"), total}});
    }
    if (action == QLatin1String("search_produits")) {
      const QString q = QLatin1Char('%') + r.valeur(QStringLiteral("query")) + QLatin1Char('%');
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            tableauInv(b.rawQuery(QStringLiteral("SELECT * ") + base +
                                      QStringLiteral(" AND (LOWER(produit) LIKE ? OR LOWER(barcode) "
                                                     "LIKE ?) ORDER BY produit"),
                                  {idm, suc, q, q}))}});
    }
    if (action == QLatin1String("get_ruptures"))
      return reponseEssai::succes(
          {{QStringLiteral("data"),
            tableauInv(
                b.rawQuery(QStringLiteral("SELECT produit, qte, pa, pv ") + base +
                               QStringLiteral(" AND nature <> 'Service' AND ((stoc_risque > 0 AND qte <= "
                                              "stoc_risque) OR (stoc_risque = 0 AND qte <= 3)) ORDER BY id"),
                           {idm, suc}))}});
    const int jours = r.valeur(QStringLiteral("jours")).toInt();
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauInv(b.rawQuery(
              QStringLiteral("SELECT l.barcode, COALESCE(p.produit, l.barcode) AS produit, l.numero_lot, "
                             "l.date_expiration, l.restant FROM lots_vente_essai l LEFT JOIN ") +
                  produitsEnLigne() +
                  QStringLiteral(
                      " p ON p.idm = l.idm AND p.id_suc = l.id_suc AND p.barcode = l.barcode WHERE l.idm = ? "
                      "AND l.id_suc = ? AND l.restant > 0.0001 AND DATE(l.date_expiration) <= DATE('now', ?) "
                      "ORDER BY l.date_expiration"),
              {idm, suc, QStringLiteral("+%1 day").arg(jours)}))}});
  });
}

void enregistrerInventaire(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS inventaires_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, id_suc "
                       "TEXT, code TEXT, user TEXT, note TEXT, date_operation TEXT, statut TEXT DEFAULT "
                       "'en_cours', nb_produits "
                       "INTEGER DEFAULT 0, nb_ecarts INTEGER DEFAULT 0, valeur_ecart REAL DEFAULT 0, status "
                       "TEXT DEFAULT '0')"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS inventaire_lignes_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, code TEXT, barcode TEXT, produit TEXT, stock_theorique REAL, stock_compte REAL, pa "
        "REAL)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS produits_stock_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc "
        "TEXT, produit TEXT, barcode TEXT DEFAULT '', qte REAL DEFAULT 0, pa REAL DEFAULT 0, pv REAL DEFAULT "
        "0, "
        "nature TEXT DEFAULT 'Produit', status TEXT DEFAULT '0', stoc_risque INTEGER DEFAULT 0)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_inventaire.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return inventaireEssai(b, r); });
  });
}
