/*
 * Plays a whole tax collection on a first device, then checks that a second one receives it. Each
 * step feeds the next: the label needs the service's iu, and the payment needs the label's row.
 */
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/iu_util.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "secteurs/taxes/paiement_taxes.h"
#include "secteurs/taxes/taxes_donnees.h"
#include "sync/second_poste_entier.h"

namespace secondPosteTaxesTest {

// A service, a label of it, a taxpayer and a payment on the first device: the second, after one
// reception, finds the payment's receipt.
TEST_F(SecondPosteEntier, TaxesLeServiceLeLibelleLeContribuableEtLePaiementArriventSurLeSecondPoste) {
  QString recu;
  // The lambda runs as device A and captures by reference, which is how the receipt id gets out
  // for the check on B.
  ecrireSurA(QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"), [&] {
    const ContexteTaxes c = ContexteTaxes::lire();
    attendre(taxesDonnees::enregistrerService(c, std::nullopt, QStringLiteral("Marché")));
    const Row service = attendre(libellesTaxes::chargerServices(c)).value(0);
    // Inside the lambda this ASSERT ends only the lambda, not the test.
    ASSERT_FALSE(service.isEmpty());
    attendre(libellesTaxes::enregistrer(
        c, std::nullopt,
        {QStringLiteral("Étalage"), service.value(QStringLiteral("iu")).toString(), 500, "FC"}));
    ASSERT_TRUE(attendre(taxesDonnees::enregistrerContribuable(
        c, std::nullopt,
        {QStringLiteral("Mama Sifa"), QStringLiteral("Commerçant"), QStringLiteral("CT-01"),
         QStringLiteral("0990"), QStringLiteral("Goma")})));
    const Row libelle = attendre(libellesTaxes::chargerLibelles(c)).value(0);
    ASSERT_FALSE(libelle.isEmpty());
    // Made here rather than read back, so the same id can be looked up on the second device.
    recu = newIu(QStringLiteral("TX"));
    attendre(paiementTaxes::enregistrer(
        c, paiementTaxes::ligne(libelle, 500, "FC", "Cash", {"CT-01", "Mama Sifa", "0990"}, recu, c,
                                {"caisse@exemple.cd", "Caissier"}, horloge::maintenant())));
  });
  // Proves that the scenario wrote to all four tables; otherwise the comparison on B could pass
  // without covering one of them.
  for (const char* t : {"services_taxes", "libelles_taxes", "contribuables", "operations_paiement_taxes"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  const std::optional<Row> r = attendre(paiementTaxes::chercherRecu(ContexteTaxes::lire(), recu));
  ASSERT_TRUE(r.has_value());
}

}  // namespace secondPosteTaxesTest
