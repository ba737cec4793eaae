/*
 * Posts one named action with its fields to the endpoint and hands back the JSON reply, turning
 * every refusal on the way into a thrown ErreurMeruva. The steps run from transport to content:
 * connection mode, timeout, HTTP status, other failures, then the JSON body. The function from
 * appel wraps the same call with the mode already bound.
 */
#include "caisse/api_appercu_ventes.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/api_http.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"

namespace {
ErreurMeruva refusAppercu(const QString& message) {
  return ErreurMeruva(QStringLiteral("Exception: ") + message);
}
}  // namespace

namespace apiAppercu {

ChampsFormulaire formulaire(const QString& action, const ChampsAppercu& champs) {
  ChampsFormulaire f{{QStringLiteral("action"), action}};
  for (const auto& [nom, valeur] : champs) f.append({nom, enTexte::formulaire(valeur)});
  return f;
}

QCoro::Task<QJsonValue> appeler(bool enLigne, QString action, ChampsAppercu champs) {
  if (!enLigne) throw refusAppercu(QStringLiteral("Mode hors ligne"));
  const ChampsFormulaire formulaire = apiAppercu::formulaire(action, champs);
  QElapsedTimer chrono;
  chrono.start();
  const ReponseServeur rep = co_await ApiHttp::post(kChemin, formulaire, horloge::delaiMs(kDelaiMs));
  qInfo().noquote() << QStringLiteral("[API appercu_ventes] ") + action + QStringLiteral(" → ") +
                           QString::number(chrono.elapsed()) + QStringLiteral(" ms");
  // The order picks the message: a timeout has its own sentence, and status 0 passes the next test
  // so that a reply without an HTTP status is described by texteEchec().
  if (rep.echec == EchecServeur::DelaiDepasse)
    throw refusAppercu(QStringLiteral("Le serveur ne répond pas (délai dépassé). Vérifiez votre connexion."));
  if (rep.statutHttp != 0 && rep.statutHttp != 200)
    throw refusAppercu(QStringLiteral("HTTP ") + QString::number(rep.statutHttp));
  if (!rep.ok()) throw refusAppercu(rep.texteEchec());
  QString texte = rep.texte().trimmed();
  // A scalar such as 12, or text that fails to parse, falls through to the non-JSON refusal below.
  if (texte.startsWith(QLatin1Char('{')) || texte.startsWith(QLatin1Char('['))) {
    QJsonParseError erreur{};
    const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8(), &erreur);
    if (erreur.error == QJsonParseError::NoError) {
      if (doc.isObject()) {
        const QJsonObject o = doc.object();
        if (o.value(QStringLiteral("status")).toString() == QLatin1String("error")) {
          const QString message = o.value(QStringLiteral("message")).toString();
          throw refusAppercu(message.isEmpty() ? QStringLiteral("Erreur API") : message);
        }
        co_return QJsonValue(o);
      }
      co_return QJsonValue(doc.array());
    }
  }
  if (texte.size() > 300) texte = texte.left(300);
  qInfo().noquote() << QStringLiteral("[API appercu_ventes] ") + action +
                           QStringLiteral(" -> réponse non-JSON: ") + texte;
  throw refusAppercu(QStringLiteral("Réponse serveur invalide pour '") + action + QStringLiteral("' : ") +
                     texte);
}

}  // namespace apiAppercu

namespace apiAppercu {
AppelApiAppercu appel(bool enLigne) {
  // This lambda is no coroutine: enLigne goes by value into appeler's own frame, so the task does
  // not depend on the closure staying alive.
  return [enLigne](QString action, ChampsAppercu champs) {
    return appeler(enLigne, std::move(action), std::move(champs));
  };
}
}  // namespace apiAppercu
