#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "vente/ecriture_vente.h"

// The writer's settings come whole from a preset: a caller able to build or change them would be back
// to reproducing a sector's stored columns setting by setting.
TEST(ReglesEcritureVente, SeulUnPrereglageLesConstruit) {
  using ecritureVente::Reglages;
  using ecritureVente::Regles;
  EXPECT_FALSE(std::is_default_constructible_v<Regles>);
  EXPECT_FALSE((std::is_constructible_v<Regles, Reglages>));
  EXPECT_FALSE((std::is_assignable_v<decltype((std::declval<const Regles&>()->ligneSansAchat)), bool>));
  EXPECT_FALSE((std::is_assignable_v<decltype((std::declval<const Regles&>()->ligne)),
                                     QList<ecritureVente::RegleLigne>>));
  EXPECT_FALSE(std::is_default_constructible_v<ecritureVente::LigneDirecte>);
}
