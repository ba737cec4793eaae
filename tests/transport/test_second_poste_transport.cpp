#include <gtest/gtest.h>

#include "core/horloge.h"
#include "secteurs/transport/bus_donnees.h"
#include "secteurs/transport/chauffeurs_donnees.h"
#include "secteurs/transport/destinations_donnees.h"
#include "secteurs/transport/passagers_donnees.h"
#include "sync/second_poste_entier.h"

namespace secondPosteTransportTest {

// A bus, a driver, a destination and a passenger on the first device: the second, after one reception,
// lists each of them.
TEST_F(SecondPosteEntier, TransportLeBusLeChauffeurLaDestinationEtLePassagerArriventSurLeSecondPoste) {
  const busDonnees::Portee p{QStringLiteral("M1"), QStringLiteral("S1")};
  const QDate jour = horloge::maintenant().date();
  ecrireSurA(QStringLiteral("TRANSPORT ET LOGISTIQUE"), [&] {
    attendre(busDonnees::ajouter(false, p, {"1234AB05", "Toyota", "Coaster", 30}, QStringLiteral("BUS")));
    attendre(chauffeursDonnees::enregistrer(false, QStringLiteral("Kasereka"), std::nullopt));
    attendre(destinationsDonnees::enregistrer(false, QStringLiteral("Butembo"), 15, "USD", std::nullopt));
    passagersDonnees::Saisie s{"Amani", "0990", "Goma", "Butembo", "12", "15"};
    attendre(passagersDonnees::enregistrer(false, s, std::nullopt, {}));
  });
  for (const char* t : {"bus", "chauffeurs", "destination_libelle", "passagers"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  EXPECT_EQ(attendre(busDonnees::charger(false, p)).size(), 1);
  EXPECT_EQ(attendre(chauffeursDonnees::charger(false)).size(), 1);
  EXPECT_EQ(attendre(destinationsDonnees::charger(false)).size(), 1);
  EXPECT_EQ(attendre(passagersDonnees::charger(false, jour, jour)).size(), 1);
}

}  // namespace secondPosteTransportTest
