/*
 * Serves receipts from the sale lines in ventes_essai, read through the relation that enLigne
 * names for it. Registration prepares the table first, then installs one handler, which opens the
 * database through avecBase and passes it with the request to imprimerEssai. That function picks
 * the query by the action field and only reads. An action it does not know gets a refusal.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Receipts of an online-only firm, from the stand-in's own sale lines and the firm's pushed ones
// (ventes_essai: id, idm, id_suc, facture, client, produit, qte, pv, devise, remise, tva, tot_pv,
// status, date_operation, journee):
//   api_imprimer.php  action=get_facture_data (idm, id_suc, facture) -> {"status":"success","produits":[...]}
//                     action=numero_ordre (idm, id_suc, facture, journee) -> {"status":"success","rang":n}
// (api_credit.php reads the same sale lines: endpoint_credit.cpp.)
// Refusals, failures and hangs are scripted with setComportement.
namespace {

ReponseHttp imprimerEssai(ConnexionSqlite& base, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString facture = r.valeur(QStringLiteral("facture"));
  // The total is worked out as qte * pv for each line and tot_pv is not read: a qte of 3 at a pv
  // of 2.5 gives 7.5. An invoice with no matching line still answers success, with an empty list.
  if (action == QLatin1String("get_facture_data")) {
    QJsonArray produits;
    for (const Row& l :
         base.rawQuery(QStringLiteral("SELECT produit, qte, pv, qte * pv AS total, devise, remise, tva "
                                      "FROM %1 WHERE idm = ? AND id_suc = ? AND facture = ? "
                                      "AND status <> '1' ORDER BY id")
                           .arg(lignes_poussees_essai::enLigne(base, QStringLiteral("ventes_essai"))),
                       {idm, idSuc, facture}))
      produits.append(QJsonObject::fromVariantMap(l));
    return reponseEssai::succes({{QStringLiteral("produits"), produits}});
  }
  // The rank is the invoice's place among those of its day, ordered by the id of their first line.
  // Here only status '3' is left out, so a line with status '1', absent from the invoice data
  // above, still counts.
  if (action == QLatin1String("numero_ordre")) {
    // With journee set to "1" the day is the line's journee, or date_operation when that is null
    // or empty. The same expression goes into both queries, so the day found by the first can be
    // matched by the second.
    const QString jour = r.valeur(QStringLiteral("journee")) == QLatin1String("1")
                             ? QStringLiteral("COALESCE(NULLIF(journee, ''), date_operation)")
                             : QStringLiteral("date_operation");
    const Rows premiere =
        base.rawQuery(QStringLiteral("SELECT id, %1 AS j FROM %2 WHERE idm = ? AND id_suc = ? "
                                     "AND facture = ? AND status <> '3' ORDER BY id LIMIT 1")
                          .arg(jour, lignes_poussees_essai::enLigne(base, QStringLiteral("ventes_essai"))),
                      {idm, idSuc, facture});
    if (premiere.isEmpty()) return reponseEssai::succes({{QStringLiteral("rang"), 0}});
    // Each invoice of the day is reduced to its smallest id, then those up to this invoice's first
    // id are counted, itself included. With invoices A on ids 4 and 5, B on 6 and 8, and C on 7,
    // the first ids are 4, 6 and 7, so C gets rank 3.
    const Rows n = base.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT MIN(id) AS premier FROM %2 WHERE idm = ? "
                       "AND id_suc = ? AND %1 = ? AND status <> '3' GROUP BY facture) WHERE premier <= ?")
            .arg(jour, lignes_poussees_essai::enLigne(base, QStringLiteral("ventes_essai"))),
        {idm, idSuc, premiere.first().value(QStringLiteral("j")),
         premiere.first().value(QStringLiteral("id"))});
    // A COUNT without an outer GROUP BY gives one row even when nothing matches, so first() has a
    // row to read.
    return reponseEssai::succes({{QStringLiteral("rang"), n.first().value(QStringLiteral("n")).toInt()}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

}  // namespace

void enregistrerRecus(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ventes_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, id_suc "
        "TEXT, "
        "facture TEXT, client TEXT, produit TEXT, qte REAL DEFAULT 1, pv REAL DEFAULT 0, devise TEXT, "
        "remise REAL DEFAULT 0, tva REAL DEFAULT 0, tot_pv REAL DEFAULT 0, status TEXT DEFAULT '0', "
        "date_operation TEXT, journee TEXT)"));
    // The deposit slip the online checkout sets on the lines it closed.
    if (base.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('ventes_essai') WHERE name = "
                                     "'num_bordereau'"))
            .isEmpty())
      base.execute(QStringLiteral("ALTER TABLE ventes_essai ADD COLUMN num_bordereau TEXT"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_imprimer.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& base) { return imprimerEssai(base, r); });
  });
}
