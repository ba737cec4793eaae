#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <optional>

#include "core/serveur_client.h"

// The tables board's calls to /meruva/mob/api_ventes_rired_mobile.php on an online-only device.
namespace apiVentesRiredMobile {
extern const QString kChemin;

struct Reponse {
  int statutHttp = 0;                // 0 when no answer came
  std::optional<QJsonObject> objet;  // the decoded body, whatever its status
  QString erreur;                    // why there is no object: no answer, or a body that is no JSON object
  bool succes() const;               // an object whose status is "success"
};

// The action, then its fields in the order given; each field taken as it stands.
QCoro::Task<Reponse> poster(QString action, ChampsFormulaire champs, int delaiMs);
// The firm and branch fields as the board sends them (preferences idm and idsuc, empty when unset).
ChampsFormulaire firme();
}  // namespace apiVentesRiredMobile
