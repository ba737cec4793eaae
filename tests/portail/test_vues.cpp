/*
 * Checks two helpers that tie a callback to a widget: one runs it at once on the first show only,
 * the other runs it after a palette change, on the next turn of the event loop.
 */
#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>
#include <memory>

#include "secteurs/ecole/portail/portail_vues.h"
#include "support/fixtures.h"

namespace {
TEST(PortailVues, LeChargementPartAuPremierAffichageSeulement) {
  QWidget ecran;
  int fois = 0;
  portailVues::auPremierAffichage(&ecran, [&fois] { ++fois; });
  EXPECT_EQ(fois, 0);
  ecran.show();
  EXPECT_EQ(fois, 1);
  ecran.hide();
  ecran.show();
  EXPECT_EQ(fois, 1);
}

TEST(PortailVues, UnChangementDeThemeRedessineUneFoisAuTourSuivant) {
  auto ecran = std::make_unique<QWidget>();
  int fois = 0;
  portailVues::suivreTheme(ecran.get(), [&fois] { ++fois; });
  // Two changes in one turn must give a single redraw, and none before the loop runs.
  ecran->setPalette(QPalette(Qt::black));
  ecran->setPalette(QPalette(Qt::white));
  EXPECT_EQ(fois, 0);
  epuiserEvenements();
  EXPECT_EQ(fois, 1);
  ecran->setPalette(QPalette(Qt::gray));
  epuiserEvenements();
  EXPECT_EQ(fois, 2);
  // A screen closed before the next turn is not redrawn.
  ecran->setPalette(QPalette(Qt::black));
  ecran.reset();
  epuiserEvenements();
  EXPECT_EQ(fois, 2);
}
}  // namespace
