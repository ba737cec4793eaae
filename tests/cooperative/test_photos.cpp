/*
 * Checks member photos on two sides at once: the image_name column of membres_epargne and the
 * files that cheminPhoto points to. Each case writes source pictures under the test folder, calls
 * the form service or the photo functions, then compares row and disk, because a replacement or a
 * deletion has to show in both. A copy that fails must leave both unchanged. The expected name
 * pattern holds a fixed time stamp, so the clock must already be set when a test body starts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "cooperative_support.h"
#include "core/erreur.h"
#include "secteurs/cooperative/photos_membres.h"
#include "support/fichiers.h"

namespace {
// Creates the parent folders first because QFile::open does not. The path comes back even when the
// file could not be opened, so a failed write surfaces in the caller's assertions.
QString ecrirePhotoMembre(const QString& chemin, const QByteArray& octets) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile f(chemin);
  if (f.open(QIODevice::WriteOnly)) f.write(octets);
  return chemin;
}

}  // namespace

class PhotosMembres : public TestCooperative {
 protected:
  // The name may hold folders of its own, as in "dossier.v1/portrait"; they are created on the
  // way.
  QString choisie(const QString& nom, const QByteArray& octets = "image") {
    return ecrirePhotoMembre(QDir(dossier()).filePath("galerie/" + nom), octets);
  }
  // Returned as a QVariant so that a NULL column can be told from an empty name. An id without a
  // row also gives a null value.
  QVariant imageName(qint64 id) {
    return lignesLocales("SELECT image_name FROM membres_epargne WHERE id=?", {id})
        .value(0)
        .value("image_name");
  }
};

TEST_F(PhotosMembres, NomsEtExtensions) {
  // Fourteen digits of time, then a number from 1000000 to 9999999, then the extension in the case
  // it was given.
  const QRegularExpression motif("^20270305090407_[1-9][0-9]{6}\\.JPG$");
  EXPECT_TRUE(motif.match(photos_membres::generateImageFileName("JPG")).hasMatch());
  struct Cas {
    const char* chemin;
    const char* ext;
  };
  // The extension comes from the last path component: the dot of "dossier.v2" does not count. An
  // empty extension or one holding a colon falls back to jpg.
  for (const Cas c :
       {Cas{"/a/b/photo.PNG", "PNG"}, Cas{"/a/dossier.v2/photo", "jpg"},
        Cas{"/a/dossier.v2/photo.jpeg", "jpeg"}, Cas{"/a/b/photo.", "jpg"}, Cas{"/a/b/photo.j:g", "jpg"}}) {
    SCOPED_TRACE(c.chemin);
    EXPECT_EQ(photos_membres::extensionDe(c.chemin), c.ext);
  }
  // Two in the same second differ by their random part.
  QSet<QString> noms;
  for (int i = 0; i < 20; ++i) noms.insert(photos_membres::generateImageFileName("jpg"));
  EXPECT_GT(noms.size(), 1);
}

TEST_F(PhotosMembres, AjoutEtModificationParLeFormulaire) {
  Row f{{"nom", "Kasa"},
        {"postnom", "P"},
        {"prenom", "Ana"},
        {"civilite", "Mme"},
        {"type_membre", "Effectif"},
        {"date_entree", "2027-01-01"},
        {"photo_choisie", choisie("dossier.v1/portrait", "jpeg-1")}};
  const QString iu = MembresService::ajouterMembre(f);
  const Row l = lignesLocales("SELECT id, image_name FROM membres_epargne WHERE iu=?", {iu}).value(0);
  const QString nom = l.value("image_name").toString();
  // The source is "dossier.v1/portrait", whose dot belongs to the folder, hence the .jpg fallback.
  EXPECT_TRUE(nom.endsWith(".jpg")) << nom.toStdString();
  EXPECT_EQ(octetsFichier(photos_membres::cheminPhoto(nom)), "jpeg-1");

  // The form keeps the name, even for a picture of another type.
  f.insert("image_name", nom);
  f.insert("photo_choisie", choisie("nouvelle.png", "png-2"));
  MembresService::modifierMembre(l.value("id").toLongLong(), f);
  EXPECT_EQ(imageName(l.value("id").toLongLong()), nom);
  EXPECT_EQ(octetsFichier(photos_membres::cheminPhoto(nom)), "png-2");

  // Without a photo the member gets a new name.
  const qint64 sans = semerLocal(membre("Sans"));
  Row g = f;
  // photo_choisie is still in the row, so the same source is copied for a second member. Reusing
  // the first member's name would tie two rows to one file.
  g.insert("image_name", QVariant());
  MembresService::modifierMembre(sans, g);
  EXPECT_NE(imageName(sans).toString(), nom);
  EXPECT_TRUE(QFile::exists(photos_membres::cheminPhoto(imageName(sans))));

  // A picture that cannot be copied stops the save with its text, and nothing is written.
  Row h = f;
  h.insert("nom", "Perdu");
  // This file is not created, which makes the copy fail.
  h.insert("photo_choisie", QDir(dossier()).filePath("absente.jpg"));
  try {
    MembresService::ajouterMembre(h);
    ADD_FAILURE() << "copie absente acceptée";
  } catch (const ErreurMeruva& e) {
    EXPECT_TRUE(e.message().startsWith("Erreur lors de l'enregistrement: ")) << e.message().toStdString();
  }
  EXPECT_TRUE(lignesLocales("SELECT 1 FROM membres_epargne WHERE nom='Perdu'").isEmpty());
}

TEST_F(PhotosMembres, VisionneuseRemplaceEtSupprime) {
  const QString ancien = "20270101000000_1234567.jpg";
  // The old file has to exist first; otherwise the check that it is gone would pass without any
  // deletion.
  ecrirePhotoMembre(photos_membres::cheminPhoto(ancien), "vieux");
  const qint64 id = semerLocal(membre("Vue", {{"image_name", ancien}}));
  const QString nouveau = photos_membres::remplacerPhotoMembre(id, choisie("p.jpg", "neuf"));
  EXPECT_NE(nouveau, ancien);
  EXPECT_EQ(imageName(id), nouveau);
  EXPECT_FALSE(QFile::exists(photos_membres::cheminPhoto(ancien)));
  EXPECT_EQ(octetsFichier(photos_membres::cheminPhoto(nouveau)), "neuf");

  // A failed copy leaves the row and the old file.
  EXPECT_THROW(photos_membres::remplacerPhotoMembre(id, QDir(dossier()).filePath("absente.jpg")),
               ErreurMeruva);
  EXPECT_EQ(imageName(id), nouveau);
  EXPECT_TRUE(QFile::exists(photos_membres::cheminPhoto(nouveau)));

  photos_membres::supprimerPhotoMembre(id);
  EXPECT_TRUE(imageName(id).isNull());
  EXPECT_FALSE(QFile::exists(photos_membres::cheminPhoto(nouveau)));

  // A missing file is still a photo, and "Supprimer" clears it.
  const qint64 manquant = semerLocal(membre("Manquant", {{"image_name", "absent.jpg"}}));
  EXPECT_TRUE(photos_membres::aPhoto(imageName(manquant)));
  photos_membres::supprimerPhotoMembre(manquant);
  EXPECT_TRUE(imageName(manquant).isNull());
}

// A name that is a path is no photo: neither replaced nor deleted outside the folder.
TEST_F(PhotosMembres, NomHostileNeSortPasDuDossier) {
  // Stands outside the photo folder and must come through the three calls below unchanged.
  const QString dehors = ecrirePhotoMembre(QDir(dossier()).filePath("Documents/x.jpg"), "dehors");
  const qint64 id = semerLocal(membre("Hostile", {{"image_name", "../x.jpg"}}));
  EXPECT_FALSE(photos_membres::aPhoto(imageName(id)));
  const QString nom = photos_membres::_updateImage("../x.jpg", choisie("p.jpg", "neuf"));
  EXPECT_NE(nom, "../x.jpg");
  photos_membres::remplacerPhotoMembre(id, choisie("q.jpg", "neuf"));
  photos_membres::supprimerPhotoMembre(id);
  // Comparing the bytes catches an overwrite as well as a deletion.
  EXPECT_EQ(octetsFichier(dehors), "dehors");
}
