#pragma once

//! la copie de travail d'un document qu'on va montrer, partager ou imprimer (`copieTravail::ecrire(octets,
//! prefixe)`, « <prefixe>_<ms>.pdf ») dans le dossier privé des documents de l'utilisateur
//! (`copieTravail::dossier`), jamais dans le dossier temporaire que tous partagent : un nom unique sur
//! l'appareil, lisible par son seul propriétaire, écrit sans vidage sur le disque (la copie se refait),
//! chemin vide en cas d'échec sans rien laisser. `rapportGenere::ecrireCopieTravail` la prend. Un nom fixe
//! qui remplace la copie précédente (« rapport_caisse.pdf ») passe par `ecrireSous(octets, nom)` : écrit à
//! côté puis mis à sa place, un lien posé sous ce nom est remplacé, jamais suivi.

#include <QByteArray>
#include <QString>

// The working copy of a document about to be shown, shared or printed: a file of the user's private
// documents folder (never the temporary folder every user shares), "<prefixe>_<ms since the
// epoch>.<extension>", readable by its owner only.
namespace copieTravail {
// The folder the copies go to (`chemins::dossierDocumentsEcran`); empty when it cannot be made private.
QString dossier();
// A fixed file name in that folder, made safe; empty when there is no folder.
QString chemin(const QString& nom);
// What a screen says when a copy cannot be written there.
QString texteEchec();
// Gives the path written, empty when the file cannot be written (nothing is left behind then). Two
// copies asked within one millisecond get two files. Not flushed to the disk: the copy is made again
// whenever it is lost, and a flush of a large document costs more than its layout on a slow disk.
// Safe to call from any thread.
QString ecrire(const QByteArray& octets, const QString& prefixe,
               const QString& extension = QStringLiteral("pdf"));
// The same under a fixed name ("rapport_caisse.pdf"), replacing the copy of an earlier run: written
// beside it, then put in its place, so a link planted under that name is replaced, never followed.
QString ecrireSous(const QByteArray& octets, const QString& nom);
}  // namespace copieTravail
