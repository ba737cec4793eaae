// The school structure screens' whole-table uploads on two normal devices of the firm.
#include <gtest/gtest.h>

#include "secteurs/ecole/structure_ecole.h"
#include "sync/postes_envoi_table.h"

namespace postesEnvoisEcoleTest {

class PostesEnvoisEcole : public PostesEnvoiTable {
 protected:
  void SetUp() override {
    PostesEnvoiTable::SetUp();
    // A fatal failure in the base set-up only leaves that function, so without this check the
    // sector would still be set on a fixture that is not ready.
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("ECOLE"));
  }
};

// Every structure upload, as PostesEnvoiTable checks one.
TEST_F(PostesEnvoisEcole, LEnvoiDeLaTableArriveSansReprendreUneLigneChangeeDepuis) {
  // Table, script and field are each spelled out because none can be derived from another:
  // optionsEcole goes with options_ecole, but anneescolaire with annees_scolaires.
  const struct {
    const char* table;
    const char* chemin;
    const char* champ;
  } envois[] = {
      {"anneescolaire", "sync_annees_scolaires.php", "annees_scolaires"},
      {"sections", "sync_sections.php", "sections"},
      {"optionsEcole", "sync_options_ecole.php", "options_ecole"},
      {"classes", "sync_classes.php", "classes"},
      {"fraisAutres", "sync_frais_autres.php", "frais_autres"},
  };
  for (const auto& e : envois)
    verifierEnvoi(QString::fromLatin1(e.table), QStringLiteral("nom"), [&e] {
      // A push that fails is reported without ending the loop, so the remaining tables are still
      // tried.
      EXPECT_TRUE(attendre(structureEcole::pousser(QString::fromLatin1(e.table),
                                                   QStringLiteral("/meruva/mob/") + QLatin1String(e.chemin),
                                                   QString::fromLatin1(e.champ))));
    });
}

}  // namespace postesEnvoisEcoleTest
