/*
 * Checks the template-based card faces on both outputs: painted on a QImage as on screen, and
 * rendered back to pixels from the PDF. Tests change one or two fields of a CustomTemplate, draw a
 * face and compare chosen pixels, the bounds of the dark zone, the extracted text or the embedded
 * font names with worked-out values. Font state is shared by the whole process, so the fixture
 * clears it and points it to a private folder before each test, then undoes that afterwards. The
 * last test only writes pictures for the eye, and only on request.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryFile>

#include "cartes/apercus_carte.h"
#include "cartes/faces_modele.h"
#include "cartes_essai.h"
#include "core/termes_secteur.h"
#include "documents/calliva_polices.h"
#include "impression/aide_pdf.h"
#include "support/dossier_build.h"
#include "support/fixtures.h"
#include "ui/theme.h"

namespace {
// pdffonts' table: one line per font, "name type encoding emb sub uni object ID".
QString pdffontsModele(const QByteArray& pdf) {
  // pdffonts is a separate program and needs a real file, which QTemporaryFile deletes when it
  // goes out of scope. An empty result means that the tool could not be run or took over 20
  // seconds, and callers then leave out their font checks.
  QTemporaryFile f;
  if (!f.open()) return {};
  f.write(pdf);
  // Without the flush the bytes could still sit in Qt's buffer while the other process reads a
  // short file.
  f.flush();
  QProcess p;
  p.start(QStringLiteral("pdffonts"), {f.fileName()});
  if (!p.waitForFinished(20000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

QImage faceModele(bool recto, const DonneesCarte& d, const CustomTemplate& t, const QImage& fond = {},
                  double largeur = 380) {
  const QRectF r(0, 0, largeur, largeur / cartes::kRatioCarte);
  // Rounding up keeps the last partial row and column: a width of 242.7 gives 243 pixels.
  QImage im(int(std::ceil(r.width())), int(std::ceil(r.height())), QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is filled first. White also stands for the paper
  // wherever the face paints nothing.
  im.fill(Qt::white);
  QPainter p(&im);
  const cartes::PolicesFace f = cartes::policesEcran(t);
  if (recto)
    cartes::dessinerRectoModele(p, r, d, t, fond, f, false);
  else
    cartes::dessinerVersoModele(p, r, d, t, fond, f, false);
  return im;
}

// The rows holding pixels darker than mid-grey: the QR modules and the darkest texts.
QRect zoneSombre(const QImage& im) {
  // Starts as a null rectangle, which a union ignores, so the result is the tight box around the
  // dark pixels, or a null rectangle if there are none.
  QRect z;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (qGray(im.pixel(x, y)) < 60) z |= QRect(x, y, 1, 1);
  return z;
}

// Compares channel by channel, bounds included. The default of 3 absorbs the rounding of blended
// colours.
bool procheModele(QRgb a, QColor b, int tolerance = 3) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// c under a veil of `voile` at `alpha`.
QColor sousVoile(QColor c, QColor voile, double alpha) {
  // A plain linear mix per channel. Red (200, 0, 0) under white at 0.475 gives 200 × 0.525 + 255 ×
  // 0.475 = 226 for red and 0 + 121 for green and blue.
  return QColor::fromRgbF(c.redF() * (1 - alpha) + voile.redF() * alpha,
                          c.greenF() * (1 - alpha) + voile.greenF() * alpha,
                          c.blueF() * (1 - alpha) + voile.blueF() * alpha);
}

class ModeleCarte : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    TermesSecteur::setSecteur("ECOLE");
    // Fonts remembered from an earlier test would otherwise be used in place of the folder set on
    // the next line.
    calliva::polices::oublier();
    sourcePolices(dossier() + "/polices_livrees");
  }
  void TearDown() override {
    calliva::polices::oublier();
    calliva::polices::setDossierSource({});
    TestDonnees::TearDown();
  }
  // The shipped fonts, `sauf` left out.
  void sourcePolices(const QString& d, const QStringList& sauf = {}) {
    QDir().mkpath(d);
    const QDir livrees(dossierDuBuild(MERUVA_POLICES_LIVREES));
    // QFile::copy does not overwrite, and a file already in the folder stays even when it is named
    // in `sauf`. Leaving a font out therefore takes a fresh folder.
    for (const QString& f : calliva::fichiersCatalogue())
      if (!sauf.contains(f)) QFile::copy(livrees.filePath(f), QDir(d).filePath(f));
    calliva::polices::setDossierSource(d);
  }
  DonneesCarte donnees(const Row& r = eleveEssai()) {
    return ProfilCarte::de(GenreCarte::eleve).donnees(r, contexteEleveEssai());
  }
  QString fichierImage(const QString& nom, QColor c) {
    QImage im(1100, 700, QImage::Format_RGB32);
    im.fill(c);
    const QString chemin = dossier() + "/" + nom;
    // PNG loses nothing, so the colour read back is exact and can be compared within a few levels;
    // JPEG could shift it.
    EXPECT_TRUE(im.save(chemin, "PNG"));
    return chemin;
  }
};

TEST_F(ModeleCarte, GeometrieDuVersoEtDeLaPhoto) {
  struct Cas {
    double qrScale;
    double qAvec, qSans;
  };
  // Scales beyond 0.7 and 1.3 give the same result as those ends: 0.5 as 0.7, 1.5 as 1.3. Between
  // them the steps are even, 48, 71.2, 94.4 with the header and 48, 74.9, 101.8 without, so hiding
  // the header matters only above the smallest size.
  for (const Cas& c :
       {Cas{0.5, 48, 48}, {0.7, 48, 48}, {1.0, 71.2, 74.9}, {1.3, 94.4, 101.8}, {1.5, 94.4, 101.8}}) {
    CustomTemplate t;
    t.qrScale = c.qrScale;
    EXPECT_NEAR(cartes::versoLayout(t).q, c.qAvec, 0.05) << c.qrScale;
    t.showHeader = false;
    EXPECT_NEAR(cartes::versoLayout(t).q, c.qSans, 0.05) << c.qrScale;
  }
  CustomTemplate t;
  EXPECT_DOUBLE_EQ(cartes::versoLayout(t).k, 0.7625);
  t.showHeader = false;
  EXPECT_NEAR(cartes::versoLayout(t).k, 0.991, 0.001);
  // The side does not simply follow the scale: from 62 on screen, 0.5 gives 42 and not 31, and 2.0
  // gives 96 and not 124. The PDF has its own, slightly larger values.
  for (const auto& [ps, ecran, pdf] : {std::tuple{0.5, 42.0, 44.0}, {2.0, 96.0, 104.0}, {1.0, 62.0, 66.0}}) {
    t.photoScale = ps;
    EXPECT_DOUBLE_EQ(cartes::cotePhotoModele(t, false), ecran);
    EXPECT_DOUBLE_EQ(cartes::cotePhotoModele(t, true), pdf);
  }
}

TEST_F(ModeleCarte, CouleursClairesOuSombresEtPaletteBornee) {
  const DonneesCarte d = donnees();
  // Each pair is the index asked for and the palette really used: 9 falls back to the last one
  // tested, 5, and -2 to 0, while 3 is taken as it is.
  for (const auto& [index, reelle] : {std::pair{9, 5}, {-2, 0}, {3, 3}}) {
    for (bool clair : {false, true}) {
      CustomTemplate t;
      t.paletteIndex = index;
      t.lightText = clair;
      const Palette& pal = cartes::palette(reelle);
      const QImage recto = faceModele(true, d, t);
      const QImage verso = faceModele(false, d, t);
      capturer(recto, QStringLiteral("modele_p%1_%2_recto").arg(index).arg(clair ? "clair" : "sombre"));
      // Half-way up the veil, beside the content.
      const int y = recto.height() / 2;
      // Light text darkens the palette's primary colour with black; dark text whitens its light
      // colour. The verso differs: with dark text it is plain white, with no tint from the
      // palette.
      const QColor attenduRecto = clair ? sousVoile(QColor(pal.primary), Qt::black, 0.35)
                                        : sousVoile(QColor(pal.light), Qt::white, 0.475);
      const QColor attenduVerso =
          clair ? sousVoile(QColor(pal.primary), Qt::black, 0.375) : QColor(Qt::white);
      EXPECT_TRUE(procheModele(recto.pixel(recto.width() - 3, y), attenduRecto))
          << index << clair << QColor(recto.pixel(recto.width() - 3, y)).name().toStdString();
      EXPECT_TRUE(procheModele(verso.pixel(3, y), attenduVerso))
          << index << clair << QColor(verso.pixel(3, y)).name().toStdString();
      const cartes::CouleursModele c = cartes::couleursModele(t, false);
      // The ink follows the same switch: white for light text, the palette's primary colour
      // otherwise.
      EXPECT_EQ(c.encre, clair ? QColor(Qt::white) : QColor(pal.primary));
    }
  }
}

TEST_F(ModeleCarte, EnteteMasqueGardeLaHauteurDuCorps) {
  const DonneesCarte d = donnees();
  CustomTemplate avec;
  CustomTemplate sans;
  sans.showHeader = false;
  const QImage a = faceModele(true, d, avec), b = faceModele(true, d, sans);
  capturer(b, "modele_sans_entete_recto");
  capturer(faceModele(false, d, sans), "modele_sans_entete_verso");
  // The header band differs; everything under it is the same pixel for pixel.
  const int basEntete = 8 + 24 + 6;
  EXPECT_NE(a.copy(0, 0, a.width(), basEntete), b.copy(0, 0, b.width(), basEntete));
  EXPECT_EQ(a.copy(0, basEntete, a.width(), a.height() - basEntete),
            b.copy(0, basEntete, b.width(), b.height() - basEntete));
}

TEST_F(ModeleCarte, DecalagesDuVersoALEcranEtDansLePdf) {
  const DonneesCarte d = donnees();
  struct Cas {
    const char* nom;
    double vTop, vLeft, vRight;
    QPoint deplacement;
  };
  // Left and right offsets work against each other: 10 and 10 cancel out, 10 and 4 move the
  // content 6 to the right. A top offset of 10 moves it 10 down.
  for (const Cas& c : {Cas{"vTop 10", 10, 0, 0, {0, 10}},
                       {"vLeft 10 vRight 10", 0, 10, 10, {0, 0}},
                       {"vLeft 10 vRight 4", 0, 10, 4, {6, 0}}}) {
    CustomTemplate neutre, t;
    t.vTop = c.vTop;
    t.vLeft = c.vLeft;
    t.vRight = c.vRight;
    // A face of the design box's width: one unit, one pixel.
    const QRect z0 = zoneSombre(faceModele(false, d, neutre, {}, 242.7));
    const QRect z1 = zoneSombre(faceModele(false, d, t, {}, 242.7));
    EXPECT_EQ(z1.bottomLeft() - z0.bottomLeft(), c.deplacement) << c.nom << " écran";
    const cartes::RessourcesModele r;
    const QRect p0 = zoneSombre(rendrePagesPdf(cartes::pdfModele(d, neutre, r), 72).at(1));
    const QRect p1 = zoneSombre(rendrePagesPdf(cartes::pdfModele(d, t, r), 72).at(1));
    // At 72 dpi a PDF point is one pixel, so the same shift is expected as on screen. One pixel in
    // all is allowed, since the rendering may round an edge either way.
    EXPECT_LE((p1.bottomLeft() - p0.bottomLeft() - c.deplacement).manhattanLength(), 1) << c.nom << " PDF";
  }
}

TEST_F(ModeleCarte, PdfDuModeleTextesCasseEtQr) {
  Row r = eleveEssai();
  r["nom"] = "ABC def";
  r["postnom"] = "no";
  r["prenom"] = "";
  CustomTemplate t;
  // Case 3 capitalises each word and lowers the rest: "ABC def" becomes "Abc Def", on both faces.
  t.nameCase = 3;
  t.showBottomMatricule = true;
  const QByteArray pdf = cartes::pdfModele(donnees(r), t, {});
  capturerPdf(pdf, "modele_pdf_neuf");
  const auto tailles = taillesPagesPdf(pdf);
  ASSERT_EQ(tailles.size(), 2u);
  EXPECT_NEAR(tailles[0].width(), 242.6457, 0.01);
  const QString recto = textePagePdf(pdf, 0), verso = textePagePdf(pdf, 1);
  EXPECT_TRUE(recto.contains("Abc Def")) << recto.toStdString();
  EXPECT_TRUE(verso.contains("Abc Def")) << verso.toStdString();
  EXPECT_TRUE(recto.contains("MATRICULE E0123"));
  EXPECT_TRUE(recto.contains("Valable pour l'année en cours"));
  EXPECT_TRUE(verso.contains("Matricule : E0123"));
  EXPECT_TRUE(verso.contains("identifier l'élève."));
  // Read at 200 dpi here and at 760 pixels wide below, twice the default, so that each module of
  // the code covers more pixels.
  EXPECT_TRUE(lireCodes(rendrePagesPdf(pdf, 200).at(1)).contains("E0123"));
  EXPECT_TRUE(lireCodes(faceModele(false, donnees(r), t, {}, 760)).contains("E0123"));
  // Default fonts: the mention in Liberation Sans' italic.
  const QString polices = pdffontsModele(pdf);
  if (!polices.isEmpty()) {
    EXPECT_TRUE(polices.contains("LiberationSans-Italic")) << polices.toStdString();
  }
  t.showHeader = false;
  // The school's name on the verso comes from the header alone, so it disappears along with it.
  EXPECT_FALSE(textePagePdf(cartes::pdfModele(donnees(r), t, {}), 1).contains("École"));
}

TEST_F(ModeleCarte, UnFondSupprimeDonneLaCouleurDeCetteFaceSeulement) {
  CustomTemplate t;
  t.rectoBg = fichierImage("fond_recto.png", QColor(200, 0, 0));
  t.versoBg = fichierImage("fond_verso.png", QColor(0, 150, 0));
  // The template still names the file, but it is gone by the time it is loaded. imageFond then
  // returns a null image, and that face is drawn as if it had no background.
  ASSERT_TRUE(QFile::remove(t.versoBg));
  const DonneesCarte d = donnees();
  EXPECT_FALSE(cartes::imageFond(t.rectoBg).isNull());
  EXPECT_TRUE(cartes::imageFond(t.versoBg).isNull());
  const QImage recto = faceModele(true, d, t, cartes::imageFond(t.rectoBg));
  const QImage verso = faceModele(false, d, t, cartes::imageFond(t.versoBg));
  const int y = recto.height() / 2;
  EXPECT_TRUE(
      procheModele(recto.pixel(recto.width() - 3, y), sousVoile(QColor(200, 0, 0), Qt::white, 0.475)));
  EXPECT_TRUE(procheModele(verso.pixel(3, y), Qt::white));
  const cartes::RessourcesModele r = cartes::RessourcesModele::charger(t);
  EXPECT_FALSE(r.fondRecto.isNull());
  EXPECT_TRUE(r.fondVerso.isNull());
  const auto pages = rendrePagesPdf(cartes::pdfModele(d, t, r), 72);
  capturer(pages.at(0), "modele_pdf_fond_recto");
  // The scrim at 42 %, half-way: over red on the recto, over plain white on the verso.
  const QRgb pr = pages.at(0).pixel(pages.at(0).width() - 3, pages.at(0).height() / 2);
  const QRgb pv = pages.at(1).pixel(3, pages.at(1).height() / 2);
  EXPECT_GT(qRed(pr), 150);
  EXPECT_LT(qGreen(pr), 120);
  // 255 × 0.58 + 240 × 0.42 is about 249. With a tolerance of 4, bare white at 255 would fail, so
  // this also proves that the scrim is there without a background.
  EXPECT_TRUE(procheModele(pv, sousVoile(Qt::white, QColor::fromRgbF(0.94f, 0.94f, 0.94f), 0.42), 4))
      << QColor(pv).name().toStdString();
}

TEST_F(ModeleCarte, PolicesDuCatalogue) {
  const DonneesCarte d = donnees();
  CustomTemplate lato;
  lato.font = "Lato";
  EXPECT_EQ(cartes::policesEcran(lato).normale, "Lato");
  QFont f("Lato");
  // QFontInfo names the font really matched, so a family that Qt had quietly replaced by another
  // would fail here, though the requested name was right.
  EXPECT_EQ(QFontInfo(f).family(), "Lato");
  CustomTemplate defaut;
  EXPECT_NE(faceModele(true, d, lato), faceModele(true, d, defaut));
  EXPECT_NE(faceModele(false, d, lato), faceModele(false, d, defaut));
  const QString polices = pdffontsModele(cartes::pdfModele(d, lato, cartes::RessourcesModele::charger(lato)));
  if (!polices.isEmpty()) {
    EXPECT_TRUE(polices.contains("Lato-Regular")) << polices.toStdString();
    EXPECT_TRUE(polices.contains("Lato-Bold"));
    // Under a template font the mention is set upright.
    EXPECT_FALSE(polices.contains("Italic")) << polices.toStdString();
  }

  // Letter case counts; an unknown family keeps the default without a word.
  for (const char* nom : {"montserrat", "Comic Sans", ""}) {
    CustomTemplate t;
    t.font = nom;
    EXPECT_EQ(cartes::policesEcran(t).normale, QApplication::font().family()) << nom;
    EXPECT_FALSE(cartes::pdfFontTheme(nom).has_value()) << nom;
  }
  EXPECT_TRUE(cartes::pdfFontTheme("Montserrat").has_value());
  for (const QString& nom : cartes::policesModeles())
    EXPECT_FALSE(cartes::familleEcran(nom).isEmpty()) << nom.toStdString();
}

TEST_F(ModeleCarte, UnFichierDePoliceManquantDonneLiberationSans) {
  // The fonts loaded in SetUp must be forgotten before the source changes. The folder is a new one
  // because the first already holds Lato-Bold.ttf.
  calliva::polices::oublier();
  sourcePolices(dossier() + "/polices_partielles", {"Lato-Bold.ttf"});
  const auto paire = cartes::pdfFontPair("Lato");
  ASSERT_TRUE(paire.has_value());
  EXPECT_EQ(paire->normale, "Lato");
  // The replacement is made file by file: the regular weight stays Lato and only the missing bold
  // turns into Liberation Sans.
  EXPECT_EQ(paire->grasse, "Liberation Sans");
  CustomTemplate t;
  t.font = "Lato";
  const QString polices =
      pdffontsModele(cartes::pdfModele(donnees(), t, cartes::RessourcesModele::charger(t)));
  // The checks on the pair have already run; only those on the embedded fonts depend on the tool.
  if (polices.isEmpty()) GTEST_SKIP() << "pdffonts manquant";
  EXPECT_TRUE(polices.contains("Lato-Regular")) << polices.toStdString();
  EXPECT_TRUE(polices.contains("LiberationSans-Bold")) << polices.toStdString();
  EXPECT_FALSE(polices.contains("Lato-Bold"));
}
TEST_F(ModeleCarte, CapturesDeDouzeModeles) {
  const QString captures = qEnvironmentVariable("MERUVA_CAPTURES");
  // Writes pictures to be looked at and asserts nothing about them, so it is skipped unless the
  // variable names a folder.
  if (captures.isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES absent";
  QImage photo(300, 360, QImage::Format_RGB32);
  photo.fill(QColor(120, 90, 70));
  {
    QPainter p(&photo);
    p.setBrush(QColor(240, 200, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(90, 60, 120, 150));
    p.drawRoundedRect(QRectF(40, 230, 220, 160), 60, 60);
  }
  QImage logo(64, 64, QImage::Format_RGB32);
  logo.fill(QColor(0, 120, 200));
  const auto degrade = [&](const QString& nom, QColor a, QColor b) {
    QImage im(1100, 694, QImage::Format_RGB32);
    QPainter p(&im);
    QLinearGradient g(0, 0, 1100, 694);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(im.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 60), 18));
    // Each stripe climbs from the bottom edge to the top, 694 to the right. Starting at -700, the
    // first one ends at x = -6, just off the top left corner, so the whole picture is hatched.
    for (int i = -700; i < 1100; i += 90) p.drawLine(i, 694, i + 694, 0);
    p.end();
    const QString chemin = dossier() + "/" + nom;
    im.save(chemin, "JPG");
    return chemin;
  };
  const QString clair = degrade("clair.jpg", QColor(250, 240, 220), QColor(200, 225, 245));
  const QString sombre = degrade("sombre.jpg", QColor(20, 30, 70), QColor(90, 20, 60));
  struct Cas {
    const char* nom;
    std::function<void(CustomTemplate&)> regler;
  };
  // Each entry changes a fresh template, so a picture shows its own settings over the defaults and
  // nothing left from the entry before. Some lambdas capture the two background paths by
  // reference, which is sound because they run inside this function.
  const QList<Cas> cas{
      {"neuf", [](CustomTemplate&) {}},
      {"texte_clair", [](CustomTemplate& t) { t.lightText = true; }},
      {"fond_clair", [&](CustomTemplate& t) { t.rectoBg = t.versoBg = clair; }},
      {"fond_sombre",
       [&](CustomTemplate& t) {
         t.rectoBg = t.versoBg = sombre;
         t.lightText = true;
         t.paletteIndex = 4;
       }},
      {"sans_entete",
       [](CustomTemplate& t) {
         t.showHeader = false;
         t.paletteIndex = 2;
       }},
      {"matricule_bas",
       [](CustomTemplate& t) {
         t.showBottomMatricule = true;
         t.paletteIndex = 1;
       }},
      {"decale",
       [](CustomTemplate& t) {
         t.vTop = 10;
         t.vLeft = 12;
         t.paletteIndex = 3;
       }},
      {"qr_grand",
       [](CustomTemplate& t) {
         t.qrScale = 1.5;
         t.showHeader = false;
       }},
      {"lato",
       [](CustomTemplate& t) {
         t.font = "Lato";
         t.nameCase = 3;
       }},
      {"playfair",
       [&](CustomTemplate& t) {
         t.font = "Playfair Display";
         t.rectoBg = clair;
         t.paletteIndex = 5;
       }},
      {"oswald_clair",
       [&](CustomTemplate& t) {
         t.font = "Oswald";
         t.lightText = true;
         t.versoBg = sombre;
       }},
      {"grand_texte",
       [](CustomTemplate& t) {
         t.fontScale = 1.2;
         t.photoScale = 1.4;
         t.rectoNameScale = 1.2;
       }},
  };
  DonneesCarte d = donnees();
  d.photo = photo;
  d.logo = logo;
  for (bool sombreTheme : {false, true}) {
    theme::appliquer(sombreTheme);
    for (const Cas& c : cas) {
      CustomTemplate t;
      c.regler(t);
      DonneesCarte dc = d;
      // One template goes without the photo, so that the set also shows a card that has none.
      if (QString(c.nom) == "lato") dc.photo = QImage();
      ApercusCarte a;
      a.setFaces(cartes::customRecto(dc, t), cartes::customVerso(dc, t));
      // The height is asked for the chosen width, so both faces fit without being cut.
      a.resize(900, a.heightForWidth(900));
      a.show();
      a.grab().save(QDir(captures).filePath(
          QStringLiteral("modele_%1_%2.png").arg(c.nom, sombreTheme ? "sombre" : "clair")));
      // The PDF is made in the light pass only, one per template. With twelve templates that makes
      // 24 screen pictures and 24 PDF pages.
      if (!sombreTheme) {
        const QByteArray pdf = cartes::pdfModele(dc, t, cartes::RessourcesModele::charger(t));
        const auto pages = rendrePagesPdf(pdf, 150);
        pages.at(0).save(QDir(captures).filePath(QStringLiteral("modele_%1_pdf_recto.png").arg(c.nom)));
        pages.at(1).save(QDir(captures).filePath(QStringLiteral("modele_%1_pdf_verso.png").arg(c.nom)));
      }
    }
  }
  // Puts the global theme back to light for the tests that follow.
  theme::appliquer(false);
}
}  // namespace
