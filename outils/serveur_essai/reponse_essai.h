#pragma once

#include <QJsonObject>
#include <QString>

#include "core/serveur_http.h"

// The two answers the endpoints give alike, as the device reads them.
namespace reponseEssai {
// {"status": "error", "message": ...}
inline ReponseHttp refus(const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
}

// The answer's members with "status": "success".
inline ReponseHttp succes(QJsonObject reponse = {}) {
  reponse.insert(QStringLiteral("status"), QStringLiteral("success"));
  return ReponseHttp::json(reponse);
}
}  // namespace reponseEssai
