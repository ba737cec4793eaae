#include <gtest/gtest.h>

#include "clients/feuille_rapport_ventes.h"

// A day picked for one bound moves the other only when the period would run backwards.
TEST(FeuilleRapportVentes, LaPeriodeResteDansLOrdre) {
  const QDate d1(2026, 3, 1), d5(2026, 3, 5), d10(2026, 3, 10), d20(2026, 3, 20);
  struct Cas {
    bool estDebut;
    QDate jour, debut, fin;
  } cas[] = {{true, d1, d1, d10}, {true, d20, d20, d20}, {false, d20, d5, d20}, {false, d1, d1, d1}};
  for (const Cas& c : cas) {
    QDate debut = d5, fin = d10;
    feuilleRapportVentes::choisir(debut, fin, c.estDebut, c.jour);
    EXPECT_EQ(debut, c.debut) << c.estDebut << c.jour.toString().toStdString();
    EXPECT_EQ(fin, c.fin) << c.estDebut << c.jour.toString().toStdString();
  }
}
