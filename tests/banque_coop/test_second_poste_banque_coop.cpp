#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include "core/connexion_sqlite.h"
#include "core/montants.h"
#include "secteurs/banque_coop/depot_coopec.h"
#include "secteurs/banque_coop/member_form_sheet.h"
#include "secteurs/banque_coop/operations_coopec.h"
#include "secteurs/banque_coop/produits_coopec.h"
#include "secteurs/banque_coop/recevoir_membres_coopec.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_banque_coop.h"
#include "sync/second_poste_entier.h"

namespace secondPosteBanqueCoopTest {

namespace {
const QDateTime kMoment(QDate(2026, 12, 15), QTime(14, 5, 9));

bool ajouter(const DescripteurProduitCoopec& d, const QHash<QString, QString>& saisie) {
  const auto lu = produitsCoopec::lireSaisie(d, saisie);
  if (!std::holds_alternative<Row>(lu)) return false;
  return !produitsCoopec::ajouterProduit(d, QStringLiteral("M1"), std::get<Row>(lu)).has_value();
}

Row seule(const QString& sql, const QVariantList& args = {}) {
  const Rows r = DatabaseService::instance().rawQuery(sql, args);
  EXPECT_EQ(r.size(), 1) << sql.toStdString();
  return r.value(0);
}
}  // namespace

using SecondPosteBanqueCoop = SecondPosteEntier;

// Device A fetches a member and their savings account, edits the member, makes a savings and a credit
// product and takes a 150,25 USD deposit: device B, after one reception, holds each, the deposit's
// ledger pair balances there to the cent, and B's delete of it from the history reaches A.
TEST_F(SecondPosteBanqueCoop, MembreProduitsEtDepotArriventSurLeSecondPoste) {
  banque_coop_essai::servir(
      serveurEssai(), "membres", "M1",
      R"({"id":"345","idm":"M1","idsuc":"S1","nom":"Mukendi","prenom":"Paul","civilite":"M",)"
      R"("telephone":"0990000001","delete_status":"0"})");
  banque_coop_essai::servir(serveurEssai(), "soldes", "M1",
                            R"({"id":1001,"idmemb":345,"id_produit":4,"idm":"M1","idsuc":"S1",)"
                            R"("devise":"USD","categorie":"Epargne a vue","compta_principal":"37001",)"
                            R"("compta_secondaire":"317001","compta_indiv":"3117001","delete_status":0})");
  QString idtrans;
  ecrireSurA(QStringLiteral("DorvelBank"), [&] {
    ASSERT_TRUE(attendre(recevoirCoopec::recevoirMembresEpargne(nullptr)));
    // A fetch sends nothing back. The stand-in serves it from copies outside the store every reception
    // reads; the firm's server holds what it serves, so the account fetched here stands in that store.
    QJsonObject compteRecu =
        QJsonObject::fromVariantMap(seule(QStringLiteral("SELECT * FROM solde_epargne WHERE iu = '1001'")));
    compteRecu.remove(QStringLiteral("id"));
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      auto_sync_essai::garder(b, QStringLiteral("solde_epargne"), QStringLiteral("1001"),
                              QStringLiteral("M1"), QStringLiteral("S1"), QVariant(),
                              QString::fromUtf8(QJsonDocument(compteRecu).toJson(QJsonDocument::Compact)));
    });
    const Row membre = seule(QStringLiteral("SELECT * FROM membres WHERE tmp = '345'"));
    {
      MemberFormSheet f(membre, QStringLiteral("M1"), QStringLiteral("S1"), {}, nullptr);
      f.champ(QStringLiteral("telephone"))->setText(QStringLiteral("0822"));
      ASSERT_TRUE(f.save());
    }
    ASSERT_TRUE(ajouter(produitsCoopec::epargne(),
                        {{"nom", "Epargne libre"}, {"taux_interet", "1,5"}, {"categorie", "EPARGNE"}}));
    ASSERT_TRUE(ajouter(produitsCoopec::credit(), {{"nom", "Crédit agricole"},
                                                   {"taux_interet", "5"},
                                                   {"duree", "12"},
                                                   {"categorie", "CREDIT COURT TERME"}}));
    const Row compte = seule(QStringLiteral("SELECT * FROM solde_epargne WHERE iu = '1001'"));
    const depotCoopec::Issue issue = depotCoopec::enregistrer(
        seule(QStringLiteral("SELECT * FROM membres WHERE tmp = '345'")), compte, 150.25, kMoment);
    ASSERT_EQ(issue.etat, depotCoopec::Issue::Etat::Enregistre) << issue.message.toStdString();
    idtrans = issue.idtrans;
  });
  for (const char* t :
       {"membres", "solde_epargne", "epargne_produit", "credit_produit", "operationsCoopec", "livre_compta"})
    EXPECT_TRUE(clesA().contains(QLatin1String(t))) << t;
  verifierSurB();

  EXPECT_EQ(seule(QStringLiteral("SELECT telephone FROM membres WHERE tmp = '345' AND idm = 'M1'"))
                .value(QStringLiteral("telephone"))
                .toString(),
            QStringLiteral("0822"));
  seule(QStringLiteral("SELECT 1 FROM epargne_produit WHERE nom = 'Epargne libre' AND delete_status = 0"));
  seule(QStringLiteral("SELECT 1 FROM credit_produit WHERE nom = 'Crédit agricole' AND delete_status = 0"));
  const Row op = seule(QStringLiteral("SELECT * FROM operationsCoopec WHERE idtrans = ?"), {idtrans});
  EXPECT_EQ(op.value(QStringLiteral("idmemb")).toString(), QStringLiteral("345"));
  EXPECT_EQ(op.value(QStringLiteral("id_sous_compte")).toString(), QStringLiteral("1001"));
  EXPECT_EQ(montants::centimes(op.value(QStringLiteral("montant")).toDouble()), 15025);
  const Row pair =
      seule(QStringLiteral("SELECT COUNT(*) AS n, SUM(debit) AS d, SUM(credit) AS c FROM livre_compta WHERE "
                           "id_compta = ? AND delete_status = 0"),
            {idtrans});
  EXPECT_EQ(pair.value(QStringLiteral("n")).toInt(), 2);
  EXPECT_EQ(montants::centimes(pair.value(QStringLiteral("d")).toDouble()), 15025);
  EXPECT_EQ(montants::centimes(pair.value(QStringLiteral("c")).toDouble()), 15025);
  // B takes the next deposit on the account it received.
  const depotCoopec::Issue suivant = depotCoopec::enregistrer(
      seule(QStringLiteral("SELECT * FROM membres WHERE tmp = '345'")),
      seule(QStringLiteral("SELECT * FROM solde_epargne WHERE iu = '1001'")), 10.0, kMoment.addSecs(60));
  EXPECT_EQ(suivant.etat, depotCoopec::Issue::Etat::Enregistre) << suivant.message.toStdString();

  // The history's delete on B is sent, and A's next reception takes it on the operation and its pair.
  EXPECT_EQ(operationsCoopec::supprimer(ex(), idtrans, QStringLiteral("M1")), 3);
  synchroniser();
  posteA();
  recevoir();
  EXPECT_EQ(seule(QStringLiteral("SELECT delete_status FROM operationsCoopec WHERE idtrans = ?"), {idtrans})
                .value(QStringLiteral("delete_status"))
                .toInt(),
            1);
  EXPECT_EQ(
      seule(QStringLiteral("SELECT SUM(delete_status) AS n FROM livre_compta WHERE id_compta = ?"), {idtrans})
          .value(QStringLiteral("n"))
          .toInt(),
      2);
}

// The member fetched from the server on both devices before either received the other is one row:
// its key comes from the server's number, not from the device that fetched it.
TEST_F(SecondPosteBanqueCoop, UnMembreRecuDuServeurSurLesDeuxPostesResteUnSeul) {
  banque_coop_essai::servir(serveurEssai(), "membres", "M1",
                            R"({"id":"345","idm":"M1","idsuc":"S1","nom":"Mukendi","delete_status":"0"})");
  ecrireSurA(QStringLiteral("DorvelBank"),
             [&] { ASSERT_TRUE(attendre(recevoirCoopec::recevoirMembresEpargne(nullptr))); });
  posteB();
  secteur(QStringLiteral("DorvelBank"));
  ASSERT_TRUE(attendre(recevoirCoopec::recevoirMembresEpargne(nullptr)));
  verifierSurB();
  EXPECT_EQ(DatabaseService::instance().rawQuery(QStringLiteral("SELECT 1 FROM membres")).size(), 1);
}

// A member's telephone changed on A and sent: B's own fetch from the server afterwards keeps it, the
// server serving the member as A sent it rather than its older copy.
TEST_F(SecondPosteBanqueCoop, LaReceptionDesMembresSurBGardeCeQueAAModifie) {
  banque_coop_essai::servir(serveurEssai(), "membres", "M1",
                            R"({"id":"345","idm":"M1","idsuc":"S1","nom":"Mukendi","prenom":"Paul",)"
                            R"("civilite":"M","telephone":"0990000001","delete_status":"0"})");
  ecrireSurA(QStringLiteral("DorvelBank"), [&] {
    ASSERT_TRUE(attendre(recevoirCoopec::recevoirMembresEpargne(nullptr)));
    MemberFormSheet f(seule(QStringLiteral("SELECT * FROM membres WHERE tmp = '345'")), QStringLiteral("M1"),
                      QStringLiteral("S1"), {}, nullptr);
    f.champ(QStringLiteral("telephone"))->setText(QStringLiteral("0822"));
    ASSERT_TRUE(f.save());
  });
  verifierSurB();
  ASSERT_TRUE(attendre(recevoirCoopec::recevoirMembresEpargne(nullptr)));
  const Row m = seule(QStringLiteral("SELECT telephone, nom FROM membres WHERE tmp = '345'"));
  EXPECT_EQ(m.value(QStringLiteral("telephone")).toString(), QStringLiteral("0822"));
  EXPECT_EQ(m.value(QStringLiteral("nom")).toString(), QStringLiteral("Mukendi"));
}

// One user signed in on two devices takes a deposit for one member at the same instant on each, before
// either received the other's: each operation keeps an id of its own, and after one reception each
// ledger pair still names only its own operation, on both devices.
TEST_F(SecondPosteBanqueCoop, DeuxDepotsDuMemeInstantSurDeuxPostesGardentChacunSaPaire) {
  banque_coop_essai::servir(serveurEssai(), "membres", "M1",
                            R"({"id":"345","idm":"M1","idsuc":"S1","nom":"Mukendi","delete_status":"0"})");
  banque_coop_essai::servir(serveurEssai(), "soldes", "M1",
                            R"({"id":1001,"idmemb":345,"id_produit":4,"idm":"M1","idsuc":"S1",)"
                            R"("devise":"USD","categorie":"Epargne a vue","compta_principal":"37001",)"
                            R"("compta_secondaire":"317001","compta_indiv":"3117001","delete_status":0})");
  const auto deposer = [this](bool surA, double montant) {
    surA ? posteA() : posteB();
    secteur(QStringLiteral("DorvelBank"));
    PreferencesStore::instance().setString(QStringLiteral("id"), QStringLiteral("12"));
    EXPECT_TRUE(attendre(recevoirCoopec::recevoirMembresEpargne(nullptr)));
    const depotCoopec::Issue issue = depotCoopec::enregistrer(
        seule(QStringLiteral("SELECT * FROM membres WHERE tmp = '345'")),
        seule(QStringLiteral("SELECT * FROM solde_epargne WHERE iu = '1001'")), montant, kMoment);
    EXPECT_EQ(issue.etat, depotCoopec::Issue::Etat::Enregistre) << issue.message.toStdString();
    synchroniser();
    return issue.idtrans;
  };
  const QString surA = deposer(true, 10.0);
  const QString surB = deposer(false, 20.25);
  EXPECT_NE(surA, surB);
  const auto verifier = [&](const char* poste) {
    for (const auto& [id, centimes] : {std::pair{surA, 1000}, std::pair{surB, 2025}}) {
      const Row op = seule(
          QStringLiteral("SELECT COUNT(*) AS n, SUM(montant) AS m FROM operationsCoopec WHERE idtrans = ?"),
          {id});
      EXPECT_EQ(op.value(QStringLiteral("n")).toInt(), 1) << poste;
      EXPECT_EQ(montants::centimes(op.value(QStringLiteral("m")).toDouble()), centimes) << poste;
      const Row pair = seule(QStringLiteral("SELECT COUNT(*) AS n, SUM(debit) AS d, SUM(credit) AS c "
                                            "FROM livre_compta WHERE id_compta = ?"),
                             {id});
      EXPECT_EQ(pair.value(QStringLiteral("n")).toInt(), 2) << poste;
      EXPECT_EQ(montants::centimes(pair.value(QStringLiteral("d")).toDouble()), centimes) << poste;
      EXPECT_EQ(montants::centimes(pair.value(QStringLiteral("c")).toDouble()), centimes) << poste;
    }
  };
  verifier("B");
  posteA();
  recevoir();
  verifier("A");
}

}  // namespace secondPosteBanqueCoopTest
