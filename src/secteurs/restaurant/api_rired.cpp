/*
 * Posts form fields to one PHP endpoint and reduces every failed call to an empty optional. poster
 * completes the caller's fields through champs, sends them and parses the body; succes and lignes
 * take that optional as it is, so a caller can hand the result on without testing it first.
 */
#include "secteurs/restaurant/api_rired.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/api_http.h"
#include "core/horloge.h"
#include "core/preferences_store.h"

namespace apiRired {

const QString kChemin = QStringLiteral("/meruva/mob/api_caisse_rired.php");

ChampsFormulaire champs(const ChampsFormulaire& appelant) {
  const auto& prefs = PreferencesStore::instance();
  ChampsFormulaire c{{QStringLiteral("idm"), prefs.texte(QStringLiteral("idm"))},
                     {QStringLiteral("id_suc"), prefs.texte(QStringLiteral("idsuc"))}};
  // Replacing in place keeps each name single: a caller's id_suc takes over the stored value at
  // its position, a new name goes to the end, and a name the caller repeats keeps its last value.
  for (const auto& champ : appelant) {
    auto meme = std::find_if(c.begin(), c.end(), [&](const auto& x) { return x.first == champ.first; });
    if (meme != c.end())
      meme->second = champ.second;
    else
      c << champ;
  }
  return c;
}

QCoro::Task<std::optional<QJsonObject>> poster(ChampsFormulaire appelant) {
  // Serves the console lines only; the action itself travels among the caller's fields.
  QString action;
  for (const auto& c : appelant)
    if (c.first == QLatin1String("action")) action = c.second;
  const ReponseServeur r = co_await ApiHttp::post(kChemin, champs(appelant), horloge::delaiMs(kDelaiMs));
  if (r.statutHttp == 0) {
    qInfo().noquote() << QStringLiteral("apiRired ") + action + QStringLiteral(": ") +
                             (r.detail.isEmpty() ? r.texteEchec() : r.detail);
    co_return std::nullopt;
  }
  if (r.statutHttp != 200) co_return std::nullopt;
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError) {
    qInfo().noquote() << QStringLiteral("apiRired ") + action + QStringLiteral(": ") + erreur.errorString();
    co_return std::nullopt;
  }
  if (!doc.isObject()) co_return std::nullopt;
  co_return doc.object();
}

bool succes(const std::optional<QJsonObject>& reponse) { return reponse && serveur::status(*reponse); }

std::optional<Rows> lignes(const std::optional<QJsonObject>& reponse, const QString& cle) {
  if (!succes(reponse) || !reponse->value(cle).isArray()) return std::nullopt;
  Rows r;
  // An element that is not an object becomes an empty row; it is not skipped.
  for (const QJsonValue& v : reponse->value(cle).toArray()) r << v.toObject().toVariantMap();
  return r;
}

}  // namespace apiRired
