#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/erreur.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Cash reports, payment-account transfer and the category report. The report endpoints answer an
// empty success: the tests can their answers through ComportementEssai and check the fields sent.
// The payment accounts are kept in the stand-in's own table so an export can be fetched back.
namespace {

QJsonObject succesRapportCaisseEssai() {
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
}

void tableComptesEssai(ConnexionSqlite& b) {
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS comptetreso_essai (compte TEXT, idm TEXT, status TEXT)"));
}

ReponseHttp syncComptesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.champ(QStringLiteral("idm"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.champ(QStringLiteral("comptes")).toUtf8());
  if (idm.isEmpty() || !doc.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  try {
    serveur.avecBase([&](ConnexionSqlite& b) {
      tableComptesEssai(b);
      b.execute(QStringLiteral("DELETE FROM comptetreso_essai WHERE idm = ?"), {idm});
      for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        b.execute(QStringLiteral("INSERT INTO comptetreso_essai (compte, idm, status) VALUES (?, ?, ?)"),
                  {o.value(QStringLiteral("compte")).toVariant().toString(), idm,
                   o.value(QStringLiteral("status")).toVariant().toString()});
      }
    });
  } catch (const std::exception& e) {
    return reponseEssai::refus(texteErreur(e));
  }
  return ReponseHttp::json(succesRapportCaisseEssai());
}

ReponseHttp recupererComptesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.champ(QStringLiteral("idm"));
  QJsonArray liste;
  serveur.avecBase([&](ConnexionSqlite& b) {
    tableComptesEssai(b);
    for (const Row& l : b.rawQuery(
             QStringLiteral("SELECT compte, idm, status FROM comptetreso_essai WHERE idm = ? ORDER BY rowid"),
             {idm}))
      liste.append(QJsonObject::fromVariantMap(l));
  });
  QJsonObject o = succesRapportCaisseEssai();
  o.insert(QStringLiteral("comptesTreso"), liste);
  return ReponseHttp::json(o);
}

}  // namespace

void enregistrerRapportCaisse(ServeurEssai& serveur) {
  for (const char* chemin :
       {"/meruva/mob/api_rapport_caisse.php", "/meruva/mob/api_epargne_credit_mobile.php",
        "/meruva/mob/api_rapport_categorie.php"})
    serveur.endpoint(QString::fromLatin1(chemin), [](const RequeteHttp&) {
      QJsonObject o = succesRapportCaisseEssai();
      o.insert(QStringLiteral("data"), QJsonArray());
      return ReponseHttp::json(o);
    });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_comptetreso.php"),
                   [&serveur](const RequeteHttp& r) { return syncComptesEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_comptetreso.php"),
                   [&serveur](const RequeteHttp& r) { return recupererComptesEssai(serveur, r); });
}
