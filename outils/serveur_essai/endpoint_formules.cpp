// The client formulas of a branch, the firm's pushed rows of the devices' formules:
//   sync_formules.php       formules (JSON list), idm, idsuc: taken in as a whole-table send
//   recuperer_formules.php  idm, idsuc: {"status":"success","formules":[...]}
// and of the formula clients' articles (prestations_abonnes), the same way:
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
// A list the devices send whole and fetch: its device table, its field, how the branch is named.
struct ListeFO {
  const char* table;
  const char* champ;
  const char* succursale;
  const char* illisible;
  const char* recue;  // %1: the rows sent
};
const ListeFO kFormules{"formules", "formules", "idsuc", "Liste de formules illisible",
                        "%1 formule(s) synchronisée(s)"};
const ListeFO kPrestations{"prestations_abonnes", "prestations", "id_suc", "Liste de prestations illisible",
                           "Prestations reçues"};

ReponseHttp pousserFO(ConnexionSqlite& b, const RequeteHttp& r, const ListeFO& l) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.champ(QLatin1String(l.champ)).toUtf8());
  if (!doc.isArray())
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", QString::fromUtf8(l.illisible)}});
  const QJsonArray rejetees =
      lignes_poussees_essai::recevoirTableEntiere(b, QLatin1String(l.table), r.champ(QStringLiteral("idm")),
                                                  r.champ(QLatin1String(l.succursale)), doc.array());
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", refus}});
  return ReponseHttp::json(QJsonObject{{"status", "success"},
                                       {"message", QString::fromUtf8(l.recue).arg(doc.array().size())},
                                       {"rejected", rejetees}});
}

ReponseHttp lireFO(ConnexionSqlite& b, const RequeteHttp& r, const ListeFO& l) {
  return ReponseHttp::json(QJsonObject{
      {"status", "success"},
      {QLatin1String(l.champ),
       lignes_poussees_essai::lignesDeLaSuccursale(b, QLatin1String(l.table), r.champ(QStringLiteral("idm")),
                                                   r.champ(QLatin1String(l.succursale)))}});
}
}  // namespace

void enregistrerFormules(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_formules.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return pousserFO(b, r, kFormules); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_formules.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return lireFO(b, r, kFormules); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_prestations.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return pousserFO(b, r, kPrestations); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_prestations.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return lireFO(b, r, kPrestations); });
  });
}
