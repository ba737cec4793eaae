// The stock history's upload of a product's rows on two normal devices of the firm.
#include <gtest/gtest.h>

#include "core/preferences_store.h"
#include "stock/historique_entrees_service.h"
#include "sync/deux_postes_cles.h"

namespace postesEnvoiProduitsTest {

// A, its engine off, uploads a product it has just made: B holds it after one reception, and the
// upload again changes nothing on the server.
TEST_F(DeuxPostesCles, LeProduitEnvoyeAMainArriveAuSecondPoste) {
  PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
  inserer(QStringLiteral("produits"), {{QStringLiteral("produit"), QStringLiteral("Riz 25 kg")},
                                       {QStringLiteral("barcode"), QStringLiteral("B1")},
                                       {QStringLiteral("qte"), 4.0},
                                       {QStringLiteral("pv"), 30.0},
                                       {QStringLiteral("idm"), QStringLiteral("M1")},
                                       {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                       {QStringLiteral("iu"), QStringLiteral("P-B1")},
                                       {QStringLiteral("status"), QStringLiteral("0")},
                                       {QStringLiteral("etat"), QStringLiteral("no")}});
  ASSERT_TRUE(attendre(historiqueEntrees::envoiProduits(QStringLiteral("B1"))));
  const int receptions = auto_sync_essai::receptions(serveurEssai(), QStringLiteral("produits"));
  ASSERT_TRUE(attendre(historiqueEntrees::envoiProduits(QStringLiteral("B1"))));
  EXPECT_EQ(auto_sync_essai::receptions(serveurEssai(), QStringLiteral("produits")), receptions);

  posteB();
  recevoir();
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT produit FROM produits WHERE iu = 'P-B1'"))
                .value(0)
                .value(QStringLiteral("produit"))
                .toString(),
            QStringLiteral("Riz 25 kg"));
}

}  // namespace postesEnvoiProduitsTest
