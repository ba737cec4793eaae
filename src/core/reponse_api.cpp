#include "core/reponse_api.h"

#include "core/serveur_client.h"

namespace reponseApi {
QJsonObject exiger(ReponseServeur& r, const QString& prefixe) {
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
