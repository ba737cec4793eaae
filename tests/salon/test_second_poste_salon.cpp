/*
 * Plays a salon's day on a first device and checks what a second one works out from it. The steps
 * run in the order the data needs: the hairdresser and the service must exist before the sale that
 * names them, and the payment comes after the sale. The second device is then asked for the dues
 * of the current month, computed from the rows it received.
 */
#include <gtest/gtest.h>

#include "core/montants.h"
#include "secteurs/salon/ligne_vente_salon.h"
#include "secteurs/salon/salon_donnees.h"
#include "secteurs/salon/situation_salon.h"
#include "sync/second_poste_entier.h"

namespace secondPosteSalonTest {

// A salon's first device makes a hairdresser, its categories and a service, sells the service by that
// hairdresser and pays them part of their share: the second device, after one reception, names the
// hairdresser and owes them the rest.
TEST_F(SecondPosteEntier, SalonLeCoiffeurEtSaPartArriventSurLeSecondPoste) {
  const QString salon = QStringLiteral("SALON DE COIFFURE MIXTE");
  ecrireSurA(salon, [] {
    ASSERT_EQ(salonDonnees::ajouterCoiffeur(QStringLiteral("Mado"), QStringLiteral("0990")),
              salonDonnees::IssueCoiffeur::Fait);
    salonDonnees::verifierCategories();
    ASSERT_EQ(salonDonnees::ajouterService({QStringLiteral("Tresses"), QStringLiteral("Coiffure"),
                                            QStringLiteral("USD"), QStringLiteral("15"), QStringLiteral("40"),
                                            QStringLiteral("60")}),
              salonDonnees::IssueService::Fait);
    const salonDonnees::Contexte c = salonDonnees::contexte();
    const Row coiffeur = salonDonnees::coiffeursActifs(c).value(0);
    ligneVenteSalon::Vente v;
    v.service = salonDonnees::servicesActifs(c).value(0);
    v.client = QStringLiteral("Kabeya");
    v.telClient = QStringLiteral("0811");
    // The sale names its hairdresser by iu, not by the local id.
    v.coiffeurIu = coiffeur.value(QStringLiteral("iu")).toString();
    v.coiffeurNom = QStringLiteral("Mado");
    v.modePaiement = QStringLiteral("Cash");
    v.total = 15;
    ligneVenteSalon::_enregistrerVenteService(v);
    situationSalon::_enregistrerPaiement(coiffeur, QStringLiteral("USD"), 2);
  });
  // Makes sure the scenario really wrote to each of these tables; otherwise the check on the
  // second device could pass without having tested them.
  for (const char* t : {"coiffeurs", "categories", "services_salon", "ventes", "paiementcoiffeurs"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();

  const situationSalon::Dues d = situationSalon::dues(QStringLiteral("M1"), QStringLiteral("S1"),
                                                      situationSalon::Periode::moisCourant());
  ASSERT_EQ(d.coiffeurs.size(), 1);
  EXPECT_EQ(d.coiffeurs[0].value(QStringLiteral("nom")).toString(), QStringLiteral("Mado"));
  // The situations are keyed by the id the hairdresser has in this device's own table, so it is
  // taken from the row just read.
  const situationSalon::Situation s = d.parId.value(d.coiffeurs[0].value(QStringLiteral("id")).toLongLong());
  // The hairdresser's share is 40 % of 15 USD, so 6.00 or 600 cents; the 2 already paid leave 400.
  // Whole cents avoid comparing floating-point amounts for equality.
  EXPECT_EQ(montants::centimes(s.aPayer.valeur(QStringLiteral("USD"))), 600);
  EXPECT_EQ(montants::centimes(s.reste.valeur(QStringLiteral("USD"))), 400);
}

}  // namespace secondPosteSalonTest
