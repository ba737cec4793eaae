// One device of the co-op 100 % internet, the other normal: a loan granted on either opens the member's
// credit account on the other after one reception, where its repayment is judged against what is owed.
#include <gtest/gtest.h>

#include <memory>

#include "core/database_service.h"
#include "core/montants.h"
#include "ecran_operations_essai.h"
#include "secteurs/cooperative/echange_membres.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "secteurs/cooperative/rapport_recouvrement.h"
#include "support/semis_essai.h"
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

// A loan granted and partly repaid on B, normal: A's recovery report, 100 % internet, offers its currency
// and counts both, with the interest the grant booked.
TEST_F(PostesMixtesCooperative, LeRecouvrementEnLigneCompteLesOperationsDuPosteNormal) {
  posteB();
  membreEtProduit();
  {
    auto e = ecran();
    ASSERT_TRUE(saisir(*e, QStringLiteral("octroi"), QStringLiteral("50")));
    ASSERT_TRUE(saisir(*e, QStringLiteral("rembours"), QStringLiteral("20,5")));
  }
  synchroniser();

  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  synchroPostes::toutEnLigne();
  const QVariantMap devises = attendre(
      rapportRecouvrement::_apiEpargnePost({{QStringLiteral("action"), QStringLiteral("get_devises")},
                                            {QStringLiteral("idm"), QStringLiteral("M1")},
                                            {QStringLiteral("id_suc"), QStringLiteral("S1")}}));
  QStringList codes;
  for (const Row& d : rapportRecouvrement::_apiListe(devises.value(QStringLiteral("data"))))
    codes << d.value(QStringLiteral("devise")).toString();
  EXPECT_EQ(codes, QStringList{QStringLiteral("USD")});
  for (const QString& produit : {_credit, QString()}) {
    const rapportRecouvrement::Donnees d =
        attendre(rapportRecouvrement::donneesEnLigne(rapportRecouvrement::kCredit, QStringLiteral("USD"),
                                                     produit, QStringLiteral("M1"), QStringLiteral("S1")));
    ASSERT_EQ(d.membres.size(), 1) << produit.toStdString();
    EXPECT_EQ(montants::centimes(d.membres.first().value(QStringLiteral("total_octroi")).toDouble()), 5000);
    EXPECT_EQ(montants::centimes(d.membres.first().value(QStringLiteral("total_rembours")).toDouble()), 2050);
    EXPECT_EQ(montants::centimes(d.membres.first().value(QStringLiteral("interet")).toDouble()), 125);
  }
}

// Members on the device in use, as the register lists them "name status".
QStringList membres() {
  QStringList l;
  for (const Row& m : DatabaseService::instance().rawQuery(
           QStringLiteral("SELECT nom, status FROM membres_epargne ORDER BY nom")))
    l << m.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
             m.value(QStringLiteral("status")).toString();
  return l;
}

// A, normal, sends from the register members its push no longer carries, twice as after a lost answer:
// B holds each once after one reception. Then B pushes one of its own and A's register fetches it.
TEST_F(PostesMixtesCooperative, LesMembresEchangesParLeRegistreSontCeuxQueLesPostesSynchronisent) {
  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  for (const auto& [nom, status] : {std::pair{"Amani", "0"}, std::pair{"Bora", "1"}})
    semis(ex()).insert(QStringLiteral("membres_epargne"), {{"nom", nom},
                                                           {"prenom", "Grace"},
                                                           {"civilite", "Madame"},
                                                           {"type_membre", "Physique"},
                                                           {"date_entree", "2025-01-02"},
                                                           {"iu", QStringLiteral("IU-") + QLatin1String(nom)},
                                                           {"idm", "M1"},
                                                           {"id_suc", "S1"},
                                                           {"status", status},
                                                           {"etat", "ok"}});
  for (int envoi = 0; envoi < 2; ++envoi) attendre(echange_membres::envoiMembresEpargne());

  posteB();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  recevoir();
  EXPECT_EQ(membres(), (QStringList{"Amani 0", "Bora 1"}));
  MembresService::ajouterMembre({{"nom", "Chiku"},
                                 {"prenom", "Ruth"},
                                 {"civilite", "Madame"},
                                 {"type_membre", "Physique"},
                                 {"date_entree", "2025-01-03"}});
  synchroniser();

  posteA();
  attendre(echange_membres::recevoirMembresEpargne());
  EXPECT_EQ(membres(), (QStringList{"Amani 0", "Bora 1", "Chiku 0"}));
}

// The same for the credit products: sent from A's product screen, received by B; pushed by B, fetched by
// A's product screen.
TEST_F(PostesMixtesCooperative, LesProduitsEchangesParLEcranSontCeuxQueLesPostesSynchronisent) {
  const auto produits = [] {
    QStringList l;
    for (const Row& p : DatabaseService::instance().rawQuery(
             QStringLiteral("SELECT produit, taux FROM produit_credit ORDER BY produit")))
      l << p.value(QStringLiteral("produit")).toString() + QLatin1Char(' ') +
               p.value(QStringLiteral("taux")).toString();
    return l;
  };
  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  semis(ex()).insert(QStringLiteral("produit_credit"), {{"produit", "Scolaire"},
                                                        {"iu", "PC-A"},
                                                        {"categorie", "CREDIT COURT TERME"},
                                                        {"taux", 2.5},
                                                        {"mode_remboursement", "CONSTANT"},
                                                        {"idm", "M1"},
                                                        {"id_suc", "S1"},
                                                        {"status", "0"},
                                                        {"etat", "ok"}});
  for (int envoi = 0; envoi < 2; ++envoi)
    attendre(produitsCooperative::envoiProduits(produitsCooperative::credit()));

  posteB();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  recevoir();
  EXPECT_EQ(produits(), QStringList{"Scolaire 2.5"});
  produitsCooperative::addProduit(produitsCooperative::credit(),
                                  {{"produit", "Agricole"},
                                   {"categorie", "CREDIT COURT TERME"},
                                   {"taux", 4},
                                   {"mode_remboursement", "CONSTANT"}},
                                  {});
  synchroniser();

  posteA();
  EXPECT_TRUE(attendre(produitsCooperative::recevoirProduits(produitsCooperative::credit())).succes);
  EXPECT_EQ(produits(), (QStringList{"Agricole 4", "Scolaire 2.5"}));
}

}  // namespace postesMixtesCooperativeTest
