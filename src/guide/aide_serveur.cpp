/*
 * Builds the addresses of the help server and the public site, and sends the guide's requests
 * through the shared ServeurClient. contenu and poster both reach the same path, which url joins
 * to the base read at that moment. objetReponse then separates a JSON object from every other
 * outcome.
 */
#include "guide/aide_serveur.h"

#include <QJsonDocument>

#include "core/preferences_store.h"

namespace {
const QString kCheminGuide = QStringLiteral("/guidePublic");
}

namespace AideServeur {

QString adresseBase() {
  const QByteArray env = qgetenv("MERUVA_AIDE").trimmed();
  return env.isEmpty() ? QStringLiteral(MERUVA_AIDE_DEFAUT) : QString::fromUtf8(env);
}

QUrl url(const QString& chemin) {
  // The slashes at the end go first, since the path brings its own: "base//" and "/guidePublic"
  // give "base/guidePublic".
  QString base = adresseBase();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return QUrl(base + chemin);
}

QString sitePublic() {
  const QString reglage = PreferencesStore::instance().texte(QStringLiteral("lien_site")).trimmed();
  QString site = reglage;
  if (site.isEmpty()) {
    const QUrl serveur(ServeurClient::adresseBase());
    // Scheme, host and port remain; path, query, fragment and user info are cut off.
    site =
        serveur.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            .toString();
  }
  while (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return site;
}

std::optional<QJsonObject> objetReponse(const ReponseServeur& reponse) {
  if (reponse.statutHttp <= 0) return std::nullopt;
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(reponse.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

QCoro::Task<ReponseServeur> contenu() {
  ChampsFormulaire parametres;
  parametres.append({QStringLiteral("app"), QStringLiteral("meruva")});
  co_return co_await ServeurClient::instance().get(url(kCheminGuide).toString(), parametres, kDelaiContenuMs);
}

QCoro::Task<ReponseServeur> poster(QJsonObject corps, int delaiMs) {
  co_return co_await ServeurClient::instance().postJsonEcrit(
      url(kCheminGuide).toString(), QJsonDocument(corps).toJson(QJsonDocument::Compact), delaiMs);
}

}  // namespace AideServeur
