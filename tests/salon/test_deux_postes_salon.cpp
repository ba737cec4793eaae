#include <gtest/gtest.h>

#include "secteurs/salon/salon_donnees.h"
#include "sync/deux_postes_cles.h"

namespace deuxPostesSalonTest {

// The services an Admin makes on the salon's first device: a cashier's own device holds them after its
// next reception, and can sell them.
TEST_F(DeuxPostesCles, LesServicesDuSalonArriventSurLePosteDuCaissier) {
  secteur(QStringLiteral("SALON DE COIFFURE MIXTE"));
  for (const char* nom : {"Coupe homme", "Tresses"})
    ASSERT_EQ(salonDonnees::ajouterService({QString::fromUtf8(nom), QStringLiteral("Coiffure"),
                                            QStringLiteral("USD"), QStringLiteral("5"), QStringLiteral("40"),
                                            QStringLiteral("60")}),
              salonDonnees::IssueService::Fait);
  synchroniser();

  posteB();
  secteur(QStringLiteral("SALON DE COIFFURE MIXTE"));
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Caissier"));
  recevoir();
  QStringList noms;
  for (const Row& r : salonDonnees::servicesActifs(salonDonnees::contexte()))
    noms << r.value(QStringLiteral("nom_service")).toString();
  noms.sort();
  EXPECT_EQ(noms, (QStringList{"Coupe homme", "Tresses"}));
}

}  // namespace deuxPostesSalonTest
