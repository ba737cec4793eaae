#include "app/demarrage.h"
#include "support/fixtures.h"
#include "ui/navigateur.h"

namespace {

class PagesSalleSport : public TestDonnees {};

// The home router and the gym's screens open these by name: a lost registration would send them to
// the placeholder page.
TEST_F(PagesSalleSport, EcransEnregistresAuDemarrage) {
  raccorderDomaines();
  for (const char* nom : {"DashboardSalleSportScreen", "AbonnesSalleScreen", "ImprimerAbonnementSalle",
                          "PresencesGymScreen", "CoachsSalleScreen", "TestsNiveauSalleScreen"})
    EXPECT_TRUE(Pages::existe(QString::fromLatin1(nom))) << nom;
}

}  // namespace
