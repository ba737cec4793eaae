#pragma once

#include <QString>

class PreferencesStore;
class QVariant;

// The firm's current school year, the same on every device of the firm. The firm's server keeps it
// (the years screen sets it there first); the sign-in answer and every reference reception carry it
// (`annee`), so a year set on one device reaches the others within one reception. Every reader of the
// current year goes through `courante`.
namespace anneeScolaire {
QString courante();
QString courante(const PreferencesStore& prefs);  // the schema steps' own store
// The year the firm's server has just accepted.
void definir(const QString& nom);
// The firm's year as a server answer carries it; an absent, empty or "null" value leaves the device's.
// True when it changed.
bool appliquerDepuisServeur(PreferencesStore& prefs, const QVariant& valeur);
}  // namespace anneeScolaire
