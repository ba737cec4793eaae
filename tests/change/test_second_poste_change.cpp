/*
 * Enters a currency pair, opening funds in francs and one exchange on a first device, then checks
 * that a second device reads the same till balance. Both devices take the same cashier
 * preferences, since the compared balances are read under them. Writing comes first through
 * ecrireSurA; what follows verifierSurB reads the second device.
 */
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/services_change.h"
#include "sync/second_poste_entier.h"

namespace secondPosteChangeTest {

// A pair, the till's opening funds and an exchange on the first device: the second, after one
// reception, offers the pair and holds the same cashier's funds in francs.
TEST_F(SecondPosteEntier, ChangeLaPaireLesFondsEtLOperationArriventSurLeSecondPoste) {
  // Declared outside the lambda, which fills it by reference, so the figure is still there to
  // compare on the second device.
  double fondsA = 0;
  const auto caissiere = [] {
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("email"), QStringLiteral("awa@exemple.cd"));
    p.setString(QStringLiteral("gestion_solde_caisse"), QStringLiteral("oui"));
  };
  ecrireSurA(QStringLiteral("CHANGE ET MOBILE MONEY"), [&] {
    caissiere();
    const ServicesChange::Issue i = attendre(
        ServicesChange::enregistrerPaire({0, "USD", "FC", "multiplier", "achat", "2800", "2850"}, false));
    ASSERT_EQ(i.couleur, QStringLiteral("vert")) << i.message.toStdString();
    const QString jour = horloge::maintenant().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    attendre(CaisseChangeService::enregistrerMouvement(jour, "FC", "S1", "Fonds", "F1", "entree", 1000000,
                                                       "INITIAL"));
    const QVariantMap paire = attendre(ServicesChange::chargerPaires(false)).value(0);
    const ServicesChange::Operation o = attendre(ServicesChange::enregistrerOperation(paire, 100, {}, {}));
    ASSERT_TRUE(o.refus.isEmpty()) << o.refus.toStdString();
    fondsA = attendre(CaisseChangeService::soldeDisponible("FC", "S1"));
  });
  // Names the table in the failure text, so a table that was not written shows by name.
  for (const char* t : {"produits_change", "caisse_change", "operations_changes"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  caissiere();
  EXPECT_EQ(attendre(ServicesChange::chargerPaires(false)).size(), 1);
  EXPECT_EQ(montants::centimes(attendre(CaisseChangeService::soldeDisponible("FC", "S1"))),
            montants::centimes(fondsA));
  // Equal balances would also come out if the exchange had moved nothing: the funds must have
  // dropped below the 1 000 000 entered.
  EXPECT_LT(montants::centimes(fondsA), montants::centimes(1000000.0));
}

}  // namespace secondPosteChangeTest
