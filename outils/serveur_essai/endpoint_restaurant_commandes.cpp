/*
 * Keeps the order lines of restaurant tables: adding a unit, correcting a quantity, sending to
 * print by category and closing the order. repondre picks the handler and runs the three main
 * writes in a transaction each. Handlers read lines and products through the subqueries built by
 * ventes() and produits(), and write through ajouterLigne, changerLignes and retirerLignes, which
 * turn the desk's view back into pushed rows. A line is open while its status is '3', and its
 * qte_par_gros is the part of qte not yet sent to print. preparer must have run before any of
 * this.
 */
#include "serveur_essai/endpoint_restaurant_commandes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// Column names become the JSON keys, so the names and aliases chosen in the SQL are what the
// client receives.
QJsonArray tableauRCE(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}
// An absent or unreadable number counts as 0. The decimal sign must be a point: "1.5" gives 1.5,
// while "1,5" gives 0.
double nRCE(const RequeteHttp& r, const char* cle) { return r.valeur(QLatin1String(cle)).toDouble(); }

// SQLite's ADD COLUMN fails on a column that exists, so the table's columns are read first and the
// call does nothing when the name is found. That makes it repeatable on the same base. The names
// go into the SQL text unquoted and must be literals of the code.
void colonneRCE(ConnexionSqlite& b, const QString& table, const QString& colonne, const QString& type) {
  for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
    if (c.value(QStringLiteral("name")).toString() == colonne) return;
  b.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + colonne +
            QLatin1Char(' ') + type);
}

// The open lines of one product on one table, by ascending id, so callers that take the first one
// pick the same line each time. kMemeProduit holds one placeholder of its own, which is why
// id_produit is bound last.
Rows ouvertesRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  return b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = '3' AND "
                                   "tableid = ? AND %2 ORDER BY id")
                        .arg(restaurant_commandes_essai::ventes(b), restaurant_commandes_essai::kMemeProduit),
                    {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                     r.valeur(QStringLiteral("tableid")), r.valeur(QStringLiteral("id_produit"))});
}

// Adds one unit: a first unit creates the line, a later one raises the first open line. iu names
// the unit being added, not the line, so each unit needs its own. The work runs in the order
// check, write, note, and a refusal returns before the note, so the same unit can be sent again
// later.
ReponseHttp enregistrerRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString iu = r.valeur(QStringLiteral("iu"));
  // A unit the device sends again (its answer was lost) is counted once.
  if (restaurant_commandes_essai::uniteDejaComptee(b, iu)) return reponseEssai::succes();
  const double pv = nRCE(r, "pv");
  const double taux = nRCE(r, "tva_pct");
  const Rows lignes = ouvertesRCE(b, r);
  if (lignes.isEmpty()) {
    restaurant_commandes_essai::ajouterLigne(
        b, r,
        Row{{"produit", r.valeur(QStringLiteral("produit"))},
            {"id_produit", r.valeur(QStringLiteral("id_produit"))},
            {"barcode", r.valeur(QStringLiteral("barcode"))},
            {"qte", 1},
            {"qte_par_gros", 1},
            {"pv", pv},
            {"pa", nRCE(r, "pa")},
            {"tot_pv", pv},
            {"tva", pv * taux / 100},
            {"remise", 0},
            {"devise", r.valeur(QStringLiteral("devise"))},
            {"tableid", r.valeur(QStringLiteral("tableid"))},
            {"serveur", r.valeur(QStringLiteral("serveur"))},
            {"facture", r.valeur(QStringLiteral("facture"))},
            {"id_categorie", r.valeur(QStringLiteral("id_categorie"))},
            {"categorie_rired", r.valeur(QStringLiteral("categorie_rired"))},
            {"nature", r.valeur(QStringLiteral("nature"))},
            {"unite_vente", QStringLiteral("detail")},
            {"print_rired", QStringLiteral("no")},
            {"iu", iu},
            {"status", QStringLiteral("3")}});
  } else {
    // A line sold as "gros" is refused because adding 1 to it would mix a single unit with a
    // quantity entered another way.
    const Row& l = lignes.first();
    if (l.value(QStringLiteral("unite_vente")).toString() == QLatin1String("gros"))
      return reponseEssai::refus(QStringLiteral("Ligne en gros : modifiez la quantité depuis le panier."));
    // Amounts are worked out again for the whole quantity and not added to the old ones. With qte
    // 2 on the line, pv 500 and tva_pct 16, the line goes to qte 3, tot_pv 1500 and tva 240.
    // qte_par_gros grows by 1 as well, since the new unit has not been printed.
    const double qte = l.value(QStringLiteral("qte")).toDouble() + 1;
    restaurant_commandes_essai::changerLignes(
        b, QStringLiteral("id = ?"), {l.value(QStringLiteral("id"))},
        {{QStringLiteral("qte"), qte},
         {QStringLiteral("qte_par_gros"), l.value(QStringLiteral("qte_par_gros")).toDouble() + 1},
         {QStringLiteral("tot_pv"), pv * qte},
         {QStringLiteral("tva"), pv * taux / 100 * qte}});
  }
  // A unit that raised an existing line leaves its iu nowhere on that line, so without this note a
  // repeat would be counted again.
  restaurant_commandes_essai::noterUnite(b, iu);
  QJsonObject o;
  // The stock is read after the write, because produits() works it out from the open lines.
  // new_stock is left out of the answer when the nature is not "Produit" or no product has this
  // barcode in the branch.
  if (r.valeur(QStringLiteral("nature")) == QLatin1String("Produit")) {
    const QVariantList cle{r.valeur(QStringLiteral("barcode")), r.valeur(QStringLiteral("idm")),
                           r.valeur(QStringLiteral("id_suc"))};
    // The product's stock follows the lines themselves.
    const Rows p =
        b.rawQuery(QStringLiteral("SELECT qte FROM %1 WHERE barcode = ? AND idm = ? AND id_suc = ?")
                       .arg(restaurant_commandes_essai::produits()),
                   cle);
    if (!p.isEmpty())
      o.insert(QStringLiteral("new_stock"), p.first().value(QStringLiteral("qte")).toDouble());
  }
  return reponseEssai::succes(o);
}

// Sets a product's quantity and amounts to the values sent, where enregistrerRCE adds to them; the
// totals are taken from the request as they are. If several open lines hold the product, the first
// takes the new values and the others are withdrawn, so the product ends on one line. A quantity
// of 0 leaves a line with qte 0, which purge_lignes_zero can withdraw.
ReponseHttp modifierRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const Rows lignes = ouvertesRCE(b, r);
  const double q = nRCE(r, "qte_converti");
  double aEnvoyer = q;
  if (!lignes.isEmpty()) {
    double qte = 0;
    double dus = 0;
    for (const Row& l : lignes) {
      qte += l.value(QStringLiteral("qte")).toDouble();
      dus += l.value(QStringLiteral("qte_par_gros")).toDouble();
    }
    // qte - dus is what was already sent to print, and only the rest of the new quantity is still
    // to send. With 5 on the lines and 2 unsent, 3 were sent: a new quantity of 6 leaves 3 to
    // send, and a new quantity of 2 leaves 0, not -1. The inner max covers lines whose unsent part
    // exceeds their quantity.
    aEnvoyer = std::max(0.0, q - std::max(0.0, qte - dus));
  }
  Row v{{"qte", q},
        {"qte_par_gros", aEnvoyer},
        {"pv", nRCE(r, "pv")},
        {"pa", nRCE(r, "pa")},
        {"tot_pv", nRCE(r, "tot_pv")},
        {"tva", nRCE(r, "tva")},
        {"remise", nRCE(r, "remise")},
        {"unite_vente", r.valeur(QStringLiteral("unite_vente"))}};
  // No open line holds the product yet, so the fields that identify it are added and the whole
  // quantity stays to be sent. The waiter is not set here: ajouterLigne takes it from the request.
  if (lignes.isEmpty()) {
    v.insert(QStringLiteral("produit"), r.valeur(QStringLiteral("produit")));
    v.insert(QStringLiteral("id_produit"), r.valeur(QStringLiteral("id_produit")));
    v.insert(QStringLiteral("barcode"), r.valeur(QStringLiteral("barcode")));
    v.insert(QStringLiteral("devise"), r.valeur(QStringLiteral("devise")));
    v.insert(QStringLiteral("tableid"), r.valeur(QStringLiteral("tableid")));
    v.insert(QStringLiteral("iu"), r.valeur(QStringLiteral("iu")));
    v.insert(QStringLiteral("status"), QStringLiteral("3"));
    restaurant_commandes_essai::ajouterLigne(b, r, v);
  } else {
    restaurant_commandes_essai::changerLignes(b, QStringLiteral("id = ?"), {lignes.first().value("id")}, v);
    for (qsizetype i = 1; i < lignes.size(); ++i)
      restaurant_commandes_essai::retirerLignes(b, QStringLiteral("id = ?"), {lignes[i].value("id")});
  }
  return reponseEssai::succes();
}

// Closes a table's order in three steps: its open lines take the invoice and final status, a
// discount gets a line of its own, and the table is freed. The invoice number is required because
// it is also what a repeated closing is recognised by, within the firm.
ReponseHttp validerRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString facture = r.valeur(QStringLiteral("facture"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (facture.isEmpty()) return reponseEssai::refus(QStringLiteral("Facture manquante"));
  // A closing the device sends again is done once.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND facture = ? LIMIT 1")
                      .arg(restaurant_commandes_essai::ventes(b)),
                  {idm, facture})
           .isEmpty())
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("message"), QStringLiteral("Commande déjà validée")}});
  // Amounts are compared as centimes, with one centime of tolerance for rounding. For a total of
  // 1000 centimes, 999 paid counts as settled and gives status '0', while 998 paid is below 999
  // and gives the credit status '5'.
  const bool credit = montants::centimes(nRCE(r, "montant")) < montants::centimes(nRCE(r, "total")) - 1;
  const QString statut = credit ? QStringLiteral("5") : QStringLiteral("0");
  // The table's open lines become the sale's, on every device at its next reception.
  restaurant_commandes_essai::changerLignes(
      b, QStringLiteral("idm = ? AND id_suc = ? AND status = '3' AND tableid = ?"),
      {idm, r.valeur(QStringLiteral("id_suc")), r.valeur(QStringLiteral("tableid"))},
      {{QStringLiteral("status"), statut},
       {QStringLiteral("facture"), facture},
       {QStringLiteral("client"), r.valeur(QStringLiteral("client"))},
       {QStringLiteral("tel_client"), r.valeur(QStringLiteral("phone"))},
       {QStringLiteral("mode_paiement"), r.valeur(QStringLiteral("mode_paiement"))},
       {QStringLiteral("heure"), r.valeur(QStringLiteral("heure"))}});
  // The order's overall discount is kept as a line with qte 0, so it changes no quantity. It takes
  // the same invoice and status as the sale, and its key is built from the invoice number, so the
  // same invoice gives the same key. Its id_produit is not a number, so ajouterLigne leaves it as
  // it is.
  if (montants::centimes(nRCE(r, "remise")) > 0)
    restaurant_commandes_essai::ajouterLigne(b, r,
                                             Row{{"produit", QStringLiteral("Remise")},
                                                 {"id_produit", QStringLiteral("R88SIR1")},
                                                 {"qte", 0},
                                                 {"remise", nRCE(r, "remise")},
                                                 {"facture", facture},
                                                 {"tableid", r.valeur(QStringLiteral("tableid"))},
                                                 {"devise", r.valeur(QStringLiteral("devise"))},
                                                 {"nature", QStringLiteral("Remise")},
                                                 {"iu", QStringLiteral("REM_") + facture},
                                                 {"status", statut}});
  // Here tableid is matched against the table's iu, not its id. Setting serveur to "no" gives back
  // the value a new table starts with.
  lignes_poussees_essai::changerEnLigne(
      b, QStringLiteral("restaurant_tables"), QStringLiteral("idm = ? AND iu = ?"),
      {idm, r.valeur(QStringLiteral("tableid"))}, {{QStringLiteral("serveur"), QStringLiteral("no")}});
  return reponseEssai::succes(QJsonObject{{QStringLiteral("message"), QStringLiteral("Commande validée")}});
}

// Builds the filter that commandesRCE and marquerRCE share, so what is marked as printed is chosen
// by the same rule as what is listed. args must come in empty: the four values are appended in the
// order of the placeholders, and both forms of the filter have four, with the category last.
QString selectionRCE(ConnexionSqlite& b, const RequeteHttp& r, QVariantList& args) {
  args << r.valeur(QStringLiteral("idm")) << r.valeur(QStringLiteral("id_suc"))
       << r.valeur(QStringLiteral("tableid"));
  const QString categorie = r.valeur(QStringLiteral("categorie"));
  args << categorie;
  if (r.valeur(QStringLiteral("par_categorie_rired")) == QLatin1String("oui"))
    return QStringLiteral("idm = ? AND id_suc = ? AND status = '3' AND tableid = ? AND categorie_rired = ?");
  // The line holds a category id but the request gives a category name, so the name is resolved
  // through the categories. Both ids are cast to text because one may be stored as a number and
  // the other as a string, and SQLite would not find 12 equal to '12'.
  return QStringLiteral(
             "idm = ? AND id_suc = ? AND status = '3' AND tableid = ? AND CAST(id_categorie AS TEXT) IN "
             "(SELECT CAST(id_enligne AS TEXT) FROM \"%1\" WHERE categorie = ?)")
      .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("categories_essai")));
}

// Gives what remains to be sent for one category, lines of the same product, price and currency
// being added up. Two lines at pv 500 with 1 and 2 units unsent come out as one row with qte 3 and
// total 1500. In both queries arg() fills in the table before the filter is appended, so a percent
// sign in the filter is not read as a placeholder.
ReponseHttp commandesRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  QVariantList args;
  const QString ou = selectionRCE(b, r, args);
  const Rows lignes = b.rawQuery(
      QStringLiteral(
          "SELECT produit, pv, devise, SUM(qte_par_gros) AS qte, SUM(qte_par_gros * pv) AS total FROM "
          "%1 WHERE ")
              .arg(restaurant_commandes_essai::ventes(b)) +
          ou + QStringLiteral(" AND qte_par_gros > 0 GROUP BY produit, pv, devise ORDER BY MIN(id)"),
      args);
  // This query has no condition on qte_par_gros, so the discount and tax cover every open line of
  // the selection, those already sent included. It has one row even when nothing matches, so
  // first() is valid.
  const Rows sommes =
      b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(remise), 0) AS r, COALESCE(SUM(tva), 0) AS t "
                                "FROM %1 WHERE ")
                         .arg(restaurant_commandes_essai::ventes(b)) +
                     ou,
                 args);
  return reponseEssai::succes(
      QJsonObject{{QStringLiteral("data"), tableauRCE(lignes)},
                  {QStringLiteral("totalRemise"), sommes.first().value(QStringLiteral("r")).toDouble()},
                  {QStringLiteral("totalTva"), sommes.first().value(QStringLiteral("t")).toDouble()}});
}

// Setting qte_par_gros to 0 records that nothing is left to send, after which commandesRCE no
// longer lists these lines. qte is untouched, so the bill does not change. print_rired becomes
// "ok" only when the request asks for it.
ReponseHttp marquerRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  QVariantList args;
  const QString ou = selectionRCE(b, r, args);
  QVariantMap valeurs{{QStringLiteral("qte_par_gros"), 0}};
  if (r.valeur(QStringLiteral("set_print")) == QLatin1String("oui"))
    valeurs.insert(QStringLiteral("print_rired"), QStringLiteral("ok"));
  restaurant_commandes_essai::changerLignes(b, ou, args, valeurs);
  return reponseEssai::succes();
}

}  // namespace

namespace restaurant_commandes_essai {

// restaurant_ventes must already exist, as columns can only be added to an existing table. Rows
// present before the call take each column's default, or NULL where none is given. Since ventes()
// reads its columns from this table, a column added here shows up there as well.
void preparer(ConnexionSqlite& b) {
  for (const auto& [colonne, type] : QList<QPair<QString, QString>>{{"qte_par_gros", "REAL DEFAULT 0"},
                                                                    {"pa", "REAL DEFAULT 0"},
                                                                    {"iu", "TEXT"},
                                                                    {"id_categorie", "TEXT"},
                                                                    {"categorie_rired", "TEXT"},
                                                                    {"print_rired", "TEXT DEFAULT 'no'"},
                                                                    {"unite_vente", "TEXT DEFAULT 'detail'"},
                                                                    {"nature", "TEXT"},
                                                                    {"client", "TEXT"},
                                                                    {"tel_client", "TEXT"},
                                                                    {"mode_paiement", "TEXT"},
                                                                    {"heure", "TEXT"},
                                                                    {"operation", "TEXT"},
                                                                    {"date_operation", "TEXT"},
                                                                    {"mois", "TEXT"},
                                                                    {"annee", "TEXT"},
                                                                    {"user", "TEXT"},
                                                                    {"id_user", "TEXT"}})
    colonneRCE(b, QStringLiteral("restaurant_ventes"), colonne, type);
  // The primary key on iu is what lets noterUnite insert the same unit twice without creating a
  // second row.
  b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS restaurant_ajouts_iu (iu TEXT PRIMARY KEY)"));
}

// Returns an empty optional for an action it does not know, leaving the caller to refuse it; a
// known action that fails gives a refusal, which is a filled optional.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  // Each write is one transaction: its lines and what it frees or counts go together.
  const auto ecrire = [&](ReponseHttp (*ecriture)(ConnexionSqlite&, const RequeteHttp&)) {
    // An optional because the response is only made inside the transaction's function and there is
    // no meaningful value before that.
    std::optional<ReponseHttp> reponse;
    dansTransaction(b, [&] { reponse = ecriture(b, r); });
    return reponse;
  };
  if (action == QLatin1String("enregistrer_vente")) return ecrire(enregistrerRCE);
  if (action == QLatin1String("modifier_vente")) return ecrire(modifierRCE);
  if (action == QLatin1String("valider_commande")) return ecrire(validerRCE);
  if (action == QLatin1String("get_commandes_categorie")) return commandesRCE(b, r);
  if (action == QLatin1String("marquer_impression")) return marquerRCE(b, r);
  // Compared as text on both sides, since the request's id is a string.
  if (action == QLatin1String("get_categorie")) {
    const Rows c =
        b.rawQuery(QStringLiteral("SELECT categorie FROM \"%1\" WHERE CAST(id_enligne AS TEXT) = ?")
                       .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("categories_essai"))),
                   {r.valeur(QStringLiteral("id_enligne"))});
    if (c.isEmpty()) return reponseEssai::refus(QStringLiteral("Catégorie introuvable"));
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("categorie"), c.first().value(QStringLiteral("categorie")).toString()}});
  }
  // The id is the one from the product list, normally negative, and not the device's own. The firm
  // is part of the filter, so an id belonging to another firm is answered as not found.
  if (action == QLatin1String("get_produit")) {
    const Rows p = b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND idm = ?")
                                  .arg(restaurant_commandes_essai::produits()),
                              {r.valeur(QStringLiteral("id")).toLongLong(), idm});
    if (p.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit introuvable"));
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("data"), QJsonObject::fromVariantMap(p.first())}});
  }
  // Sums the product over its open lines on the table, should there be several. The amount is
  // price plus tax with the discount given apart, and a product with no open line gives three
  // zeros.
  if (action == QLatin1String("get_montant_produit")) {
    const Rows s =
        b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(tot_pv + tva), 0) AS m, COALESCE(SUM(qte), 0) AS n, "
                                  "COALESCE(SUM(remise), 0) AS r FROM %1 WHERE idm = ? AND id_suc = ? AND "
                                  "status = '3' AND tableid = ? AND %2")
                       .arg(restaurant_commandes_essai::ventes(b), restaurant_commandes_essai::kMemeProduit),
                   {idm, idSuc, r.valeur(QStringLiteral("tableid")), r.valeur(QStringLiteral("id_produit"))});
    const Row& l = s.first();
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("totalMontant"), l.value(QStringLiteral("m")).toDouble()},
                    {QStringLiteral("totalCount"), l.value(QStringLiteral("n")).toDouble()},
                    {QStringLiteral("Remise"), l.value(QStringLiteral("r")).toDouble()}});
  }
  // The same pattern is bound twice, for the name and for the phone. An empty query gives "%%",
  // which matches any client that has a name or a phone. Clients who still owe something are left
  // out, and a missing status or balance counts as 0.
  if (action == QLatin1String("search_clients")) {
    const QString motif = QStringLiteral("%") + r.valeur(QStringLiteral("query")) + QStringLiteral("%");
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("data"),
                     tableauRCE(b.rawQuery(
                         QStringLiteral("SELECT client, tel FROM \"%1\" WHERE (client LIKE ? OR tel LIKE ?) "
                                        "AND idm = ? AND COALESCE(status, '0') = '0' AND "
                                        "COALESCE(montant_restant, 0) <= 0 ORDER BY id")
                             .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("clients_essai"))),
                         {motif, motif, idm}))}});
  }
  // Lines are joined to products by barcode within the same firm and branch, so a line without a
  // matching product adds no points. A line of 3 units of a product worth 2 points adds 6. With no
  // line the sums are 0.
  if (action == QLatin1String("get_points_panier_table")) {
    const Rows s = b.rawQuery(
        QStringLiteral(
            "SELECT COALESCE(SUM(v.qte * p.point), 0) AS t, COALESCE(SUM(v.qte * p.point_acheteur), 0) AS a, "
            "COALESCE(SUM(v.qte * p.point_parrain1), 0) AS p1, COALESCE(SUM(v.qte * p.point_parrain2), 0) "
            "AS p2 FROM %1 v JOIN %2 p ON p.barcode = v.barcode AND "
            "p.idm = v.idm AND p.id_suc = v.id_suc WHERE v.idm = ? AND v.id_suc = ? AND v.status = '3' "
            "AND v.tableid = ?")
            .arg(restaurant_commandes_essai::ventes(b), restaurant_commandes_essai::produits()),
        {idm, idSuc, r.valeur(QStringLiteral("tableid"))});
    const Row& l = s.first();
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("totalpoint"), l.value(QStringLiteral("t")).toDouble()},
                    {QStringLiteral("acheteur"), l.value(QStringLiteral("a")).toDouble()},
                    {QStringLiteral("parrain1"), l.value(QStringLiteral("p1")).toDouble()},
                    {QStringLiteral("parrain2"), l.value(QStringLiteral("p2")).toDouble()}});
  }
  return std::nullopt;
}

}  // namespace restaurant_commandes_essai

namespace restaurant_commandes_essai {
// An empty string means the name is free; otherwise the text is the refusal to show. Only active
// tables count, so the name of a deleted one, at status '1', can be taken again. The comparison is
// exact, including upper and lower case.
QString refusNomTable(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom) {
  if (b.rawQuery(
           QStringLiteral("SELECT 1 FROM %1 WHERE nom_tbl = ? AND idm = ? AND id_suc = ? AND status = '0' "
                          "LIMIT 1")
               .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_tables"))),
           {nom, idm, idSuc})
          .isEmpty())
    return {};
  return QStringLiteral("Table \"") + nom + QStringLiteral("\" existe déjà.");
}

// Checks nothing itself: the caller must have asked refusNomTable and looked for the iu first. An
// empty iu is replaced by a drawn key, because orders point to a table through its iu.
void ajouterTable(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom,
                  const QString& iu) {
  lignes_poussees_essai::deposerLigne(
      b, QStringLiteral("restaurant_tables"), idm, idSuc,
      {{QStringLiteral("nom_tbl"), nom},
       {QStringLiteral("status"), QStringLiteral("0")},
       {QStringLiteral("serveur"), QStringLiteral("no")},
       {QStringLiteral("iu"), lignes_poussees_essai::cleOuTiree(iu, QStringLiteral("TB"))}});
}
}  // namespace restaurant_commandes_essai

namespace endpointRestaurantCommandes {
namespace {
// A pushed row's member as text, as the desk's columns compare.
QString texteDe(const char* alias, const char* membre) {
  // json_extract gives a number or a string depending on how the device wrote the member; the cast
  // makes 12 and "12" compare equal. Both arguments go into the SQL text, so they must be
  // literals.
  return QStringLiteral("CAST(json_extract(%1.donnees, '$.%2') AS TEXT)")
      .arg(QLatin1String(alias), QLatin1String(membre));
}
}  // namespace
}  // namespace endpointRestaurantCommandes

namespace restaurant_commandes_essai {
// Returns a bracketed subquery that stands where a table name would in a FROM clause. The text
// depends on no base and no request, so it is built once and kept.
QString produits() {
  static const QString sql = [] {
    using endpointRestaurantCommandes::texteDe;
    // A member missing from the pushed content reads as 0 and not NULL, so that products such as
    // qte * point stay numbers.
    const auto nombre = [](const char* c) {
      return QStringLiteral("COALESCE(json_extract(l.donnees, '$.%1'), 0)").arg(QLatin1String(c));
    };
    // Only what a product sells is held by an open table; the figured stock leaves those lines out.
    const QString ouvertes =
        QStringLiteral(
            "CASE WHEN p.nature = 'Produit' THEN COALESCE((SELECT SUM(json_extract(v.donnees, '$.qte')) FROM "
            "main.auto_sync_lignes v WHERE v.tbl = 'ventes' AND v.idm = p.idm AND COALESCE(v.id_suc, '') = "
            "p.id_suc AND %1 = p.barcode AND %2 = '3' AND COALESCE(%3, '') <> ''), 0) ELSE 0 END")
            .arg(texteDe("v", "barcode"), texteDe("v", "status"), texteDe("v", "tableid"));
    // Each expression is paired with the name at the same position in noms, so an entry added,
    // removed or moved in one list needs the same change in the other. The stock is the figured
    // quantity less what open tables hold: 10 with open lines of 2 and 1 gives 7.
    const QStringList poussees{QStringLiteral("p.id"),       QStringLiteral("p.produit"),
                               QStringLiteral("p.barcode"),  QStringLiteral("p.pa"),
                               QStringLiteral("p.pv"),       QStringLiteral("p.qte - ") + ouvertes,
                               QStringLiteral("p.nature"),   QStringLiteral("p.devise"),
                               texteDe("l", "id_categorie"), nombre("tva"),
                               QStringLiteral("p.idm"),      QStringLiteral("p.id_suc"),
                               QStringLiteral("p.status"),   nombre("point"),
                               nombre("point_acheteur"),     nombre("point_parrain1"),
                               nombre("point_parrain2"),     QStringLiteral("COALESCE(p.qte_par_gros, 0)"),
                               nombre("prix_gros"),          nombre("remise")};
    static const QStringList noms{"id",
                                  "produit",
                                  "barcode",
                                  "pa",
                                  "pv",
                                  "qte",
                                  "nature",
                                  "devise",
                                  "id_categorie",
                                  "tva",
                                  "idm",
                                  "id_suc",
                                  "status",
                                  "point",
                                  "point_acheteur",
                                  "point_parrain1",
                                  "point_parrain2",
                                  "qte_par_gros",
                                  "prix_gros",
                                  "remise"};
    QStringList colonnes;
    for (qsizetype i = 0; i < poussees.size(); ++i)
      colonnes << poussees.at(i) + QStringLiteral(" AS ") + noms.at(i);
    // A product's id is minus the rowid of its pushed row: id -42 is row 42. The join uses this to
    // reach the pushed content for the members that sqlProduits does not supply.
    return QStringLiteral("(SELECT %1 FROM %2 p JOIN main.auto_sync_lignes l ON l.rowid = -p.id)")
        .arg(colonnes.join(QStringLiteral(", ")), lignes_poussees_essai::sqlProduits());
  }();
  return sql;
}

// Builds the lines as the desk sees them, also as a subquery for a FROM clause. It is made anew on
// each call because its columns are read from the base. id_produit is left out of the copied
// columns since a translated one is added under the same name; the stored value stays readable as
// id_produit_poste.
QString ventes(ConnexionSqlite& b) {
  const QString vue = lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_ventes"));
  QStringList colonnes;
  for (const Row& c : b.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info('restaurant_ventes')")))
    if (const QString nom = c.value(QStringLiteral("name")).toString(); nom != QLatin1String("id_produit"))
      colonnes << QStringLiteral("v.\"%1\"").arg(nom);
  // A line keeps the product's id on the device that made it; the desk here knows the product by the id
  // the product list gives it.
  return QStringLiteral(
             "(SELECT %1, CAST(COALESCE(CASE WHEN COALESCE(v.barcode, '') <> '' "
             "THEN (SELECT -p.rowid FROM main.auto_sync_lignes p WHERE p.tbl = 'produits' AND "
             "p.idm = v.idm AND COALESCE(p.id_suc, '') = v.id_suc AND %2 = CAST(v.barcode AS TEXT) ORDER BY "
             "p.rowid DESC LIMIT 1) END, v.id_produit) AS TEXT) AS id_produit, CAST(v.id_produit AS TEXT) AS "
             "id_produit_poste FROM \"%3\" v)")
      .arg(colonnes.join(QStringLiteral(", ")), endpointRestaurantCommandes::texteDe("p", "barcode"), vue);
}

// The one way new order lines are written here. ligne is taken by value because it is completed
// before being stored. A field the caller has set wins over the request's, and an empty request
// value is not copied.
void ajouterLigne(ConnexionSqlite& b, const RequeteHttp& r, QVariantMap ligne) {
  // Who wrote the line and when, as a device's line of the desk carries them.
  for (const char* c : {"serveur", "user", "id_user", "date_operation", "mois", "annee"})
    if (const QString v = r.valeur(QLatin1String(c)); !ligne.contains(QLatin1String(c)) && !v.isEmpty())
      ligne.insert(QLatin1String(c), v);
  ligne.insert(QStringLiteral("operation"), QStringLiteral("Sortie"));
  // The firm and branch are taken from the request and passed separately below, so copies inside
  // the content are dropped and cannot disagree with them.
  ligne.remove(QStringLiteral("idm"));
  ligne.remove(QStringLiteral("id_suc"));
  ligne.insert(QStringLiteral("iu"), lignes_poussees_essai::cleOuTiree(
                                         ligne.value(QStringLiteral("iu")).toString(), QStringLiteral("RV")));
  // The device that made the product closes the order on its own product.
  bool ok = false;
  // The reverse of what ventes() does: a negative id is the desk's, and is replaced by the local
  // id of the device that made the product. "-42" leads to row 42, and if its lid is 7 the line
  // stores 7. Positive or non-numeric ids pass unchanged, as does a negative one whose row has no
  // local id in this firm.
  if (const qint64 id = ligne.value(QStringLiteral("id_produit")).toString().toLongLong(&ok); ok && id < 0) {
    const Rows lid =
        b.rawQuery(QStringLiteral("SELECT lid FROM main.auto_sync_lignes WHERE rowid = ? AND tbl = "
                                  "'produits' AND idm = ? AND lid IS NOT NULL"),
                   {-id, r.valeur(QStringLiteral("idm"))});
    if (!lid.isEmpty()) ligne.insert(QStringLiteral("id_produit"), lid.first().value(QStringLiteral("lid")));
  }
  lignes_poussees_essai::deposerLigne(b, QStringLiteral("restaurant_ventes"), r.valeur(QStringLiteral("idm")),
                                      r.valeur(QStringLiteral("id_suc")), ligne);
}

// Works in two steps because the filter may name id_produit as the desk knows it, which only
// ventes() provides, while the change is made on the pushed rows. The matching ids are read first,
// then changed by id. filtre becomes SQL text, so request values belong in args.
int changerLignes(ConnexionSqlite& b, const QString& filtre, const QVariantList& args,
                  const QVariantMap& valeurs) {
  // Chosen as the routes read the lines, products named as they know them.
  QVariantList ids;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT id FROM %1 WHERE (%2)").arg(ventes(b), filtre), args))
    ids << l.value(QStringLiteral("id"));
  // With nothing matched there is nothing to write, and the list of placeholders below would be
  // empty. Three ids give "?,?,?".
  if (ids.isEmpty()) return 0;
  return lignes_poussees_essai::changerEnLigne(
      b, QStringLiteral("restaurant_ventes"),
      QStringLiteral("id IN (%1)").arg(QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(','))),
      ids, valeurs);
}

// The brackets around the filter matter: without them, an OR inside it would let through lines
// that are not open. Only lines at status '3' are withdrawn, so a closed sale keeps its lines.
int retirerLignes(ConnexionSqlite& b, const QString& filtre, const QVariantList& args) {
  // A pushed line cannot just go: the devices that received it would keep it open.
  return changerLignes(b, QStringLiteral("status = '3' AND (%1)").arg(filtre), args,
                       {{QStringLiteral("status"), QStringLiteral("1")}});
}

// A unit may have left its key in two places: in restaurant_ajouts_iu when enregistrerRCE counted
// it, or on an order line that carries the key itself. An empty key identifies nothing, so it is
// reported as not counted, and units sent without one are added each time.
bool uniteDejaComptee(ConnexionSqlite& b, const QString& iu) {
  return !iu.isEmpty() &&
         (!b.rawQuery(QStringLiteral("SELECT 1 FROM restaurant_ajouts_iu WHERE iu = ?"), {iu}).isEmpty() ||
          lignes_poussees_essai::existe(b, QStringLiteral("restaurant_ventes"), iu));
}

// Called after the line is written and in the same transaction, so a unit is not noted without its
// line. Noting a key again is ignored and raises no error.
void noterUnite(ConnexionSqlite& b, const QString& iu) {
  if (!iu.isEmpty())
    b.rawUpdate(QStringLiteral("INSERT OR IGNORE INTO restaurant_ajouts_iu (iu) VALUES (?)"), {iu});
}
}  // namespace restaurant_commandes_essai
