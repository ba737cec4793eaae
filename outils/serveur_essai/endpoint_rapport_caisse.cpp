#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/erreur.h"
#include "serveur_essai/endpoint_tresorerie.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Cash reports, payment-account transfer and the category report. The report endpoints answer an
// empty success: the tests can their answers through ComportementEssai and check the fields sent.
// An export of the payment accounts goes to the firm's one store of them, which an import reads back.
namespace {

QJsonObject succesRapportCaisseEssai() {
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
}

ReponseHttp syncComptesEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.champ(QStringLiteral("idm"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.champ(QStringLiteral("comptes")).toUtf8());
  if (idm.isEmpty() || !doc.isArray()) return reponseEssai::refus(QStringLiteral("Données invalides"));
  try {
    // The export lands in the firm's one store of accounts; the other devices' accounts stay.
    serveur.avecBase([&](ConnexionSqlite& b) {
      dansTransaction(b, [&] {
        for (const QJsonValue& v : doc.array()) {
          const QJsonObject o = v.toObject();
          const QString compte = o.value(QStringLiteral("compte")).toVariant().toString();
          if (compte.isEmpty()) continue;
          tresorerie_essai::poserComptePaiement(b, idm, compte,
                                                o.value(QStringLiteral("status")).toVariant().toInt());
        }
      });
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
    for (const Row& l : tresorerie_essai::tousComptesPaiement(b, idm))
      liste.append(QJsonObject::fromVariantMap(l));
  });
  QJsonObject o = succesRapportCaisseEssai();
  o.insert(QStringLiteral("comptesTreso"), liste);
  return ReponseHttp::json(o);
}

QJsonArray comptesRapportEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return tresorerie_essai::listeComptesPaiement(b, r.valeur(QStringLiteral("idm")));
  });
}

}  // namespace

void enregistrerRapportCaisse(ServeurEssai& serveur) {
  for (const char* chemin :
       {"/meruva/mob/api_rapport_caisse.php", "/meruva/mob/api_epargne_credit_mobile.php",
        "/meruva/mob/api_rapport_categorie.php"})
    serveur.endpoint(QString::fromLatin1(chemin), [&serveur](const RequeteHttp& r) {
      QJsonObject o = succesRapportCaisseEssai();
      // The report's account filter offers what every online cash screen offers.
      o.insert(QStringLiteral("data"), r.valeur(QStringLiteral("action")) == QLatin1String("get_comptes")
                                           ? comptesRapportEssai(serveur, r)
                                           : QJsonArray());
      return ReponseHttp::json(o);
    });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_comptetreso.php"),
                   [&serveur](const RequeteHttp& r) { return syncComptesEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_comptetreso.php"),
                   [&serveur](const RequeteHttp& r) { return recupererComptesEssai(serveur, r); });
}
