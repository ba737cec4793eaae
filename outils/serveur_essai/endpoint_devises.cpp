#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/iu_util.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The firm's currencies: those the devices pushed (and older rows of `devises_essai`, made by the
// exchange group); what the routes write is a pushed row:
//   api_devises.php  action=list|insert|update|update_status|sync_export|sync_import, idm, ...
// "update" and "update_status" change only the row of that id within the asking firm. sync_export
// merges by code regardless of case and answers `inserted` and `updated`; sync_import gives every
// row of the firm, removed ones too.
namespace {

QJsonArray tableauDevisesEssai(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// A new currency is a pushed row, which every device's next reception carries; one sent without a key
// gets one.
void ajouterDeviseEssai(ConnexionSqlite& base, const QString& idm, const QString& devise,
                        const QString& statut, const QString& iu) {
  lignes_poussees_essai::enregistrer(
      base, QStringLiteral("devises_essai"), idm, QString(),
      {{QStringLiteral("devise"), devise},
       {QStringLiteral("status"), statut},
       {QStringLiteral("iu"), auto_sync_essai::refusCle(iu).isEmpty() ? iu : newIu()}});
}

ReponseHttp exportDevisesEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  int ajouts = 0, majs = 0;
  const QJsonArray devises = QJsonDocument::fromJson(r.valeur(QStringLiteral("devises")).toUtf8()).array();
  dansTransaction(base, [&] {
    for (const QJsonValue& v : devises) {
      const QString devise = serveur::texte(v.toObject().value(QStringLiteral("devise"))).trimmed();
      QString statut = serveur::texte(v.toObject().value(QStringLiteral("status")));
      if (statut.isEmpty()) statut = QStringLiteral("0");
      if (devise.isEmpty()) continue;
      if (lignes_poussees_essai::changerEnLigne(base, QStringLiteral("devises_essai"),
                                                QStringLiteral("idm = ? AND UPPER(devise) = UPPER(?)"),
                                                {idm, devise}, {{QStringLiteral("status"), statut}}) > 0) {
        ++majs;
      } else {
        // Under the sender's own key where it sends one, so that its later push finds the row again.
        ajouterDeviseEssai(base, idm, devise, statut,
                           serveur::texte(v.toObject().value(QStringLiteral("iu"))));
        ++ajouts;
      }
    }
  });
  return reponseEssai::succes({{QStringLiteral("inserted"), ajouts}, {QStringLiteral("updated"), majs}});
}

ReponseHttp actionDevisesEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  const QString action = r.valeur(QStringLiteral("action"));
  const auto champ = [&r](const QString& c) { return r.valeur(c).trimmed(); };
  if (action == QLatin1String("list"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauDevisesEssai(base.rawQuery(
              QStringLiteral(
                  "SELECT id, devise, idm, sys, iu FROM %1 WHERE idm = ? AND status = '0' ORDER BY id < 0, "
                  "ABS(id)")
                  .arg(lignes_poussees_essai::enLigne(base, QStringLiteral("devises_essai"))),
              {idm}))}});
  if (action == QLatin1String("insert")) {
    if (champ(QStringLiteral("devise")).isEmpty()) return reponseEssai::refus(QStringLiteral("Devise vide."));
    ajouterDeviseEssai(base, idm, champ(QStringLiteral("devise")), champ(QStringLiteral("status")),
                       champ(QStringLiteral("iu")));
    return reponseEssai::succes();
  }
  if (action == QLatin1String("update") || action == QLatin1String("update_status")) {
    const bool statut = action == QLatin1String("update_status");
    const QString colonne = statut ? QStringLiteral("status") : QStringLiteral("devise");
    const int n = lignes_poussees_essai::changerEnLigne(
        base, QStringLiteral("devises_essai"), QStringLiteral("idm = ? AND id = CAST(? AS INTEGER)"),
        {idm, champ(QStringLiteral("id"))}, {{colonne, champ(colonne)}});
    if (n == 0) return reponseEssai::refus(QStringLiteral("Devise introuvable."));
    return reponseEssai::succes();
  }
  if (action == QLatin1String("sync_export")) return exportDevisesEssai(base, r, idm);
  if (action == QLatin1String("sync_import"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauDevisesEssai(base.rawQuery(
              QStringLiteral("SELECT devise, status FROM %1 WHERE idm = ? ORDER BY id < 0, ABS(id)")
                  .arg(lignes_poussees_essai::enLigne(base, QStringLiteral("devises_essai"))),
              {idm}))}});
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

}  // namespace

ReponseHttp devisesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
  return serveur.avecBase([&](ConnexionSqlite& base) { return actionDevisesEssai(base, r, idm); });
}
