/*
 * Sends an action and its fields to one PHP endpoint and returns status, decoded object and error
 * text together, so that a caller can tell a missing answer from a refusal.
 */
#include "secteurs/restaurant/api_ventes_rired_mobile.h"

#include <QJsonDocument>

#include "core/api_http.h"
#include "core/horloge.h"
#include "core/preferences_store.h"

namespace apiVentesRiredMobile {

const QString kChemin = QStringLiteral("/meruva/mob/api_ventes_rired_mobile.php");

bool Reponse::succes() const { return objet && serveur::status(*objet); }

ChampsFormulaire firme() {
  const auto& p = PreferencesStore::instance();
  return {{QStringLiteral("idm"), p.texte(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), p.texte(QStringLiteral("idsuc"))}};
}

QCoro::Task<Reponse> poster(QString action, ChampsFormulaire champs, int delaiMs) {
  // A plain append: the firm and branch go out only when the caller has put the fields of firme
  // into champs.
  ChampsFormulaire tous{{QStringLiteral("action"), action}};
  tous << champs;
  const ReponseServeur r = co_await ApiHttp::post(kChemin, tous, horloge::delaiMs(delaiMs));
  Reponse rep;
  rep.statutHttp = r.statutHttp;
  if (r.statutHttp == 0) {
    rep.erreur = r.texteEchec();
    co_return rep;
  }
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &e);
  if (e.error != QJsonParseError::NoError || !doc.isObject()) {
    rep.erreur = e.error != QJsonParseError::NoError ? e.errorString() : QStringLiteral("Réponse invalide");
    co_return rep;
  }
  // The HTTP status is not tested here: an error status with an object body fills objet and leaves
  // erreur empty.
  rep.objet = doc.object();
  co_return rep;
}

}  // namespace apiVentesRiredMobile
