#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

// What a sector keeps of its firm-wide settings: registered at start-up from the sector's own folder,
// run on an online sign-in answer (after the signed-in context is written) and on the `reglages` of
// every reception, so that a change made on one device reaches the firm's signed-in devices.
namespace recopiesReglages {
using Recopie = std::function<void(const QJsonObject& reponse)>;
// Registering a name again replaces its copy.
void enregistrer(const QString& nom, Recopie recopie);
void retirer(const QString& nom);
// Runs every registered copy; one that throws is logged and the others still run.
void appliquer(const QJsonObject& reponse);
}  // namespace recopiesReglages
