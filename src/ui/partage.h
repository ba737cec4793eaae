#pragma once

//! partager une copie de travail et dire l'échec, jamais le taire. `partagerCopie(chemin, sujet, texte)`
//! lève `copieTravail::texteEchec()` (chemin vide) ou « partage impossible » pour
//! l'affichage d'erreur de l'écran ; `partagerOuSignaler(ecran, ...)` le dit lui-même (« Erreur lors du
//! partage: … », barre rouge sur l'écran que l'utilisateur regarde).

#include <QString>
#include <functional>

class QWidget;

// Sharing a file the application made. The desktop has no share sheet: the file is shown in its
// folder, from where the user attaches or sends it with the program of their choice.
struct Partage {
  QString fichier;
  QString sujet;
  QString texte;
};

namespace partage {
// False when the file does not exist or no folder view could be opened.
bool partager(const Partage& p);
// Shares the working copy at `chemin` (empty: it could not be written); throws ErreurMeruva saying
// which step failed: copieTravail::texteEchec() or "partage impossible".
void partagerCopie(const QString& chemin, const QString& sujet, const QString& texte);
// The same for a button's own action: a failure is said on `ecran` ("Erreur lors du partage: ...")
// rather than thrown. Gives whether it was shared.
bool partagerOuSignaler(QWidget* ecran, const QString& chemin, const QString& sujet, const QString& texte);
// Sharing a text (a link and its title): on the desktop it goes to the clipboard, to be pasted into
// the message of the user's choice. Tests see it through setAction, with an empty `fichier`.
bool partagerTexte(const Partage& p);
// Tests: what a share does instead (nothing is opened); an empty function restores the default.
void setAction(std::function<bool(const Partage&)> action);
}  // namespace partage
