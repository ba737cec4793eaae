// The client formulas of a branch, the firm's pushed rows of the devices' formules:
//   sync_formules.php       formules (JSON list), idm, idsuc: taken in as a whole-table send
//   recuperer_formules.php  idm, idsuc: {"status":"success","formules":[...]}
// and the formula clients' articles, kept whole by firm, branch and iu:
//   sync_prestations.php       prestations (JSON list), idm, id_suc
//   recuperer_prestations.php  idm, id_suc: {"status":"success","prestations":[...]}
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
ReponseHttp pousserFO(ConnexionSqlite& b, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.champ(QStringLiteral("formules")).toUtf8());
  if (!doc.isArray())
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Liste de formules illisible"}});
  const QJsonArray rejetees = lignes_poussees_essai::recevoirTableEntiere(
      b, QStringLiteral("formules"), r.champ(QStringLiteral("idm")), r.champ(QStringLiteral("idsuc")),
      doc.array());
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", refus}});
  return ReponseHttp::json(
      QJsonObject{{"status", "success"},
                  {"message", QStringLiteral("%1 formule(s) synchronisée(s)").arg(doc.array().size())},
                  {"rejected", rejetees}});
}

ReponseHttp lireFO(ConnexionSqlite& b, const RequeteHttp& r) {
  return ReponseHttp::json(QJsonObject{
      {"status", "success"},
      {"formules", lignes_poussees_essai::lignesDeLaSuccursale(b, QStringLiteral("formules"),
                                                               r.champ(QStringLiteral("idm")),
                                                               r.champ(QStringLiteral("idsuc")))}});
}
ReponseHttp pousserPrestationsFO(ConnexionSqlite& b, const RequeteHttp& r) {
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS prestations_essai (idm TEXT, id_suc TEXT, iu TEXT, "
                     "ligne TEXT, PRIMARY KEY (idm, id_suc, iu))"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.champ(QStringLiteral("prestations")).toUtf8());
  if (!doc.isArray())
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Liste de prestations illisible"}});
  for (const QJsonValue& v : doc.array())
    b.execute(QStringLiteral("INSERT OR REPLACE INTO prestations_essai VALUES (?, ?, ?, ?)"),
              {r.champ(QStringLiteral("idm")), r.champ(QStringLiteral("id_suc")),
               v.toObject().value("iu").toVariant().toString(),
               QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact))});
  return ReponseHttp::json(QJsonObject{{"status", "success"}, {"message", "Prestations reçues"}});
}

ReponseHttp lirePrestationsFO(ConnexionSqlite& b, const RequeteHttp& r) {
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS prestations_essai (idm TEXT, id_suc TEXT, iu TEXT, "
                     "ligne TEXT, PRIMARY KEY (idm, id_suc, iu))"));
  QJsonArray a;
  for (const Row& l :
       b.rawQuery(QStringLiteral("SELECT ligne FROM prestations_essai WHERE idm = ? AND id_suc = ?"),
                  {r.champ(QStringLiteral("idm")), r.champ(QStringLiteral("id_suc"))}))
    a.append(QJsonDocument::fromJson(l.value(QStringLiteral("ligne")).toString().toUtf8()).object());
  return ReponseHttp::json(QJsonObject{{"status", "success"}, {"prestations", a}});
}
}  // namespace

void enregistrerFormules(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_formules.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return pousserFO(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_formules.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return lireFO(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_prestations.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return pousserPrestationsFO(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_prestations.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return lirePrestationsFO(b, r); });
  });
}
