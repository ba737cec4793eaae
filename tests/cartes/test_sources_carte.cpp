/*
 * Pins the order in which cartes::octetsPhoto looks for a photo: the chosen file, then the row's
 * photo_url, then the row's local photo. The test server serves real files from its own folder, so
 * a test writes a file there and then asks for it by address. Single-colour PNGs act as markers:
 * comparing bytes tells which source won. The last test does the same for the logo, comparing
 * paths instead.
 */
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include "cartes/sources_carte.h"
#include "core/chemins.h"
#include "core/horloge.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/serveur_essai_fixture.h"

namespace {
// The same colour gives the same bytes and another colour gives others, so a plain comparison
// identifies the source.
QByteArray pngSources(QColor c) {
  QImage im(8, 8, QImage::Format_RGB32);
  im.fill(c);
  QByteArray o;
  QBuffer b(&o);
  b.open(QIODevice::WriteOnly);
  im.save(&b, "PNG");
  return o;
}

class SourcesCarte : public TestServeurEssai {
 protected:
  // QFile does not create missing folders, hence the mkpath first. The file is closed when f goes
  // out of scope, so the bytes are on disk before the caller uses the returned path.
  QString ecrireFichier(const QString& chemin, const QByteArray& octets) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
    return chemin;
  }
  QString adressePhoto(const QString& nom) {
    return serveurEssai().adresse() + QStringLiteral("/meruva/images_apprenants/") + nom;
  }
};

TEST_F(SourcesCarte, LaPhotoVientDuChoixPuisDeLAdressePuisDuFichier) {
  const QByteArray rouge = pngSources(Qt::red), vert = pngSources(Qt::green), bleu = pngSources(Qt::blue);
  ecrireFichier(serveurEssai().dossier() + "/images_apprenants/e1.png", rouge);
  ecrireFichier(serveurEssai().dossier() + "/images_apprenants/texte.png", "ceci n'est pas une image");
  const QString local = ecrireFichier(dossier() + "/photos/local.png", vert);
  const QString choisie = ecrireFichier(dossier() + "/photos/choisie.png", bleu);

  // Both sources are filled in, so each result below shows a priority and not just the only photo
  // available.
  Row eleve{{"photo_url", adressePhoto("e1.png")}, {"photo", local}};
  EXPECT_EQ(attendre(cartes::octetsPhoto(eleve, choisie)), bleu);
  EXPECT_EQ(attendre(cartes::octetsPhoto(eleve, dossier() + "/absente.png")), rouge);  // falls through
  EXPECT_EQ(attendre(cartes::octetsPhoto(eleve, {})), rouge);

  // A failing address gives no photo, even with a local file.
  eleve["photo_url"] = adressePhoto("inconnue.png");
  EXPECT_TRUE(attendre(cartes::octetsPhoto(eleve, {})).isEmpty());
  eleve["photo_url"] = adressePhoto("texte.png");
  const QByteArray texte = attendre(cartes::octetsPhoto(eleve, {}));
  EXPECT_TRUE(QImage::fromData(texte).isNull());  // the face then shows the initials
  // These end with no photo although the local file exists, and although the last path is one the
  // server would serve if given its host.
  for (const QString& adresse : {QStringLiteral("file://") + local, QStringLiteral("ftp://exemple.cd/a.png"),
                                 QStringLiteral("/meruva/images_apprenants/e1.png")}) {
    eleve["photo_url"] = adresse;
    EXPECT_TRUE(attendre(cartes::octetsPhoto(eleve, {})).isEmpty()) << adresse.toStdString();
  }

  // Only an empty address hands over to the local file; a filled one that fails does not.
  eleve["photo_url"] = "";
  EXPECT_EQ(attendre(cartes::octetsPhoto(eleve, {})), vert);
  // The text "no" in the photo field counts as no file.
  eleve["photo"] = "no";
  EXPECT_TRUE(attendre(cartes::octetsPhoto(eleve, {})).isEmpty());
}

TEST_F(SourcesCarte, UneAdresseQuiNeRepondPasAbandonneApresSonDelai) {
  ecrireFichier(serveurEssai().dossier() + "/images_apprenants/lente.png", pngSources(Qt::red));
  // The 15 s limit becomes 300 ms.
  DelaiDepasse pendu(serveurEssai(), QStringLiteral("/meruva/images_apprenants/:nom"), 0.02);
  QElapsedTimer chrono;
  chrono.start();
  EXPECT_TRUE(attendre(cartes::octetsPhoto(Row{{"photo_url", adressePhoto("lente.png")}}, {})).isEmpty());
  EXPECT_LT(chrono.elapsed(), 10000);  // the limit unscaled would be 15 s, no limit 120 s
}

TEST_F(SourcesCarte, LeLogoEstLePremierFichierTrouve) {
  chemins::setDossierDocuments(dossier() + "/Documents");
  EXPECT_TRUE(cartes::fichierLogo().isEmpty());
  const QString jpg = ecrireFichier(dossier() + "/Documents/img/logo.jpg", pngSources(Qt::red));
  EXPECT_EQ(cartes::fichierLogo(), jpg);
  // The JPG stays in place, so this shows the PNG is preferred when both exist.
  const QString png = ecrireFichier(dossier() + "/Documents/img/logo.png", pngSources(Qt::red));
  EXPECT_EQ(cartes::fichierLogo(), png);
  EXPECT_TRUE(cartes::fileOrNull("no").isEmpty());
  // An existing path is not enough: a folder is refused.
  EXPECT_TRUE(cartes::fileOrNull(dossier() + "/Documents/img").isEmpty());
}
}  // namespace
