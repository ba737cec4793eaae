/*
 * Sends one form POST to the attendance endpoint and hands back its JSON object, or throws when
 * lireJson refuses the answer.
 */
#include "secteurs/personnel/api_presence_travailleur.h"

#include "core/horloge.h"

namespace apiPresence {
QCoro::Task<QJsonObject> poster(QString action, ChampsFormulaire champs, int delaiMs) {
  // champs is a by-value copy, so the caller's list never gains the action.
  champs.prepend({QStringLiteral("action"), action});
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs,
                                                                       horloge::delaiMs(delaiMs));
  if (!r.lireJson()) throw ErreurServeur(r.echec, r.texteEchec());
  co_return r.json;
}
}  // namespace apiPresence
