/*
 * Checks that savings and a loan recorded on one device can be continued on a second one. The
 * first half writes inside ecrireSurA, the tables written are checked, verifierSurB carries out
 * the reception, and the second half opens a new operations screen for the same member. The
 * identifiers are declared outside the first block because both halves use them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/montants.h"
#include "ecran_operations_essai.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "sync/second_poste_entier.h"

namespace secondPosteCooperativeTest {

class SecondPosteCooperative : public SecondPosteEntier {
 protected:
  std::unique_ptr<OperationsScreenState> ecran(const QString& membre) {
    return ecranOperationsEssai(membre, _messages);
  }
  // Records one operation in USD the way the form does: type, product, operation, currency,
  // amount, then save. The type is changed only when it differs from the current one, and it comes
  // before the product because the product list is read after it. Returns whether the save was
  // accepted.
  static bool saisir(OperationsScreenState& e, const QString& type, const QString& produit,
                     const QString& operation, const QString& montant) {
    if (type != e._typeOperation) e._onTypeOperationChange(type);
    for (const Row& p : e._getProduitsList())
      if (p.value(QStringLiteral("iu")).toString() == produit) e.choisirProduit(p);
    e.choisirOperation(operation);
    e.choisirDevise(QStringLiteral("USD"));
    e._montantController = montant;
    return attendre(e._enregistrerOperation());
  }
  // Messages shown by the screens, the latest last; the refusal text is read from here.
  QStringList _messages;
};

// A member's savings and a loan of 50 USD at 2.5 % on the first device: the second device, after one
// reception, offers the member's own accounts (no provisional number) and takes the repayment of the
// 51,25 USD owed, and not a cent more.
TEST_F(SecondPosteCooperative, LesComptesDuMembreArriventEtLeRemboursementPasse) {
  QString membre, credit, epargne;
  ecrireSurA(QStringLiteral("EPARGNE ET CREDIT"), [&] {
    membre = membreEssai();
    credit = produitsCooperative::addProduit(produitsCooperative::credit(),
                                             {{"produit", "Crédit court"},
                                              {"categorie", "CREDIT COURT TERME"},
                                              {"taux", 2.5},
                                              {"mode_remboursement", "CONSTANT"}},
                                             {});
    epargne = produitsCooperative::addProduit(
        produitsCooperative::epargne(), {{"produit", "Epargne libre"}, {"categorie", "EPARGNE A VUE"}}, {});
    ASSERT_FALSE(credit.isEmpty());
    ASSERT_FALSE(epargne.isEmpty());
    auto e = ecran(membre);
    ASSERT_TRUE(
        saisir(*e, QStringLiteral("Epargne"), epargne, QStringLiteral("depot"), QStringLiteral("20")));
    ASSERT_TRUE(saisir(*e, QStringLiteral("Credit"), credit, QStringLiteral("octroi"), QStringLiteral("50")));
    // The loan's account is awaited before the block ends, so that it exists when the first
    // device's writes are passed on.
    attendreQue([&] { return e->_comptesCreditMembre.size() == 1; });
  });
  for (const char* t :
       {"membres_epargne", "produit_credit", "operations", "comptes_credit", "comptes_epargne"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();

  auto e = ecran(membre);
  ASSERT_TRUE(attendreQue([&] { return e->_comptesCreditMembre.size() == 1; }));
  EXPECT_EQ(e->_comptesEpargneMembre.size(), 1);
  // 50 at 2.5 % gives 1.25 of interest, so 51.25 is owed and 51.26 is one cent too much. The
  // refused attempt comes first, while the debt is still whole.
  EXPECT_FALSE(
      saisir(*e, QStringLiteral("Credit"), credit, QStringLiteral("rembours"), QStringLiteral("51,26")));
  EXPECT_EQ(_messages.value(_messages.size() - 1),
            QString::fromUtf8("Remboursement : il dépasse ce qui reste dû (51,25\u00a0USD)."));
  EXPECT_TRUE(
      saisir(*e, QStringLiteral("Credit"), credit, QStringLiteral("rembours"), QStringLiteral("51,25")));
  // The loan and its repayment are both "Credit" rows. Grouping by account number gives one line
  // if they share an account, two if the repayment went elsewhere.
  const Rows r =
      base().rawQuery(QStringLiteral("SELECT numero_compte FROM operations WHERE iu_membre = ? AND "
                                     "type = 'Credit' GROUP BY numero_compte"),
                      {membre});
  EXPECT_EQ(r.size(), 1);  // the repayment went to the loan's account
}

}  // namespace secondPosteCooperativeTest
