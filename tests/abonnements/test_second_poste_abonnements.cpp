#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/montants.h"
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/formule_screen.h"
#include "secteurs/abonnements/paiement_abonne_screen.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"
#include "sync/second_poste_entier.h"

namespace secondPosteAbonnementsTest {

// A formula, a subscriber, two service lines, a payment of the first and an article left on the first
// device: the second, after one reception, offers the formula, owes only the unpaid line and holds the
// article.
TEST_F(SecondPosteEntier, AbonnementsLaFormuleLAbonneEtSesPrestationsArriventSurLeSecondPoste) {
  const QString jour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
  ecrireSurA(QStringLiteral("SERVICE ABONNEMENT"), [&] {
    {
      FormuleScreen f;
      ASSERT_TRUE(attendre(f._addFormule("Internet 10 Mo", "25", "Mois", "USD")));
    }
    {
      AbonnesServiceScreen a;
      attendre(a._addAbonne(
          {{"nom", "Zoé"}, {"categorie", "Particulier"}, {"telephone", "0990"}, {"devise", "USD"}}));
    }
    const paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
    const Row zoe = base().rawQuery(QStringLiteral("SELECT * FROM abonnes_service")).value(0);
    ASSERT_FALSE(zoe.isEmpty());
    attendre(paiementsAbonnes::ajouterPrestation(c, zoe, jour, "USD", "Mars", 25));
    attendre(paiementsAbonnes::ajouterPrestation(c, zoe, jour, "USD", "Avril", 25));
    const Rows dues = attendre(paiementsAbonnes::prestations(c, zoe.value("iu").toString(), true));
    attendre(paiementsAbonnes::payer(c, zoe, dues, {{"USD", 25}}));
    // An article left by a formula client, as the client card's screen records it.
    PaiementAbonneScreen articles(QStringLiteral("Zoé"), zoe.value("iu").toString(),
                                  QStringLiteral("Internet 10 Mo"));
    ASSERT_TRUE(attendre(articles._addPrestation(jour, QStringLiteral("Chemise"), 3)));
  });
  for (const char* t : {"formules", "abonnes_service", "prestation_abonnes", "prestations_abonnes"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  const paiementsAbonnes::Contexte c = paiementsAbonnes::Contexte::lire();
  EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT 1 FROM formules WHERE status = '0'")).size(), 1);
  const QList<paiementsAbonnes::Total> totaux = attendre(paiementsAbonnes::totauxEnAttente(c));
  ASSERT_EQ(totaux.size(), 1);
  EXPECT_EQ(totaux[0].centimes, 2500);
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT qte FROM prestations_abonnes WHERE description = "
                                         "'Chemise' AND status = '0'"))
                .value(0)
                .value(QStringLiteral("qte"))
                .toDouble(),
            3.0);
}

}  // namespace secondPosteAbonnementsTest
