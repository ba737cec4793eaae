#pragma once

#include <QJsonValue>
#include <QStringList>

class PreferencesStore;

// The firm-wide loyalty settings: the keys a save sends and a sign-in takes back. Kept here so that
// the sign-in applies them without the loyalty library.
namespace fideliteCles {
const QStringList& reglages();  // the 19 keys, in the profile's order
bool estReglage(const QString& cle);
// The sign-in answer's `fidelite_reglages` object: each known key with a value not blank, trimmed.
void appliquerDepuisConnexion(PreferencesStore& prefs, const QJsonValue& reglages);
// A save that did not reach the server yet, as a JSON object of keys and values.
const QString& cleEnAttente();  // "fidelite_reglages_envoi"
// The firm's set as a reception brings it: the same, except the keys this device saved and has not sent
// yet, which are newer than the server's.
void appliquerDepuisServeur(PreferencesStore& prefs, const QJsonValue& reglages);
}  // namespace fideliteCles
