/*
 * Answers the order actions on a restaurant table: product pages, search, figures, adding,
 * changing and removing lines, and the tickets. repondre picks the action; reads query directly,
 * while add_vente and update_vente run ajouterVRT and modifierVRT in a transaction because each
 * makes several writes that must stand together. Lines are read with status '3' and found by the
 * table's iu in `tableid`. On a line, `qte` is the quantity sold and `qte_par_gros` the part not
 * yet marked as printed: adding raises both, update_print_rired zeroes the second, and modifierVRT
 * carries the difference over to the line it writes.
 */
#include "serveur_essai/endpoint_ventes_rired_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/recherche_trigrammes.h"
#include "serveur_essai/endpoint_restaurant_commandes.h"
#include "serveur_essai/reponse_essai.h"

namespace {

QJsonArray tableauVRT(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// The product of that id as the desk's list gives it; empty when there is none.
Row produitVRT(ConnexionSqlite& b, const QVariant& idProduit) {
  // value(0) gives an empty Row when nothing matches, where first() would fail. An id that is not
  // a number becomes 0 through toLongLong().
  return b
      .rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(restaurant_commandes_essai::produits()),
                {idProduit.toString().toLongLong()})
      .value(0);
}

double stockVRT(ConnexionSqlite& b, const QVariant& idProduit) {
  return produitVRT(b, idProduit).value(QStringLiteral("qte")).toDouble();
}

bool stockeVRT(ConnexionSqlite& b, const QVariant& idProduit) {
  return produitVRT(b, idProduit).value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
}

// Adds one unit, identified by its `iu`. When that iu is already counted, the writes are skipped
// but the answer is still a success, so a device may resend after a lost answer without adding a
// second unit.
ReponseHttp ajouterVRT(ConnexionSqlite& b, const RequeteHttp& r, const QJsonObject& l) {
  const QString iu = l.value(QStringLiteral("iu")).toString();
  // toString() on a JSON number gives an empty string; passing through QVariant lets both 12 and
  // "12" come out as "12".
  const QString idProduit = l.value(QStringLiteral("id_produit")).toVariant().toString();
  if (iu.isEmpty() || idProduit.isEmpty()) return reponseEssai::refus(QStringLiteral("Ligne incomplète"));
  if (!restaurant_commandes_essai::uniteDejaComptee(b, iu)) {
    const QString table = l.value(QStringLiteral("tableid")).toString();
    const double pv = l.value(QStringLiteral("pv")).toDouble();
    const double tva = l.value(QStringLiteral("tva")).toDouble();
    // kMemeProduit holds the first placeholder, so the product is bound before the table. The
    // lowest id wins when several open lines match, so units keep gathering on one line.
    const Rows lignes =
        b.rawQuery(QStringLiteral("SELECT id, qte, qte_par_gros, tot_pv, tva FROM %1 WHERE "
                                  "%2 AND tableid = ? AND status = '3' ORDER BY id LIMIT 1")
                       .arg(restaurant_commandes_essai::ventes(b), restaurant_commandes_essai::kMemeProduit),
                   {idProduit, table});
    if (lignes.isEmpty()) {
      const auto texte = [&l](const char* c) { return l.value(QLatin1String(c)).toVariant().toString(); };
      restaurant_commandes_essai::ajouterLigne(b, r,
                                               {{"produit", texte("produit")},
                                                {"id_produit", idProduit},
                                                {"barcode", texte("barcode")},
                                                {"qte", 1},
                                                {"pv", pv},
                                                {"tot_pv", pv},
                                                {"tva", tva},
                                                {"remise", 0},
                                                {"devise", texte("devise")},
                                                {"tableid", table},
                                                {"serveur", texte("serveur")},
                                                {"facture", texte("facture")},
                                                {"status", QStringLiteral("3")},
                                                {"qte_par_gros", 1},
                                                {"pa", l.value(QStringLiteral("pa")).toDouble()},
                                                {"iu", iu},
                                                {"id_categorie", texte("id_categorie")},
                                                {"categorie_rired", texte("categorie_rired")},
                                                {"print_rired", QStringLiteral("no")},
                                                {"nature", texte("nature")},
                                                {"user", texte("user")},
                                                {"date_operation", texte("date_operation")},
                                                {"mois", texte("mois")},
                                                {"annee", texte("annee")}});
    } else {
      // With qte 2, tot_pv 10 and tva 1, a unit at pv 5 and tva 0.5 gives 3, 15 and 1.5. The
      // line's own `pv` is not rewritten, so a unit at another price shows in tot_pv only. If both
      // earlier units were printed, qte_par_gros goes from 0 to 1 and the next ticket carries just
      // the new one.
      const Row& ligne = lignes.first();
      const auto n = [&ligne](const char* c) { return ligne.value(QLatin1String(c)).toDouble(); };
      restaurant_commandes_essai::changerLignes(b, QStringLiteral("id = ?"),
                                                {ligne.value(QStringLiteral("id"))},
                                                {{QStringLiteral("qte"), n("qte") + 1},
                                                 {QStringLiteral("qte_par_gros"), n("qte_par_gros") + 1},
                                                 {QStringLiteral("tot_pv"), n("tot_pv") + pv},
                                                 {QStringLiteral("tva"), n("tva") + tva}});
    }
    // Noted in the same transaction as the line: an iu kept without its unit would make a resend
    // lose the sale, and a unit kept without its iu would count twice.
    restaurant_commandes_essai::noterUnite(b, iu);
  }
  QJsonObject o;
  if (stockeVRT(b, idProduit)) o.insert(QStringLiteral("new_stock"), stockVRT(b, idProduit));
  return reponseEssai::succes(o);
}

// Replaces the product's lines on the table with one line for the new quantity, price and
// discount. The old lines must be summed before they are removed, since the sums tell how much was
// already printed and under which category.
ReponseHttp modifierVRT(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto champ = [&r](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  const QString idProduit = champ("produit_id"), table = champ("table_iu");
  const Row produit = produitVRT(b, idProduit);
  if (produit.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit introuvable"));
  const double q = champ("new_qte").toDouble(), remise = champ("new_remise").toDouble(),
               prix = champ("new_pv").toDouble();
  const double parPaquet = produit.value(QStringLiteral("qte_par_gros")).toDouble();
  // In packs, 2 packs of 12 make 24 units for `qte`, while the money below stays on q = 2, so
  // `new_pv` and `new_remise` are then per pack. A product with no pack size falls back to q.
  const double unites = champ("apply_gros") == QLatin1String("1") && parPaquet > 0 ? q * parPaquet : q;
  // The product's `tva` is a percentage: 16 on a price of 50 for q = 2 gives 16.
  const double tva = produit.value(QStringLiteral("tva")).toDouble() * prix / 100 * q;
  const Rows avant =
      b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS q, COALESCE(SUM(qte_par_gros), 0) "
                                "AS restant, MIN(categorie_rired) AS categorie FROM %1 "
                                "WHERE %2 AND tableid = ? AND status = '3'")
                     .arg(restaurant_commandes_essai::ventes(b), restaurant_commandes_essai::kMemeProduit),
                 {idProduit, table});
  const double dejaQ = avant.first().value(QStringLiteral("q")).toDouble();
  // Quantity already printed: qte 5 with 2 still to print gives 3. A new quantity of 7 then leaves
  // 4 to print, and one of 2 leaves 0, as the max() below stops it going negative.
  const double envoye = dejaQ - avant.first().value(QStringLiteral("restant")).toDouble();
  QString categorie = avant.first().value(QStringLiteral("categorie")).toString();
  // The new line keeps the category of the old ones; MIN() over no line is null, and the product's
  // own category then serves.
  if (categorie.isEmpty()) categorie = produit.value(QStringLiteral("id_categorie")).toString();
  restaurant_commandes_essai::retirerLignes(
      b, restaurant_commandes_essai::kMemeProduit + QStringLiteral(" AND tableid = ?"), {idProduit, table});
  if (q > 0)
    restaurant_commandes_essai::ajouterLigne(b, r,
                                             {{"produit", produit.value(QStringLiteral("produit"))},
                                              {"id_produit", idProduit},
                                              {"barcode", produit.value(QStringLiteral("barcode"))},
                                              {"qte", unites},
                                              {"pv", prix},
                                              {"tot_pv", q * prix},
                                              {"tva", tva},
                                              {"remise", q * remise},
                                              {"devise", produit.value(QStringLiteral("devise"))},
                                              {"tableid", table},
                                              {"status", QStringLiteral("3")},
                                              {"qte_par_gros", std::max(0.0, unites - envoye)},
                                              {"print_rired", QStringLiteral("no")},
                                              {"nature", produit.value(QStringLiteral("nature"))},
                                              {"categorie_rired", categorie}});
  QJsonObject o{{QStringLiteral("devise"), produit.value(QStringLiteral("devise")).toString()},
                {QStringLiteral("new_total_montant"), q > 0 ? q * prix + tva : 0.0},
                {QStringLiteral("new_total_remise"), q > 0 ? q * remise : 0.0}};
  if (stockeVRT(b, idProduit)) o.insert(QStringLiteral("new_stock"), stockVRT(b, idProduit));
  return reponseEssai::succes(o);
}

}  // namespace

namespace ventes_rired_table_essai {

void preparer(ConnexionSqlite& b) {
  b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS restaurant_ajouts_iu (iu TEXT PRIMARY KEY)"));
}

// A refusal is still an answer; nullopt means only that the action is not one of these, and the
// caller then reports it as unknown.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto champ = [&r](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  const QString action = champ("action");
  const QVariantList firme{champ("idm"), champ("id_suc")};
  const QVariantList table{champ("table_iu")};
  if (action == QLatin1String("get_produits")) {
    // Pages count from 0: size 20 and page 2 skip 40 rows. A missing pageSize reads as 0, and
    // LIMIT 0 gives an empty page.
    const int taille = champ("pageSize").toInt();
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauVRT(b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status "
                                               "= '0' ORDER BY qte DESC, produit LIMIT ? OFFSET ?")
                                    .arg(restaurant_commandes_essai::produits()),
                                firme + QVariantList{taille, champ("page").toInt() * taille}))}});
  }
  if (action == QLatin1String("search_produits")) {
    // Names compare without their accents, as the device's own search does.
    const QString q = QLatin1Char('%') + rechercheTrigrammes::plier(champ("query")) + QLatin1Char('%');
    // The name is folded in SQL the way the query was; folding one side alone would miss accented
    // names. An empty query becomes "%%", which matches any name, up to the limit of 200.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauVRT(b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status "
                                               "= '0' AND (%2 LIKE ? OR LOWER(barcode) LIKE ?) ORDER BY "
                                               "produit LIMIT 200")
                                    .arg(restaurant_commandes_essai::produits(),
                                         rechercheTrigrammes::plierSql(QStringLiteral("produit"))),
                                firme + QVariantList{q, q}))}});
  }
  if (action == QLatin1String("get_ventes_stats_batch")) {
    QJsonArray data;
    for (const QString& id : champ("ids").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      // GROUP BY makes an id with no open line yield no row instead of a row of nulls, so such ids
      // are absent from the answer. Here the table's placeholder comes before kMemeProduit's, the
      // reverse of the order in ajouterVRT.
      const Rows s = b.rawQuery(
          QStringLiteral("SELECT SUM(qte) AS totalCount, SUM(remise) AS remise, SUM(tot_pv + tva) AS "
                         "totalMontant FROM %1 WHERE status = '3' AND tableid = ? AND %2 GROUP BY tableid")
              .arg(restaurant_commandes_essai::ventes(b), restaurant_commandes_essai::kMemeProduit),
          table + QVariantList{id});
      // Figures travel as text, as a PHP server sends them; under the id the desk asked by.
      for (const Row& l : s)
        data.append(QJsonObject{
            {QStringLiteral("id_produit"), id},
            {QStringLiteral("totalCount"), l.value(QStringLiteral("totalCount")).toString()},
            {QStringLiteral("remise"), l.value(QStringLiteral("remise")).toString()},
            {QStringLiteral("totalMontant"), l.value(QStringLiteral("totalMontant")).toString()}});
    }
    return reponseEssai::succes({{QStringLiteral("data"), data}});
  }
  if (action == QLatin1String("get_ventes_count")) {
    const Rows n =
        b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE status = '3' AND tableid = ?")
                       .arg(restaurant_commandes_essai::ventes(b)),
                   table);
    return reponseEssai::succes({{QStringLiteral("count"), n.first().value(QStringLiteral("n")).toString()}});
  }
  if (action == QLatin1String("get_totals_by_devise")) {
    // Currencies are not added together; each gets its own member, tax added and discount taken
    // off: 100 + 16 - 10 gives 106.
    QJsonObject totaux;
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT devise, SUM(tot_pv + tva - remise) AS t FROM %1 WHERE "
                                   "status = '3' AND tableid = ? GROUP BY devise")
                        .arg(restaurant_commandes_essai::ventes(b)),
                    table))
      totaux.insert(l.value(QStringLiteral("devise")).toString(), l.value(QStringLiteral("t")).toDouble());
    return reponseEssai::succes({{QStringLiteral("totals"), totaux}});
  }
  if (action == QLatin1String("add_vente")) {
    // `data` is JSON text inside a request field; text that fails to parse gives a null document,
    // which isObject() refuses too.
    const QJsonDocument doc = QJsonDocument::fromJson(champ("data").toUtf8());
    if (!doc.isObject()) return reponseEssai::refus(QStringLiteral("Données invalides"));
    std::optional<ReponseHttp> reponse;
    dansTransaction(b, [&] { reponse = ajouterVRT(b, r, doc.object()); });
    return reponse;
  }
  if (action == QLatin1String("update_vente")) {
    // The product's lines go and its new one comes in one step.
    std::optional<ReponseHttp> reponse;
    dansTransaction(b, [&] { reponse = modifierVRT(b, r); });
    return reponse;
  }
  if (action == QLatin1String("delete_vente")) {
    // Only an open line can be removed: the status is tested here because the removal below names
    // the line by id alone.
    const Rows l = b.rawQuery(QStringLiteral("SELECT id_produit, qte FROM %1 WHERE id = CAST(? AS INTEGER) "
                                             "AND status = '3'")
                                  .arg(restaurant_commandes_essai::ventes(b)),
                              {champ("vente_id")});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Ligne introuvable"));
    restaurant_commandes_essai::retirerLignes(b, QStringLiteral("id = CAST(? AS INTEGER)"),
                                              {champ("vente_id")});
    return reponseEssai::succes();
  }
  if (action == QLatin1String("get_ventes_list"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauVRT(
              b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE status = '3' AND tableid = ? ORDER BY id")
                             .arg(restaurant_commandes_essai::ventes(b)),
                         table))}});
  if (action == QLatin1String("get_ventes_by_categorie")) {
    // Tickets show what is still to print, not what was sold: 3 left at 4 gives a total of 12,
    // while `remise` and `tva` are those of the whole lines. One product at two prices makes two
    // rows, and MIN(id) orders the rows by their lowest line id.
    const Rows lignes = b.rawQuery(
        QStringLiteral(
            "SELECT produit, SUM(qte_par_gros) AS qte, pv, SUM(qte_par_gros * pv) AS total, "
            "SUM(remise) AS remise, SUM(tva) AS tva, devise FROM %1 WHERE status = '3' AND "
            "tableid = ? AND categorie_rired = ? AND qte_par_gros > 0 GROUP BY produit, pv ORDER BY "
            "MIN(id)")
            .arg(restaurant_commandes_essai::ventes(b)),
        table + QVariantList{champ("categorie")});
    QJsonArray data;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
      QJsonObject o = QJsonObject::fromVariantMap(lignes[i]);
      // The second row, the fourth and so on get a total of 0, so a reader has to be able to work
      // it out from `qte` and `pv`.
      if (i % 2 == 1) o.insert(QStringLiteral("total"), 0);
      data.append(o);
    }
    return reponseEssai::succes({{QStringLiteral("data"), data}});
  }
  if (action == QLatin1String("update_print_rired")) {
    // Once zeroed, these lines drop out of get_ventes_by_categorie until a unit is added; qte and
    // the amounts stay, so the bill does not change.
    restaurant_commandes_essai::changerLignes(
        b, QStringLiteral("status = '3' AND tableid = ? AND categorie_rired = ?"),
        table + QVariantList{champ("categorie")},
        {{QStringLiteral("qte_par_gros"), 0}, {QStringLiteral("print_rired"), QStringLiteral("ok")}});
    return reponseEssai::succes();
  }
  return std::nullopt;
}

}  // namespace ventes_rired_table_essai
