#include <gtest/gtest.h>

#include "core/montants.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "sync/deux_postes_cles.h"

namespace deuxPostesCooperativeTest {

class DeuxPostesCooperative : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("EPARGNE ET CREDIT"));
  }
  static QStringList colonne(const QString& sql) {
    QStringList l;
    for (const Row& r : base().rawQuery(sql)) l << r.first().toString();
    return l;
  }
  // A line of the operations screen: what it writes for a loan and the interest it applies.
  static void operation(const QString& iu, const QString& membre, const QString& produit, const QString& op,
                        double montant) {
    base().insert(QStringLiteral("operations"), {{"iu_membre", membre},
                                                 {"iu_produit", produit},
                                                 {"nom_produit", "Crédit court"},
                                                 {"numero_compte", "2250601"},
                                                 {"type", "Credit"},
                                                 {"devise", "USD"},
                                                 {"operation", op},
                                                 {"montant", montant},
                                                 {"date_operation", "2025-06-02"},
                                                 {"idm", "M1"},
                                                 {"id_suc", "S1"},
                                                 {"iu", iu},
                                                 {"status", "0"}});
  }
};

// A co-operative's first device adds a member, a credit product and a loan of 500 USD at 2.5 %: the
// second device's next reception holds the member, the product and the loan with its interest.
TEST_F(DeuxPostesCooperative, MembresProduitsPretsEtInteretsArriventSurLAutrePoste) {
  const QString membre = MembresService::ajouterMembre({{"nom", "Mwamba"},
                                                        {"prenom", "Grace"},
                                                        {"civilite", "Madame"},
                                                        {"type_membre", "Physique"},
                                                        {"date_entree", "2025-01-02"}});
  const QString produit = produitsCooperative::addProduit(produitsCooperative::credit(),
                                                          {{"produit", "Crédit court"},
                                                           {"categorie", "CREDIT COURT TERME"},
                                                           {"taux", 2.5},
                                                           {"mode_remboursement", "CONSTANT"}},
                                                          {});
  ASSERT_FALSE(produit.isEmpty());
  operation(QStringLiteral("C2506021"), membre, produit, QStringLiteral("octroi"), 500);
  operation(QStringLiteral("I2506021"), membre, produit, QStringLiteral("Taux interet"), 12.5);
  synchroniser();

  posteB();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  recevoir();
  EXPECT_EQ(colonne(QStringLiteral("SELECT prenom FROM membres_epargne WHERE status = '0'")),
            QStringList{"Grace"});
  EXPECT_EQ(colonne(QStringLiteral("SELECT produit FROM produit_credit WHERE status = '0'")),
            QStringList{"Crédit court"});
  const QList<StatCredit> prets = operationsCooperative::statsCreditLocales(membre);
  ASSERT_EQ(prets.size(), 1);
  EXPECT_EQ(montants::centimes(prets[0].total_octroi), 50000);
  EXPECT_EQ(montants::centimes(prets[0].total_interet), 1250);
}

}  // namespace deuxPostesCooperativeTest
