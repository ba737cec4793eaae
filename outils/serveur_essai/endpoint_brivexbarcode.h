#pragma once

#include <QtGlobal>

class QJsonObject;
class QString;
class ServeurEssai;

namespace brx_essai {
// Tests: a card of the account as another device sent it.
void deposer(ServeurEssai& serveur, const QString& compte, const QString& appareil, qint64 id,
             const QJsonObject& carte);
}  // namespace brx_essai
