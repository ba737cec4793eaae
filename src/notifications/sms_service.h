#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>

#include "core/serveur_client.h"

// Sends one text message through the account server's SMS gateway, when the firm switched SMS on.
// Every failure ends as false; nothing is retried or stored.
class SmsService {
 public:
  static const QString kChemin;  // "/meruva/mob/sms.php"
  static constexpr int kDelaiMs = 20'000;

  static QCoro::Task<bool> message(QString idm, QString texte, QString telephone);
  static bool estActif();
  // The server's JSON object, or {"status": "error"} for any failure.
  static QCoro::Task<QJsonObject> _send(ChampsFormulaire champs);
};
