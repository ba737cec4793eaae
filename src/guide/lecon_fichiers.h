#pragma once

#include <QString>
#include <optional>

class _Lecon;

// Where a lesson's medium is kept on the device, and the names its copies take.

// 32-bit FNV-1a over the UTF-16 code units, each unit folded in whole.
quint32 fnv1aGuide(const QString& texte);
// Only http and https addresses with a host are played, fetched or opened outside.
bool adresseWebGuide(const QString& adresse);
// The lesson id as it may enter a file name: [A-Za-z0-9_-], anything else "_".
QString idPourFichierGuide(const QString& id);
// The extension of the address's last path segment, in lower case; the type's own ("mp3", "pdf",
// "jpg", else "mp4") when there is none or it is not [a-z0-9]{1,4}.
QString extensionMediaGuide(const QString& adresse, const QString& type);
// <application data>/guide_medias, created when missing; empty when it cannot be made.
QString dossierMediasGuide();
// The offline copy's path: "<id>_<hash of the address>.<extension>" in guide_medias. None for a lesson
// without an address, an address that is not http(s), or a folder that cannot be prepared.
std::optional<QString> _fichierLocal(const _Lecon& lecon);
// Where a PDF fetched for reading is written, in the temporary folder.
QString cheminPdfLectureGuide(const QString& idLecon);
// The name of the user's copy in Downloads: the title with \ / : * ? " < > | made spaces, trimmed,
// "tutoriel" when nothing is left, then the extension.
QString nomCopieTelechargementGuide(const QString& titre, const QString& extension);
