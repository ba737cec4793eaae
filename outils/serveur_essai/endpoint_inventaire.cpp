#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "serveur_essai/controle_envois_essai.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_envois_recu.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/listes_stock_service.h"

// Physical inventories and the stock lists of an online-only device:
//   api_inventaire.php  create (once per iu; the firm's code under another key is refused), list
//                       (empty id_suc: every branch), produits (50 a page, search on
//                       name or barcode), save_counts (data: JSON list of lines, a line per
//                       barcode; refused unless the inventory is open and every line counts a
//                       product of that branch), detail, close (the gaps of the lines; nb_ecarts in
//                       the answer; a pushed product's gap joins the firm's pushed journal)
//   api_produits.php    get_produits (page, pageSize, total), search_produits, get_ruptures,
//                       get_lots_expirants (the device's reckoning over the pushed rows),
//                       get_succursales (rows keyed `id`, as the older server sends them)
// Products are those the devices' sync pushed. An inventory and its
// counted lines are pushed rows of the devices' inventaires and inventaire_lignes, so that a count made
// online is on every device at its next reception, and one a device pushed is read and closed online.
// A request without idm is refused with a message.
namespace {

const QString kInventairesInv = QStringLiteral("inventaires_essai");
const QString kLignesInv = QStringLiteral("inventaire_lignes_essai");

QString vueInv(ConnexionSqlite& b, const QString& propre) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(b, propre) + QLatin1Char('"');
}

// The products the online screens read: those the devices pushed, with the stock their rows figure, one
// per branch and barcode.
QString produitsEnLigne() { return lignes_poussees_essai::sqlProduits(); }

// A count or a price: finite, within the ceiling, never below zero.
std::optional<double> nombreInv(const QJsonValue& v) {
  const std::optional<double> d = lecteurNombre::valeur(v);
  if (!d || !std::isfinite(*d) || std::fabs(*d) > controleEnvoisEssai::kPlafond || *d < 0)
    return std::nullopt;
  return d;
}

// The firm's inventory of that branch and code; empty when there is none.
Row sessionInv(ConnexionSqlite& b, const QString& idm, const QString& suc, const QString& code) {
  return b
      .rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND code = ? ORDER BY id DESC")
                    .arg(vueInv(b, kInventairesInv)),
                {idm, suc, code})
      .value(0);
}

// Saved counts: refused, nothing written, unless the inventory is the branch's and open and every line
// counts a product of that branch, by finite figures not below zero. The lines are written together.
ReponseHttp sauverComptes(ConnexionSqlite& b, const QString& idm, const QString& suc, const QString& code,
                          const QString& data) {
  const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8());
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  const Row session = sessionInv(b, idm, suc, code);
  if (session.isEmpty()) return reponseEssai::refus(QStringLiteral("Inventaire introuvable"));
  if (session.value(QStringLiteral("statut")).toString() == QLatin1String("valide"))
    return reponseEssai::refus(QStringLiteral("Inventaire déjà clôturé"));
  QList<QVariantList> lignes;
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject o = v.toObject();
    const QString bc = serveur::texte(o.value(QLatin1String("barcode")));
    const std::optional<double> compte = nombreInv(o.value(QLatin1String("stock_compte")));
    const std::optional<double> theorique = lecteurNombre::valeur(o.value(QLatin1String("stock_theorique")));
    if (!compte || !theorique || !std::isfinite(*theorique))
      return reponseEssai::refus(QStringLiteral("Quantité invalide"));
    const std::optional<double> pa = nombreInv(o.value(QLatin1String("pa")));
    if (!pa) return reponseEssai::refus(QStringLiteral("Prix invalide"));
    if (bc.isEmpty() || b.rawQuery(QStringLiteral("SELECT 1 FROM ") + produitsEnLigne() +
                                       QStringLiteral(" AS p WHERE idm = ? AND id_suc = ? AND barcode = ?"),
                                   {idm, suc, bc})
                            .isEmpty())
      return reponseEssai::refus(QStringLiteral("Produit introuvable dans cette succursale"));
    lignes.append(
        QVariantList{bc, serveur::texte(o.value(QLatin1String("produit"))), *theorique, *compte, *pa});
  }
  const QString jour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
  // Keyed as a device keys its line, so that a count again of that product, online or not, is one row.
  dansTransaction(b, [&] {
    for (const QVariantList& l : lignes)
      lignes_poussees_essai::enregistrer(
          b, kLignesInv, idm, suc,
          {{QStringLiteral("iu"), code + QLatin1Char('_') + l.at(0).toString()},
           {QStringLiteral("code"), code},
           {QStringLiteral("barcode"), l.at(0)},
           {QStringLiteral("produit"), l.at(1)},
           {QStringLiteral("stock_theorique"), l.at(2)},
           {QStringLiteral("stock_compte"), l.at(3)},
           {QStringLiteral("pa"), l.at(4)},
           {QStringLiteral("date_operation"), jour}});
  });
  return reponseEssai::succes();
}

// The gap of each counted pushed product becomes an "Inventaire" row of the firm's pushed journal, as a
// device's own close writes it, so that the branch's devices take the counted stock at their next pull.
// The rows and the inventory's figures are written together; a closed inventory answers its figures.
ReponseHttp cloturer(ConnexionSqlite& b, const QString& idm, const QString& suc, const QString& code,
                     const QString& user, const Rows& lignes) {
  const Row session = sessionInv(b, idm, suc, code);
  if (session.isEmpty()) return reponseEssai::refus(QStringLiteral("Inventaire introuvable"));
  if (session.value(QStringLiteral("statut")).toString() == QLatin1String("valide"))
    return reponseEssai::succes(
        {{QStringLiteral("nb_produits"), session.value(QStringLiteral("nb_produits")).toInt()},
         {QStringLiteral("nb_ecarts"), session.value(QStringLiteral("nb_ecarts")).toInt()},
         {QStringLiteral("valeur_ecart"), session.value(QStringLiteral("valeur_ecart")).toDouble()}});
  int ecarts = 0;
  double valeur = 0;
  QList<QJsonObject> mouvements;
  const QString jour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
  for (const Row& x : lignes) {
    const double compte = x.value(QStringLiteral("stock_compte")).toDouble();
    const double e = compte - x.value(QStringLiteral("stock_theorique")).toDouble();
    if (e > -0.0001 && e < 0.0001) continue;
    ++ecarts;
    valeur += e * x.value(QStringLiteral("pa")).toDouble();
    const QString bc = x.value(QStringLiteral("barcode")).toString();
    const QString num = code + QLatin1Char('_') + bc;
    if (!lignes_poussees_essai::stock(b, idm, suc, bc) ||
        !b.rawQuery(QStringLiteral("SELECT 1 FROM auto_sync_lignes WHERE tbl = 'entre_sorties' AND iu = ?"),
                    {num})
             .isEmpty())
      continue;
    mouvements << QJsonObject{{"operation", "Inventaire"},
                              {"qte", e},
                              {"new_qte", compte},
                              {"barcode", bc},
                              {"produit", x.value(QStringLiteral("produit")).toString()},
                              {"pa", x.value(QStringLiteral("pa")).toDouble()},
                              {"pv", 0},
                              {"num", num},
                              {"iu", num},
                              {"motif", QStringLiteral("Inventaire ") + code},
                              {"date_operation", jour},
                              {"user", user},
                              {"id_user", user},
                              {"idm", idm},
                              {"id_suc", suc},
                              {"status", "0"}};
  }
  for (const QJsonObject& m : mouvements)
    if (const QString motif =
            controleEnvoisEssai::refus(QStringLiteral("entre_sorties"), m, QStringLiteral("_lid"));
        !motif.isEmpty())
      return reponseEssai::refus(motif);
  dansTransaction(b, [&] {
    for (const QJsonObject& m : mouvements)
      auto_sync_essai::garderOuRefuser(b, QStringLiteral("entre_sorties"),
                                       m.value(QLatin1String("iu")).toString(), idm, suc, {}, m);
    lignes_poussees_essai::changerEnLigne(
        b, kInventairesInv, QStringLiteral("idm = ? AND id_suc = ? AND code = ?"), {idm, suc, code},
        {{QStringLiteral("statut"), QStringLiteral("valide")},
         {QStringLiteral("nb_produits"), static_cast<int>(lignes.size())},
         {QStringLiteral("nb_ecarts"), ecarts},
         {QStringLiteral("valeur_ecart"), valeur}});
  });
  return reponseEssai::succes({{QStringLiteral("nb_produits"), static_cast<int>(lignes.size())},
                               {QStringLiteral("nb_ecarts"), ecarts},
                               {QStringLiteral("valeur_ecart"), valeur}});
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
  if (action == QLatin1String("create") || action == QLatin1String("save_counts") ||
      action == QLatin1String("close")) {
    if (suc.isEmpty()) return reponseEssai::refus(QStringLiteral("Succursale manquante"));
    if (const QString refus = envois_recu_essai::refusSuccursale(b, idm, {suc}); !refus.isEmpty())
      return reponseEssai::refus(refus);
  }
  if (action == QLatin1String("create")) {
    if (code.isEmpty()) return reponseEssai::refus(QStringLiteral("Code manquant"));
    // A caller that sends no key of its own has its inventory keyed by its code, unique in the firm.
    QString iu = r.valeur(QStringLiteral("iu")).trimmed();
    if (!auto_sync_essai::refusCle(iu).isEmpty()) iu = code;
    if (lignes_poussees_essai::existe(b, kInventairesInv, iu)) return reponseEssai::succes();
    if (!b.rawQuery(
              QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND code = ?").arg(vueInv(b, kInventairesInv)),
              {idm, code})
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Code déjà utilisé"));
    lignes_poussees_essai::enregistrer(b, kInventairesInv, idm, suc,
                                       {{QStringLiteral("iu"), iu},
                                        {QStringLiteral("code"), code},
                                        {QStringLiteral("user"), r.valeur(QStringLiteral("user"))},
                                        {QStringLiteral("note"), r.valeur(QStringLiteral("note"))},
                                        {QStringLiteral("date_operation"), r.valeur(QStringLiteral("date"))},
                                        {QStringLiteral("statut"), QStringLiteral("en_cours")},
                                        {QStringLiteral("nb_produits"), 0},
                                        {QStringLiteral("nb_ecarts"), 0},
                                        {QStringLiteral("valeur_ecart"), 0},
                                        {QStringLiteral("status"), QStringLiteral("0")}});
    return reponseEssai::succes();
  }
  if (action == QLatin1String("list"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauInv(b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND (? = '' OR id_suc = ?) "
                                               "AND status = '0' ORDER BY id DESC")
                                    .arg(vueInv(b, kInventairesInv)),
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
  if (action == QLatin1String("save_counts"))
    return sauverComptes(b, idm, suc, code, r.valeur(QStringLiteral("data")));
  const QString lignes =
      QStringLiteral(
          "SELECT barcode, produit, stock_theorique, stock_compte, pa FROM %1 WHERE idm = ? "
          "AND id_suc = ? AND code = ? ORDER BY id")
          .arg(vueInv(b, kLignesInv));
  if (action == QLatin1String("detail"))
    return reponseEssai::succes({{QStringLiteral("data"), tableauInv(b.rawQuery(lignes, {idm, suc, code}))}});
  if (action == QLatin1String("close")) {
    const Rows l = b.rawQuery(lignes, {idm, suc, code});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Aucune ligne comptée"));
    return cloturer(b, idm, suc, code, r.valeur(QStringLiteral("user")), l);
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
    // The device's own reckoning, over the firm's pushed journal, sale lines and products.
    const lignes_poussees_essai::TablesDuPoste tables(b, lotsVentesEssai());
    return reponseEssai::succes(
        {{QStringLiteral("data"), tableauInv(ListesStockService::expirantsLocaux(
                                      b, {idm, suc, false}, r.valeur(QStringLiteral("jours")).toInt()))}});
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
                       "TEXT DEFAULT '0', iu TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS inventaire_lignes_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, code TEXT, barcode TEXT, produit TEXT, stock_theorique REAL, stock_compte REAL, pa "
        "REAL, iu TEXT, date_operation TEXT)"));
    // A base made before the rows had keys.
    for (const auto& [table, colonne] :
         {std::pair{"inventaires_essai", "iu"}, std::pair{"inventaire_lignes_essai", "iu"},
          std::pair{"inventaire_lignes_essai", "date_operation"}})
      if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                     {QLatin1String(table), QLatin1String(colonne)})
              .isEmpty())
        b.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                      .arg(QLatin1String(table), QLatin1String(colonne)));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_inventaire.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return inventaireEssai(b, r); });
  });
}
