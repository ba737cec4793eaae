#include "notifications/sms_service.h"

#include <QJsonDocument>

#include "core/horloge.h"
#include "core/preferences_store.h"

const QString SmsService::kChemin = QStringLiteral("/meruva/mob/sms.php");

bool SmsService::estActif() {
  return PreferencesStore::instance().texte(QStringLiteral("envoyer_sms")) == QLatin1String("oui");
}

QCoro::Task<QJsonObject> SmsService::_send(ChampsFormulaire champs) {
  QJsonObject echec;
  echec.insert(QStringLiteral("status"), QStringLiteral("error"));
  try {
    const ReponseServeur r =
        co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
    if (r.statutHttp != 200) co_return echec;
    qsizetype debut = 0;
    while (debut < r.corps.size() && QChar::isSpace(uchar(r.corps.at(debut)))) ++debut;
    if (!r.corps.mid(debut).startsWith('{')) co_return echec;
    const QJsonDocument d = QJsonDocument::fromJson(r.corps.mid(debut));
    co_return d.isObject() ? d.object() : echec;
  } catch (...) {
    co_return echec;
  }
}

QCoro::Task<bool> SmsService::message(QString idm, QString texte, QString telephone) {
  ChampsFormulaire champs;
  champs.append(qMakePair(QStringLiteral("type"), QStringLiteral("paiement")));
  champs.append(qMakePair(QStringLiteral("idm"), idm));
  champs.append(qMakePair(QStringLiteral("telephone"), telephone));
  champs.append(qMakePair(QStringLiteral("message"), texte));
  const QJsonObject r = co_await _send(champs);
  co_return r.value(QStringLiteral("status")).toString() == QLatin1String("success");
}
