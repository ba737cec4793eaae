#include <gtest/gtest.h>

#include "core/serveur_client.h"
#include "proforma/envoi_proformas.h"
#include "proforma/validation_proforma.h"
#include "sync/deux_postes_cles.h"

namespace deuxPostesProformaTest {

class DeuxPostesProforma : public DeuxPostesCles {
 protected:
  static Rows lignes() {
    return base().rawQuery(QStringLiteral("SELECT facture, status, client FROM proforma ORDER BY id"));
  }
  QString serveurStatus(const QString& iu) {
    const std::optional<QJsonObject> l =
        auto_sync_essai::ligne(serveurEssai(), QStringLiteral("proforma"), iu);
    return l ? serveur::texte(l->value(QStringLiteral("status"))) : QString();
  }
};

// The cashier's open basket went to the server; the pro forma is then saved and sent by hand. The
// next reception brings the server's basket copy: the saved pro forma stays, the automatic push sends
// it as saved, and the other device holds it saved.
TEST_F(DeuxPostesProforma, UnProformaEnregistreNeRevientPasAuPanierApresLaReception) {
  base().insert(QStringLiteral("proforma"), {{"produit", "Ciment"},
                                             {"id_produit", "1"},
                                             {"qte", 2.0},
                                             {"pv", 10.0},
                                             {"tot_pv", 20.0},
                                             {"facture", "1"},
                                             {"status", "3"},
                                             {"idm", "M1"},
                                             {"id_suc", "S1"},
                                             {"devise", "USD"}});
  synchroniser();
  const QString iu =
      base().rawQuery(QStringLiteral("SELECT iu FROM proforma")).value(0).value("iu").toString();
  ASSERT_EQ(serveurStatus(iu), QStringLiteral("3"));

  ASSERT_FALSE(
      attendre(validationProforma::traiterEnregistrement(ReglagesProforma::depuisPreferences(),
                                                         {"Mbuyi", "0990", "mbuyi@x.cd", "P-7", "USD"}))
          .has_value());
  attendre(envoiProformas::envoiProformas());
  recevoir();
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes()[0].value("status").toString(), QStringLiteral("0"));
  EXPECT_EQ(lignes()[0].value("facture").toString(), QStringLiteral("P-7"));

  synchroniser();
  EXPECT_EQ(serveurStatus(iu), QStringLiteral("0"));
  posteB();
  recevoir();
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes()[0].value("status").toString(), QStringLiteral("0"));
  EXPECT_EQ(lignes()[0].value("client").toString(), QStringLiteral("Mbuyi"));
}

}  // namespace deuxPostesProformaTest
