#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

// What a sector keeps from an online sign-in answer (its firm-wide settings): registered at
// start-up from the sector's own folder, run after the signed-in context is written.
namespace recopiesConnexion {
using Recopie = std::function<void(const QJsonObject& reponse)>;
// Registering a name again replaces its copy.
void enregistrer(const QString& nom, Recopie recopie);
void retirer(const QString& nom);
// Runs every registered copy; one that throws is logged and the others still run.
void appliquer(const QJsonObject& reponse);
}  // namespace recopiesConnexion
