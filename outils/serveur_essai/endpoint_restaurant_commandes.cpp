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

const QStringList kTablesRCE{QStringLiteral("restaurant_clients"), QStringLiteral("restaurant_categories")};

QJsonArray tableauRCE(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}
double nRCE(const RequeteHttp& r, const char* cle) { return r.valeur(QLatin1String(cle)).toDouble(); }

void colonneRCE(ConnexionSqlite& b, const QString& table, const QString& colonne, const QString& type) {
  for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
    if (c.value(QStringLiteral("name")).toString() == colonne) return;
  b.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + colonne +
            QLatin1Char(' ') + type);
}

Rows ouvertesRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  return b.rawQuery(
      QStringLiteral("SELECT * FROM restaurant_ventes WHERE idm = ? AND id_suc = ? AND status = '3' AND "
                     "tableid = ? AND id_produit = ? ORDER BY id"),
      {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
       r.valeur(QStringLiteral("tableid")), r.valeur(QStringLiteral("id_produit"))});
}

ReponseHttp enregistrerRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString iu = r.valeur(QStringLiteral("iu"));
  // A unit the device sends again (its answer was lost) is counted once.
  if (!iu.isEmpty() &&
      !b.rawQuery(QStringLiteral("SELECT 1 FROM restaurant_ventes WHERE iu = ? OR iu_unites LIKE ?"),
                  {iu, QStringLiteral("%|") + iu + QStringLiteral("|%")})
           .isEmpty())
    return reponseEssai::succes();
  const double pv = nRCE(r, "pv");
  const double taux = nRCE(r, "tva_pct");
  const Rows lignes = ouvertesRCE(b, r);
  if (lignes.isEmpty()) {
    b.insert(QStringLiteral("restaurant_ventes"),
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
                 {"iu_unites", QStringLiteral("|") + iu + QStringLiteral("|")},
                 {"idm", r.valeur(QStringLiteral("idm"))},
                 {"id_suc", r.valeur(QStringLiteral("id_suc"))},
                 {"status", QStringLiteral("3")}});
  } else {
    const Row& l = lignes.first();
    if (l.value(QStringLiteral("unite_vente")).toString() == QLatin1String("gros"))
      return reponseEssai::refus(QStringLiteral("Ligne en gros : modifiez la quantité depuis le panier."));
    const double qte = l.value(QStringLiteral("qte")).toDouble() + 1;
    b.rawUpdate(
        QStringLiteral("UPDATE restaurant_ventes SET qte = ?, qte_par_gros = COALESCE(qte_par_gros, 0) + 1, "
                       "tot_pv = ?, tva = ?, iu_unites = COALESCE(iu_unites, '|') || ? WHERE id = ?"),
        {qte, pv * qte, pv * taux / 100 * qte, iu + QStringLiteral("|"), l.value(QStringLiteral("id"))});
  }
  QJsonObject o;
  if (r.valeur(QStringLiteral("nature")) == QLatin1String("Produit")) {
    const QVariantList cle{r.valeur(QStringLiteral("barcode")), r.valeur(QStringLiteral("idm")),
                           r.valeur(QStringLiteral("id_suc"))};
    b.rawUpdate(
        QStringLiteral("UPDATE restaurant_produits SET qte = qte - 1 WHERE barcode = ? AND idm = ? AND "
                       "id_suc = ?"),
        cle);
    const Rows p = b.rawQuery(
        QStringLiteral("SELECT qte FROM restaurant_produits WHERE barcode = ? AND idm = ? AND id_suc = ?"),
        cle);
    if (!p.isEmpty())
      o.insert(QStringLiteral("new_stock"), p.first().value(QStringLiteral("qte")).toDouble());
  }
  return reponseEssai::succes(o);
}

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
  if (lignes.isEmpty()) {
    v.insert(QStringLiteral("produit"), r.valeur(QStringLiteral("produit")));
    v.insert(QStringLiteral("id_produit"), r.valeur(QStringLiteral("id_produit")));
    v.insert(QStringLiteral("barcode"), r.valeur(QStringLiteral("barcode")));
    v.insert(QStringLiteral("devise"), r.valeur(QStringLiteral("devise")));
    v.insert(QStringLiteral("tableid"), r.valeur(QStringLiteral("tableid")));
    v.insert(QStringLiteral("iu"), r.valeur(QStringLiteral("iu")));
    v.insert(QStringLiteral("idm"), r.valeur(QStringLiteral("idm")));
    v.insert(QStringLiteral("id_suc"), r.valeur(QStringLiteral("id_suc")));
    v.insert(QStringLiteral("status"), QStringLiteral("3"));
    b.insert(QStringLiteral("restaurant_ventes"), v);
  } else {
    b.update(QStringLiteral("restaurant_ventes"), v, QStringLiteral("id = ?"), {lignes.first().value("id")});
    for (qsizetype i = 1; i < lignes.size(); ++i)
      b.rawUpdate(QStringLiteral("DELETE FROM restaurant_ventes WHERE id = ?"), {lignes[i].value("id")});
  }
  return reponseEssai::succes();
}

ReponseHttp validerRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString facture = r.valeur(QStringLiteral("facture"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (facture.isEmpty()) return reponseEssai::refus(QStringLiteral("Facture manquante"));
  // A closing the device sends again is done once.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM restaurant_ventes WHERE idm = ? AND facture = ? LIMIT 1"),
                  {idm, facture})
           .isEmpty())
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("message"), QStringLiteral("Commande déjà validée")}});
  const bool credit = montants::centimes(nRCE(r, "montant")) < montants::centimes(nRCE(r, "total")) - 1;
  const QString statut = credit ? QStringLiteral("5") : QStringLiteral("0");
  b.rawUpdate(
      QStringLiteral(
          "UPDATE restaurant_ventes SET status = ?, facture = ?, client = ?, tel_client = ?, "
          "mode_paiement = ?, heure = ? WHERE idm = ? AND id_suc = ? AND status = '3' AND tableid = ?"),
      {statut, facture, r.valeur(QStringLiteral("client")), r.valeur(QStringLiteral("phone")),
       r.valeur(QStringLiteral("mode_paiement")), r.valeur(QStringLiteral("heure")), idm,
       r.valeur(QStringLiteral("id_suc")), r.valeur(QStringLiteral("tableid"))});
  if (montants::centimes(nRCE(r, "remise")) > 0)
    b.insert(QStringLiteral("restaurant_ventes"), Row{{"produit", QStringLiteral("Remise")},
                                                      {"id_produit", QStringLiteral("R88SIR1")},
                                                      {"qte", 0},
                                                      {"remise", nRCE(r, "remise")},
                                                      {"facture", facture},
                                                      {"tableid", r.valeur(QStringLiteral("tableid"))},
                                                      {"devise", r.valeur(QStringLiteral("devise"))},
                                                      {"idm", idm},
                                                      {"id_suc", r.valeur(QStringLiteral("id_suc"))},
                                                      {"status", statut}});
  lignes_poussees_essai::changerEnLigne(
      b, QStringLiteral("restaurant_tables"), QStringLiteral("idm = ? AND iu = ?"),
      {idm, r.valeur(QStringLiteral("tableid"))}, {{QStringLiteral("serveur"), QStringLiteral("no")}});
  return reponseEssai::succes(QJsonObject{{QStringLiteral("message"), QStringLiteral("Commande validée")}});
}

QString selectionRCE(const RequeteHttp& r, QVariantList& args) {
  args << r.valeur(QStringLiteral("idm")) << r.valeur(QStringLiteral("id_suc"))
       << r.valeur(QStringLiteral("tableid"));
  const QString categorie = r.valeur(QStringLiteral("categorie"));
  args << categorie;
  if (r.valeur(QStringLiteral("par_categorie_rired")) == QLatin1String("oui"))
    return QStringLiteral("idm = ? AND id_suc = ? AND status = '3' AND tableid = ? AND categorie_rired = ?");
  return QStringLiteral(
      "idm = ? AND id_suc = ? AND status = '3' AND tableid = ? AND CAST(id_categorie AS TEXT) IN "
      "(SELECT CAST(id_enligne AS TEXT) FROM restaurant_categories WHERE categorie = ?)");
}

ReponseHttp commandesRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  QVariantList args;
  const QString ou = selectionRCE(r, args);
  const Rows lignes = b.rawQuery(
      QStringLiteral(
          "SELECT produit, pv, devise, SUM(qte_par_gros) AS qte, SUM(qte_par_gros * pv) AS total FROM "
          "restaurant_ventes WHERE ") +
          ou + QStringLiteral(" AND qte_par_gros > 0 GROUP BY produit, pv, devise ORDER BY MIN(id)"),
      args);
  const Rows sommes =
      b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(remise), 0) AS r, COALESCE(SUM(tva), 0) AS t "
                                "FROM restaurant_ventes WHERE ") +
                     ou,
                 args);
  return reponseEssai::succes(
      QJsonObject{{QStringLiteral("data"), tableauRCE(lignes)},
                  {QStringLiteral("totalRemise"), sommes.first().value(QStringLiteral("r")).toDouble()},
                  {QStringLiteral("totalTva"), sommes.first().value(QStringLiteral("t")).toDouble()}});
}

ReponseHttp marquerRCE(ConnexionSqlite& b, const RequeteHttp& r) {
  QVariantList args;
  const QString ou = selectionRCE(r, args);
  const QString imprime = r.valeur(QStringLiteral("set_print")) == QLatin1String("oui")
                              ? QStringLiteral(", print_rired = 'ok'")
                              : QString();
  b.rawUpdate(QStringLiteral("UPDATE restaurant_ventes SET qte_par_gros = 0") + imprime +
                  QStringLiteral(" WHERE ") + ou,
              args);
  return reponseEssai::succes();
}

}  // namespace

namespace restaurant_commandes_essai {

void preparer(ConnexionSqlite& b) {
  for (const auto& [colonne, type] : QList<QPair<QString, QString>>{{"qte_par_gros", "REAL DEFAULT 0"},
                                                                    {"pa", "REAL DEFAULT 0"},
                                                                    {"iu", "TEXT"},
                                                                    {"iu_unites", "TEXT"},
                                                                    {"id_categorie", "TEXT"},
                                                                    {"categorie_rired", "TEXT"},
                                                                    {"print_rired", "TEXT DEFAULT 'no'"},
                                                                    {"unite_vente", "TEXT DEFAULT 'detail'"},
                                                                    {"nature", "TEXT"},
                                                                    {"client", "TEXT"},
                                                                    {"tel_client", "TEXT"},
                                                                    {"mode_paiement", "TEXT"},
                                                                    {"heure", "TEXT"}})
    colonneRCE(b, QStringLiteral("restaurant_ventes"), colonne, type);
  for (const char* c :
       {"point", "point_acheteur", "point_parrain1", "point_parrain2", "qte_par_gros", "prix_gros", "remise"})
    colonneRCE(b, QStringLiteral("restaurant_produits"), QString::fromLatin1(c),
               QStringLiteral("REAL DEFAULT 0"));
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS restaurant_clients (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "client TEXT, tel TEXT, idm TEXT, id_suc TEXT, montant_restant REAL DEFAULT 0)"));
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS restaurant_categories (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "id_enligne INTEGER, categorie TEXT)"));
}

std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  if (action == QLatin1String("enregistrer_vente")) return enregistrerRCE(b, r);
  if (action == QLatin1String("modifier_vente")) return modifierRCE(b, r);
  if (action == QLatin1String("valider_commande")) return validerRCE(b, r);
  if (action == QLatin1String("get_commandes_categorie")) return commandesRCE(b, r);
  if (action == QLatin1String("marquer_impression")) return marquerRCE(b, r);
  if (action == QLatin1String("get_categorie")) {
    const Rows c =
        b.rawQuery(QStringLiteral("SELECT categorie FROM restaurant_categories WHERE id_enligne = ?"),
                   {r.valeur(QStringLiteral("id_enligne"))});
    if (c.isEmpty()) return reponseEssai::refus(QStringLiteral("Catégorie introuvable"));
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("categorie"), c.first().value(QStringLiteral("categorie")).toString()}});
  }
  if (action == QLatin1String("get_produit")) {
    const Rows p = b.rawQuery(QStringLiteral("SELECT * FROM restaurant_produits WHERE id = ? AND idm = ?"),
                              {r.valeur(QStringLiteral("id")), idm});
    if (p.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit introuvable"));
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("data"), QJsonObject::fromVariantMap(p.first())}});
  }
  if (action == QLatin1String("get_montant_produit")) {
    const Rows s = b.rawQuery(
        QStringLiteral(
            "SELECT COALESCE(SUM(tot_pv + tva), 0) AS m, COALESCE(SUM(qte), 0) AS n, "
            "COALESCE(SUM(remise), 0) AS r FROM restaurant_ventes WHERE idm = ? AND id_suc = ? AND "
            "status = '3' AND tableid = ? AND id_produit = ?"),
        {idm, idSuc, r.valeur(QStringLiteral("tableid")), r.valeur(QStringLiteral("id_produit"))});
    const Row& l = s.first();
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("totalMontant"), l.value(QStringLiteral("m")).toDouble()},
                    {QStringLiteral("totalCount"), l.value(QStringLiteral("n")).toDouble()},
                    {QStringLiteral("Remise"), l.value(QStringLiteral("r")).toDouble()}});
  }
  if (action == QLatin1String("search_clients")) {
    const QString motif = QStringLiteral("%") + r.valeur(QStringLiteral("query")) + QStringLiteral("%");
    return reponseEssai::succes(
        QJsonObject{{QStringLiteral("data"),
                     tableauRCE(b.rawQuery(
                         QStringLiteral("SELECT client, tel FROM restaurant_clients WHERE (client LIKE ? OR "
                                        "tel LIKE ?) AND idm = ? AND montant_restant <= 0 ORDER BY id"),
                         {motif, motif, idm}))}});
  }
  if (action == QLatin1String("get_points_panier_table")) {
    const Rows s = b.rawQuery(
        QStringLiteral(
            "SELECT COALESCE(SUM(v.qte * p.point), 0) AS t, COALESCE(SUM(v.qte * p.point_acheteur), 0) AS a, "
            "COALESCE(SUM(v.qte * p.point_parrain1), 0) AS p1, COALESCE(SUM(v.qte * p.point_parrain2), 0) "
            "AS p2 FROM restaurant_ventes v JOIN restaurant_produits p ON p.barcode = v.barcode AND "
            "p.idm = v.idm AND p.id_suc = v.id_suc WHERE v.idm = ? AND v.id_suc = ? AND v.status = '3' "
            "AND v.tableid = ?"),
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

qint64 ajouter(ServeurEssai& serveur, const QString& table, const Row& ligne) {
  if (!kTablesRCE.contains(table)) throw ErreurMeruva(QStringLiteral("Table inconnue"));
  return serveur.avecBase([&](ConnexionSqlite& b) { return b.insert(table, ligne); });
}

}  // namespace restaurant_commandes_essai

namespace restaurant_commandes_essai {
void ajouterTable(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom,
                  const QString& iu) {
  // A table with its key is a pushed row, which every device's next reception carries.
  if (!iu.isEmpty()) {
    lignes_poussees_essai::deposerLigne(b, QStringLiteral("restaurant_tables"), idm, idSuc,
                                        {{QStringLiteral("nom_tbl"), nom},
                                         {QStringLiteral("status"), QStringLiteral("0")},
                                         {QStringLiteral("serveur"), QStringLiteral("no")},
                                         {QStringLiteral("iu"), iu}});
    return;
  }
  b.rawInsert(
      QStringLiteral("INSERT INTO restaurant_tables (nom_tbl, idm, id_suc, status, etat, serveur, iu) "
                     "VALUES (?, ?, ?, '0', 'ok', 'no', ?)"),
      {nom, idm, idSuc, iu});
}
}  // namespace restaurant_commandes_essai
