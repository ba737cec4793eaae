#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The editor's 20 fonts. Their files ship beside the application (folder "polices") and are copied
// once into the data folder, from where every later opening loads them without the shipped copy.
namespace calliva {

struct PoliceDef {
  QString libelle;  // display name, the key elements store
  QString famille;
  QString normale;  // file names
  QString grasse;
  QString italique;  // empty when the family has none
  QString grasseItalique;
};

const QList<PoliceDef>& catalogue();
// The entry of that display name, the first one when none matches.
const PoliceDef& policeDef(const QString& libelle);
// The 76 files in loading order: each entry's regular and bold, then its italics when it has them.
QStringList fichiersCatalogue();

namespace polices {
// Where the shipped files are; tests point it elsewhere. Empty restores "<application>/polices".
void setDossierSource(const QString& dossier);
QString dossierSource();
QString dossierCache();  // <data>/polices
// Loads one file (the cache first, else the shipped copy, which is then kept in the cache) and
// registers it for drawing; gives the family it registers. Throws when the file is missing or is no
// font. Safe from any thread; a file is read and registered once per run.
QString charger(const QString& fichier);
// Tests: the number of files read from disk in this run, and forgetting what was loaded.
int lectures();
void oublier();
}  // namespace polices

}  // namespace calliva
