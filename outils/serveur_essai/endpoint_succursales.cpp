#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The firm's branches, from the stand-in's accounts (table `succursales`, the firm's sector):
//   api_succursal.php         action=get, idm -> data: [{id_suc, nom_succursal, secteur}]
//   api_liste_succursale.php  action=get, idm -> data: [{id, succursal}] (the older key names)
// Both list by name. Another action or a missing idm is refused with a message.
namespace {

ReponseHttp refusSuccursalesEssai(const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
}

Rows succursalesEssai(ServeurEssai& serveur, const QString& idm) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(
        QStringLiteral("SELECT s.idsuc, s.nomsuccursale, COALESCE(e.secteur, '') AS secteur FROM "
                       "succursales s LEFT JOIN entreprises e ON e.idm = s.idm WHERE s.idm = ? "
                       "ORDER BY s.nomsuccursale"),
        {idm});
  });
}

GestionnaireHttp listeSuccursalesEssai(ServeurEssai& serveur, bool anciensNoms) {
  return [&serveur, anciensNoms](const RequeteHttp& r) {
    if (r.valeur(QStringLiteral("action")) != QLatin1String("get"))
      return refusSuccursalesEssai(QStringLiteral("Action inconnue."));
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty()) return refusSuccursalesEssai(QStringLiteral("Identifiant de l'entreprise manquant."));
    QJsonArray data;
    for (const Row& s : succursalesEssai(serveur, idm)) {
      const QString id = s.value(QStringLiteral("idsuc")).toString();
      const QString nom = s.value(QStringLiteral("nomsuccursale")).toString();
      data.append(anciensNoms ? QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("succursal"), nom}}
                              : QJsonObject{{QStringLiteral("id_suc"), id},
                                            {QStringLiteral("nom_succursal"), nom},
                                            {QStringLiteral("secteur"),
                                             s.value(QStringLiteral("secteur")).toString()}});
    }
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
  };
}

}  // namespace

void enregistrerSuccursales(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/api_succursal.php"), listeSuccursalesEssai(serveur, false));
  serveur.endpoint(QStringLiteral("/meruva/mob/api_liste_succursale.php"),
                   listeSuccursalesEssai(serveur, true));
}
