#pragma once

#include <QString>

// Where the data lives: MERUVA_DONNEES when set, else the per-user application data folder.
namespace chemins {
QString dossierDonnees();
QString dossierBases();  // <data>/databases, created when missing
QString cheminBase();    // <data>/databases/produits.db
QString cheminPreferences();
// A file name safe to write: no path separator, no "..", no control character.
QString nomFichierSur(const QString& nom);
}  // namespace chemins
