#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/montants.h"
#include "secteurs/location/biens_service.h"
#include "sync/second_poste_entier.h"

namespace secondPosteLocationTest {

// A good, its rental with a deposit and a month's rent on the first device: the second, after one
// reception, shows the good rented with what is still due.
TEST_F(SecondPosteEntier, LocationLeBienSaLocationEtSonLoyerArriventSurLeSecondPoste) {
  double resteA = 0;
  ecrireSurA(QStringLiteral("LOCATION DES BIENS"), [&] {
    const BiensService s(ContexteBiens::lire());
    ASSERT_TRUE(s.ajouter({"Maison", "Habitations", "100", "", "USD", "Mois"}));
    const Row bien = s.biens().value(0);
    SaisieLocation l;
    l.client = "Kabila";
    l.tel = "0990000000";
    l.nombre = "2";
    l.dateDebut = horloge::maintenant().date();
    l.montant = "50";
    l.garantie = true;
    l.valeurGarantie = "100";
    l.natureGarantie = "Espèces";
    attendre(s.louer(bien, l));
    const Row loue = s.biens().value(0);
    attendre(s.payerLoyer(loue, "Janvier", "2026", "20"));
    resteA = BiensService::resteDu(s.biens().value(0));
  });
  for (const char* t : {"biens", "paiementloyer"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  const BiensService s(ContexteBiens::lire());
  const Rows biens = s.biens();
  ASSERT_EQ(biens.size(), 1);
  EXPECT_TRUE(BiensService::loue(biens[0]));
  EXPECT_EQ(montants::centimes(BiensService::resteDu(biens[0])), montants::centimes(resteA));
}

}  // namespace secondPosteLocationTest
