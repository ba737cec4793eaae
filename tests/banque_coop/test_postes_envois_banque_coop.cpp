// The bank co-op's sends by hand (a transaction's operations and ledger lines, the product tables) and
// the products' fetch on two normal devices of the firm.
#include <gtest/gtest.h>

#include "secteurs/banque_coop/envoi_coopec.h"
#include "secteurs/banque_coop/produits_coopec.h"
#include "sync/postes_envoi_table.h"

namespace postesEnvoisBanqueCoopTest {

class PostesEnvoisBanqueCoop : public PostesEnvoiTable {
 protected:
  void SetUp() override {
    PostesEnvoiTable::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("DorvelBank"));
  }

 public:
  // A transaction's send takes the rows of its id in the device's branch: A's copies, the shared one
  // older than B's, are put under one before the send.
  static void envoyerTransaction(const EnvoiCoopec& envoi) {
    const QString table = QString::fromUtf8(envoi.table), colonneId = QString::fromUtf8(envoi.colonneId);
    sansAvis([&](Executor& e) {
      return e.rawUpdate(QStringLiteral("UPDATE %1 SET %2 = 'T-1', idsuc = 'S1'").arg(table, colonneId));
    });
    EXPECT_EQ(attendre(envoiCoopec::envoyer(envoi, nullptr, QStringLiteral("T-1"))),
              envoiCoopec::Issue::Envoye);
  }
};

const struct {
  const char* table;
  const char* colonne;
  std::function<void()> envoyer;
} kEnvois[] = {
    {"operationsCoopec", "libelle",
     [] { PostesEnvoisBanqueCoop::envoyerTransaction(envoiCoopec::kOperations); }},
    {"livre_compta", "libelle", [] { PostesEnvoisBanqueCoop::envoyerTransaction(envoiCoopec::kLivre); }},
    {"credit_produit", "nom",
     [] { EXPECT_TRUE(attendre(produitsCoopec::envoiProduits(produitsCoopec::credit())).succes); }},
    {"epargne_produit", "nom",
     [] { EXPECT_TRUE(attendre(produitsCoopec::envoiProduits(produitsCoopec::epargne())).succes); }},
};

TEST_F(PostesEnvoisBanqueCoop, LEnvoiAMainArriveSansReprendreUneLigneChangeeDepuis) {
  for (const auto& e : kEnvois)
    verifierEnvoi(QString::fromLatin1(e.table), QString::fromLatin1(e.colonne), e.envoyer);
}

TEST_F(PostesEnvoisBanqueCoop, LaRecuperationDesProduitsDonneCeQueLAutrePosteAPousse) {
  for (const DescripteurProduitCoopec* d : {&produitsCoopec::credit(), &produitsCoopec::epargne()})
    verifierRecuperation(QString::fromLatin1(d->table), QStringLiteral("nom"),
                         [d] { EXPECT_TRUE(attendre(produitsCoopec::recevoirProduits(*d)).succes); });
}

}  // namespace postesEnvoisBanqueCoopTest
