#pragma once

#include <QByteArray>
#include <QString>

// The application's own temporary folder, inside its data folder (readable by the user only) and
// emptied the first time it is used in a run. Capture, crop and compression files go there under
// names nobody else can take first.
namespace fichiersTemporaires {
QString dossier();
// Creates "<prefixe><epoch ms><extension>" (the next free millisecond when taken) with the bytes;
// gives its path. Throws with the system's text when it cannot. Safe from any thread.
QString ecrire(const QString& prefixe, const QString& extension, const QByteArray& octets);
// The same name reserved empty, for a writer that needs a path (the camera).
QString reserver(const QString& prefixe, const QString& extension);
}  // namespace fichiersTemporaires
