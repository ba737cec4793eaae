/*
 * Answers the restaurant desk's requests on the test server, from a SQLite base that tests fill
 * directly and devices fill by pushing rows. enregistrerRestaurant has to run first: it creates
 * the tables, has the order-line code add its columns, then binds each route to a handler run
 * inside avecBase. The desk route goes to riredRE, which picks a branch by the action field and
 * hands what it does not know to restaurant_commandes_essai::repondre. The two list routes share
 * recupererRE, which merges stored and pushed rows. The restaurant_essai functions let a test add
 * rows and read back what the routes see.
 */
#include "serveur_essai/endpoint_restaurant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/erreur.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_restaurant_commandes.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The table names ajouter and lignes accept. A table name cannot be a bound parameter in SQL, so
// both check it against this list before passing it on.
const QStringList kTablesRestaurantEssai{QStringLiteral("restaurant_ventes"),
                                         QStringLiteral("restaurant_tables"),
                                         QStringLiteral("restaurant_serveurs")};

// The field that carries the payload is a parameter because the routes differ: the desk and the
// table list answer under data, the waiter list under serveurs.
ReponseHttp succesRE(const QString& cle, const QJsonValue& valeur) {
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {cle, valeur}});
}
QJsonArray tableauRE(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// The rows the device pushed by hand for one branch, keyed by what a merge would use.
Rows poussesRE(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc) {
  // COALESCE lets a row pushed without a branch match an empty idSuc. Content that does not parse
  // as a JSON object gives an empty row and not an error, because object() on such a document is
  // empty.
  Rows r;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT donnees FROM auto_sync_lignes WHERE tbl = ? AND "
                                                "idm = ? AND COALESCE(id_suc, '') = ?"),
                                 {table, idm, idSuc}))
    r << QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8())
             .object()
             .toVariantMap();
  return r;
}

// The branch's stored rows come first, then the pushed rows whose cle value no stored row has, so
// a stored row wins over a pushed one with the same key. With iu as the key, stored A and B with
// pushed B and C give A, B, C. table is joined into the SQL text, so it has to come from the code
// and not from the request.
ReponseHttp recupererRE(ConnexionSqlite& b, const RequeteHttp& r, const QString& table,
                        const QString& tablePoussee, const QString& champSuc, const QString& cle,
                        const QString& champListe) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(champSuc);
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  Rows lignes =
      b.rawQuery(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE idm = ? AND id_suc = ?"),
                 {idm, idSuc});
  // Holds the keys of the stored rows alone; pushed rows are compared with it but not with one
  // another.
  QSet<QString> vus;
  for (const Row& l : lignes) vus.insert(l.value(cle).toString());
  for (const Row& l : poussesRE(b, tablePoussee, idm, idSuc))
    if (!vus.contains(l.value(cle).toString())) lignes << l;
  return succesRE(champListe, tableauRE(lignes));
}

// Reads one table's open lines, status '3', through ventes(), so products carry the ids the desk
// knows. colonnes and fin become part of the SQL text and must stay literals of the callers; the
// request's values are bound. fin comes after the WHERE clause, which is why it can hold a GROUP
// BY or an ORDER BY.
Rows lignesTableRE(ConnexionSqlite& b, const RequeteHttp& r, const QString& colonnes,
                   const QString& fin = {}) {
  return b.rawQuery(QStringLiteral("SELECT ") + colonnes + QStringLiteral(" FROM ") +
                        restaurant_commandes_essai::ventes(b) +
                        QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = '3' AND tableid = ?") +
                        fin,
                    {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                     r.valeur(QStringLiteral("tableid"))});
}

// The firm is checked before any action is looked at, so the branches below, and those in
// repondre, can rely on a non-empty idm. An empty id_suc is not refused: it is compared as it
// stands.
ReponseHttp riredRE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const QVariantList firme{idm, idSuc};
  // A product whose nature is NULL is left out too, since NULL <> 'Consommable' is not true in
  // SQL.
  if (action == QLatin1String("get_produits"))
    return succesRE(
        QStringLiteral("data"),
        tableauRE(b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = "
                                            "'0' AND nature <> 'Consommable'")
                                 .arg(restaurant_commandes_essai::produits()),
                             firme)));
  if (action == QLatin1String("get_ventes"))
    return succesRE(QStringLiteral("data"),
                    tableauRE(lignesTableRE(b, r, QStringLiteral("*"), QStringLiteral(" ORDER BY id"))));
  // One row per barcode and product. totalMontant is price plus tax before any discount; the
  // discount comes apart in Remise, unlike get_total_table, which subtracts it.
  if (action == QLatin1String("get_stats_table"))
    return succesRE(
        QStringLiteral("data"),
        tableauRE(lignesTableRE(b, r,
                                QStringLiteral("barcode, id_produit, SUM(qte) AS totalCount, "
                                               "SUM(tot_pv + tva) AS totalMontant, SUM(remise) AS Remise"),
                                QStringLiteral(" GROUP BY barcode, id_produit"))));
  // An aggregate without GROUP BY gives exactly one row even when the table has no open line, so
  // first() is valid and COALESCE turns the empty sum into 0. A line with tot_pv 1000, tva 160 and
  // remise 100 adds 1060.
  if (action == QLatin1String("get_total_table")) {
    const Rows t = lignesTableRE(b, r, QStringLiteral("COALESCE(SUM(tot_pv + tva - remise), 0) AS total"));
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                    {QStringLiteral("total"), t.first().value(QStringLiteral("total")).toDouble()}});
  }
  // NULL is tested on its own because NULL <= 0 is not true in SQL. The lines are not deleted:
  // retirerLignes moves them from status '3' to '1', and leaves closed lines alone.
  if (action == QLatin1String("purge_lignes_zero")) {
    restaurant_commandes_essai::retirerLignes(
        b, QStringLiteral("idm = ? AND id_suc = ? AND tableid = ? AND (qte IS NULL OR qte <= 0)"),
        {idm, idSuc, r.valeur(QStringLiteral("tableid"))});
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}});
  }
  if (action == QLatin1String("get_report_tables"))
    return succesRE(QStringLiteral("data"),
                    tableauRE(b.rawQuery(QStringLiteral("SELECT tableid, produit, qte FROM %1 WHERE "
                                                        "idm = ? AND id_suc = ? AND status = '3' ORDER BY id")
                                             .arg(restaurant_commandes_essai::ventes(b)),
                                         firme)));
  // Ids of zero or more come first, then negative ones, each group by growing magnitude: 2, -3, 1,
  // -1 are listed as 1, 2, -1, -3.
  if (action == QLatin1String("get_tables"))
    return succesRE(
        QStringLiteral("data"),
        tableauRE(b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND "
                                            "status = '0' ORDER BY id < 0, ABS(id)")
                                 .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_tables"))),
                             firme)));
  if (action == QLatin1String("get_serveurs"))
    return succesRE(QStringLiteral("data"),
                    tableauRE(b.rawQuery(
                        QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND "
                                       "status = '0' ORDER BY id < 0, ABS(id)")
                            .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_serveurs"))),
                        firme)));
  // Both refusals come before the write, so a refused table leaves nothing behind. The iu is
  // looked up across the whole firm, whatever the table's branch or status, while the name is
  // checked only among the active tables of the branch.
  if (action == QLatin1String("add_table")) {
    const QString iu = r.valeur(QStringLiteral("iu"));
    if (!b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND iu = ?")
                        .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_tables"))),
                    {idm, iu})
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Une table porte déjà cet identifiant."));
    const QString nom = r.valeur(QStringLiteral("nom_tbl"));
    if (const QString refus = restaurant_commandes_essai::refusNomTable(b, idm, idSuc, nom); !refus.isEmpty())
      return reponseEssai::refus(refus);
    restaurant_commandes_essai::ajouterTable(b, idm, idSuc, nom, iu);
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                         {QStringLiteral("message"), QStringLiteral("Table ajoutée")}});
  }
  // Shared by the actions that change one table row. The id is cast to INTEGER because it arrives
  // as text, and idm and id_suc in the filter keep a request from changing another firm's or
  // branch's table. The answer is a success even when no row matches.
  const auto modifier = [&](const QVariantMap& valeurs, const QString& champId) {
    lignes_poussees_essai::changerEnLigne(
        b, QStringLiteral("restaurant_tables"),
        QStringLiteral("id = CAST(? AS INTEGER) AND idm = ? AND id_suc = ?"), {r.valeur(champId), idm, idSuc},
        valeurs);
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}});
  };
  if (action == QLatin1String("update_table"))
    return modifier({{QStringLiteral("nom_tbl"), r.valeur(QStringLiteral("nom_tbl"))}}, QStringLiteral("id"));
  // The row stays, with status '1'; get_tables and the name check read status '0' only, so the
  // table leaves the list and its name can be used again.
  if (action == QLatin1String("delete_table"))
    return modifier({{QStringLiteral("status"), QStringLiteral("1")}}, QStringLiteral("id"));
  // Sets the waiter on a restaurant_tables row, not on a waiter's row, and this action names the
  // table's id table_id where the two above use id.
  if (action == QLatin1String("update_serveur"))
    return modifier({{QStringLiteral("serveur"), r.valeur(QStringLiteral("serveur"))}},
                    QStringLiteral("table_id"));
  // Tried last, so an action handled above is not offered to repondre. An empty optional means it
  // does not know the action either.
  if (auto commande = restaurant_commandes_essai::repondre(b, r)) return *commande;
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}
}  // namespace

// Can run again on a base that already has these tables, as each is created only if absent. The
// route handlers keep a reference to serveur, which must therefore outlive them.
void enregistrerRestaurant(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS restaurant_ventes (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, "
        "id_produit TEXT, barcode TEXT, qte REAL DEFAULT 0, pv REAL DEFAULT 0, tot_pv REAL DEFAULT 0, "
        "tva REAL DEFAULT 0, remise REAL DEFAULT 0, devise TEXT, tableid TEXT, serveur TEXT, facture TEXT, "
        "idm TEXT, id_suc TEXT, status TEXT DEFAULT '3')"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS restaurant_tables (id INTEGER PRIMARY KEY AUTOINCREMENT, nom_tbl TEXT, "
        "idm TEXT, id_suc TEXT, status TEXT DEFAULT '0', etat TEXT DEFAULT 'ok', serveur TEXT DEFAULT 'no', "
        "iu TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS restaurant_serveurs (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, nom TEXT, idm TEXT, "
                       "id_suc TEXT, status TEXT DEFAULT '0', iu TEXT)"));
    // Has to follow the creation of restaurant_ventes, since it adds columns to that table with
    // ALTER TABLE.
    restaurant_commandes_essai::preparer(b);
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_caisse_rired.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return riredRE(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_tables.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) {
      return recupererRE(b, r, QStringLiteral("restaurant_tables"), QStringLiteral("tbl"),
                         QStringLiteral("id_suc"), QStringLiteral("iu"), QStringLiteral("data"));
    });
  });
  // This route reads the branch from idsuc, not id_suc, and merges waiters on nom where the tables
  // are merged on iu.
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_serveurs.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) {
      return recupererRE(b, r, QStringLiteral("restaurant_serveurs"), QStringLiteral("serveurs"),
                         QStringLiteral("idsuc"), QStringLiteral("nom"), QStringLiteral("serveurs"));
    });
  });
}

namespace restaurant_essai {
// The name is checked before the base is opened, so an unknown table throws without touching it.
// Returns the id of the inserted row.
qint64 ajouter(ServeurEssai& serveur, const QString& table, const Row& ligne) {
  if (!kTablesRestaurantEssai.contains(table)) throw ErreurMeruva(QStringLiteral("Table inconnue"));
  return serveur.avecBase([&](ConnexionSqlite& b) { return b.insert(table, ligne); });
}

// Splits the row in two: the firm, the branch and the device's own id are taken out and passed as
// arguments, and what is left becomes the pushed content. The defaults are set only when the field
// is absent.
qint64 ajouterProduit(ServeurEssai& serveur, const Row& ligne) {
  // Its own id is the row's local one on the device that made it.
  QJsonObject produit = QJsonObject::fromVariantMap(ligne);
  const QString idm = produit.take(QStringLiteral("idm")).toString();
  const QString idSuc = produit.take(QStringLiteral("id_suc")).toString();
  // With no id in the row, take() gives an undefined value, hence an invalid QVariant, and the
  // product is then kept without a local id.
  const QVariant lid = produit.take(QStringLiteral("id")).toVariant();
  for (const auto& [cle, defaut] : {std::pair{"nature", "Produit"}, std::pair{"status", "0"}})
    if (!produit.contains(QLatin1String(cle))) produit.insert(QLatin1String(cle), QLatin1String(defaut));
  const QString iu =
      lignes_poussees_essai::cleOuTiree(produit.value(QStringLiteral("iu")).toString(), QStringLiteral("RP"));
  // Written back so that the content carries the same key as the row it is kept under; idProduit
  // then finds the product by that key, and its result is dereferenced, so the product must be
  // there.
  produit.insert(QStringLiteral("iu"), iu);
  return serveur.avecBase([&](ConnexionSqlite& b) {
    auto_sync_essai::garderOuRefuser(b, QStringLiteral("produits"), iu, idm, idSuc,
                                     lid.isValid() ? QVariant(lid.toLongLong()) : QVariant(), produit);
    return *lignes_poussees_essai::idProduit(b, idm, iu);
  });
}

// Order lines are read through ventes(), so their id_produit is the desk's id and not the
// device's; the other two tables have no such translation. Here negative ids are sorted by value,
// so -3 comes before -1.
Rows lignes(ServeurEssai& serveur, const QString& table, const QString& idm) {
  if (!kTablesRestaurantEssai.contains(table)) throw ErreurMeruva(QStringLiteral("Table inconnue"));
  // As the routes read them: those the devices and the routes pushed too.
  const garde_entreprise_essai::Expediteur firme(idm);
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const QString lues = table == QLatin1String("restaurant_ventes")
                             ? restaurant_commandes_essai::ventes(b)
                             : lignes_poussees_essai::enLigne(b, table);
    return b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = ? ORDER BY id < 0, id").arg(lues), {idm});
  });
}
}  // namespace restaurant_essai
