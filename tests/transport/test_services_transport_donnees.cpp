#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "donnees_transport_fixture.h"
#include "secteurs/transport/services_transport_donnees.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

namespace sd = servicesTransportDonnees;

class ServicesTransportDonneesTest : public DonneesTransportTest {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer({"id=U7", "devise=FC"});
  }
  Rows charger() { return attendre(sd::charger(sd::enLigne())); }
};

TEST(ServicesTransportSaisie, PrixEtDevise) {
  const QList<std::pair<QString, std::optional<double>>> prix = {
      {"12,5", 12.5}, {"", 0.0}, {"  ", 0.0}, {"abc", std::nullopt}, {"-5", std::nullopt}, {"1 500", 1500.0}};
  for (const auto& [texte, attendu] : prix)
    EXPECT_EQ(sd::lirePrix(texte).valeur, attendu) << texte.toStdString();
  EXPECT_EQ(sd::lirePrix("-5").refus, "Prix : un montant ne peut pas être négatif.");
}

TEST_P(ServicesTransportDonneesTest, AjoutModificationRetrait) {
  EXPECT_EQ(sd::devise(" usd "), "USD");
  EXPECT_EQ(sd::devise("  "), "FC");
  const QString iu = attendre(sd::enregistrer(enLigne(), "bagage", 5, "USD", "", ""));
  EXPECT_TRUE(iu.startsWith("ZEVU7")) << iu.toStdString();
  attendre(sd::enregistrer(enLigne(), "Assurance", 2, "FC", "par billet", ""));
  Rows r = charger();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0].value("libelle").toString(), "Assurance");  // by label, any case
  EXPECT_EQ(r[1].value("libelle").toString(), "bagage");

  EXPECT_EQ(attendre(sd::enregistrer(enLigne(), "Bagage lourd", 7.5, "USD", "", iu)), iu);
  r = charger();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[1].value("libelle").toString(), "Bagage lourd");
  EXPECT_EQ(r[1].value("iu").toString(), iu);

  attendre(sd::supprimer(enLigne(), iu));
  r = charger();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("libelle").toString(), "Assurance");
  if (!enLigne()) {
    const Rows l = DatabaseService::instance().rawQuery(
        "SELECT status, etat FROM services_transport WHERE iu = ?", {iu});
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].value("status").toString(), "1");
    EXPECT_EQ(l[0].value("etat").toString(), "no");
  } else {
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT * FROM services_transport").isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(LocalEtEnLigne, ServicesTransportDonneesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "EnLigne" : "Local";
                         });
