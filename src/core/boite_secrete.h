#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Values kept encrypted at rest with a key file of their own (libsodium secretbox).
namespace boiteSecrete {

// The key held in the file; when absent or damaged and creer is set, a new one written so that it
// is never readable by others, not even for an instant. Empty when absent and creer is not set.
// Throws ErreurMeruva(messageEchec) when the key cannot be written.
QByteArray cle(const QString& chemin, bool creer, const QString& messageEchec);

// Nonce followed by the sealed value.
QByteArray sceller(const QByteArray& cle, const QByteArray& clair);
// Nothing when the box is damaged or the key is not the one it was sealed with.
std::optional<QByteArray> ouvrir(const QByteArray& cle, const QByteArray& boite);

}  // namespace boiteSecrete
