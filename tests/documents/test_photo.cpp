/*
 * Follows a picture from its choice to its result: compression into the private temporary folder,
 * the avatar fed by a file or the webcam, and the crop screen that answers with the path of a PNG.
 * The user's choice of file is played by a function given to selecteurImage and the camera by
 * FausseCamera; the fixture removes both afterwards. Short coroutines are run to their end with
 * attendre(). Those that wait for a page are started and left pending while the test works that
 * page, then their result is awaited. Sizes and colours are read back from the files written.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTest>

#include "documents/fichiers_temporaires.h"
#include "documents/image_crop_screen.h"
#include "documents/pages_documents.h"
#include "documents/photo_picker_avatar.h"
#include "documents/photo_service.h"
#include "documents/selecteur_image.h"
#include "documents/webcam_capture_screen.h"
#include "outils_documents.h"
#include "ui/attente_page.h"
#include "ui/navigateur.h"

namespace {

// A JPEG whose EXIF says how to turn it: orientation 6 means "rotate 90° clockwise to view".
QByteArray jpegAvecOrientation(const QImage& image, quint16 orientation) {
  QByteArray jpeg;
  QBuffer b(&jpeg);
  b.open(QIODevice::WriteOnly);
  image.save(&b, "JPEG", 90);
  // APP1 "Exif", big-endian TIFF with one IFD entry: Orientation (0x0112), SHORT, 1 value.
  QByteArray tiff = QByteArray::fromHex("4d4d002a00000008") + QByteArray::fromHex("0001") +
                    QByteArray::fromHex("011200030000000100") + char(orientation) +
                    QByteArray::fromHex("0000") + QByteArray::fromHex("00000000");
  // The explicit length of 6 keeps the two zero bytes; without it the text would stop at the first
  // of them.
  QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
  // The length field counts its own two bytes: 6 + 26 bytes of content make 32, so 34 is written,
  // high byte first (00 22).
  const int longueur = app1.size() + 2;
  QByteArray segment = QByteArray::fromHex("ffe1") + char(longueur >> 8) + char(longueur & 0xff) + app1;
  // The segment goes right after the two bytes that open a JPEG, ahead of what the encoder wrote.
  return jpeg.left(2) + segment + jpeg.mid(2);
}

// Returns the path so that the call can stand inside a table of cases. f closes as the function
// ends, so the bytes are in the file before the path is used.
QString ecrire(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  f.open(QIODevice::WriteOnly);
  f.write(octets);
  return chemin;
}

class Photo : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    enregistrerPagesDocuments();
  }
  void TearDown() override {
    // These replacements are set through free or static functions and would otherwise still be in
    // place for the next test.
    selecteurImage::setChoix({});
    ServiceCamera::setInstance(nullptr);
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  QString f(const QString& nom) const { return QDir(dossier()).filePath(nom); }
};

TEST_F(Photo, CompressionTailleOrientationEtRepli) {
  QImage paysage(4000, 3000, QImage::Format_RGB32);
  paysage.fill(Qt::red);
  const QString png = f(QStringLiteral("grand.png"));
  QImage(500, 300, QImage::Format_ARGB32).save(png);
  QImage haut(3000, 4000, QImage::Format_RGB32);
  haut.fill(Qt::blue);
  QImage petitCouche(400, 200, QImage::Format_RGB32);
  petitCouche.fill(Qt::green);
  // The default limit is 600 for the longer side, with the proportions kept: 4000 x 3000 times
  // 0.15 gives 600 x 450.
  const struct {
    QString fichier;
    QSize attendu;
  } cas[] = {
      {ecrire(f(QStringLiteral("paysage.jpg")), jpegAvecOrientation(paysage, 1)), QSize(600, 450)},
      {ecrire(f(QStringLiteral("portrait.jpg")), jpegAvecOrientation(haut, 1)), QSize(450, 600)},
      {[&] {
         QImage c(1000, 1000, QImage::Format_RGB32);
         c.fill(Qt::gray);
         c.save(f(QStringLiteral("carre.png")));
         return f(QStringLiteral("carre.png"));
       }(),
       QSize(600, 600)},
      {png, QSize(500, 300)},  // under the limit: re-encoded all the same
      // Lying on its side in the file, upright once read: 200 x 400 even though no side is reduced.
      {ecrire(f(QStringLiteral("couche.jpg")), jpegAvecOrientation(petitCouche, 6)), QSize(200, 400)},
      // Turned, then reduced: 4000 x 3000 stored, 3000 x 4000 upright.
      {ecrire(f(QStringLiteral("tourne.jpg")), jpegAvecOrientation(paysage, 6)), QSize(450, 600)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.fichier.toStdString());
    const QString sortie = attendre(PhotoService::compressFile(c.fichier));
    // A new file is expected even when no side is reduced, so the source is never the result for a
    // readable picture.
    EXPECT_NE(sortie, c.fichier);
    EXPECT_TRUE(QFileInfo(sortie).fileName().startsWith(QStringLiteral("apr_")));
    EXPECT_TRUE(sortie.endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(QFileInfo(sortie).absolutePath(), QFileInfo(fichiersTemporaires::dossier()).absoluteFilePath());
    QImageReader r(sortie);
    EXPECT_EQ(r.format(), QByteArray("jpeg"));
    // QImageReader::size() gives the size as stored, with no orientation applied. 200 x 400 for
    // the picture lying on its side thus shows that the pixels themselves were turned.
    EXPECT_EQ(r.size(), c.attendu);
  }
  // Not a picture: the same file back.
  const QString texte = ecrire(f(QStringLiteral("notes.txt")), "pas une image");
  // Text or a missing file isn't reported as a failure: the caller gets its own path back and can
  // tell by comparing the two.
  EXPECT_EQ(attendre(PhotoService::compressFile(texte)), texte);
  EXPECT_EQ(attendre(PhotoService::compressFile(f(QStringLiteral("absent.jpg")))),
            f(QStringLiteral("absent.jpg")));
  // The card designers' limits.
  EXPECT_EQ(QImageReader(attendre(PhotoService::compressFile(cas[0].fichier, 1100, 82))).size(),
            QSize(1100, 825));
}

TEST_F(Photo, NomsUniquesDansLeDossierPrive) {
  // Same prefix and suffix twice in a row, perhaps within one tick of the clock: the names must
  // differ all the same.
  const QString a = fichiersTemporaires::ecrire(QStringLiteral("apr_"), QStringLiteral(".jpg"), "a");
  const QString b = fichiersTemporaires::ecrire(QStringLiteral("apr_"), QStringLiteral(".jpg"), "b");
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.startsWith(dossier()));
  // The mask keeps the read bits of the group and of others; the comparison with an empty set
  // requires both to be off.
  EXPECT_EQ(QFile::permissions(fichiersTemporaires::dossier()) & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
}

TEST_F(Photo, PrioriteDeLAvatar) {
  const QString local = f(QStringLiteral("local.png"));
  QImage(40, 40, QImage::Format_RGB32).save(local);
  using S = PhotoPickerAvatar::Source;
  // An address comes before a local file, and a file before the initials. The path "no", an empty
  // path and a missing file all count as no picture, and empty initials show "?". The address row
  // needs no answer from the server, since source() is read right after construction.
  const struct {
    const char* url;
    QString chemin;
    const char* initiales;
    S source;
    const char* affichees;
  } cas[] = {
      {"", QStringLiteral("no"), "KM", S::initiales, "KM"},
      {"", QString(), "", S::initiales, "?"},
      {"", f(QStringLiteral("absent.png")), "AB", S::initiales, "AB"},
      {"", local, "AB", S::fichier, "AB"},
      {"http://127.0.0.1:9/photo.jpg", local, "AB", S::adresse, "AB"},
  };
  for (const auto& c : cas) {
    PhotoPickerAvatar a(QString::fromLatin1(c.url), c.chemin, QString::fromLatin1(c.initiales), 46, {});
    EXPECT_EQ(a.source(), c.source) << c.url << c.chemin.toStdString();
    EXPECT_EQ(a.initialesAffichees(), QString::fromLatin1(c.affichees));
  }
  // A picked picture wins over both, even when the form passes another address later.
  selecteurImage::setChoix([local](QWidget*) -> QCoro::Task<QString> { co_return local; });
  QStringList recus;
  PhotoPickerAvatar a(QStringLiteral("http://127.0.0.1:9/a.jpg"), local, QStringLiteral("AB"), 46,
                      [&](const QString& fichier) { recus << fichier; });
  attendre(a.pick());
  // The callback gets the compressed copy, whose name starts with "apr_", and not the path that
  // was picked. The size is asserted first because recus[0] is read next.
  ASSERT_EQ(recus.size(), 1);
  EXPECT_TRUE(QFileInfo(recus[0]).fileName().startsWith(QStringLiteral("apr_")));
  EXPECT_EQ(a.source(), S::choisie);
  a.setParametres(QStringLiteral("http://127.0.0.1:9/b.jpg"), QString(), QStringLiteral("AB"));
  EXPECT_EQ(a.source(), S::choisie);
  EXPECT_EQ(a.fichierChoisi(), recus[0]);
  // No file chosen: nothing changes, nothing is called.
  selecteurImage::setChoix([](QWidget*) -> QCoro::Task<QString> { co_return QString(); });
  attendre(a.pick());
  EXPECT_EQ(recus.size(), 1);
}

// pickWebcam() doesn't end until the webcam page has been dealt with, so the test can't simply
// wait for it: it must work the page meanwhile. The flag tells when the pick is over; both
// pointers must stay valid until then.
QCoro::Task<> choisirParWebcam(PhotoPickerAvatar* a, bool* fini) {
  co_await a->pickWebcam();
  *fini = true;
}

TEST_F(Photo, AvatarParLaWebcamEtFeuille) {
  const QString prise = f(QStringLiteral("prise.png"));
  QImage image(1280, 720, QImage::Format_RGB32);
  image.fill(QColor(0x88, 0x44, 0x22));
  image.save(prise);
  auto reglage = FausseCamera::reglage({{QStringLiteral("a"), QStringLiteral("HD")}});
  // The fake camera hands over this 1280 x 720 file as the picture taken.
  reglage.photo = prise;
  ServiceCamera::setInstance(std::make_shared<FausseCamera>(reglage));
  Navigateur nav;
  nav.resize(800, 600);
  auto* page = new QWidget;
  QStringList recus;
  auto* a = new PhotoPickerAvatar(
      QString(), QStringLiteral("no"), QStringLiteral("KM"), 46,
      [&](const QString& fichier) { recus << fichier; }, page);
  a->move(40, 40);
  nav.push(page);
  nav.show();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("avatar_initiales"));
  }
  theme::appliquer(false);

  // "Annuler" on the webcam changes nothing.
  for (bool capturer : {false, true}) {
    bool fini = false;
    auto t = choisirParWebcam(a, &fini);
    ASSERT_TRUE(
        attendreQue([&] { return nav.courant()->objectName() == QStringLiteral("WebcamCaptureScreen"); }));
    QPushButton* bouton = nullptr;
    // The button may exist before it can be used, so the wait asks for it to be visible. On
    // failure the screen's own error text is printed.
    ASSERT_TRUE(attendreQue([&] {
      bouton = nav.courant()->findChild<QPushButton*>(QStringLiteral("capturerPhoto"));
      return bouton && bouton->isVisible();
    })) << qobject_cast<WebcamCaptureScreen*>(nav.courant())->erreur().toStdString();
    if (capturer)
      bouton->click();
    else
      nav.back();
    libererPages();
    // fini is local to this pass and the coroutine writes to it, so the pass must not end before
    // the pick does.
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_EQ(recus.size(), capturer ? 1 : 0);
  }
  // 1280 x 720 reduced to a width of 600 gives a height of 337.5, rounded to 338.
  EXPECT_EQ(QImageReader(recus[0]).size(), QSize(600, 338));
  EXPECT_TRUE(a->photoChargee());
  epuiserEvenements();
  capturerDocuments(nav, QStringLiteral("avatar_photo"));

  // The sheet offers both ways.
  QTest::mouseClick(a, Qt::LeftButton);
  QDialog* feuille = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (feuille = nav.findChild<QDialog*>(QStringLiteral("feuillePhoto"))); }));
  auto* webcam = feuille->findChild<QPushButton*>(QStringLiteral("entreeWebcam"));
  auto* fichier = feuille->findChild<QPushButton*>(QStringLiteral("entreeFichier"));
  ASSERT_TRUE(webcam && fichier);
  EXPECT_EQ(webcam->accessibleName(), QStringLiteral("Webcam"));
  EXPECT_EQ(fichier->accessibleName(), QStringLiteral("Fichier image"));
  capturerDocuments(*feuille, QStringLiteral("avatar_feuille"));
  // "Fichier image" closes the sheet, then takes the chosen file through compression.
  selecteurImage::setChoix([prise](QWidget*) -> QCoro::Task<QString> { co_return prise; });
  fichier->click();
  // The click just starts the work: the callback comes after the compression, so the count is
  // awaited and not read at once.
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 2; }));
  // A second pick writes a new file and doesn't reuse the name of the first.
  EXPECT_NE(recus[1], recus[0]);
  EXPECT_EQ(a->fichierChoisi(), recus[1]);
  libererPages();
}

// The parameters are taken by value because the coroutine goes on after its caller's arguments are
// gone, and the QPointer turns null if the navigator is destroyed. The shared optional stays empty
// until the page has answered.
QCoro::Task<> recadrer(QPointer<Navigateur> nav, QString fichier,
                       std::shared_ptr<std::optional<QVariant>> r) {
  QVariantMap args;
  args.insert(QStringLiteral("fichier"), fichier);
  *r = co_await attentePage::pousserEtAttendreReponse(nav, QStringLiteral("ImageCropScreen"), args);
}

TEST_F(Photo, RecadragePngDansLeDossierPriveUnSeulFichier) {
  const QString source = f(QStringLiteral("large.png"));
  QImage large(1200, 600, QImage::Format_RGB32);
  large.fill(Qt::darkBlue);
  large.save(source);
  // The result must be 800 x 800 from a small window as from a large one: the size on screen has
  // no part in it.
  for (const QSize fenetre : {QSize(520, 640), QSize(1600, 1000)}) {
    Navigateur nav;
    nav.resize(fenetre);
    nav.push(new QWidget);
    nav.show();
    auto r = std::make_shared<std::optional<QVariant>>();
    auto t = recadrer(&nav, source, r);
    // A QCoro task runs at once up to its first suspension, so the crop screen is already the
    // current page here.
    auto* e = qobject_cast<ImageCropScreen*>(nav.courant());
    ASSERT_NE(e, nullptr);
    epuiserEvenements();
    if (fenetre.width() < 1000) {
      for (bool sombre : {false, true}) {
        theme::appliquer(sombre);
        epuiserEvenements();
        capturerDocuments(nav, QStringLiteral("recadrage"));
      }
      theme::appliquer(false);
    }
    // Counted anew in each pass, since the file from the first window may still be in the folder.
    const int avant = QDir(fichiersTemporaires::dossier()).entryList({QStringLiteral("crop_*.png")}).size();
    // Three confirmations in a row, through two different buttons, before the page is released:
    // the first must be the one that counts, so a single file is added.
    e->findChild<QPushButton*>(QStringLiteral("validerRecadrage"))->click();
    e->findChild<QPushButton*>(QStringLiteral("validerRecadrage"))->click();
    e->findChild<QPushButton*>(QStringLiteral("validerBarreRecadrage"))->click();
    libererPages();
    ASSERT_TRUE(attendreQue([&] { return r->has_value(); }));
    const QString png = r->value().toString();
    // Fitted to the full width, 1200 x 600 becomes 800 x 400, with 200 rows free above and below.
    // Row 20 is then in the transparent band and row 400 in the picture.
    EXPECT_EQ(QImage(png).size(), QSize(800, 800));
    EXPECT_EQ(QImage(png).pixelColor(400, 20).alpha(), 0);  // a wide picture leaves bands above and below
    EXPECT_EQ(QImage(png).pixelColor(400, 400), QColor(Qt::darkBlue));
    EXPECT_EQ(QDir(fichiersTemporaires::dossier()).entryList({QStringLiteral("crop_*.png")}).size(),
              avant + 1);
  }
}

}  // namespace
