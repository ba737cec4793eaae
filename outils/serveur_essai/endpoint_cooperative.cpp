#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The co-operative's members as the firm's server holds them: table cooperative_membres (the
// device's columns without the local id).
namespace {
ReponseHttp succesCooperative(QJsonObject o = {}) {
  o.insert(QStringLiteral("status"), QStringLiteral("success"));
  return ReponseHttp::json(o);
}

ReponseHttp refusCooperative(const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
}

// "get_membres": the live members of the firm and branch, newest first, `limit` from `offset`,
// with the `total` as text; every other action keeps the empty list the path answered before.
ReponseHttp epargneCreditCooperative(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("get_membres"))
    return succesCooperative({{QStringLiteral("data"), QJsonArray()}});
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return refusCooperative(QStringLiteral("idm manquant"));
  bool okL = false, okO = false;
  const int limit = r.valeur(QStringLiteral("limit")).toInt(&okL);
  const int offset = r.valeur(QStringLiteral("offset")).toInt(&okO);
  if (!okL || !okO || limit < 0 || offset < 0) return refusCooperative(QStringLiteral("Pagination invalide"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows n = b.rawQuery(
        QStringLiteral(
            "SELECT COUNT(*) AS n FROM cooperative_membres WHERE idm=? AND id_suc=? AND status='0'"),
        {idm, suc});
    QJsonArray data;
    for (const Row& l : b.rawQuery(
             QStringLiteral("SELECT * FROM cooperative_membres WHERE idm=? AND id_suc=? AND status='0' "
                            "ORDER BY rowid DESC LIMIT ? OFFSET ?"),
             {idm, suc, limit, offset}))
      data.append(QJsonObject::fromVariantMap(l));
    return succesCooperative({{QStringLiteral("data"), data},
                              {QStringLiteral("total"), n.first().value(QStringLiteral("n")).toString()}});
  });
}
}  // namespace

void enregistrerCooperative(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cooperative_membres (nom TEXT, postnom TEXT, prenom TEXT, "
        "civilite TEXT, date_naissance TEXT, telephone TEXT, adresse TEXT, commune TEXT, ville "
        "TEXT, type_membre TEXT, piece_identite TEXT, numero_piece TEXT, date_entree TEXT, sys "
        "TEXT, iu TEXT, status TEXT, image_name TEXT, idm TEXT, id_suc TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php"),
                   [&serveur](const RequeteHttp& r) { return epargneCreditCooperative(serveur, r); });
}
