#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "ui/carte_glissante.h"
#include "ui/theme.h"

namespace testCarteGlissante {

namespace {
// Press at x 150, move and release `dx` further right (left when negative).
void glisser(CarteGlissante& carte, int dx) {
  const QPoint depart(150, 20);
  QTest::mousePress(&carte, Qt::LeftButton, {}, depart);
  QTest::mouseMove(&carte, depart + QPoint(dx / 2, 0));
  QTest::mouseMove(&carte, depart + QPoint(dx, 0));
  QTest::mouseRelease(&carte, Qt::LeftButton, {}, depart + QPoint(dx, 0));
}
}  // namespace

// Past the threshold a drag asks for its action, short of it for none; the card is back in place,
// with the margins its register and the theme gave it at rest.
TEST(CarteGlissante, LeGlissementDemandeSonActionAuDelaDuSeuil) {
  theme::appliquer(false);
  const struct {
    int dx;
    int modifier, supprimer;
  } cas[] = {{CarteGlissante::kSeuil, 1, 0},
             {-CarteGlissante::kSeuil, 0, 1},
             {CarteGlissante::kSeuil - 1, 0, 0},
             {-CarteGlissante::kSeuil + 1, 0, 0},
             {0, 0, 0}};
  for (const auto& c : cas) {
    CarteGlissante carte;
    carte.setContentsMargins(3, 4, 5, 6);
    carte.resize(300, 40);
    carte.show();
    QSignalSpy modifier(&carte, &CarteGlissante::modifier);
    QSignalSpy supprimer(&carte, &CarteGlissante::supprimer);
    const QMargins enPlace = carte.contentsMargins();
    ASSERT_NE(enPlace, QMargins());
    glisser(carte, c.dx);
    EXPECT_EQ(modifier.count(), c.modifier) << c.dx;
    EXPECT_EQ(supprimer.count(), c.supprimer) << c.dx;
    EXPECT_EQ(carte.contentsMargins(), enPlace) << c.dx;
    EXPECT_EQ(carte.property("role").toString(), QStringLiteral("carte")) << c.dx;
  }
}

// Only a card told so opens its menu on a plain click, with the deletion in the danger colour; the
// menu's entries run the same two actions as the drags.
TEST(CarteGlissante, LeMenuAuClicSeulementQuandDemande) {
  for (bool auClic : {false, true}) {
    CarteGlissante carte(nullptr, auClic);
    carte.resize(300, 40);
    carte.show();
    QTest::mouseClick(&carte, Qt::LeftButton, {}, QPoint(150, 20));
    auto* menu = carte.findChild<QMenu*>(QStringLiteral("menuCarte"));
    ASSERT_EQ(menu != nullptr, auClic);
    if (!menu) menu = carte.ouvrirMenu(carte.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(menu->property("role").toString(), auClic ? QStringLiteral("suppression") : QString());
    QSignalSpy supprimer(&carte, &CarteGlissante::supprimer);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(supprimer.count(), 1);
    menu->close();
  }
}

}  // namespace testCarteGlissante
