/*
 * Answers the pro-forma routes of the trial server from its SQLite base. proformaPE picks a
 * handler by the request's action, while syncPE takes a whole JSON array of lines. Reads go
 * through the view name vuePE gives, and writes go through lignes_poussees_essai, so both see the
 * same rows. The status column carries a line through its life: '3' in an open basket, '0' once
 * validated, '1' once deleted. ecrirePE writes '3', validerPE moves '3' to '0', and the delete
 * action moves '0' to '1'. enregistrerProforma creates the tables before it mounts the routes.
 */
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/iu_util.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Pro-forma lines of an online-only firm:
//   api_proforma.php   action=get_produits|get_proforma_count|get_proforma_total|
//                      get_proforma_stats_batch|add_proforma|update_proforma|get_proforma_list|
//                      search_clients|validate_proforma|get_proforma_facture|
//                      get_proforma_historique|delete_proforma_bon
//   sync_proformas.php proformas (JSON array), idm, idsuc
// The lines are the devices' pushed proforma rows and the products their pushed products, beside the
// stand-in's own older rows: what a route writes under a key is a pushed row, which every device's
// next reception carries. A line names its product as the device that pushed the product does (its
// local id), read back here as that product's online id. The open basket is the user's (`facture`,
// or `panier` where `facture` is the new number) when the device names it, else the branch's.
// "search_clients" answers a bare JSON list, as the peer does for that action. Tests may lay
// products in proforma_produits_essai and customers in proforma_clients_essai; failures are
// scripted with setComportement.
namespace {

// Table names handed to vuePE and to the write helpers. kClientsPE is not proforma_clients_essai:
// that second table is created below and joined in by name in clientsPE.
const QString kLignesPE = QStringLiteral("proforma_essai");
const QString kProduitsPE = QStringLiteral("proforma_produits_essai");
const QString kClientsPE = QStringLiteral("clients_essai");

// The JSON keys are the column names or aliases of the SELECT behind the rows, so renaming an
// alias in a query changes the answer a device reads. Row order is kept, and no rows give an empty
// array.
QJsonArray tableauPE(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// SQLite cannot bind a table name to a placeholder, so the name is quoted here as an identifier
// and put into the query text with arg().
QString vuePE(ConnexionSqlite& b, const QString& propre) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(b, propre) + QLatin1Char('"');
}

double nombrePE(const RequeteHttp& r, const char* champ) { return r.valeur(QLatin1String(champ)).toDouble(); }

// The open lines the request reads: its branch's, and its user's basket where it names one.
struct PanierPE {
  // The condition holds one placeholder for each entry of args, in the same order. A query that
  // adds its own placeholder after the condition must append its value after these.
  QString condition;
  QVariantList args;
};
// champ names the request field that holds the basket. Most callers pass "facture"; validerPE
// passes "panier", since its "facture" is the number being given.
PanierPE panierPE(const RequeteHttp& r, const char* champ) {
  PanierPE p{QStringLiteral("status = '3' AND idm = ? AND id_suc = ?"),
             {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc"))}};
  // Without the field the condition stops at the branch and covers its open lines whatever their
  // facture. With it, a third placeholder and a third argument are added together.
  if (r.aChamp(QLatin1String(champ))) {
    p.condition += QStringLiteral(" AND facture = ?");
    p.args << r.valeur(QLatin1String(champ));
  }
  return p;
}

// The figures every write answers with: the product's share of the open lines, the count and total.
QJsonObject figuresPE(ConnexionSqlite& b, const PanierPE& panier, const QString& idProduit) {
  // Both queries below have aggregates and no GROUP BY, so each returns exactly one row even when
  // nothing matches, which is what first() relies on. COALESCE turns the NULL sum of an empty
  // basket into 0.
  const QString vue = vuePE(b, kLignesPE);
  // The product id is bound last because its placeholder follows the basket's. The amount is
  // tot_pv plus tva, with remise reported beside it and not taken off: a line of tot_pv 30, tva
  // 4.8 and remise 1.5 gives 34.8 and 1.5.
  const Rows s = b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS c, COALESCE(SUM(remise), 0) AS "
                                           "r, COALESCE(SUM(tot_pv + tva), 0) AS m FROM %1 WHERE %2 AND "
                                           "id_produit = ?")
                                .arg(vue, panier.condition),
                            QVariantList(panier.args) << idProduit);
  // Same basket without the product filter. n counts lines, not units: one line of qte 3 counts as
  // 1.
  const Rows t =
      b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(tot_pv + tva), 0) AS t FROM %1 WHERE %2")
                     .arg(vue, panier.condition),
                 panier.args);
  return {{QStringLiteral("product_stats"),
           QJsonObject{{QStringLiteral("totalCount"), s.first().value(QStringLiteral("c")).toDouble()},
                       {QStringLiteral("remise"), s.first().value(QStringLiteral("r")).toDouble()},
                       {QStringLiteral("totalMontant"), s.first().value(QStringLiteral("m")).toDouble()}}},
          {QStringLiteral("count"), t.first().value(QStringLiteral("n")).toInt()},
          {QStringLiteral("total"), t.first().value(QStringLiteral("t")).toDouble()}};
}

// Serves both the tap that adds one unit (ajout) and the dialog that sets quantity, price and
// discount. The two share the product check, the search for an open line, the write and the
// answer; they differ in where quantity, price, name and nature come from.
ReponseHttp ecrirePE(ConnexionSqlite& b, const RequeteHttp& r, bool ajout) {
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString idProduit = r.valeur(ajout ? QStringLiteral("id_produit") : QStringLiteral("produit_id"));
  bool numero = false;
  // The id is parsed and later written back with QString::number, so " 12 " and "12" both become
  // "12". That matters because id_produit is a text column compared as text. An id that is not a
  // whole number leaves p empty and is refused like an unknown product.
  const qint64 n = idProduit.trimmed().toLongLong(&numero);
  const Rows p = numero
                     ? b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND idm = ? AND id_suc = ?")
                                      .arg(vuePE(b, kProduitsPE)),
                                  {n, idm, idSuc})
                     : Rows{};
  if (p.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit introuvable"));
  const Row& prod = p.first();
  const PanierPE panier = panierPE(r, "facture");
  const QString cle = r.valeur(QStringLiteral("iu"));
  // A tap sent again after a lost answer: its line is there already.
  if (ajout && lignes_poussees_essai::existe(b, kLignesPE, cle))
    return reponseEssai::succes(figuresPE(b, panier, QString::number(n)));
  // Cost and tax rate come from the product in both modes, not from the request. taux is a
  // percentage, hence the division by 100 further down.
  const double pa = prod.value(QStringLiteral("pa")).toDouble(),
               taux = prod.value(QStringLiteral("tva")).toDouble();
  // Looks for the product's line already open in this basket. Its presence decides between
  // changing that row and creating a new one, and in add mode it also gives the starting quantity
  // and price.
  const Rows l = b.rawQuery(QStringLiteral("SELECT id, qte, pv FROM %1 WHERE %2 AND id_produit = ?")
                                .arg(vuePE(b, kLignesPE), panier.condition),
                            QVariantList(panier.args) << QString::number(n));
  double qte, pv, remise = 0;
  QString nom = prod.value(QStringLiteral("produit")).toString(), nature;
  if (ajout) {
    // A fractional quantity is brought down to a whole number before the unit is added: 2.5
    // becomes 3, and 2 becomes 3 as well. A product not yet in the basket starts at 1.
    qte = l.isEmpty() ? 1 : std::floor(l.first().value(QStringLiteral("qte")).toDouble()) + 1;
    // An existing line keeps its own price, so a price set earlier through update_proforma
    // survives another tap on the product.
    pv = l.isEmpty() ? prod.value(QStringLiteral("pv")).toDouble()
                     : l.first().value(QStringLiteral("pv")).toDouble();
    nature = prod.value(QStringLiteral("nature")).toString();
  } else {
    qte = nombrePE(r, "new_qte");
    pv = nombrePE(r, "new_pv");
    // The request gives the discount per unit and the row stores it for the whole line: 3 units at
    // 0.5 give 1.5.
    remise = qte * nombrePE(r, "new_remise");
    nom = r.valeur(QStringLiteral("produit"));
    nature = r.valeur(QStringLiteral("nature"));
  }
  // Stamped as a device stamps its basket: the day of each change, the month and year of the creation.
  const QDate jour = QDate::currentDate();
  QVariantMap valeurs{{QStringLiteral("date_operation"), jour.toString(QStringLiteral("yyyy-MM-dd"))}};
  // These columns depend on the quantity and are rewritten on each change. With qte 3, pa 6, pv 10
  // and a rate of 16, tot_pa is 18, tot_pv is 30 and tva is 30 * 16 / 100 = 4.8. The tax is worked
  // out before the discount.
  valeurs.insert({{QStringLiteral("qte"), qte},
                  {QStringLiteral("tot_pa"), qte * pa},
                  {QStringLiteral("tot_pv"), qte * pv},
                  {QStringLiteral("tva"), qte * pv * taux / 100},
                  {QStringLiteral("nature"), nature}});
  // Only the dialog may change price, discount and name on an existing row. In add mode they stay
  // out of the map, so a discount already on the line is not reset to the 0 held in remise.
  if (!ajout)
    valeurs.insert(
        {{QStringLiteral("pv"), pv}, {QStringLiteral("remise"), remise}, {QStringLiteral("produit"), nom}});
  dansTransaction(b, [&] {
    if (!l.isEmpty()) {
      lignes_poussees_essai::changerEnLigne(b, kLignesPE, QStringLiteral("id = ?"),
                                            {l.first().value(QStringLiteral("id"))}, valeurs);
      // Leaves the lambda only; ecrirePE goes on to compute its answer.
      return;
    }
    // A new row also needs what an existing one already has. Status '3' and the request's facture
    // are what let panierPE's condition find it again, both for the figures below and for the next
    // tap. An update whose product has no open line ends here too and creates one.
    valeurs.insert({{QStringLiteral("id_produit"), QString::number(n)},
                    {QStringLiteral("mois"), jour.toString(QStringLiteral("MM"))},
                    {QStringLiteral("annee"), jour.toString(QStringLiteral("yyyy"))},
                    {QStringLiteral("produit"), nom},
                    {QStringLiteral("barcode"), prod.value(QStringLiteral("barcode"))},
                    {QStringLiteral("id_categorie"), prod.value(QStringLiteral("id_categorie"))},
                    {QStringLiteral("pa"), pa},
                    {QStringLiteral("pv"), pv},
                    {QStringLiteral("remise"), remise},
                    {QStringLiteral("devise"), prod.value(QStringLiteral("devise"))},
                    {QStringLiteral("facture"), r.valeur(QStringLiteral("facture"))},
                    {QStringLiteral("user"), r.valeur(QStringLiteral("user"))},
                    {QStringLiteral("id_user"), r.valeur(QStringLiteral("id_user"))},
                    {QStringLiteral("status"), QStringLiteral("3")},
                    {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
                    {QStringLiteral("operation"), QStringLiteral("Sortie")},
                    // The modify dialog sends no key: the line gets one here.
                    {QStringLiteral("iu"), auto_sync_essai::refusCle(cle).isEmpty() ? cle : newIu()}});
    // idm and idSuc go in as separate arguments because the map does not hold them.
    lignes_poussees_essai::enregistrer(b, kLignesPE, idm, idSuc, valeurs);
  });
  // Read after the transaction so that the figures include the line just written.
  return reponseEssai::succes(figuresPE(b, panier, QString::number(n)));
}

// The customers the suggestions read: the firm's register, and the stand-in's own older ones.
QString clientsPE(ConnexionSqlite& b) {
  // Returns a parenthesised subquery to place after FROM. It holds no placeholder, so it does not
  // shift the caller's arguments. UNION ALL keeps duplicates: a customer present in both sources
  // comes out twice and takes two of the five places in search_clients.
  return QStringLiteral(
             "(SELECT client, tel, adresse, idm FROM %1 WHERE COALESCE(status, '0') = '0' UNION ALL SELECT "
             "client, tel, adresse, idm FROM proforma_clients_essai)")
      .arg(vuePE(b, kClientsPE));
}

// Turns the open basket into a numbered pro forma. The order matters: the number is claimed first,
// then checked against existing lines, and only then are the customer and the lines written. Both
// refusals return before any line has changed.
ReponseHttp validerPE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString numero = r.valeur(QStringLiteral("facture")), client = r.valeur(QStringLiteral("client"));
  const QString vue = vuePE(b, kLignesPE);
  // The number is the branch's, by the declaration the push applies: refused where and by whom when
  // another device validated it first.
  const QString cle = newIu();
  // The same key goes into this declaration and into cle_evenement of each line validated below,
  // which ties the rows to their validation.
  const QJsonObject validee{{"id_suc", idSuc},
                            {"facture", numero},
                            {"status", "0"},
                            {"cle_evenement", cle},
                            {"user", r.valeur(QStringLiteral("user"))}};
  if (const QString non = une_fois_essai::tenirEnLigne(b, QStringLiteral("proforma"), idm, validee,
                                                       r.valeur(QStringLiteral("poste")),
                                                       r.valeur(QStringLiteral("utilisateur")));
      !non.isEmpty())
    return reponseEssai::refus(non);
  // Lines validated before their validation had a key hold their number too.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE facture = ? AND idm = ? AND id_suc = ? AND status "
                                 "<> '3'")
                      .arg(vue),
                  {numero, idm, idSuc})
           .isEmpty())
    return reponseEssai::refus(QStringLiteral("Ce numéro de facture existe déjà"));
  // Must read "panier": filtering on "facture" would look for open lines already carrying the new
  // number.
  const PanierPE panier = panierPE(r, "panier");
  // Customer and lines are written in one transaction, so a failure on the lines does not leave a
  // new customer behind alone.
  dansTransaction(b, [&] {
    // A new name joins the customer register, as a local validation adds it.
    if (b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE client = ? AND idm = ?").arg(clientsPE(b)),
                   {client, idm})
            .isEmpty())
      lignes_poussees_essai::enregistrer(b, kClientsPE, idm, idSuc,
                                         {{QStringLiteral("client"), client},
                                          {QStringLiteral("tel"), r.valeur(QStringLiteral("tel"))},
                                          {QStringLiteral("email"), r.valeur(QStringLiteral("detail"))},
                                          {QStringLiteral("adresse"), QStringLiteral("inconnu")},
                                          {QStringLiteral("status"), QStringLiteral("0")},
                                          {QStringLiteral("iu"), newIu()}});
    // Rows are picked by the basket's condition, which asks for status '3'; setting '0' takes them
    // out of the basket and into the history. Column and field names differ here: mode_paiement is
    // filled from "detail" and operation from "devise".
    lignes_poussees_essai::changerEnLigne(
        b, kLignesPE, panier.condition, panier.args,
        {{QStringLiteral("status"), QStringLiteral("0")},
         {QStringLiteral("facture"), numero},
         {QStringLiteral("cle_evenement"), cle},
         {QStringLiteral("client"), client},
         {QStringLiteral("tel_client"), r.valeur(QStringLiteral("tel"))},
         {QStringLiteral("mode_paiement"), r.valeur(QStringLiteral("detail"))},
         {QStringLiteral("operation"), r.valeur(QStringLiteral("devise"))}});
  });
  return reponseEssai::succes();
}

// Dispatches on the action with one early return for each; a name that matches none falls through
// to the refusal at the end.
ReponseHttp proformaPE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString vue = vuePE(b, kLignesPE);
  if (action == QLatin1String("get_produits"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauPE(
              b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = '0' "
                                        "ORDER BY id")
                             .arg(vuePE(b, kProduitsPE)),
                         {idm, idSuc}))}});
  if (action == QLatin1String("get_proforma_count")) {
    const PanierPE panier = panierPE(r, "facture");
    return reponseEssai::succes(
        {{QStringLiteral("count"),
          b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(vue, panier.condition),
                     panier.args)
              .first()
              .value(QStringLiteral("n"))
              .toInt()}});
  }
  // Two decimals are kept even when they are zeros: 34.8 is sent as "34.80" and an empty basket as
  // "0.00".
  if (action == QLatin1String("get_proforma_total")) {
    const PanierPE panier = panierPE(r, "facture");
    // Given as text, as the peer does.
    return reponseEssai::succes(
        {{QStringLiteral("total"),
          QString::number(
              b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(tot_pv + tva), 0) AS t FROM %1 WHERE %2")
                             .arg(vue, panier.condition),
                         panier.args)
                  .first()
                  .value(QStringLiteral("t"))
                  .toDouble(),
              'f', 2)}});
  }
  if (action == QLatin1String("get_proforma_stats_batch")) {
    const PanierPE panier = panierPE(r, "facture");
    QJsonArray data;
    // Empty parts are dropped, so "4,,7" asks for two products and an empty field asks for none.
    const QStringList ids = r.valeur(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The query groups the whole basket and the ids are filtered afterwards, as text. A product
    // with no open line gets no entry, not one filled with zeros. MAX(nature) reduces a group to a
    // single nature.
    for (const Row& l : b.rawQuery(
             QStringLiteral("SELECT id_produit, SUM(qte) AS totalCount, SUM(remise) AS remise, "
                            "SUM(tot_pv + tva) AS totalMontant, MAX(nature) AS nature FROM %1 WHERE %2 "
                            "GROUP BY id_produit")
                 .arg(vue, panier.condition),
             panier.args))
      if (ids.contains(l.value(QStringLiteral("id_produit")).toString()))
        data.append(QJsonObject::fromVariantMap(l));
    return reponseEssai::succes({{QStringLiteral("data"), data}});
  }
  if (action == QLatin1String("add_proforma")) return ecrirePE(b, r, true);
  if (action == QLatin1String("update_proforma")) return ecrirePE(b, r, false);
  // Always filters on facture, unlike the count and total above, which fall back to the whole
  // branch when the field is missing.
  if (action == QLatin1String("get_proforma_list"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauPE(
              b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE status = '3' AND idm = ? AND id_suc = ? "
                                        "AND facture = ? ORDER BY id")
                             .arg(vue),
                         {idm, idSuc, r.valeur(QStringLiteral("facture"))}))}});
  if (action == QLatin1String("search_clients")) {
    // The text may stand anywhere in the name: "mar" is bound as "%mar%". SQLite's LIKE ignores
    // case for ASCII letters by default, and an empty query matches the first five customers
    // found.
    const Rows c = b.rawQuery(
        QStringLiteral("SELECT client, tel, adresse FROM %1 WHERE client LIKE ? AND idm = ? LIMIT 5")
            .arg(clientsPE(b)),
        {QLatin1Char('%') + r.valeur(QStringLiteral("query")) + QLatin1Char('%'), idm});
    return ReponseHttp::json(tableauPE(c));
  }
  if (action == QLatin1String("validate_proforma")) return validerPE(b, r);
  if (action == QLatin1String("get_proforma_facture")) {
    // Shared by the two queries below, so its order must follow the placeholders in ou.
    const QVariantList args{r.valeur(QStringLiteral("facture")), idm, idSuc};
    const QString ou = QStringLiteral(" FROM %1 WHERE facture = ? AND idm = ? AND id_suc = ?").arg(vue);
    const Rows s = b.rawQuery(
        QStringLiteral("SELECT COALESCE(SUM(remise), 0) AS r, COALESCE(SUM(tva), 0) AS t") + ou, args);
    // Each line's total is qte * pv alone; discount and tax are summed apart in totalRemise and
    // totalTva. A number with no lines still answers success, with an empty list and two zeros.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauPE(
              b.rawQuery(QStringLiteral("SELECT nature, produit, qte, pv, qte * pv AS total, remise, tva, "
                                        "devise") +
                             ou + QStringLiteral(" ORDER BY id"),
                         args))},
         {QStringLiteral("totalRemise"), s.first().value(QStringLiteral("r")).toDouble()},
         {QStringLiteral("totalTva"), s.first().value(QStringLiteral("t")).toDouble()}});
  }
  // A number whose lines carry different dates gives one entry per date, because the grouping
  // includes date_operation and validation does not restamp it. Each total is sales less discount
  // plus tax: 30 - 1.5 + 4.8 = 33.3.
  if (action == QLatin1String("get_proforma_historique"))
    // Newest first; each entry carries its number's whole total.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauPE(b.rawQuery(
              QStringLiteral(
                  "SELECT d.facture, d.client, d.date_operation, (SELECT SUM(qte * pv) - SUM(remise) + "
                  "SUM(tva) FROM %1 t WHERE t.facture = d.facture AND t.status = '0' AND "
                  "t.idm = d.idm AND t.id_suc = d.id_suc) AS total FROM %1 d WHERE "
                  "d.status = '0' AND d.idm = ? AND d.id_suc = ? GROUP BY d.facture, d.client, "
                  "d.date_operation ORDER BY MIN(d.id) DESC")
                  .arg(vue),
              {idm, idSuc}))}});
  if (action == QLatin1String("delete_proforma_bon")) {
    // Declared outside the lambda so that the count can be tested once the transaction is over.
    int supprimees = 0;
    // Every line of the number, or none.
    dansTransaction(b, [&] {
      // The rows stay in place with status '1', which the history and the baskets do not select.
      // Asking for '0' spares open lines that carry the same facture.
      supprimees = lignes_poussees_essai::changerEnLigne(
          b, kLignesPE, QStringLiteral("facture = ? AND idm = ? AND id_suc = ? AND status = '0'"),
          {r.valeur(QStringLiteral("facture")), idm, idSuc},
          {{QStringLiteral("status"), QStringLiteral("1")}});
    });
    // Also the answer when the same number is deleted twice, since its lines are no longer at '0'.
    if (supprimees == 0) return reponseEssai::refus(QStringLiteral("Pro forma introuvable"));
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Pro forma supprimé")}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

ReponseHttp syncPE(ConnexionSqlite& b, const RequeteHttp& r) {
  // Text that does not parse gives a null document, which is not an array, and is refused. An
  // empty array passes this test.
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("proformas")).toUtf8());
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  const QJsonArray rejetees = lignes_poussees_essai::recevoirTableEntiere(
      b, QStringLiteral("proforma"), r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("idsuc")),
      doc.array());
  // Given the rejected rows and the number sent, the helper returns a text when the whole request
  // must be refused. Otherwise the answer is a success that lists the rejected rows, if any.
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return reponseEssai::refus(refus);
  return reponseEssai::succes(
      {{QStringLiteral("message"), QStringLiteral("ok")}, {QStringLiteral("rejected"), rejetees}});
}
}  // namespace

void enregistrerProforma(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS proforma_produits_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, produit TEXT, barcode TEXT, pa REAL DEFAULT 0, pv REAL DEFAULT 0, tva REAL DEFAULT 0, "
        "nature TEXT DEFAULT '', devise TEXT DEFAULT '', qte REAL DEFAULT 0, id_categorie TEXT, status TEXT "
        "DEFAULT '0')"));
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a column added here must
    // also join the list below to reach older databases.
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS proforma_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, id_suc "
        "TEXT, "
        "facture TEXT, id_produit TEXT, produit TEXT, qte REAL DEFAULT 0, pa REAL DEFAULT 0, pv REAL DEFAULT "
        "0, "
        "remise REAL DEFAULT 0, tva REAL DEFAULT 0, tot_pa REAL DEFAULT 0, tot_pv REAL DEFAULT 0, nature "
        "TEXT, "
        "user TEXT, id_user TEXT, iu TEXT, devise TEXT, client TEXT, tel_client TEXT, mode_paiement TEXT "
        "DEFAULT 'Cash', operation TEXT DEFAULT 'Sortie', status TEXT, date_operation TEXT, barcode TEXT, "
        "mois TEXT, annee TEXT, id_categorie TEXT, cle_evenement TEXT)"));
    // A trial database made before the history, or before the lines were the devices' own, lacks some.
    for (const char* colonne : {"date_operation TEXT", "barcode TEXT", "mois TEXT", "annee TEXT",
                                "id_categorie TEXT", "cle_evenement TEXT"})
      if (b.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('proforma_essai') WHERE name = ?"),
                     {QString::fromLatin1(colonne).section(QLatin1Char(' '), 0, 0)})
              .isEmpty())
        b.execute(QStringLiteral("ALTER TABLE proforma_essai ADD COLUMN ") + QLatin1String(colonne));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS proforma_clients_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, client TEXT, tel TEXT, adresse TEXT)"));
  });
  // The handler takes the database through avecBase for each request. It keeps a reference to
  // serveur, which must therefore outlive the route.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_proforma.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return proformaPE(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_proformas.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return syncPE(b, r); });
  });
}
