#include "serveur_essai/options_tenant_essai.h"

#include "serveur_essai/endpoints.h"

#include <QJsonObject>

#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
const QStringList& optionsConnuesEssai() {
  static const QStringList options{QStringLiteral("dime"), QStringLiteral("fidelite_reseau"),
                                   QStringLiteral("messagerie_financiere"),
                                   QStringLiteral("fidelite_recompense")};
  return options;
}

ReponseHttp lireOptionsEssai(ServeurEssai& serveur, const QString& idm) {
  QJsonObject reponse{{QStringLiteral("status"), QStringLiteral("success")}};
  const Rows lignes = serveur.avecBase([&](ConnexionSqlite& base) {
    return base.rawQuery(QStringLiteral("SELECT option, valeur FROM options_tenant WHERE idm = ?"), {idm});
  });
  for (const Row& l : lignes)
    reponse.insert(l.value(QStringLiteral("option")).toString() + QStringLiteral("_active"),
                   l.value(QStringLiteral("valeur")).toString());
  return ReponseHttp::json(reponse);
}

ReponseHttp changerOptionEssai(ServeurEssai& serveur, const RequeteHttp& r, const QString& idm) {
  if (r.valeur(QStringLiteral("email")).trimmed().isEmpty() || r.valeur(QStringLiteral("password")).isEmpty())
    return reponseEssai::refus(QStringLiteral("Identifiants manquants : reconnectez-vous."));
  const bool formeDime = r.aChamp(QStringLiteral("dime"));
  const QString option = formeDime ? QStringLiteral("dime") : r.valeur(QStringLiteral("cle")).trimmed();
  const QString valeur = r.valeur(formeDime ? QStringLiteral("dime") : QStringLiteral("valeur")).trimmed();
  if (!optionsConnuesEssai().contains(option)) return reponseEssai::refus(QStringLiteral("Option inconnue."));
  if (valeur != QLatin1String("oui") && valeur != QLatin1String("non"))
    return reponseEssai::refus(QStringLiteral("Valeur invalide (oui ou non)."));
  options_tenant_essai::definir(serveur, idm, option, valeur);
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("message"), QStringLiteral("Option enregistrée.")}});
}
}  // namespace

void enregistrerOptionsTenant(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS options_tenant (idm TEXT NOT NULL, option TEXT NOT NULL,"
                       " valeur TEXT NOT NULL, PRIMARY KEY (idm, option))"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_options_tenant.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
    const QString action = r.valeur(QStringLiteral("action"));
    if (action == QLatin1String("get")) return lireOptionsEssai(serveur, idm);
    if (action == QLatin1String("activer")) return changerOptionEssai(serveur, r, idm);
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  });
}

namespace options_tenant_essai {
void definir(ServeurEssai& serveur, const QString& idm, const QString& option, const QString& valeur) {
  serveur.avecBase([&](ConnexionSqlite& base) {
    base.execute(
        QStringLiteral("INSERT OR REPLACE INTO options_tenant (idm, option, valeur) VALUES (?, ?, ?)"),
        {idm, option, valeur});
  });
}

QString valeur(ServeurEssai& serveur, const QString& idm, const QString& option) {
  const Rows lignes = serveur.avecBase([&](ConnexionSqlite& base) {
    return base.rawQuery(QStringLiteral("SELECT valeur FROM options_tenant WHERE idm = ? AND option = ?"),
                         {idm, option});
  });
  return lignes.isEmpty() ? QString() : lignes.first().value(QStringLiteral("valeur")).toString();
}
}  // namespace options_tenant_essai
