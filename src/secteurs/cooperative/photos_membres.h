#pragma once

#include <QString>
#include <QVariant>

// Member photos: files of the folder "images_membres" in the documents folder, named in the
// member's row (image_name). A stored name is used as a file name only when it is a plain one;
// any other counts as no photo. Failures throw ErreurMeruva with the copy's own text.
namespace photos_membres {
// The folder (created), and whether a stored name may be used as a file name in it.
QString dossierPhotos();
bool nomPhotoSur(const QVariant& nom);
// The photo's path, empty when the name is no plain file name.
QString cheminPhoto(const QVariant& nom);
void supprimerFichierPhoto(const QVariant& nom);

// "yyyyMMddHHmmss_NNNNNNN." followed by the extension.
QString generateImageFileName(const QString& extension);
// The extension of the picked file's name, "jpg" when it has none usable.
QString extensionDe(const QString& cheminChoisi);
bool aPhoto(const QVariant& imageName);

// Copies the picked file under a new name and returns that name; an empty path gives "".
QString _saveNewImage(const QString& cheminChoisi);
// Puts the picked file in place of the existing one, keeping its name; a name that is no plain
// file name gets a new one. Returns the name the member keeps.
QString _updateImage(const QString& nomExistant, const QString& cheminChoisi);

// The viewer: a new photo under a new name (the old file removed), or none (image_name NULL).
QString remplacerPhotoMembre(qint64 id, const QString& cheminChoisi);
void supprimerPhotoMembre(qint64 id);
}  // namespace photos_membres
