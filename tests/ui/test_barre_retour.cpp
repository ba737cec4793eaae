#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "ui/barre_retour.h"

// The arrow leads the row whatever the screen adds after it, and runs the screen's own way back.
TEST(BarreRetour, LaFlecheOuvreLaRangeeEtRameneLEcran) {
  QWidget ecran;
  int retours = 0;
  const BarreRetour b = barreRetour(&ecran, QStringLiteral("retourEssai"), [&retours] { ++retours; });
  b.ligne->addWidget(new QLabel(QStringLiteral("Titre"), b.barre), 1);
  ASSERT_EQ(b.ligne->count(), 2);
  EXPECT_EQ(b.ligne->itemAt(0)->widget(), b.retour);
  EXPECT_EQ(b.barre->parentWidget(), &ecran);
  EXPECT_EQ(b.barre->findChild<QToolButton*>(QStringLiteral("retourEssai")), b.retour);
  EXPECT_EQ(b.barre->property("role").toString(), QStringLiteral("barre"));
  b.retour->click();
  b.retour->click();
  EXPECT_EQ(retours, 2);

  // Without a way back the screen connects the arrow itself: a click does nothing on its own.
  const BarreRetour nue = barreRetour(&ecran, QStringLiteral("retourNu"));
  int clics = 0;
  QObject::connect(nue.retour, &QToolButton::clicked, [&clics] { ++clics; });
  nue.retour->click();
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(retours, 2);
}
