// One device of the firm 100 % internet, the other normal: an expense of the day written on either counts in
// the transport home's figures of the other after one reception.
#include <gtest/gtest.h>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "depenses/depenses_service.h"
#include "secteurs/transport/accueil_transport_donnees.h"
#include "support/depense_saisie.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesAccueilTransportTest {

// The parameter: the expense is written on the all-online device (true) or on the normal one.
class PostesMixtesAccueilTransport : public DeuxPostesCles, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }
  static Row depense(const QString& iu, double montant) {
    return depenseSaisie(iu, montant, QStringLiteral("Carburant bus"), QStringLiteral("Carburant"));
  }
  // The home's expenses and balance in USD on the device in use, in cents.
  static std::pair<qint64, qint64> accueil(bool enLigne) {
    const accueilTransport::Chiffres c = attendre(accueilTransport::charger(
        enLigne, QStringLiteral("M1"), QStringLiteral("S1"), horloge::maintenant().date()));
    return {montants::centimes(accueilTransport::montant(c.depenses, QStringLiteral("USD"))),
            montants::centimes(accueilTransport::montant(c.solde, QStringLiteral("USD")))};
  }
};

TEST_P(PostesMixtesAccueilTransport, UneDepenseDuJourCompteSurLAccueilDeLAutrePoste) {
  const bool ecritEnLigne = GetParam();
  poste(ecritEnLigne, ecritEnLigne);
  ASSERT_TRUE(attendre(depensesService::_saveDepense(depense(QStringLiteral("DT-1"), 12.5), {})).ok());
  synchroniser();

  poste(!ecritEnLigne, !ecritEnLigne);
  recevoir();
  EXPECT_EQ(accueil(!ecritEnLigne), std::make_pair(qint64(1250), qint64(-1250)));
}

INSTANTIATE_TEST_SUITE_P(Ordres, PostesMixtesAccueilTransport, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EcriteEnLigne")
                                          : std::string("EcriteSurLePosteNormal");
                         });
}  // namespace postesMixtesAccueilTransportTest
