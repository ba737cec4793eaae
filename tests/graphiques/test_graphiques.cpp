/*
 * Checks the charts' geometry, number formatting, ring painting and tooltip. donneesMensuelles
 * supplies twelve months of known values; echelle, barre and point turn them into positions, which
 * are checked against the computed plot zone instead of fixed pixels. The last test uses the same
 * functions to find where to click on a live widget.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include "support/fixtures.h"
#include "ui/graphiques/graphique_anneau.h"
#include "ui/graphiques/graphique_series.h"

namespace {

// Month index m of series s is worth (m + 1) * 100 * (s + 1), so in the first series index 5 holds
// 600 and index 11 the maximum, 1200.
graphiques::DonneesSeries donneesMensuelles(int series, graphiques::TypeTrace type) {
  graphiques::DonneesSeries d;
  d.type = type;
  for (int m = 1; m <= 12; ++m) d.etiquettesX << QString::number(m);
  for (int s = 0; s < series; ++s) {
    graphiques::Serie serie{QString::number(s), graphiques::couleurPalette(s), {}};
    for (int m = 0; m < 12; ++m) serie.valeurs << (m + 1) * 100.0 * (s + 1);
    d.series << serie;
  }
  return d;
}

TEST(Graphiques, BarresGroupeesParMois) {
  const QRectF cadre(0, 0, 800, 260);
  // A lone series has bars 9 wide; grouped series have bars 5 wide with a gap of 2 between
  // neighbours.
  for (const auto& [series, largeur] : {std::pair{1, 9.0}, std::pair{2, 5.0}, std::pair{3, 5.0}}) {
    const auto d = donneesMensuelles(series, graphiques::TypeTrace::Barres);
    const auto e = graphiques::echelle(cadre, d);
    int barres = 0;
    for (int x = 0; x < 12; ++x) {
      double centre = 0;
      for (int s = 0; s < series; ++s) {
        const QRectF r = graphiques::barre(e, d, s, x);
        EXPECT_DOUBLE_EQ(r.width(), largeur);
        if (s > 0) {
          EXPECT_DOUBLE_EQ(r.left() - graphiques::barre(e, d, s - 1, x).right(), 2);
        }
        EXPECT_NEAR(r.bottom(), e.zone.bottom(), 1e-9);
        // The bars of a group are equally wide and evenly spaced, so the mean of their centres is
        // the centre of the group.
        centre += r.center().x() / series;
        ++barres;
      }
      // Each group centred in its twelfth of the plot.
      EXPECT_NEAR(centre, e.zone.left() + e.zone.width() / 12 * (x + 0.5), 1e-6);
    }
    EXPECT_EQ(barres, 12 * series);
  }
}

TEST(Graphiques, EchelleEtNombresCompacts) {
  // Suffixes begin at 1000 and the decimal mark is a comma. 2.5 keeps its decimal while 12.4 is
  // shortened to 12.
  const struct {
    double v;
    const char* texte;
  } cas[] = {{0, "0"},    {950, "950"},     {1200, "1,2K"}, {1000, "1K"}, {3500000, "3,5M"},
             {2e9, "2B"}, {-1500, "-1,5K"}, {2.5, "2,5"},   {12.4, "12"}};
  for (const auto& c : cas) EXPECT_EQ(graphiques::compact(c.v), QString::fromLatin1(c.texte)) << c.v;
  const auto d = donneesMensuelles(1, graphiques::TypeTrace::Ligne);
  const auto e = graphiques::echelle(QRectF(0, 0, 600, 260), d);
  // The axis starts at 0 although the smallest value is 100, and its top may be rounded above
  // 1200.
  EXPECT_EQ(e.min, 0);
  EXPECT_GE(e.max, 1200);
  EXPECT_NEAR(graphiques::point(e, d, 0, 11).y(), e.y(1200), 1e-9);
  EXPECT_NEAR(graphiques::point(e, d, 0, 0).x(), e.zone.left(), 1e-9);
  EXPECT_NEAR(graphiques::point(e, d, 0, 11).x(), e.zone.right(), 1e-9);
  // The palette repeats after twelve colours, so index 13 gives the colour of index 1.
  EXPECT_EQ(graphiques::couleurPalette(12), graphiques::couleurPalette(0));
  EXPECT_EQ(graphiques::couleurPalette(13), QColor(0x0057B8));
}

TEST(Graphiques, PartsDeLAnneauDepuisSixPourCent) {
  // 5.9 gets no label while 6 does below, which fixes the limit at 6 %. An unlabelled slice keeps
  // an empty entry, so indexes still match the parts.
  const QList<graphiques::Part> parts{{94, Qt::red}, {5.9, Qt::blue}, {0.1, Qt::green}};
  EXPECT_EQ(graphiques::etiquettesAnneau(parts), (QStringList{QStringLiteral("94%"), QString(), QString()}));
  EXPECT_EQ(graphiques::etiquettesAnneau({{6, Qt::red}, {94, Qt::blue}}),
            (QStringList{QStringLiteral("6%"), QStringLiteral("94%")}));
  // Percentages are taken of the sum of the parts, so a lone 3 is 100%.
  EXPECT_EQ(graphiques::etiquettesAnneau({{3, Qt::red}}), QStringList{QStringLiteral("100%")});
  // Painted: the slice colours show on the ring, the hole stays empty.
  QImage im(120, 120, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, and the hole is expected to keep this white.
  im.fill(Qt::white);
  QPainter p(&im);
  graphiques::peindreAnneau(p, QPointF(60, 60), 55, 28, {{50, Qt::red}, {50, Qt::blue}});
  p.end();
  EXPECT_EQ(im.pixelColor(60, 60), QColor(Qt::white));
  // Sampled at 45° off the labels, which sit mid-slice and whose glyphs depend on the font found.
  EXPECT_EQ(im.pixelColor(89, 31), QColor(Qt::red));  // right half: the first slice, clockwise from the top
  // This point is 29 px off on both axes, about 41 px from the centre, between the radii 28 and
  // 55.
  EXPECT_EQ(im.pixelColor(31, 89), QColor(Qt::blue));
}

TEST(Graphiques, ToucherUnPointMontreSaValeurEtLesValeursGlissent) {
  GraphiqueSeries g;
  g.resize(600, 260);
  g.setFormat([](double v) { return QStringLiteral("v=%1").arg(v); });
  g.show();
  g.setDonnees(donneesMensuelles(1, graphiques::TypeTrace::Aire));
  // The glide runs on a real animation: its end, not a guessed time.
  attendreQue([&] { return g.findChild<QVariantAnimation*>()->state() == QAbstractAnimation::Stopped; });
  const auto e = graphiques::echelle(QRectF(g.rect()), g.donnees());
  const QPointF pt = graphiques::point(e, g.donnees(), 0, 5);
  // The click lands slightly off the point, which must still count as touching it.
  QTest::mouseClick(&g, Qt::LeftButton, {}, pt.toPoint() + QPoint(2, 1));
  EXPECT_EQ(g.infobulle(), QStringLiteral("v=600"));
  // The same column near the top edge is too far from the point, so the tooltip closes.
  QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint(int(pt.x()), 5));
  EXPECT_TRUE(g.infobulle().isEmpty());
}

}  // namespace
