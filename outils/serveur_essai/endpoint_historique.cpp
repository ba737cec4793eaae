#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The histories of an online-only firm, on the stand-in's sale lines (ventes_essai, which this
// group widens with the deletion and period columns) and the firm's pushed ones, which a change here
// changes as a push would:
//   api_historique.php  action=get_ventes (idm, id_suc, start_date, end_date) -> {"ventes":[...]} paid lines,
//                       newest first, every branch when id_suc is empty; with colonnes ("id,produit,...")
//                       -> {"colonnes":[...],"lignes":[[...],...]}, only those of them the lines have; with
//                       id -> {"ventes":[...]} that paid line of the firm alone, whatever the period
//                       action=delete_vente (id, idm, id_suc, delete_user, delete_time) -> the line turns
//                       status 1; an unknown line is refused
//   api_factures.php    action=get_factures (idm, id_suc, date_debut, date_fin) -> {"data":[...]} one row per
//                       invoice, branch and currency (facture, id_suc, client, date_operation, devise, total,
//                       maxid)
//                       action=update_date_facture (idm, facture, date) -> paid and credit lines moved
//   sync_produits.php   produits (JSON array), idm, idsuc -> a whole-table send of the devices' produits
//   api_imprimer_encore.php action=get_facture_info (idm, facture) -> client, date_operation, totaux
namespace {

QJsonArray tableauHistoriqueEssai(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

ReponseHttp historiqueEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  if (action == QLatin1String("get_ventes")) {
    ReponseHttp reponse = ReponseHttp::json(QJsonObject{});
    reponse.corps = QByteArrayLiteral("{\"status\":\"success\",");
    const QString id = r.valeur(QStringLiteral("id"));
    if (!id.isEmpty()) {
      reponse.corps += "\"ventes\":";
      b.tableauJson(
          QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id = CAST(? AS INTEGER) AND status = '0'")
              .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"))),
          {idm, id}, reponse.corps);
    } else {
      const QString colonnes = r.valeur(QStringLiteral("colonnes"));
      ventesHistoriqueEssai(
          b, idm, idSuc, r.valeur(QStringLiteral("start_date")), r.valeur(QStringLiteral("end_date")),
          colonnes.isEmpty() ? QStringList() : colonnes.split(QLatin1Char(',')), reponse.corps);
    }
    reponse.corps += '}';
    return reponse;
  }
  if (action == QLatin1String("delete_vente")) {
    const int n = lignes_poussees_essai::changerEnLigne(
        b, QStringLiteral("ventes_essai"),
        QStringLiteral("id = CAST(? AS INTEGER) AND idm = ? AND id_suc = ? AND status <> '1'"),
        {r.valeur(QStringLiteral("id")), idm, idSuc},
        {{QStringLiteral("status"), QStringLiteral("1")},
         {QStringLiteral("delete_user"), r.valeur(QStringLiteral("delete_user"))},
         {QStringLiteral("delete_time"), r.valeur(QStringLiteral("delete_time"))}});
    return n > 0 ? reponseEssai::succes({}) : reponseEssai::refus(QStringLiteral("Vente introuvable"));
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

ReponseHttp facturesEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (action == QLatin1String("get_factures")) {
    const QString idSuc = r.valeur(QStringLiteral("id_suc"));
    const Rows l = b.rawQuery(
        QStringLiteral(
            "SELECT facture, id_suc, MAX(client) AS client, MAX(date_operation) AS date_operation, "
            "devise, SUM(tot_pv) - SUM(remise) + SUM(tva) AS total, MAX(id) AS maxid FROM %1 "
            "WHERE idm = ? AND (? = '' OR id_suc = ?) AND status = '0' AND date_operation >= ? AND "
            "date_operation <= ? GROUP BY facture, id_suc, devise ORDER BY maxid DESC")
            .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"))),
        {idm, idSuc, idSuc, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin"))});
    return reponseEssai::succes({{QStringLiteral("data"), tableauHistoriqueEssai(l)}});
  }
  if (action == QLatin1String("update_date_facture")) {
    const QString date = r.valeur(QStringLiteral("date"));
    const int n = lignes_poussees_essai::changerEnLigne(
        b, QStringLiteral("ventes_essai"), QStringLiteral("idm = ? AND facture = ? AND status IN ('0', '5')"),
        {idm, r.valeur(QStringLiteral("facture"))}, {{QStringLiteral("date_operation"), date}});
    return n > 0 ? reponseEssai::succes({}) : reponseEssai::refus(QStringLiteral("Facture introuvable"));
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

ReponseHttp produitsHistoriqueEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("produits")).toUtf8());
  if (idm.isEmpty() || !doc.isArray()) return reponseEssai::refus(QStringLiteral("Donnees invalides"));
  const QJsonArray rejetees = lignes_poussees_essai::recevoirTableEntiere(
      b, QStringLiteral("produits"), idm, r.valeur(QStringLiteral("idsuc")), doc.array());
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return reponseEssai::refus(refus);
  return reponseEssai::succes({{QStringLiteral("rejected"), rejetees}});
}
}  // namespace

void ventesHistoriqueEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& debut,
                           const QString& fin, const QStringList& colonnes, QByteArray& corps) {
  const QString vue = lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"));
  // A month is tens of thousands of lines: written straight from SQLite's values, without a map and a
  // JSON value per column.
  const QString filtre = QStringLiteral(
      "idm = ? AND (? = '' OR id_suc = ?) AND status = '0' AND date_operation >= ? AND date_operation <= ?");
  const QVariantList args{idm, idSuc, idSuc, debut, fin};
  if (colonnes.isEmpty()) {
    corps += "\"ventes\":";
    b.tableauJson(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id DESC").arg(vue, filtre), args, corps);
    return;
  }
  // A column the lines lack is left out rather than refused: the answer names those it carries.
  QStringList connues;
  for (const Row& c : b.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?, 'temp')"), {vue}))
    connues << c.value(QStringLiteral("name")).toString();
  QStringList choisies;
  for (const QString& c : colonnes)
    if (connues.contains(c) && !choisies.contains(c)) choisies << c;
  if (choisies.isEmpty()) choisies << QStringLiteral("id");
  std::vector<ConnexionSqlite::NombreJson> nombres;
  const QString sql =
      lignes_poussees_essai::selectionEnLigne(b, QStringLiteral("ventes_essai"), choisies, filtre, nombres);
  // The statement's columns are those chosen: the lines go straight after their names, without a
  // second copy of megabytes.
  corps += "\"colonnes\":";
  corps += QJsonDocument(QJsonArray::fromStringList(choisies)).toJson(QJsonDocument::Compact);
  corps += ",\"lignes\":";
  QStringList noms;
  b.listesJson(sql, args, corps, noms, nombres);
}

ReponseHttp infoFactureEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString facture = r.valeur(QStringLiteral("facture"));
  const QString ventes = lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"));
  const Rows tete = b.rawQuery(QStringLiteral("SELECT client, date_operation FROM %1 WHERE idm = ? AND "
                                              "facture = ? AND status = '0' ORDER BY id LIMIT 1")
                                   .arg(ventes),
                               {idm, facture});
  if (tete.isEmpty()) return reponseEssai::refus(QStringLiteral("Facture introuvable ou annulée"));
  const Rows totaux = b.rawQuery(QStringLiteral("SELECT devise, SUM(qte * pv - remise + tva) AS total FROM "
                                                "%1 WHERE idm = ? AND facture = ? AND status = '0' "
                                                "GROUP BY devise ORDER BY devise")
                                     .arg(ventes),
                                 {idm, facture});
  QJsonObject o = QJsonObject::fromVariantMap(tete.first());
  o.insert(QStringLiteral("totaux"), tableauHistoriqueEssai(totaux));
  return reponseEssai::succes(o);
}

void enregistrerHistorique(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    QStringList colonnes;
    for (const Row& c : base.rawQuery(QStringLiteral("PRAGMA table_info(ventes_essai)")))
      colonnes << c.value(QStringLiteral("name")).toString();
    if (colonnes.isEmpty()) return;  // the receipts group owns the table
    for (const char* c : {"delete_user", "delete_time", "heure", "mois", "annee"})
      if (!colonnes.contains(QString::fromLatin1(c)))
        base.execute(
            QStringLiteral("ALTER TABLE ventes_essai ADD COLUMN %1 TEXT DEFAULT 'no'").arg(QLatin1String(c)));
    // What the online checkout writes of a line that keeps a reward.
    for (const char* c : {"iu", "id_produit", "user", "recompense", "iu_recompense"})
      if (!colonnes.contains(QString::fromLatin1(c)))
        base.execute(
            QStringLiteral("ALTER TABLE ventes_essai ADD COLUMN %1 TEXT DEFAULT ''").arg(QLatin1String(c)));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_historique.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return historiqueEssai(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_factures.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return facturesEssai(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_produits.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return produitsHistoriqueEssai(b, r); });
  });
}
