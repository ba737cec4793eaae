#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The catalogue's actions on api_produits.php, over the products of produits_stock_essai:
//   infos_suppression  (id) infos: produit, qte, nature, nb_ventes, nb_mouvements, en_panier (a line
//                      of paniers_catalogue_essai)
//   delete_produit     (id, user) the product's status becomes "1"; refused when it is unknown
//   update_produit     (id, data) the row sent is kept in produits_envoyes_essai
//   get_mouvements     (barcode, startDate, endDate) the period's rows of mouvements_catalogue_essai
//                      and `report`, the signed sum of the rows before the period
// A request without idm is refused with a message.
namespace {

int entierCat(ConnexionSqlite& b, const QString& sql, const QVariantList& args) {
  const Rows r = b.rawQuery(sql, args);
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

ReponseHttp catalogueEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  const qint64 id = r.valeur(QStringLiteral("id")).toLongLong();
  if (action == QLatin1String("update_produit")) {
    if (QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object().isEmpty())
      return reponseEssai::refus(QStringLiteral("Données manquantes"));
    b.execute(QStringLiteral("INSERT INTO produits_envoyes_essai (id_produit, data) VALUES (?, ?)"),
              {id, r.valeur(QStringLiteral("data"))});
    return reponseEssai::succes();
  }
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant"));
  if (action == QLatin1String("infos_suppression")) {
    const Rows p = b.rawQuery(
        QStringLiteral(
            "SELECT produit, qte, nature, barcode FROM produits_stock_essai WHERE id = ? AND idm = ?"),
        {id, idm});
    if (p.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit introuvable"));
    const QString bc = p.first().value(QStringLiteral("barcode")).toString();
    const QString base = QStringLiteral(
        "SELECT COUNT(*) AS n FROM mouvements_catalogue_essai WHERE idm = ? AND id_suc = ? AND "
        "barcode = ? AND ");
    return reponseEssai::succes(
        {{QStringLiteral("infos"),
          QJsonObject{
              {QStringLiteral("produit"), p.first().value(QStringLiteral("produit")).toString()},
              {QStringLiteral("qte"), p.first().value(QStringLiteral("qte")).toDouble()},
              {QStringLiteral("nature"), p.first().value(QStringLiteral("nature")).toString()},
              {QStringLiteral("nb_ventes"),
               entierCat(b, base + QStringLiteral("source = 'vente'"), {idm, suc, bc})},
              {QStringLiteral("nb_mouvements"),
               entierCat(b, base + QStringLiteral("source <> 'vente' AND operation <> 'Report initial'"),
                         {idm, suc, bc})},
              {QStringLiteral("en_panier"),
               entierCat(
                   b,
                   QStringLiteral("SELECT COUNT(*) AS n FROM paniers_catalogue_essai WHERE id_produit = ?"),
                   {id}) > 0}}}});
  }
  if (action == QLatin1String("delete_produit")) {
    const int n = b.rawUpdate(
        QStringLiteral(
            "UPDATE produits_stock_essai SET status = '1' WHERE id = ? AND idm = ? AND id_suc = ?"),
        {id, idm, suc});
    return n ? reponseEssai::succes() : reponseEssai::refus(QStringLiteral("Produit introuvable"));
  }
  // get_mouvements
  const QString bc = r.valeur(QStringLiteral("barcode"));
  const QString debut = r.valeur(QStringLiteral("startDate"));
  QJsonArray a;
  for (const Row& m : b.rawQuery(
           QStringLiteral(
               "SELECT date_operation, qte, operation, motif, source FROM mouvements_catalogue_essai "
               "WHERE idm = ? AND id_suc = ? AND barcode = ? AND date_operation BETWEEN ? AND ? ORDER BY id"),
           {idm, suc, bc, debut, r.valeur(QStringLiteral("endDate"))})) {
    QJsonObject o = QJsonObject::fromVariantMap(m);
    // As the PHP side sends them: quantities as text.
    o.insert(QStringLiteral("qte"), m.value(QStringLiteral("qte")).toString());
    a.append(o);
  }
  const Rows report = b.rawQuery(
      QStringLiteral(
          "SELECT COALESCE(SUM(CASE WHEN source = 'vente' THEN -qte WHEN operation IN ('Entree', "
          "'Retour', 'Report initial', 'Inventaire') THEN qte WHEN operation IN ('Sortie', 'Perdu', "
          "'Avarie', 'Transfert') THEN -qte ELSE 0 END), 0) AS s FROM mouvements_catalogue_essai WHERE "
          "idm = ? AND id_suc = ? AND barcode = ? AND date_operation < ?"),
      {idm, suc, bc, debut});
  return reponseEssai::succes(
      {{QStringLiteral("data"), a},
       {QStringLiteral("report"), report.first().value(QStringLiteral("s")).toString()}});
}

}  // namespace

std::optional<ReponseHttp> produitsCatalogueEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  static const QStringList actions{"infos_suppression", "delete_produit", "update_produit", "get_mouvements"};
  if (!actions.contains(r.valeur(QStringLiteral("action")))) return std::nullopt;
  return serveur.avecBase([&](ConnexionSqlite& b) { return catalogueEssai(b, r); });
}

void enregistrerCatalogue(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS mouvements_catalogue_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
        "TEXT, "
        "id_suc TEXT, barcode TEXT, date_operation TEXT, operation TEXT, qte REAL, motif TEXT, source TEXT "
        "DEFAULT 'entre_sorties')"));
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS paniers_catalogue_essai (id_produit INTEGER)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS produits_envoyes_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, id_produit "
        "INTEGER, data TEXT)"));
  });
}
