#pragma once

//! la copie de travail d'un document qu'on va montrer, partager ou imprimer (`copieTravail::ecrire(octets,
//! prefixe)`, « <prefixe>_<ms>.pdf » du dossier temporaire) : un nom unique sur l'appareil, lisible par son
//! seul propriétaire, écrit sans vidage sur le disque (la copie se refait), chemin vide en cas d'échec sans
//! rien laisser. `rapportGenere::ecrireCopieTravail` la prend. Un nom fixe qui remplace la copie précédente
//! (« rapport_caisse.pdf ») passe par `ecrireSous(octets, nom)` : écrit à côté puis mis à sa place, un lien
//! posé sous ce nom est remplacé, jamais suivi.

#include <QByteArray>
#include <QString>

// The working copy of a document about to be shown, shared or printed: a file of the temporary
// folder, "<prefixe>_<ms since the epoch>.<extension>", readable by its owner only.
namespace copieTravail {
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
