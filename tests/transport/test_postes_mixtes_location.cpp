// One device of the firm 100 % internet, the other normal: a rental contract made on either, with its
// payment, is on the other after one reception (the item rented, the contract running, the sale line
// counted), and the closing made on the other frees the item on both.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/transport/contrat_location.h"
#include "secteurs/transport/location_items_donnees.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"

namespace postesMixtesLocationTest {

class PostesMixtesLocation : public DeuxPostesCles, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  }
  // The device that writes first is all-online in one run, normal in the other.
  bool aEnLigne() const { return GetParam(); }
  static bool enLigne() {
    return PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  }
  void ecrivain() { poste(true, aEnLigne()); }
  void lecteur() { poste(false, !aEnLigne()); }
  // The device in use sends what it wrote (a normal one), then takes in what the server holds.
  void passe() {
    if (!enLigne()) synchroniser();
  }
  static Row article(const QString& nom) {
    for (const Row& r : attendre(locationItems::charger(enLigne())))
      if (r.value(QStringLiteral("designation")).toString() == nom) return r;
    return {};
  }
  static std::optional<Row> contratDe(const Row& item) {
    const auto actifs =
        attendre(contratLocation::contratsActifs(enLigne(), QStringLiteral("M1"), QStringLiteral("S1")));
    const auto it = actifs.find(item.value(QStringLiteral("id")).toLongLong());
    if (it == actifs.end()) return std::nullopt;
    return *it;
  }
  // The paid rental lines the device counts, in cents.
  static qint64 loyersPayes() {
    if (enLigne()) return 0;
    return montants::centimes(DatabaseService::instance()
                                  .rawQuery(QStringLiteral("SELECT COALESCE(SUM(tot_pv), 0) AS t FROM ventes "
                                                           "WHERE idm = 'M1' AND status = '0'"))
                                  .value(0)
                                  .value(QStringLiteral("t"))
                                  .toDouble());
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, PostesMixtesLocation, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "AEnLigne" : "ANormal"; });

// A rents the truck for 3 days and pays 25; B, after one reception, sees it rented by Ilunga with the
// contract running, and (normal) counts the 25; B closes it; A, after its reception, sees it free and the
// contract ended. The contract sent twice, as after a lost answer, is one contract and one line.
TEST_P(PostesMixtesLocation, UnContratEtSonPaiementArriventALAutrePosteQuiLeCloture) {
  ecrivain();
  attendre(locationItems::enregistrer(enLigne(), {"Camion", "VEHICULE", "JOUR", "USD", 20.0}, std::nullopt));
  passe();
  lecteur();
  passe();
  ASSERT_FALSE(article(QStringLiteral("Camion")).isEmpty());

  ecrivain();
  recevoir();
  const Row camion = article(QStringLiteral("Camion"));
  ASSERT_FALSE(camion.isEmpty());
  contratLocation::Saisie s;
  s.nom = QStringLiteral("Ilunga");
  s.quantite = 3;
  s.debut = horloge::maintenant();
  s.payeMaintenant = 25;
  const contratLocation::Enregistrement e = contratLocation::construire(
      camion, std::nullopt, s, QStringLiteral("M1"), QStringLiteral("S1"), horloge::maintenant());
  attendre(contratLocation::enregistrer(enLigne(), e, camion, std::nullopt, QStringLiteral("M1")));
  if (enLigne())
    attendre(contratLocation::enregistrer(enLigne(), e, camion, std::nullopt, QStringLiteral("M1")));
  passe();

  lecteur();
  passe();
  const Row loue = article(QStringLiteral("Camion"));
  EXPECT_EQ(loue.value(QStringLiteral("etat")).toString(), QStringLiteral("LOUE"));
  EXPECT_EQ(loue.value(QStringLiteral("occupant")).toString(), QStringLiteral("Ilunga"));
  const std::optional<Row> contrat = contratDe(loue);
  ASSERT_TRUE(contrat);
  EXPECT_EQ(contrat->value(QStringLiteral("nom_client")).toString(), QStringLiteral("Ilunga"));
  EXPECT_EQ(montants::centimes(contrat->value(QStringLiteral("total_prevu")).toDouble()), 6000);
  if (!enLigne()) {
    EXPECT_EQ(loyersPayes(), 2500);
    EXPECT_EQ(DatabaseService::instance().rawQuery(QStringLiteral("SELECT 1 FROM loc_contrats")).size(), 1);
  }
  attendre(contratLocation::cloturer(enLigne(), *contrat, loue, horloge::maintenant()));
  passe();

  ecrivain();
  passe();
  const Row libre = article(QStringLiteral("Camion"));
  EXPECT_EQ(libre.value(QStringLiteral("etat")).toString(), QStringLiteral("DISPONIBLE"));
  EXPECT_FALSE(contratDe(libre));
  if (!enLigne()) {
    EXPECT_EQ(loyersPayes(), 2500);
  }

  // The way back from all-online keeps the contract and its line.
  if (enLigne()) {
    synchroPostes::quitterToutEnLigne();
    EXPECT_EQ(loyersPayes(), 2500);
    const Rows c = DatabaseService::instance().rawQuery(QStringLiteral("SELECT statut FROM loc_contrats"));
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].value(QStringLiteral("statut")).toString(), QStringLiteral("termine"));
  }
}

}  // namespace postesMixtesLocationTest
