#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class ServeurEssai;

// The stand-in's firm users behind /meruva/mob/api_utilisateurs_mobile.php, for tests.
namespace utilisateurs_mobile_essai {
// Adds a user of the firm straight into the stand-in's table; gives the server id.
qint64 ajouter(ServeurEssai& serveur, const QString& idm, const QJsonObject& champs);
// The stored user of that firm with that username, with its `id`.
std::optional<QJsonObject> utilisateur(ServeurEssai& serveur, const QString& idm, const QString& username);
int nombre(ServeurEssai& serveur, const QString& idm);
}  // namespace utilisateurs_mobile_essai
