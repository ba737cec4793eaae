#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

#include "core/serveur_client.h"

// The maker's help server, apart from the account server: the guide content, lesson events, written
// answers, voice transcription and support requests. Every request is tried once: a failure ends in
// the caller's own message or silence.
namespace AideServeur {
// MERUVA_AIDE when set (read at each call), else the build setting MERUVA_AIDE_DEFAUT.
QString adresseBase();
QUrl url(const QString& chemin);
// The maker's public site: the preference "lien_site" when set, else the account server's host.
QString sitePublic();

inline constexpr int kDelaiContenuMs = 15000;
inline constexpr int kDelaiEvenementMs = 10000;
inline constexpr int kDelaiReponseMs = 25000;
inline constexpr int kDelaiVoixMs = 30000;
inline constexpr int kDelaiSupportMs = 20000;

// The answer's body as a JSON object, whatever its status; none without an answer or for another body.
std::optional<QJsonObject> objetReponse(const ReponseServeur& reponse);

// GET /guidePublic?app=meruva.
QCoro::Task<ReponseServeur> contenu();
// POST /guidePublic with the object as compact JSON and "Content-Type: application/json".
QCoro::Task<ReponseServeur> poster(QJsonObject corps, int delaiMs);
}  // namespace AideServeur
