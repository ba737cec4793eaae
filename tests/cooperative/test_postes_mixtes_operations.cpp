// The register's own exchange of a member's operations (send and fetch by hand) meets the rows the
// devices push: a device's send adds what the server lacks and never undoes a change made elsewhere.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "ecran_operations_essai.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "support/semis_essai.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"

namespace postesMixtesOperationsTest {

class PostesMixtesOperations : public DeuxPostesCles {
 protected:
  std::unique_ptr<OperationsScreenState> ecran() { return ecranOperationsEssai(_membre, _messages); }
  // On B, normal: the member, a credit product and a loan of 50 USD (with its interest), pushed.
  void pretSurB() {
    posteB();
    secteur(QStringLiteral("EPARGNE ET CREDIT"));
    _membre = membreEssai();
    const QString credit = produitsCooperative::addProduit(produitsCooperative::credit(),
                                                           {{"produit", "Crédit court"},
                                                            {"categorie", "CREDIT COURT TERME"},
                                                            {"taux", 2.5},
                                                            {"mode_remboursement", "CONSTANT"}},
                                                           {});
    ASSERT_FALSE(credit.isEmpty());
    synchroniser();
    auto e = ecran();
    e->_onTypeOperationChange(QStringLiteral("Credit"));
    for (const Row& p : e->_getProduitsList())
      if (p.value(QStringLiteral("iu")).toString() == credit) e->choisirProduit(p);
    e->choisirOperation(QStringLiteral("octroi"));
    e->choisirDevise(QStringLiteral("USD"));
    e->_montantController = QStringLiteral("50");
    ASSERT_TRUE(attendre(e->_enregistrerOperation())) << _messages.join(u'|').toStdString();
    synchroniser();
  }
  // The member's history as the device's screen reads it, "operation amount" sorted.
  QStringList historique(OperationsScreenState& e) {
    const LignesBrutes h = attendre(suiviOperations::getAllOperations(&e));
    const auto op = h.colonnes.indexOf(QStringLiteral("operation")),
               montant = h.colonnes.indexOf(QStringLiteral("montant"));
    QStringList l;
    for (const QVariantList& v : h.lignes)
      l << v.value(op).toString() + QLatin1Char(' ') + QString::number(v.value(montant).toDouble());
    l.sort();
    return l;
  }
  QStringList statutsLocaux() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT operation, status FROM operations WHERE iu_membre = ? ORDER "
                                        "BY operation"),
                         {_membre}))
      l << r.value(QStringLiteral("operation")).toString() + QLatin1Char(' ') +
               r.value(QStringLiteral("status")).toString();
    return l;
  }
  QString _membre;
  QStringList _messages;
};

// The loan deleted on A, 100 % internet; B, which has not received it yet, sends the member's rows by
// hand: the deletion stands, on A's online history and on B after one reception.
TEST_F(PostesMixtesOperations, UnEnvoiDuRegistreNeDefaitPasUneSuppressionEnLigne) {
  pretSurB();
  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  synchroPostes::toutEnLigne();
  {
    auto e = ecran();
    const LignesBrutes h = attendre(suiviOperations::getAllOperations(e.get()));
    const auto op = h.colonnes.indexOf(QStringLiteral("operation"));
    qsizetype octroi = -1;
    for (qsizetype i = 0; i < h.lignes.size(); ++i)
      if (h.lignes[i].value(op).toString() == QLatin1String("octroi")) octroi = i;
    ASSERT_GE(octroi, 0);
    attendre(suiviOperations::supprimerOperationHybride(e.get(), h.ligne(octroi)));
    EXPECT_EQ(historique(*e), QStringList());
  }

  posteB();
  EXPECT_EQ(attendre(suiviOperations::envoiOperations(_membre)), QString());
  posteA();
  EXPECT_EQ(historique(*ecran()), QStringList());
  posteB();
  recevoir();
  EXPECT_EQ(statutsLocaux(), (QStringList{"Taux interet 1", "octroi 1"}));
}

// A repayment B holds but never pushed (its row marked sent) reaches A's online history by B's send, once
// however often it is sent; a row of another firm in the send is refused and nothing of it is kept.
TEST_F(PostesMixtesOperations, LEnvoiDuRegistreAjouteCeQueLeServeurNaPasEtRefuseUneAutreFirme) {
  pretSurB();
  Row rembours =
      base().rawQuery(QStringLiteral("SELECT * FROM operations WHERE operation = 'octroi'")).value(0);
  rembours.remove(QStringLiteral("id"));
  rembours.insert(QStringLiteral("iu"), QStringLiteral("R2506021"));
  rembours.insert(QStringLiteral("operation"), QStringLiteral("rembours"));
  rembours.insert(QStringLiteral("montant"), 20.5);
  rembours.insert(QStringLiteral("etat"), QStringLiteral("ok"));
  semis(ex()).insert(QStringLiteral("operations"), rembours);
  for (int envoi = 0; envoi < 2; ++envoi)
    EXPECT_EQ(attendre(suiviOperations::envoiOperations(_membre)), QString());

  QJsonObject autre = QJsonObject::fromVariantMap(rembours);
  autre.insert(QStringLiteral("iu"), QStringLiteral("R2506099"));
  autre.insert(QStringLiteral("idm"), QStringLiteral("M2"));
  const ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
      suiviOperations::kEnvoi,
      {{QStringLiteral("idm"), QStringLiteral("M1")},
       {QStringLiteral("operations"),
        QString::fromUtf8(QJsonDocument(QJsonArray{autre}).toJson(QJsonDocument::Compact))}}));
  EXPECT_FALSE(serveur::status(r.json)) << r.texte().toStdString();

  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  synchroPostes::toutEnLigne();
  EXPECT_EQ(historique(*ecran()), (QStringList{"Taux interet 1.25", "octroi 50", "rembours 20.5"}));
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM operations WHERE iu = 'R2506099'"))
                .value(0)
                .value(QStringLiteral("n"))
                .toInt(),
            0);
}
// A fetches by hand the loan B granted: the rows are the server's, never sent back, and A's own check of
// a repayment counts them. A cancels the loan offline; a fetch while the server still holds it live
// keeps the cancellation, which reaches B at A's next pass.
TEST_F(PostesMixtesOperations, UneRecuperationGardeCeQueLePosteNaPasEnvoye) {
  pretSurB();
  posteA();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  const auto aEnvoyer = [] {
    return entier(QStringLiteral("SELECT COUNT(*) FROM operations WHERE COALESCE(etat, '') <> 'ok'"));
  };
  suiviOperations::Reception r = attendre(suiviOperations::recevoirOperations(_membre));
  EXPECT_EQ(r.message, "Opérations synchronisées : 2 nouvelles, 0 status modifiés, 0 inchangées");
  EXPECT_EQ(aEnvoyer(), 0);

  const Row octroi =
      base().rawQuery(QStringLiteral("SELECT * FROM operations WHERE operation = 'octroi'")).value(0);
  const QString pret = QStringList{octroi.value(QStringLiteral("iu_membre")).toString(),
                                   octroi.value(QStringLiteral("numero_compte")).toString(),
                                   octroi.value(QStringLiteral("iu_produit")).toString()}
                           .join(QLatin1Char('/'));
  const auto refus = [&](double montant) {
    return plafonds::refusLocal(
        ex(), QStringLiteral("M1"),
        {plafonds::Demande{.plafond = QString::fromLatin1(plafonds::kRemboursementPret),
                           .chose = pret,
                           .iu = QStringLiteral("R1"),
                           .montant = montant,
                           .devise = QStringLiteral("USD")}});
  };
  EXPECT_EQ(refus(51.25), QString());  // the loan and its interest
  EXPECT_TRUE(refus(51.26).contains(QStringLiteral("51,25"))) << refus(51.26).toStdString();

  sansAvis([](Executor& e) {
    return e.rawUpdate(QStringLiteral("UPDATE operations SET status = '1', etat = 'no'"));
  });
  r = attendre(suiviOperations::recevoirOperations(_membre));
  EXPECT_EQ(r.message,
            "Opérations synchronisées : 0 nouvelles, 0 status modifiés, 0 inchangées, 2 ligne(s) modifiée(s) "
            "sur ce poste gardée(s) jusqu'à leur envoi");
  EXPECT_EQ(statutsLocaux(), (QStringList{"Taux interet 1", "octroi 1"}));
  EXPECT_EQ(aEnvoyer(), 2);
  synchroniser();
  posteB();
  recevoir();
  EXPECT_EQ(statutsLocaux(), (QStringList{"Taux interet 1", "octroi 1"}));
}
}  // namespace postesMixtesOperationsTest
