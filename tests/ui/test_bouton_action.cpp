/*
 * Checks the action buttons and their painters by what comes out: properties are read from the
 * built button, and colours and bounds are read pixel by pixel from rendered images. Buttons
 * belong to a parent widget made anew for each case, while the painters draw directly on
 * transparent images without any widget.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include "ui/bouton_action.h"
#include "ui/icones_action.h"
#include "ui/theme.h"

namespace testBoutonAction {

namespace {

// Only fully opaque pixels count, so the blended edges of a stroke can't match; one exact RGB hit
// is enough.
bool porteCouleur(const QImage& img, const QColor& c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).alpha() == 255 && img.pixelColor(x, y).rgb() == c.rgb()) return true;
  return false;
}

// Each action's button: its name, tip, size, and an icon drawn in the action's colour.
TEST(BoutonAction, NomAideTailleEtCouleur) {
  // An empty `nom` expects the action's default object name; the third case gives its own name and
  // size.
  const struct {
    ActionLigne action;
    QString nom;
    int cote;
    const char* nomAttendu;
    const char* aide;
    bool supprimer;
  } cas[] = {
      {ActionLigne::modifier, {}, 34, "modifier", "Modifier", false},
      {ActionLigne::supprimer, {}, 34, "supprimer", "Supprimer", true},
      {ActionLigne::supprimer, QStringLiteral("boutonSupprimer"), 36, "boutonSupprimer", "Supprimer", true}};
  for (const auto& c : cas) {
    QWidget parent;
    QPushButton* b = boutonAction(c.action, &parent, c.nom, c.cote);
    EXPECT_EQ(b->parent(), &parent);
    EXPECT_EQ(b->objectName(), QLatin1String(c.nomAttendu));
    EXPECT_EQ(b->toolTip(), QLatin1String(c.aide));
    EXPECT_EQ(b->accessibleName(), QLatin1String(c.aide));
    EXPECT_EQ(b->size(), QSize(c.cote, c.cote));
    EXPECT_TRUE(b->isFlat());
    const QImage img = b->icon().pixmap(QSize(40, 40)).toImage();
    EXPECT_TRUE(porteCouleur(img, c.supprimer ? theme::couleurs().erreur : theme::accent())) << c.nomAttendu;
  }
}

// The painters stay inside the box they are given, whatever its size.
TEST(BoutonAction, LesDessinsRestentDansLeurBoite) {
  for (const auto dessin : {&dessinerCrayon, &dessinerCorbeille}) {
    for (const int cote : {16, 20, 48}) {
      // The image is three boxes wide and high with the box in the middle, so a stray stroke lands
      // on a visible pixel instead of being clipped. For 16, pixels 15 to 32 pass, one beyond the
      // box on each side.
      QImage img(cote * 3, cote * 3, QImage::Format_ARGB32);
      img.fill(Qt::transparent);
      QPainter p(&img);
      p.translate(cote, cote);
      dessin(p, QSizeF(cote, cote), Qt::black);
      p.end();
      int dedans = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          if (img.pixelColor(x, y).alpha() == 0) continue;
          const bool interieur = x >= cote - 1 && x <= 2 * cote && y >= cote - 1 && y <= 2 * cote;
          EXPECT_TRUE(interieur) << cote << " at " << x << "," << y;
          dedans += interieur;
        }
      // A painter that drew nothing would pass the bounds check, hence this minimum.
      EXPECT_GT(dedans, cote) << cote;
    }
  }
}

}  // namespace

}  // namespace testBoutonAction
