#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

// Fields of one checkout request, in the order they are posted.
using ChampsAppercu = QList<QPair<QString, QVariant>>;

// The checkout's one request to its endpoint in online-only mode. Every failure is an ErreurMeruva
// whose text reads "Exception: " and the reason, as the checkout shows it after "Erreur: ".
namespace apiAppercu {
inline const QString kChemin = QStringLiteral("/meruva/mob/api_appercu_ventes.php");
constexpr int kDelaiMs = 15000;

// Fails with "Mode hors ligne" unless enLigne.
QCoro::Task<QJsonValue> appeler(bool enLigne, QString action, ChampsAppercu champs);
// The request's form (a ChampsFormulaire): its action, then its fields as the server reads them.
QList<QPair<QString, QString>> formulaire(const QString& action, const ChampsAppercu& champs);
}  // namespace apiAppercu

// What the finalisations call; tests swap it to count or fail requests.
using AppelApiAppercu = std::function<QCoro::Task<QJsonValue>(QString action, ChampsAppercu champs)>;

namespace apiAppercu {
// The request as a value, built outside any coroutine frame.
AppelApiAppercu appel(bool enLigne);
}  // namespace apiAppercu
