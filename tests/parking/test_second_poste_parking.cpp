#include <gtest/gtest.h>

#include "secteurs/parking/parking_service.h"
#include "sync/second_poste_entier.h"

namespace secondPosteParkingTest {

// A parking's tariff, place, subscriber, a stay closed and one still inside on the first device: the
// second, after one reception, sees the car still inside.
TEST_F(SecondPosteEntier, ParkingLesTarifsPlacesAbonnesEtTicketsArriventSurLeSecondPoste) {
  ecrireSurA(QStringLiteral("PARKING"), [] {
    ParkingService s;
    attendre(s.saveTarif({{"libelle", "Voiture"}, {"prix", 500.0}}));
    attendre(s.savePlace({{"code_place", "A-01"}}));
    attendre(s.saveAbonne({{"nom", "Amani"}, {"badge", "B-77"}}));
    const Row sorti = attendre(s.creerEntree("FC", "Cash", "A-01", "CD456", "", 500, "Voiture"));
    attendre(s.cloturerSortie(30, "Cash", sorti.value("id").toLongLong(), 500));
    attendre(s.creerEntree("FC", "Cash", "", "AB123", "", 0, "Voiture"));
  });
  for (const char* t : {"parking_tarifs", "parking_places", "parking_abonnes", "parking_tickets"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  ParkingService s;
  QStringList dedans;
  for (const Row& t : attendre(s.getTicketsEnCours("S1"))) dedans << t.value("plaque").toString();
  EXPECT_EQ(dedans, QStringList{"AB123"});
}

}  // namespace secondPosteParkingTest
