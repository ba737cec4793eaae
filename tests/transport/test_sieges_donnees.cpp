#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "donnees_transport_fixture.h"
#include "secteurs/transport/sieges_donnees.h"
#include "secteurs/transport/transport_api.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace sgd = siegesDonnees;

class SiegesDonneesTest : public DonneesTransportTest {
 protected:
  Rows charger() { return attendre(sgd::charger(sgd::enLigne())); }
  static QString noms(const Rows& r) { return colonne(r, "nom"); }
  // The ticket sale's mark, outside this register.
  void occuper(qint64 id, const QString& passager) {
    if (enLigne())
      attendre(TransportApi::updateChamps({{"etat", "Occupé"}, {"occupant", passager}}, "M1", "sieges_engins",
                                          QString::number(id)));
    else
      semis(DatabaseService::instance())
          .rawUpdate("UPDATE sieges_engins SET etat = 'Occupé', occupant = ? WHERE id = ?", {passager, id});
  }
};

TEST(SiegesEtats, UnEtatInconnuResteProposeEnPlus) {
  EXPECT_EQ(sgd::etats(), (QStringList{"Disponible", "Occupé", "Maintenance", "Hors service"}));
  EXPECT_EQ(sgd::etats("Occupé").size(), 4);
  EXPECT_EQ(sgd::etats("HORS SERVICE").constLast(), "HORS SERVICE");
}

TEST_P(SiegesDonneesTest, RechercheModificationGardeOccupantSuppression) {
  attendre(sgd::enregistrer(enLigne(), "A1", "Disponible", std::nullopt));
  attendre(sgd::enregistrer(enLigne(), "Rocco", "Maintenance", std::nullopt));
  attendre(sgd::enregistrer(enLigne(), "B2", "HORS SERVICE", std::nullopt));
  Rows tout = charger();
  ASSERT_EQ(tout.size(), 3);
  const qint64 idA1 =
      std::find_if(tout.begin(), tout.end(), [](const Row& r) { return r.value("nom") == "A1"; })
          ->value("id")
          .toLongLong();
  occuper(idA1, "Mbala");
  tout = charger();
  EXPECT_EQ(noms(sgd::filtrer(tout, "occ")), "A1,Rocco");
  EXPECT_EQ(noms(sgd::filtrer(tout, "MBALA")), "A1");
  EXPECT_EQ(noms(sgd::filtrer(tout, "hors")), "B2");

  const Row a1 = *std::find_if(tout.begin(), tout.end(), [](const Row& r) { return r.value("nom") == "A1"; });
  attendre(sgd::enregistrer(enLigne(), "A1", a1.value("etat").toString(), idA1));
  tout = charger();
  const Row apres =
      *std::find_if(tout.begin(), tout.end(), [](const Row& r) { return r.value("nom") == "A1"; });
  // Saving the sold seat keeps its passenger; setting it free clears it.
  EXPECT_EQ(apres.value("occupant").toString(), "Mbala");
  EXPECT_EQ(apres.value("etat").toString(), "Occupé");
  EXPECT_EQ(apres.value("iu"), a1.value("iu"));
  EXPECT_EQ(apres.value("sys"), a1.value("sys"));
  attendre(sgd::enregistrer(enLigne(), "A1", "Disponible", idA1));
  tout = charger();
  EXPECT_EQ(std::find_if(tout.begin(), tout.end(), [](const Row& r) { return r.value("nom") == "A1"; })
                ->value("occupant")
                .toString(),
            "");

  attendre(sgd::supprimer(enLigne(), idA1));
  EXPECT_EQ(noms(charger()), "B2,Rocco");
  if (!enLigne()) {
    const Rows r = DatabaseService::instance().rawQuery(
        "SELECT status, etat_sync FROM sieges_engins WHERE id = ?", {idA1});
    EXPECT_EQ(r[0].value("status").toString(), "1");
    EXPECT_EQ(r[0].value("etat_sync").toString(), "no");
  } else {
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT * FROM sieges_engins").isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(LocalEtEnLigne, SiegesDonneesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "EnLigne" : "Local";
                         });
