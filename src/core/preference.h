#pragma once

//! une préférence lue (`preference::texte`, `oui`, `entier`, `nombre`) ; `estOui` pour un réglage gardé en
//! texte « oui » comme le serveur les envoie ; `renseigne` quand un réglage vide vaut le défaut ;
//! `nomSuccursale` : le nom de la succursale, le même sur chaque écran et chaque document (« Ma succursale
//! » quand il manque).

#include <QString>

// The device's preferences as the screens and services read them: a key, the value or the default.
namespace preference {
QString texte(const QString& cle, const QString& defaut = {});
// The same, `defaut` also when the value is kept but empty: the server sends some settings blank.
QString renseigne(const QString& cle, const QString& defaut);
bool oui(const QString& cle, bool defaut = false);
// A setting kept as text (as the account server sends them) that says "oui".
bool estOui(const QString& cle);
qint64 entier(const QString& cle, qint64 defaut = 0);
double nombre(const QString& cle, double defaut = 0);
// The signed-in branch's name as every screen and document shows it, so they never differ.
QString nomSuccursale();
// A branch name as shown: "Ma succursale" when it is blank or the "null" a missing answer field leaves.
QString nomSuccursale(const QString& nom);
}  // namespace preference
