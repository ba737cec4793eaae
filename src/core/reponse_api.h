#pragma once

//! la réponse d'une API « action » du serveur vérifiée une fois (`reponseApi::exiger` : statut HTTP, échec
//! de la requête, objet JSON, refus avec le message du serveur ou « Erreur API ») ; `reponseApi::objet`
//! pour une API qui explique ses refus dans le corps, quel que soit le statut.

#include <QJsonObject>
#include <QString>

struct ReponseServeur;

namespace reponseApi {
// The object of an answer to one of the firm's "action" APIs, once checked: a status other than 200
// throws "HTTP <status>", a failed request or a body that is no JSON object throws its failure, a
// refusal throws the server's message ("Erreur API" when it gives none). `prefixe` opens the HTTP and
// refusal texts, for screens whose refusals read "Exception: ...".
QJsonObject exiger(ReponseServeur& r, const QString& prefixe = {});
// The object of an answer whatever its HTTP status, for APIs that explain their refusals in the body:
// a failed request throws its failure, a body that is no JSON object "Réponse illisible : <why>" or
// "Réponse invalide". Its status is the caller's to read.
QJsonObject objet(const ReponseServeur& r);
}  // namespace reponseApi
