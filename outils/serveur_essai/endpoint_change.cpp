/*
 * Stores a firm's exchange rules as one text row per rule and gives them back as a flat JSON
 * object. The write route fills `change_reglages_essai` and changeReglagesEssai reads it, both
 * inside avecBase, so the table is the only state they share. enregistrerChange has to run first,
 * because it creates the tables before it attaches the two addresses. The currencies address is
 * only attached here and passes its requests on.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The exchange desk's firm-wide rules and the firm's currencies:
//   api_change_reglages.php  action=ecrire_change_reglages, idm, id, and the rules -> {"status":"success"}
//   api_devises.php          answered by the currencies group (endpoint_devises.cpp) from `devises_essai`
// Refusals answer {"status":"error","message":...}; tests script other failures with setComportement.
namespace {

ReponseHttp reglagesChangeEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("ecrire_change_reglages"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  // Both identifiers must hold more than blanks, but `id` is only checked for presence and is not
  // stored with the rules.
  if (idm.isEmpty() || r.valeur(QStringLiteral("id")).trimmed().isEmpty())
    return reponseEssai::refus(QStringLiteral("Session incomplète."));
  serveur.avecBase([&](ConnexionSqlite& base) {
    // The prefix keeps `action`, `idm` and `id` out of the table. The primary key is the firm with
    // the rule name, so a rule sent again replaces its old value, and a rule left out of the
    // request keeps the value it had.
    for (const auto& [cle, valeur] : r.champs)
      if (cle.startsWith(QLatin1String("chg_")))
        base.execute(QStringLiteral(
                         "INSERT OR REPLACE INTO change_reglages_essai (idm, cle, valeur) VALUES (?, ?, ?)"),
                     {idm, cle, valeur});
  });
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("message"), QStringLiteral("Règles enregistrées.")}});
}

}  // namespace

// The desk rules an administrator saved through api_change_reglages.php.
QJsonObject changeReglagesEssai(ServeurEssai& serveur, const QString& idm) {
  QJsonObject o;
  serveur.avecBase([&](ConnexionSqlite& base) {
    // The select below would fail on a base where enregistrerChange has not created the table, so
    // such a base gives an empty object, the same as a firm with no rules.
    if (base.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'change_reglages_essai'"))
            .isEmpty())
      return;
    for (const Row& l : base.rawQuery(
             QStringLiteral("SELECT cle, valeur FROM change_reglages_essai WHERE idm = ? ORDER BY cle"),
             {idm}))
      o.insert(l.value(QStringLiteral("cle")).toString(), l.value(QStringLiteral("valeur")).toString());
  });
  return o;
}

void enregistrerChange(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS change_reglages_essai (idm TEXT NOT NULL, cle TEXT NOT "
                       "NULL, valeur TEXT, PRIMARY KEY (idm, cle))"));
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS devises_essai (idm TEXT NOT NULL, devise TEXT, status "
        "TEXT NOT NULL DEFAULT '0', sys TEXT DEFAULT CURRENT_TIMESTAMP, etat TEXT DEFAULT 'no', iu TEXT "
        "DEFAULT '')"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_change_reglages.php"),
                   [&serveur](const RequeteHttp& r) { return reglagesChangeEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_devises.php"),
                   [&serveur](const RequeteHttp& r) { return devisesEssai(serveur, r); });
}
