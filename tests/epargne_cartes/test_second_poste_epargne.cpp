/*
 * Runs the savings service as two devices in turn: the actions inside ecrireSurA belong to the
 * first, and what follows verifierSurB is read as the second. The identifiers and the balance are
 * kept in locals outside the lambda, so the same card can be asked for after the switch.
 */
#include <gtest/gtest.h>

#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "sync/second_poste_entier.h"

namespace secondPosteEpargneTest {

// A member, their card and three deposits on the first device: the second, after one reception, shows
// the card and the same balance.
TEST_F(SecondPosteEntier, EpargneLeMembreSaCarteEtSesDepotsArriventSurLeSecondPoste) {
  auto& s = EpargneCarteService::instance();
  QString membre, carte;
  Row soldeA;
  ecrireSurA(QStringLiteral("EPARGNE A LA CARTE"), [&] {
    s.refresh();
    membre = attendre(s.addMembre(Row{{"nom", "Mukendi"}, {"prenom", "Jean"}, {"telephone", "0990001122"}}));
    carte = attendre(s.addCarte(Row{{"iu_membre", membre},
                                    {"date_operation", "2025-03-07"},
                                    {"mise", 500},
                                    {"devise", "FC"},
                                    {"numero", "C-01"},
                                    {"mois", "Mars"},
                                    {"annee", "2025"}},
                                {}, QStringLiteral("Mukendi Jean"), 0));
    attendre(s.addDepot("2025-03-07", "FC", carte, membre, "Mukendi Jean", 500, 3));
    soldeA = attendre(s.getSolde(carte));
  });
  for (const char* t : {"membres_epargnes_cartes", "cartes_membres", "operations_epargne_carte"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  // s is the same instance that served the first device, so it is refreshed before it is read as
  // the second.
  s.refresh();
  EXPECT_EQ(attendre(s.getCartes(membre)).size(), 1);
  const Row soldeB = attendre(s.getSolde(carte));
  // A missing key reads as 0, so two empty balances would compare equal; this check and the
  // positive deposit below rule that out.
  ASSERT_FALSE(soldeA.isEmpty());
  for (const char* c : {"depot", "frais", "solde"})
    EXPECT_EQ(soldeB.value(QLatin1String(c)).toDouble(), soldeA.value(QLatin1String(c)).toDouble()) << c;
  EXPECT_GT(soldeB.value(QStringLiteral("depot")).toDouble(), 0);
}

}  // namespace secondPosteEpargneTest
