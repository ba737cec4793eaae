/*
 * Fetches the maker's contact details and lays them over those already held. lire turns every
 * failure into an empty result, so a caller that then skips appliquer keeps its values.
 */
#include "guide/contact_meruva.h"

#include <QJsonDocument>

#include "core/serveur_client.h"

namespace contactMeruva {

QCoro::Task<std::optional<QJsonObject>> lire(bool seul200) {
  ReponseServeur r;
  try {
    r = co_await ServeurClient::instance().get(QStringLiteral("/meruva/mob/contact_groupevorsa.php"), {},
                                               kDelaiContactMs);
  } catch (...) {
    // An exception from the request ends like a missing answer and doesn't reach the caller.
    co_return std::nullopt;
  }
  if (r.statutHttp <= 0 || (seul200 && r.statutHttp != 200)) co_return std::nullopt;
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject()) co_return std::nullopt;
  if (doc.object().value(QLatin1String("status")).toString() != QLatin1String("success"))
    co_return std::nullopt;
  co_return doc.object();
}

void appliquer(Coordonnees& c, const QJsonObject& reponse) {
  // Presence decides, not content: an absent key leaves the value, a key that is present
  // overwrites it.
  if (reponse.contains(QLatin1String("telephone")))
    c.telephone = serveur::texte(reponse.value(QLatin1String("telephone")));
  if (reponse.contains(QLatin1String("whatsapp")))
    c.whatsapp = serveur::texte(reponse.value(QLatin1String("whatsapp")));
  if (reponse.contains(QLatin1String("email")))
    c.email = serveur::texte(reponse.value(QLatin1String("email")));
}

// Only 0 to 9 pass, not the digits of other scripts: "+12 (0)34" gives "12034".
QString chiffresSeuls(const QString& numero) {
  QString s;
  for (const QChar ch : numero)
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) s.append(ch);
  return s;
}

}  // namespace contactMeruva
