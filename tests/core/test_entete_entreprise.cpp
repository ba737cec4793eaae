#include <gtest/gtest.h>

#include "core/entete_entreprise.h"
#include "core/preferences_store.h"
#include "support/fixtures.h"

class EnteteEntrepriseTest : public TestDonnees {};

// Each text comes from its own key; a key not set takes the document's wording, a key set (even
// empty) is what the firm wrote.
TEST_F(EnteteEntrepriseTest, ChaqueCleOuLeDefautDuDocument) {
  auto& p = PreferencesStore::instance();
  p.setString("entreprise", "Kin Change");
  p.setString("nomsuccursale", "Gombe");
  p.setString("telephone", "");
  p.setString("nom", "Mbuyi");
  const EnteteEntreprise e = EnteteEntreprise::lire({.entreprise = "Association",
                                                     .info = "Sans info",
                                                     .adresse = "Adresse non définie",
                                                     .telephone = "Non disponible"});
  EXPECT_EQ(e.entreprise, "Kin Change");
  EXPECT_EQ(e.succursale, "Gombe");
  EXPECT_EQ(e.info, "Sans info");
  EXPECT_EQ(e.adresse, "Adresse non définie");
  EXPECT_EQ(e.telephone, "");
  EXPECT_EQ(e.nom, "Mbuyi");

  p.setString("info", "RCCM 123");
  p.setString("adresse", "Bd du 30 Juin");
  const EnteteEntreprise sansDefauts = EnteteEntreprise::lire();
  EXPECT_EQ(sansDefauts.info, "RCCM 123");
  EXPECT_EQ(sansDefauts.adresse, "Bd du 30 Juin");
  EXPECT_EQ(sansDefauts.entreprise, "Kin Change");

  // The branch has one name on every document: no document words its own for none.
  p.setString("nomsuccursale", "");
  EXPECT_EQ(EnteteEntreprise::lire({.succursale = "N/A"}).succursale, "Ma succursale");
}
