// One device of the co-op 100 % internet, the other normal: a loan granted on either opens the member's
// credit account on the other after one reception, where its repayment is judged against what is owed.
#include <gtest/gtest.h>

#include <memory>

#include "core/montants.h"
#include "ecran_operations_essai.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"

namespace postesMixtesCooperativeTest {

class PostesMixtesCooperative : public DeuxPostesCles {
 protected:
  std::unique_ptr<OperationsScreenState> ecran() { return ecranOperationsEssai(_membre, _messages); }
  bool saisir(OperationsScreenState& e, const QString& operation, const QString& montant) {
    if (e._typeOperation != QLatin1String("Credit")) e._onTypeOperationChange(QStringLiteral("Credit"));
    for (const Row& p : e._getProduitsList())
      if (p.value(QStringLiteral("iu")).toString() == _credit) e.choisirProduit(p);
    e.choisirOperation(operation);
    e.choisirDevise(QStringLiteral("USD"));
    e._montantController = montant;
    return attendre(e._enregistrerOperation());
  }
  // The member and a credit product at 2.5 %, made on the device in use, which sends them.
  void membreEtProduit() {
    secteur(QStringLiteral("EPARGNE ET CREDIT"));
    _membre = membreEssai();
    _credit = produitsCooperative::addProduit(produitsCooperative::credit(),
                                              {{"produit", "Crédit court"},
                                               {"categorie", "CREDIT COURT TERME"},
                                               {"taux", 2.5},
                                               {"mode_remboursement", "CONSTANT"}},
                                              {});
    ASSERT_FALSE(_credit.isEmpty());
    synchroniser();
  }
  // On the device in use: one credit account, whose 51,25 USD owed takes a cent less than a cent more.
  void leRemboursementEstJugeContreLeDu() {
    auto e = ecran();
    attendreQue([&] { return !e->_comptesCreditMembre.isEmpty(); });
    ASSERT_EQ(e->_comptesCreditMembre.size(), 1);
    EXPECT_FALSE(saisir(*e, QStringLiteral("rembours"), QStringLiteral("51,26")));
    EXPECT_TRUE(_messages.value(_messages.size() - 1).contains(QString::fromUtf8("dépasse")))
        << _messages.value(_messages.size() - 1).toStdString();
    EXPECT_TRUE(saisir(*e, QStringLiteral("rembours"), QStringLiteral("51,25")))
        << _messages.value(_messages.size() - 1).toStdString();
  }
  static int comptesCredit() {
    return base()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM comptes_credit"))
        .value(0)
        .value("n")
        .toInt();
  }
  QString _membre, _credit;
  QStringList _messages;
};

// The loan granted on A, 100 % internet: B, normal, knows the account and takes its repayment; A, back
// to normal, holds the account too.
TEST_F(PostesMixtesCooperative, UnPretAccordeEnLigneOuvreLeCompteSurLePosteNormal) {
  posteB();
  membreEtProduit();
  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  synchroPostes::toutEnLigne();
  {
    auto e = ecran();
    ASSERT_TRUE(saisir(*e, QStringLiteral("octroi"), QStringLiteral("50")));
  }

  posteB();
  synchroniser();
  leRemboursementEstJugeContreLeDu();
  EXPECT_EQ(comptesCredit(), 1);
  synchroniser();

  posteA();
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(comptesCredit(), 1);
}

// The loan granted on B, normal: A, 100 % internet, knows the account and takes its repayment, which B's
// account then shows after one reception.
TEST_F(PostesMixtesCooperative, UnPretAccordeSurLePosteNormalSeRembourseEnLigne) {
  posteB();
  membreEtProduit();
  {
    auto e = ecran();
    ASSERT_TRUE(saisir(*e, QStringLiteral("octroi"), QStringLiteral("50")));
  }
  synchroniser();

  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  synchroPostes::toutEnLigne();
  leRemboursementEstJugeContreLeDu();

  posteB();
  recevoir();
  const Rows compte = base().rawQuery(QStringLiteral("SELECT octroi, rembours FROM comptes_credit"));
  ASSERT_EQ(compte.size(), 1);
  EXPECT_EQ(montants::centimes(compte.first().value(QStringLiteral("octroi")).toDouble()), 5000);
  EXPECT_EQ(montants::centimes(compte.first().value(QStringLiteral("rembours")).toDouble()), 5125);
}

}  // namespace postesMixtesCooperativeTest
