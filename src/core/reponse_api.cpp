/*
 * Turns a server answer into a JSON object or an exception; exiger also demands HTTP 200 and an
 * accepting status in the body, which objet leaves to its caller.
 */
#include "core/reponse_api.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "core/erreur.h"
#include "core/serveur_client.h"

namespace reponseApi {
QJsonObject objet(const ReponseServeur& r) {
  if (r.statutHttp == 0) r.leverSiEchec();
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError)
    throw ErreurMeruva(QStringLiteral("Réponse illisible : ") + erreur.errorString());
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide"));
  return doc.object();
}

QJsonObject exiger(ReponseServeur& r, const QString& prefixe) {
  // Status 0 is let through so that the lireJson check below can throw the failure held by the
  // answer itself.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(prefixe + QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  if (!r.lireJson()) throw ErreurServeur(r.echec, r.texteEchec());
  if (!serveur::status(r.json)) {
    const QString message = serveur::message(r.json);
    throw ErreurMeruva(prefixe + (message.isEmpty() ? QStringLiteral("Erreur API") : message));
  }
  return r.json;
}
}  // namespace reponseApi
