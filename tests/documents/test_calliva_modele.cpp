/*
 * Checks the document model without a screen: PDF pages turned into images, element and page
 * geometry, text sizes, signature background removal and zone cutting. The inputs are built in
 * memory, and each test holds its own data. Element positions and sizes are fractions of their
 * page, which is why the expected values lie between 0 and 1.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "documents/calliva_polices.h"
#include "documents/editeur_modele.h"
#include "outils_calliva.h"

using namespace calliva;

TEST(CallivaModele, RasteriseChaquePageALEchelleDeSaTaille) {
  struct Cas {
    QSizeF pts;
    QSize pixels;
  };
  // The sizes fit a target height of 2200 pixels with the scale held between 2 and 5. 842 points
  // give 2200 / 842 = 2.61, and 595 × 2.61 rounds to 1555; 300 points would need 7.3 and get 5;
  // 3000 would need 0.73 and get 2.
  const QList<Cas> cas = {
      {{595, 842}, {1555, 2200}}, {{200, 300}, {1000, 1500}}, {{2000, 3000}, {4000, 6000}}};
  for (const Cas& c : cas) {
    const auto pages = rasteriserPdf(pdfEssaiCalliva({c.pts}));
    ASSERT_EQ(pages.size(), 1);
    QImage image;
    ASSERT_TRUE(image.loadFromData(pages[0].image, "JPEG")) << c.pts.width();
    EXPECT_EQ(image.size(), c.pixels);
    EXPECT_NEAR(pages[0].ratio, c.pts.width() / c.pts.height(), 1e-9);
    // Painted on white, not left transparent (JPEG has no alpha: black would show).
    EXPECT_GT(qGray(image.pixel(image.width() - 2, image.height() - 2)), 245);
  }
  EXPECT_THROW(rasteriserPdf(QByteArray("%PDF-1.4 abîmé")), std::exception);
  // A page with no content still renders white.
  EXPECT_EQ(rasteriserPdf(pdfEssaiCalliva({{595, 842}, {595, 842}}, false)).size(), 2);
}

TEST(CallivaModele, GeometrieDesElementsEtDesPages) {
  Elem m = nouveauMasque(0);
  deplacer(m, -5, -5);
  EXPECT_EQ(std::pair(m.x, m.y), std::pair(0.0, 0.0));
  deplacer(m, 5, 5);
  // The corner stops at 0.98, which leaves a strip of 0.02 inside the page to take hold of.
  EXPECT_EQ(std::pair(m.x, m.y), std::pair(0.98, 0.98));
  redimensionner(m, -5, -5);
  EXPECT_EQ(std::pair(m.largeur, m.hauteur), std::pair(0.03, 0.02));
  redimensionner(m, 5, 5);
  EXPECT_EQ(std::pair(m.largeur, m.hauteur), std::pair(1.0, 1.0));
  Elem s = nouvelleSignature(0, {});
  redimensionner(s, 0.1, 0.5);
  EXPECT_DOUBLE_EQ(s.largeur, 0.4);
  EXPECT_DOUBLE_EQ(s.hauteur, 0.06);  // a picture's height follows its width

  EXPECT_DOUBLE_EQ(zoomSuivant(1, 1.25), 1.25);
  EXPECT_DOUBLE_EQ(zoomSuivant(1.25, 0.8), 1.0);
  // The zoom is held between 1 and 6: 6 × 1.25 stays at 6, and 1 × 0.8 stays at 1.
  EXPECT_DOUBLE_EQ(zoomSuivant(6, 1.25), 6);
  EXPECT_DOUBLE_EQ(zoomSuivant(1, 0.8), 1);
  EXPECT_TRUE(deuxPanneaux(900));
  EXPECT_FALSE(deuxPanneaux(899));

  QList<Elem> elems{nouvelleMention(0), nouveauMasque(0), nouvelleMention(1)};
  elems[0].x = 0.1, elems[0].y = 0.8;
  elems[1].x = 0.9, elems[1].y = 0.0;
  pivoterElements(elems, 0);
  // A quarter turn maps (x, y) to (1 - y, x), so (0.1, 0.8) becomes (0.2, 0.1). The mask at (0.9,
  // 0) would land at x = 1 and is held at 0.98, with its width and height swapped.
  EXPECT_NEAR(elems[0].x, 0.2, 1e-12);
  EXPECT_NEAR(elems[0].y, 0.1, 1e-12);
  EXPECT_EQ(std::pair(elems[1].x, elems[1].y), std::pair(0.98, 0.9));
  EXPECT_EQ(std::pair(elems[1].largeur, elems[1].hauteur), std::pair(0.06, 0.4));
  EXPECT_EQ(std::pair(elems[2].x, elems[2].y), std::pair(0.1, 0.12));  // another page

  Document d;
  d.pages = {{"a", 1}, {"b", 1}, {"c", 1}};
  d.elems = {nouvelleMention(0), nouvelleMention(1), nouvelleMention(2)};
  d.selection = 0;
  EXPECT_FALSE(deplacerPage(d, -1));
  EXPECT_TRUE(deplacerPage(d, 1));
  EXPECT_EQ(d.pages[0].image, "b");
  EXPECT_EQ(d.pages[1].image, "a");
  // Elements follow their page when two pages change places, as does the current page; the
  // selection is dropped.
  EXPECT_EQ(d.elems[0].page, 1);
  EXPECT_EQ(d.elems[1].page, 0);
  EXPECT_EQ(d.pageCourante, 1);
  EXPECT_FALSE(d.selection);

  d.pageCourante = 2;
  d.selection = 2;
  EXPECT_TRUE(supprimerPage(d));
  EXPECT_EQ(d.pages.size(), 2);
  EXPECT_EQ(d.pageCourante, 1);
  ASSERT_EQ(d.elems.size(), 2);
  // The element of the deleted page is gone, and the others keep the page numbers the move gave
  // them.
  EXPECT_EQ(d.elems[0].page, 1);
  EXPECT_EQ(d.elems[1].page, 0);
  EXPECT_FALSE(d.selection);
  d.pages.removeLast();
  d.pageCourante = 0;
  EXPECT_FALSE(supprimerPage(d));
  EXPECT_EQ(d.pages.size(), 1);
}

TEST(CallivaModele, PivoterUnePageA4LaCoucheEnPaysage) {
  const auto pages = rasteriserPdf(pdfEssaiCalliva({{595, 842}}));
  const auto tournee = pivoterImage(pages[0]);
  ASSERT_TRUE(tournee);
  // The ratio comes from the turned pixels, 2200 × 1555, and not from 842 / 595, which differs in
  // the fourth decimal.
  EXPECT_NEAR(tournee->ratio, 2200.0 / 1555, 1e-9);
  EXPECT_FALSE(pivoterImage({"pas une image", 1}));
}

TEST(CallivaModele, TaillesDesMentions) {
  // Points are the fraction times 842, rounded: 0.03 gives 25.26, shown as 25. The step buttons
  // stop at 0.12 and 0.012, while a typed size may go from 0.008 to 0.3.
  EXPECT_EQ(pointsAffiches(0.03), 25);
  EXPECT_EQ(pointsAffiches(tailleAgrandie(0.12)), 101);
  EXPECT_EQ(pointsAffiches(tailleReduite(0.012)), 10);
  EXPECT_NEAR(*tailleSaisie(QStringLiteral(" 12 ")), 12.0 / 842, 1e-12);
  EXPECT_DOUBLE_EQ(*tailleSaisie(QStringLiteral("500")), 0.3);
  EXPECT_EQ(pointsAffiches(0.3), 253);
  EXPECT_DOUBLE_EQ(*tailleSaisie(QStringLiteral("1")), 0.008);
  for (const char* rien : {"", "abc", "0", "-4", "12.5"})
    EXPECT_FALSE(tailleSaisie(QString::fromLatin1(rien))) << rien;
}

TEST(CallivaModele, FondRetireSelonSeuilEtContraste) {
  struct Cas {
    QRgb pixel;
    double seuil;
    double contraste;
    bool garde;
  };
  // A pixel goes when its brightness is strictly above the threshold: at 200, a grey of 200 stays
  // and 201 goes. Contrast spreads values around 128 first, so 150 becomes 128 + 2 × 22 = 172.
  const QList<Cas> cas = {
      {qRgb(255, 255, 255), 250, 1, false},   {qRgb(255, 255, 255), 120, 1, false},
      {qRgb(255, 0, 0), 120, 1, true},        {qRgb(255, 0, 0), 76, 1, false},
      {qRgb(200, 200, 200), 200, 1, true},    {qRgb(201, 201, 201), 200, 1, false},
      {qRgb(150, 150, 150), 200, 2.0, true},  // 150 -> 172 at contrast 2
      {qRgb(200, 200, 200), 200, 2.0, false},
  };
  for (const Cas& c : cas) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(c.pixel);
    const auto png = traiterSignature(pngCalliva(image), c.seuil, c.contraste);
    ASSERT_TRUE(png);
    QImage sortie;
    ASSERT_TRUE(sortie.loadFromData(*png, "PNG"));
    EXPECT_EQ(qAlpha(sortie.pixel(1, 1)) == 255, c.garde) << qRed(c.pixel) << " seuil " << c.seuil;
  }
  // Contrast above 2 acts as 2; a kept pixel keeps its colour.
  QImage degrade(256, 1, QImage::Format_RGB32);
  for (int x = 0; x < 256; ++x) degrade.setPixel(x, 0, qRgb(x, x / 2, 255 - x));
  EXPECT_EQ(traiterSignature(pngCalliva(degrade), 200, 2.2), traiterSignature(pngCalliva(degrade), 200, 2.0));
  QImage rouge;
  rouge.loadFromData(*traiterSignature(pngCalliva(degrade), 250, 1));
  EXPECT_EQ(rouge.pixel(10, 0), qRgba(10, 5, 245, 255));
  EXPECT_FALSE(traiterSignature("pas une image", 200, 1));
}

TEST(CallivaModele, ZoneIdentiqueDansLesDeuxSensEtTaillePlacee) {
  const auto a = rectangleZone(QPointF(10, 20), QPointF(110, 70), 400, 200);
  const auto b = rectangleZone(QPointF(110, 70), QPointF(10, 20), 400, 200);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, *b);
  // Pixels become fractions of the displayed size: 10 / 400, 20 / 200, 100 / 400 and 50 / 200.
  EXPECT_EQ(*a, QRectF(0.025, 0.1, 0.25, 0.25));
  EXPECT_FALSE(rectangleZone(std::nullopt, std::nullopt, 400, 200));
  EXPECT_FALSE(rectangleZone(QPointF(1, 1), QPointF(2, 2), 0, 0));
  // No movement, or a start on the far border: still one displayed pixel inside the picture.
  EXPECT_EQ(*rectangleZone(QPointF(50, 50), QPointF(50, 50), 400, 200),
            QRectF(0.125, 0.25, 1.0 / 400, 1.0 / 200));
  EXPECT_EQ(*rectangleZone(QPointF(400, 200), QPointF(400, 200), 400, 200),
            QRectF(399.0 / 400, 199.0 / 200, 1.0 / 400, 1.0 / 200));

  // The width of the new element is held between 0.08 and 0.8.
  EXPECT_DOUBLE_EQ(nouvelleZone(0, 0.9, {}).largeur, 0.8);
  EXPECT_DOUBLE_EQ(nouvelleZone(0, 0.01, {}).largeur, 0.08);

  QImage page(100, 50, QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setPixel(99, 49, qRgb(255, 0, 0));
  // The zone starts at pixel 0.99 × 100 = 99 and 0.98 × 50 = 49; its tiny size is still raised to
  // one pixel.
  const auto coin = couperZone(pngCalliva(page), QRectF(0.99, 0.98, 0.0001, 0.0001));
  ASSERT_TRUE(coin);
  QImage un;
  un.loadFromData(*coin);
  EXPECT_EQ(un.size(), QSize(1, 1));
  EXPECT_EQ(un.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_FALSE(couperZone("illisible", QRectF(0, 0, 1, 1)));
}
