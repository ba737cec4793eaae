#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

// The desk's calls to /meruva/mob/api_caisse_rired.php on an online-only device.
namespace apiRired {
extern const QString kChemin;
inline constexpr int kDelaiMs = 20000;

// The firm and branch first; a caller's field of the same name takes their place.
ChampsFormulaire champs(const ChampsFormulaire& appelant);
// The answer object, or nothing: no answer within the limit, a network failure, another status than
// 200, or a body that is no JSON object (those but the status leave a console line).
QCoro::Task<std::optional<QJsonObject>> poster(ChampsFormulaire appelant);

bool succes(const std::optional<QJsonObject>& reponse);
// The rows of a successful answer's list under `cle`; nothing when it is no success or no list.
std::optional<Rows> lignes(const std::optional<QJsonObject>& reponse,
                           const QString& cle = QStringLiteral("data"));
}  // namespace apiRired
