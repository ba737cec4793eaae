#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/serveur_client.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Pro-forma lines of an online-only firm, on the stand-in's own tables:
//   api_proforma.php   action=get_produits|get_proforma_count|get_proforma_total|
//                      get_proforma_stats_batch|add_proforma|update_proforma|get_proforma_list|
//                      search_clients|validate_proforma|get_proforma_facture|
//                      get_proforma_historique|delete_proforma_bon
//   sync_proformas.php proformas (JSON array), idm, idsuc
// "search_clients" answers a bare JSON list, as the peer does for that action. Tests lay products
// in proforma_produits_essai and customers in proforma_clients_essai; failures are scripted with
// setComportement.
namespace {

QJsonArray tableauPE(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

double nombrePE(const RequeteHttp& r, const char* champ) { return r.valeur(QLatin1String(champ)).toDouble(); }

// The figures every write answers with: the product's share of the open lines, the count and total.
QJsonObject figuresPE(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& facture,
                      const QString& idProduit) {
  const Rows s =
      b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS c, COALESCE(SUM(remise), 0) AS r, "
                                "COALESCE(SUM(tot_pv + tva), 0) AS m FROM proforma_essai WHERE "
                                "status = '3' AND idm = ? AND id_suc = ? AND facture = ? AND id_produit = ?"),
                 {idm, idSuc, facture, idProduit});
  const Rows t = b.rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(tot_pv + tva), 0) AS t FROM "
                     "proforma_essai WHERE status = '3' AND idm = ? AND id_suc = ? AND facture = ?"),
      {idm, idSuc, facture});
  return {{QStringLiteral("product_stats"),
           QJsonObject{{QStringLiteral("totalCount"), s.first().value(QStringLiteral("c")).toDouble()},
                       {QStringLiteral("remise"), s.first().value(QStringLiteral("r")).toDouble()},
                       {QStringLiteral("totalMontant"), s.first().value(QStringLiteral("m")).toDouble()}}},
          {QStringLiteral("count"), t.first().value(QStringLiteral("n")).toInt()},
          {QStringLiteral("total"), t.first().value(QStringLiteral("t")).toDouble()}};
}

ReponseHttp ecrirePE(ConnexionSqlite& b, const RequeteHttp& r, bool ajout) {
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString facture = r.valeur(QStringLiteral("facture"));
  const QString idProduit = r.valeur(ajout ? QStringLiteral("id_produit") : QStringLiteral("produit_id"));
  const Rows p = b.rawQuery(QStringLiteral("SELECT * FROM proforma_produits_essai WHERE id = ? AND idm = ?"),
                            {idProduit, idm});
  if (p.isEmpty()) return reponseEssai::refus(QStringLiteral("Produit introuvable"));
  const Row& prod = p.first();
  const double pa = prod.value(QStringLiteral("pa")).toDouble(),
               taux = prod.value(QStringLiteral("tva")).toDouble();
  const Rows l =
      b.rawQuery(QStringLiteral("SELECT id, qte, pv FROM proforma_essai WHERE status = '3' AND idm = ? "
                                "AND id_suc = ? AND facture = ? AND id_produit = ?"),
                 {idm, idSuc, facture, idProduit});
  double qte, pv, remise = 0;
  QString nom = prod.value(QStringLiteral("produit")).toString(), nature;
  if (ajout) {
    qte = l.isEmpty() ? 1 : std::floor(l.first().value(QStringLiteral("qte")).toDouble()) + 1;
    pv = l.isEmpty() ? prod.value(QStringLiteral("pv")).toDouble()
                     : l.first().value(QStringLiteral("pv")).toDouble();
    nature = prod.value(QStringLiteral("nature")).toString();
  } else {
    qte = nombrePE(r, "new_qte");
    pv = nombrePE(r, "new_pv");
    remise = qte * nombrePE(r, "new_remise");
    nom = r.valeur(QStringLiteral("produit"));
    nature = r.valeur(QStringLiteral("nature"));
  }
  if (l.isEmpty()) {
    b.rawInsert(
        QStringLiteral("INSERT INTO proforma_essai (idm, id_suc, facture, id_produit, produit, qte, pa, pv, "
                       "remise, tva, tot_pa, tot_pv, nature, user, id_user, iu, devise, status) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '3')"),
        {idm, idSuc, facture, idProduit, nom, qte, pa, pv, remise, qte * pv * taux / 100, qte * pa, qte * pv,
         nature, r.valeur(QStringLiteral("user")), r.valeur(QStringLiteral("id_user")),
         r.valeur(QStringLiteral("iu")), prod.value(QStringLiteral("devise"))});
  } else if (ajout) {
    b.rawUpdate(
        QStringLiteral("UPDATE proforma_essai SET qte = ?, tot_pa = ?, tot_pv = ?, tva = ?, nature = ? "
                       "WHERE id = ?"),
        {qte, qte * pa, qte * pv, qte * pv * taux / 100, nature, l.first().value(QStringLiteral("id"))});
  } else {
    b.rawUpdate(
        QStringLiteral("UPDATE proforma_essai SET qte = ?, pv = ?, remise = ?, produit = ?, nature = ?, "
                       "tot_pa = ?, tot_pv = ?, tva = ? WHERE id = ?"),
        {qte, pv, remise, nom, nature, qte * pa, qte * pv, qte * pv * taux / 100,
         l.first().value(QStringLiteral("id"))});
  }
  return reponseEssai::succes(figuresPE(b, idm, idSuc, facture, idProduit));
}

ReponseHttp validerPE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString numero = r.valeur(QStringLiteral("facture")), client = r.valeur(QStringLiteral("client"));
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM proforma_essai WHERE facture = ? AND idm = ? AND id_suc = ? "
                                 "AND status <> '3'"),
                  {numero, idm, idSuc})
           .isEmpty())
    return reponseEssai::refus(QStringLiteral("Ce numéro de facture existe déjà"));
  if (b.rawQuery(QStringLiteral("SELECT 1 FROM proforma_clients_essai WHERE client = ? AND idm = ?"),
                 {client, idm})
          .isEmpty())
    b.rawInsert(
        QStringLiteral("INSERT INTO proforma_clients_essai (idm, id_suc, client, tel, adresse) VALUES "
                       "(?, ?, ?, ?, 'inconnu')"),
        {idm, idSuc, client, r.valeur(QStringLiteral("tel"))});
  b.rawUpdate(
      QStringLiteral("UPDATE proforma_essai SET status = '0', facture = ?, client = ?, tel_client = ?, "
                     "mode_paiement = ?, operation = ?, date_operation = date('now', 'localtime') WHERE "
                     "status = '3' AND idm = ? AND id_suc = ?"),
      {numero, client, r.valeur(QStringLiteral("tel")), r.valeur(QStringLiteral("detail")),
       r.valeur(QStringLiteral("devise")), idm, idSuc});
  return reponseEssai::succes();
}

ReponseHttp proformaPE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  if (action == QLatin1String("get_produits"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauPE(b.rawQuery(QStringLiteral("SELECT * FROM proforma_produits_essai WHERE idm = ? AND "
                                              "id_suc = ? AND status = '0' ORDER BY id"),
                               {idm, idSuc}))}});
  if (action == QLatin1String("get_proforma_count"))
    return reponseEssai::succes(
        {{QStringLiteral("count"),
          b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM proforma_essai WHERE status = '3' AND "
                                    "idm = ? AND id_suc = ?"),
                     {idm, idSuc})
              .first()
              .value(QStringLiteral("n"))
              .toInt()}});
  if (action == QLatin1String("get_proforma_total"))
    // Given as text, as the peer does.
    return reponseEssai::succes(
        {{QStringLiteral("total"),
          QString::number(b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(tot_pv + tva), 0) AS t FROM "
                                                    "proforma_essai WHERE status = '3' AND idm = ? AND "
                                                    "id_suc = ?"),
                                     {idm, idSuc})
                              .first()
                              .value(QStringLiteral("t"))
                              .toDouble(),
                          'f', 2)}});
  if (action == QLatin1String("get_proforma_stats_batch")) {
    QJsonArray data;
    const QStringList ids = r.valeur(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT id_produit, SUM(qte) AS totalCount, SUM(remise) AS remise, "
                                   "SUM(tot_pv + tva) AS totalMontant, MAX(nature) AS nature FROM "
                                   "proforma_essai WHERE status = '3' AND idm = ? AND id_suc = ? "
                                   "GROUP BY id_produit"),
                    {idm, idSuc}))
      if (ids.contains(l.value(QStringLiteral("id_produit")).toString()))
        data.append(QJsonObject::fromVariantMap(l));
    return reponseEssai::succes({{QStringLiteral("data"), data}});
  }
  if (action == QLatin1String("add_proforma")) return ecrirePE(b, r, true);
  if (action == QLatin1String("update_proforma")) return ecrirePE(b, r, false);
  if (action == QLatin1String("get_proforma_list"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauPE(b.rawQuery(QStringLiteral("SELECT * FROM proforma_essai WHERE status = '3' AND idm = ? "
                                              "AND id_suc = ? AND facture = ? ORDER BY id"),
                               {idm, idSuc, r.valeur(QStringLiteral("facture"))}))}});
  if (action == QLatin1String("search_clients")) {
    const Rows c =
        b.rawQuery(QStringLiteral("SELECT client, tel, adresse FROM proforma_clients_essai WHERE client "
                                  "LIKE ? AND idm = ? LIMIT 5"),
                   {QLatin1Char('%') + r.valeur(QStringLiteral("query")) + QLatin1Char('%'), idm});
    return ReponseHttp::json(tableauPE(c));
  }
  if (action == QLatin1String("validate_proforma")) return validerPE(b, r);
  if (action == QLatin1String("get_proforma_facture")) {
    const QVariantList args{r.valeur(QStringLiteral("facture")), idm, idSuc};
    const QString ou = QStringLiteral(" FROM proforma_essai WHERE facture = ? AND idm = ? AND id_suc = ?");
    const Rows s = b.rawQuery(
        QStringLiteral("SELECT COALESCE(SUM(remise), 0) AS r, COALESCE(SUM(tva), 0) AS t") + ou, args);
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
  if (action == QLatin1String("get_proforma_historique"))
    // Newest first; each entry carries its number's whole total.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauPE(b.rawQuery(
              QStringLiteral(
                  "SELECT d.facture, d.client, d.date_operation, (SELECT SUM(qte * pv) - SUM(remise) + "
                  "SUM(tva) FROM proforma_essai t WHERE t.facture = d.facture AND t.status = '0' AND "
                  "t.idm = d.idm AND t.id_suc = d.id_suc) AS total FROM proforma_essai d WHERE "
                  "d.status = '0' AND d.idm = ? AND d.id_suc = ? GROUP BY d.facture, d.client, "
                  "d.date_operation ORDER BY MIN(d.id) DESC"),
              {idm, idSuc}))}});
  if (action == QLatin1String("delete_proforma_bon")) {
    if (b.rawUpdate(QStringLiteral("UPDATE proforma_essai SET status = '1' WHERE facture = ? AND idm = ? AND "
                                   "id_suc = ? AND status = '0'"),
                    {r.valeur(QStringLiteral("facture")), idm, idSuc}) == 0)
      return reponseEssai::refus(QStringLiteral("Pro forma introuvable"));
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Pro forma supprimé")}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

ReponseHttp syncPE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("proformas")).toUtf8());
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  for (const QJsonValue& v : doc.array())
    b.rawInsert(
        QStringLiteral("INSERT INTO proforma_recues_essai (idm, idsuc, iu, data) VALUES (?, ?, ?, ?)"),
        {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("idsuc")),
         serveur::texte(v.toObject().value(QStringLiteral("iu"))),
         QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact))});
  return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("ok")}});
}
}  // namespace

void enregistrerProforma(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS proforma_produits_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, produit TEXT, barcode TEXT, pa REAL DEFAULT 0, pv REAL DEFAULT 0, tva REAL DEFAULT 0, "
        "nature TEXT DEFAULT '', devise TEXT DEFAULT '', qte REAL DEFAULT 0, id_categorie TEXT, status TEXT "
        "DEFAULT '0')"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS proforma_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, id_suc "
        "TEXT, "
        "facture TEXT, id_produit TEXT, produit TEXT, qte REAL DEFAULT 0, pa REAL DEFAULT 0, pv REAL DEFAULT "
        "0, "
        "remise REAL DEFAULT 0, tva REAL DEFAULT 0, tot_pa REAL DEFAULT 0, tot_pv REAL DEFAULT 0, nature "
        "TEXT, "
        "user TEXT, id_user TEXT, iu TEXT, devise TEXT, client TEXT, tel_client TEXT, mode_paiement TEXT "
        "DEFAULT 'Cash', operation TEXT DEFAULT 'Sortie', status TEXT, date_operation TEXT)"));
    // A trial database made before the history lacks the date.
    if (b.rawQuery(QStringLiteral(
                       "SELECT 1 FROM pragma_table_info('proforma_essai') WHERE name = 'date_operation'"))
            .isEmpty())
      b.execute(QStringLiteral("ALTER TABLE proforma_essai ADD COLUMN date_operation TEXT"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS proforma_clients_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, client TEXT, tel TEXT, adresse TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS proforma_recues_essai (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, idm TEXT, idsuc TEXT, iu TEXT, data TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_proforma.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return proformaPE(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_proformas.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return syncPE(b, r); });
  });
}
