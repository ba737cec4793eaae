#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>

#include "core/serveur_client.h"

// The one client of the account server's attendance endpoint: service hours, card scans and the
// register.
namespace apiPresence {
inline constexpr const char* kChemin = "/meruva/mob/api_presence_travailleur.php";
inline constexpr int kDelaiHorairesMs = 20000;
inline constexpr int kDelaiEnregistrementMs = 25000;
inline constexpr int kDelaiScanMs = 20000;

// Posts `action` then the fields, and gives the answer's JSON object whatever its status. No answer,
// a status outside 2xx or a body that is no JSON object throws ErreurServeur with the transport's
// French text.
QCoro::Task<QJsonObject> poster(QString action, ChampsFormulaire champs, int delaiMs);
}  // namespace apiPresence
