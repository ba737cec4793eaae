/*
 * Follows a worker, an arrival and an outing from the device that writes them to a second one that
 * receives them. The writes go through the same services as the application inside ecrireSurA, and
 * verifierSurB then moves the checks to the receiving side, where the services' own loading
 * functions must find one row of each kind. The steps depend on one another: the outing needs an
 * arrival on the same day, and both need the worker's row.
 */
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "secteurs/personnel/personnel_service.h"
#include "secteurs/personnel/registre_presence.h"
#include "secteurs/personnel/sorties_travailleur.h"
#include "sync/second_poste_entier.h"

namespace secondPostePersonnelTest {

// A worker, their arrival and an outing on the first device: the second, after one reception, lists
// the worker, the arrival and the outing.
TEST_F(SecondPosteEntier, PersonnelLeTravailleurSaPresenceEtSaSortieArriventSurLeSecondPoste) {
  // Taken once, so that the writes and the later period queries use the same day.
  const QDate jour = horloge::maintenant().date();
  ecrireSurA(QStringLiteral("VENTE EN GROS ET DETAIL"), [&] {
    attendre(personnel::enregistrer(ContextePersonnel::lire(), std::nullopt,
                                    {{"nom", "Kasongo"},
                                     {"civilite", "Mr"},
                                     {"salaire", 1000},
                                     {"prime", 200},
                                     {"devise", "USD"},
                                     {"fonction", "Caissier"},
                                     {"photo", "no"}}));
    const auto presence = registrePresence::Contexte::lire(QStringLiteral("S1"), QStringLiteral("Goma"));
    // The worker is read back to get the full row that the next two calls take. value(0) returns
    // an empty Row for an empty list, and the ASSERT below then leaves the lambda only.
    const Row t = attendre(registrePresence::chargerTravailleurs(presence)).value(0);
    ASSERT_FALSE(t.isEmpty());
    attendre(
        registrePresence::pointer(presence, t, QStringLiteral("arrivee"), jour, QStringLiteral("08:00")));
    const auto sorties = sortiesTravailleur::Contexte::lire(QStringLiteral("S1"), QStringLiteral("Goma"));
    attendre(sortiesTravailleur::enregistrer(sorties, t, QStringLiteral("Banque"), jour,
                                             QStringLiteral("10:00"), QString()));
  });
  // Checked apart from the reception, so a failure here names the table that was not recorded as
  // written.
  for (const char* t : {"travailleurs", "presences_travailleur", "sorties_travailleur"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  const auto presence = registrePresence::Contexte::lire(QStringLiteral("S1"), QStringLiteral("Goma"));
  EXPECT_EQ(attendre(registrePresence::chargerTravailleurs(presence)).size(), 1);
  EXPECT_EQ(attendre(registrePresence::chargerPresences(presence, jour, jour)).size(), 1);
  const auto sorties = sortiesTravailleur::Contexte::lire(QStringLiteral("S1"), QStringLiteral("Goma"));
  EXPECT_EQ(attendre(sortiesTravailleur::charger(sorties, jour, jour)).size(), 1);
}

}  // namespace secondPostePersonnelTest
