#include <gtest/gtest.h>
#include <QTest>

#include "ui/carte_touchable.h"

// Enter opens every card; Space only those that act as a button would.
TEST(CarteTouchable, TouchesQuiOuvrent) {
  using T = CarteTouchable::Touches;
  struct Cas {
    const char* nom;
    T touches;
    Qt::Key touche;
    bool ouvre;
  };
  const Cas cas[] = {{"Entrée, Retour", T::Entree, Qt::Key_Return, true},
                     {"Entrée, Entrée", T::Entree, Qt::Key_Enter, true},
                     {"Entrée, Espace", T::Entree, Qt::Key_Space, false},
                     {"Entrée et Espace, Retour", T::EntreeEtEspace, Qt::Key_Return, true},
                     {"Entrée et Espace, Espace", T::EntreeEtEspace, Qt::Key_Space, true},
                     {"Entrée et Espace, A", T::EntreeEtEspace, Qt::Key_A, false}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    int ouvertures = 0;
    CarteTouchable carte([&] { ++ouvertures; }, nullptr, c.touches);
    EXPECT_EQ(carte.focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(&carte, c.touche);
    EXPECT_EQ(ouvertures, c.ouvre ? 1 : 0);
  }
  // Without an action it is a plain card, out of the focus chain.
  CarteTouchable inerte({}, nullptr, T::EntreeEtEspace);
  EXPECT_EQ(inerte.focusPolicy(), Qt::NoFocus);
}
