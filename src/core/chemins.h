#pragma once

#include <QString>
#include <optional>

// Where the data lives: MERUVA_DONNEES when set, else the per-user application data folder. The
// folders are made readable by their owner only.
namespace chemins {
QString dossierDonnees();
QString dossierBases();  // <data>/databases, created when missing
QString cheminBase();    // <data>/databases/produits.db
QString cheminPreferences();
// Creates the folder with its parents, open to its owner only, when it does not exist yet.
void creerDossierPrive(const QString& dossier);
// Creates the file empty, readable and writable by its owner only, when it does not exist yet, so
// that what is written into it next is never open to others. Gives false when it cannot.
bool creerFichierPrive(const QString& chemin);
// The folder of the documents shown on screen: in the user's runtime folder (else the cache folder),
// open to its owner only. Empty when it cannot be made so: a name taken by a link, a file or another
// user's folder is never used.
QString dossierDocumentsEcran();
// The user's documents folder (tests redirect it), and a folder inside it ("Quovane", "img"),
// created with its parents; empty when it cannot be made.
QString dossierDocuments();
void setDossierDocuments(const QString& dossier);
QString dossierDocuments(const QString& sousDossier);
// A file name safe to write: no path separator, no "..", no control character.
QString nomFichierSur(const QString& nom);
// The user's Downloads folder; empty when the platform has none. Tests force one, or none with an
// empty text; nullopt gives the platform's back.
QString dossierTelechargements();
void setDossierTelechargements(std::optional<QString> dossier);
}  // namespace chemins
