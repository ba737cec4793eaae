/*
 * Stores member photos as files in one folder and keeps image_name in membres_epargne pointing at
 * them. Whatever name comes in is first checked to be a bare file name, and only then joined to
 * the folder, so reading, copying and deleting all stay inside it. New files get a time-stamped
 * random name; a replacement is either a new file with the row updated, or a swap under the same
 * name that leaves the row alone.
 */
#include "secteurs/cooperative/photos_membres.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"

namespace {
// QFile::copy refuses a target that already exists, so the caller must pass a free name.
void copierPhotoMembre(const QString& source, const QString& cible) {
  QFile f(source);
  if (!f.copy(cible)) throw ErreurMeruva(f.errorString());
}

// An unknown id and a NULL column both give an empty string.
QString imageNameDuMembre(qint64 id) {
  const Rows l = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT image_name FROM membres_epargne WHERE id=?"), {id});
  return l.isEmpty() ? QString() : l.first().value(QStringLiteral("image_name")).toString();
}
}  // namespace

namespace photos_membres {

QString dossierPhotos() {
  const QString d = chemins::dossierDocuments(QStringLiteral("images_membres"));
  if (d.isEmpty()) throw ErreurMeruva(QStringLiteral("Dossier des photos inaccessible"));
  return d;
}

// "photo.v2.jpg" passes, "../a.jpg" fails on its slash. The colon is refused because Windows reads
// it as a drive or a stream.
bool nomPhotoSur(const QVariant& nom) {
  // A name from the server or the table is a path only when it is a bare file name of the folder.
  const QString n = nom.isNull() ? QString() : nom.toString();
  if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) return false;
  for (const QChar c : n)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
      return false;
  return true;
}

QString cheminPhoto(const QVariant& nom) {
  if (!nomPhotoSur(nom)) return {};
  return dossierPhotos() + QLatin1Char('/') + nom.toString();
}

// A file already gone is no error, but an unreachable folder still throws.
void supprimerFichierPhoto(const QVariant& nom) {
  const QString chemin = cheminPhoto(nom);
  if (!chemin.isEmpty() && QFile::exists(chemin)) QFile::remove(chemin);
}

QString generateImageFileName(const QString& extension) {
  return horloge::maintenant().toString(formatsDate::kHorodatage) + QLatin1Char('_') +
         QString::number(QRandomGenerator::global()->bounded(1000000, 10000000)) + QLatin1Char('.') +
         extension;
}

QString extensionDe(const QString& cheminChoisi) {
  // The file's own name only: a dot in a folder name never makes the extension.
  const QString nom = QFileInfo(cheminChoisi).fileName();
  const int point = nom.lastIndexOf(QLatin1Char('.'));
  const QString ext = point < 0 ? QString() : nom.mid(point + 1);
  if (ext.isEmpty()) return QStringLiteral("jpg");
  // Only letters and digits pass, which keeps the generated name acceptable to nomPhotoSur.
  // "scan.tar.gz" gives "gz"; "photo." and "photo" give "jpg".
  for (const QChar c : ext)
    if (!c.isLetterOrNumber()) return QStringLiteral("jpg");
  return ext;
}

// Tells that the name is usable, not that the file exists.
bool aPhoto(const QVariant& imageName) { return photos_membres::nomPhotoSur(imageName); }

QString _saveNewImage(const QString& cheminChoisi) {
  if (cheminChoisi.isEmpty()) return {};
  const QString nom = generateImageFileName(extensionDe(cheminChoisi));
  copierPhotoMembre(cheminChoisi, photos_membres::cheminPhoto(nom));
  return nom;
}

QString _updateImage(const QString& nomExistant, const QString& cheminChoisi) {
  if (cheminChoisi.isEmpty()) return nomExistant;
  const QString cible = photos_membres::cheminPhoto(nomExistant);
  if (cible.isEmpty()) return _saveNewImage(cheminChoisi);
  // Copied aside first: a failed copy keeps the old photo.
  const QString aCote = cible + QStringLiteral(".nouveau");
  // A leftover from an interrupted replacement would make the copy fail.
  QFile::remove(aCote);
  copierPhotoMembre(cheminChoisi, aCote);
  // QFile::rename does not overwrite, so the old file has to go first.
  QFile::remove(cible);
  if (!QFile::rename(aCote, cible)) {
    QFile::remove(aCote);
    throw ErreurMeruva(QStringLiteral("Impossible de remplacer la photo"));
  }
  return nomExistant;
}

QString remplacerPhotoMembre(qint64 id, const QString& cheminChoisi) {
  const QString ancien = imageNameDuMembre(id);
  // Copied before anything is removed: if the copy throws, the old file and the row are untouched.
  const QString nouveau = _saveNewImage(cheminChoisi);
  if (nouveau.isEmpty()) return ancien;
  photos_membres::supprimerFichierPhoto(ancien);
  DatabaseService::instance().update(QStringLiteral("membres_epargne"),
                                     {{QStringLiteral("image_name"), nouveau}}, QStringLiteral("id=?"), {id});
  return nouveau;
}

void supprimerPhotoMembre(qint64 id) {
  const QString nom = imageNameDuMembre(id);
  if (nom.isEmpty()) return;
  photos_membres::supprimerFichierPhoto(nom);
  // The typed null variant stores NULL rather than an empty text.
  DatabaseService::instance().update(
      QStringLiteral("membres_epargne"),
      {{QStringLiteral("image_name"), QVariant(QMetaType(QMetaType::QString))}}, QStringLiteral("id=?"),
      {id});
}

}  // namespace photos_membres
