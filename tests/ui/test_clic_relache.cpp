#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/clic_relache.h"

// The card acts on a left release on itself only: another button does nothing, and a click on its
// own button stays the button's.
TEST(ClicRelache, RelacheGaucheSurLaCarteSeule) {
  QWidget carte;
  carte.resize(200, 120);
  auto* l = new QVBoxLayout(&carte);
  auto* bouton = new QPushButton(QStringLiteral("⋮"), &carte);
  l->addWidget(bouton, 0, Qt::AlignRight | Qt::AlignTop);
  int actions = 0, boutons = 0;
  clicRelache::installer(&carte, [&] { ++actions; });
  QObject::connect(bouton, &QPushButton::clicked, [&] { ++boutons; });
  carte.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&carte));

  const QPoint vide(10, 110);
  QTest::mouseClick(&carte, Qt::RightButton, {}, vide);
  EXPECT_EQ(actions, 0);
  QTest::mouseClick(&carte, Qt::LeftButton, {}, vide);
  EXPECT_EQ(actions, 1);
  QTest::mouseClick(bouton, Qt::LeftButton);
  EXPECT_EQ(boutons, 1);
  EXPECT_EQ(actions, 1);
}
