#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include "ui/grille_tuiles.h"

namespace testGrilleTuiles {

namespace {

GrilleTuiles::Options options(int colonnes, int ecart = 0, int reserve = 0, bool suit = true) {
  GrilleTuiles::Options o;
  o.colonnes = [colonnes] { return colonnes; };
  o.ecart = ecart;
  o.reserve = reserve;
  o.suitGlissement = suit;
  return o;
}

struct Banc {
  explicit Banc(GrilleTuiles::Options o, int largeur = 600) : grille(std::move(o)) {
    modele.setStringList(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    grille.setModel(&modele);
    grille.resize(largeur, 400);
    grille.show();
    grille.dimensionner();
  }
  QPoint centre(int rang) { return grille.visualRect(modele.index(rang)).center(); }
  QStringListModel modele;
  GrilleTuiles grille;
};

// The three ways screens fit a row of tiles in the viewport's width.
TEST(GrilleTuiles, LeCoteRemplitLaLargeur) {
  const struct { int colonnes, ecart, reserve; } cas[] = {{3, 0, 0}, {7, 2, 0}, {2, 2, 3}, {50, 2, 0}};
  for (const auto& c : cas) {
    Banc b(options(c.colonnes, c.ecart, c.reserve));
    const int largeur = b.grille.viewport()->width();
    const int cote = b.grille.iconSize().width();
    EXPECT_EQ(b.grille.gridSize(), QSize(cote + c.ecart, cote + c.ecart)) << c.colonnes;
    if (c.colonnes == 50) {
      EXPECT_EQ(cote, 40) << "a tile never shrinks below 40 px";
      continue;
    }
    EXPECT_LE(c.colonnes * cote + (c.colonnes - 1) * c.ecart + c.reserve, largeur) << c.colonnes;
    EXPECT_GT(c.colonnes * (cote + 1) + (c.colonnes - 1) * c.ecart + c.reserve, largeur) << c.colonnes;
    // Every tile of the first row stands on it.
    if (c.colonnes <= b.modele.rowCount()) {
      EXPECT_EQ(b.grille.visualRect(b.modele.index(c.colonnes - 1)).top(),
                b.grille.visualRect(b.modele.index(0)).top())
          << c.colonnes;
    }
  }
}

// A tap opens, a horizontal swipe edits (right) or deletes (left), a short or vertical drag does neither.
TEST(GrilleTuiles, TapEtGlissements) {
  const struct {
    QPoint trajet;
    int ouvertes, glissees;
    bool versDroite;
  } cas[] = {{{0, 0}, 1, 0, false},
             {{45, 3}, 0, 1, true},
             {{-45, 3}, 0, 1, false},
             {{30, 0}, 1, 0, false},
             {{10, 45}, 0, 0, false}};
  for (const auto& c : cas) {
    Banc b(options(3));
    QSignalSpy ouvertes(&b.grille, &GrilleTuiles::ouverte);
    QSignalSpy glissees(&b.grille, &GrilleTuiles::glissee);
    const QPoint depart = b.centre(1);
    QTest::mousePress(b.grille.viewport(), Qt::LeftButton, {}, depart);
    QTest::mouseMove(b.grille.viewport(), depart + c.trajet);
    QTest::mouseRelease(b.grille.viewport(), Qt::LeftButton, {}, depart + c.trajet);
    ASSERT_EQ(ouvertes.size(), c.ouvertes) << c.trajet.x() << "," << c.trajet.y();
    ASSERT_EQ(glissees.size(), c.glissees) << c.trajet.x() << "," << c.trajet.y();
    if (c.ouvertes) {
      EXPECT_EQ(ouvertes.at(0).at(0).toInt(), 1);
    }
    if (c.glissees) {
      EXPECT_EQ(glissees.at(0).at(0).toInt(), 1);
      EXPECT_EQ(glissees.at(0).at(1).toBool(), c.versDroite);
    }
    EXPECT_EQ(b.grille.decalage(b.modele.index(1)), 0) << "the released tile is back in place";
  }
}

// While pressed, only that tile follows the finger, by half its side at most; a grid told not to
// follow keeps every tile in place.
TEST(GrilleTuiles, LaTuileAppuyeeSuitLeDoigt) {
  for (const bool suit : {true, false}) {
    Banc b(options(3, 0, 0, suit));
    const int cote = b.grille.iconSize().width();
    const QPoint depart = b.centre(0);
    QTest::mousePress(b.grille.viewport(), Qt::LeftButton, {}, depart);
    QTest::mouseMove(b.grille.viewport(), depart + QPoint(-25, 0));
    EXPECT_EQ(b.grille.decalage(b.modele.index(0)), suit ? -25 : 0);
    EXPECT_EQ(b.grille.decalage(b.modele.index(1)), 0);
    QTest::mouseMove(b.grille.viewport(), depart + QPoint(cote, 0));
    EXPECT_EQ(b.grille.decalage(b.modele.index(0)), suit ? cote / 2 : 0);
    QTest::mouseRelease(b.grille.viewport(), Qt::LeftButton, {}, depart + QPoint(cote, 0));
  }
}

TEST(GrilleTuiles, EntreeOuEspaceOuvreLaTuileCourante) {
  Banc b(options(3));
  QSignalSpy ouvertes(&b.grille, &GrilleTuiles::ouverte);
  QTest::keyClick(&b.grille, Qt::Key_Return);
  EXPECT_EQ(ouvertes.size(), 0) << "no current tile, nothing opens";
  b.grille.setCurrentIndex(b.modele.index(2));
  for (const auto k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(&b.grille, k);
  ASSERT_EQ(ouvertes.size(), 3);
  for (const auto& a : ouvertes) EXPECT_EQ(a.at(0).toInt(), 2);
}

}  // namespace

}  // namespace testGrilleTuiles
