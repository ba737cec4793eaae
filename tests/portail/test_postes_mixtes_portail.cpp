// A fee a parent pays through the portal and the school's desks: the portal's payment is the school's
// payment row, which a desk in either mode counts, and what a desk takes the portal's balances count.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "auth/connexion_parent.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "serveur_essai/endpoint_portail_parent.h"
#include "support/semis_essai.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesPortailTest {

const QString kAnnee = QStringLiteral("2024-2025");
const QString kTelephone = QStringLiteral("0812345678");

// School M1, branch S1: pupil MAT1 enrolled for the year with a 100 USD "MIN" fee frozen in its scale,
// known to the server and to both devices, and a child of the parent 0812345678 on the portal.
class PostesMixtesPortail : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    for (const bool a : {false, true}) {
      a ? posteA() : posteB();
      secteur(QStringLiteral("ECOLE"));
      PreferencesStore::instance().setString(QStringLiteral("annee"), kAnnee);
    }
    semis(ex()).insert(
        QStringLiteral("inscriptions_ecole"),
        {{"iu", "INS-MAT1"},
         {"matricule", "MAT1"},
         {"annee_scolaire", kAnnee},
         {"classe", "C1"},
         {"devise", "USD"},
         {"frais_detail", R"([{"code":"MIN","libelle":"Minerval","montant":100,"devise":"USD"}])"},
         {"idm", "M1"},
         {"id_suc", "S1"},
         {"status", "0"},
         {"etat", "no"}});
    synchroniser();
    posteB();
    synchroniser();
    EnfantPortailEssai e;
    e.telephone = QStringLiteral("+243 812 345 678");
    e.idm = QStringLiteral("M1");
    e.idSuc = QStringLiteral("S1");
    e.ecole = QStringLiteral("Complexe Scolaire Lumière");
    e.matricule = QStringLiteral("MAT1");
    e.nomComplet = QStringLiteral("Ilunga Marie");
    e.classe = QStringLiteral("C1");
    ajouterEnfantPortail(serveurEssai(), e);
    donneesEnfantPortail(serveurEssai(), "M1", "MAT1", QStringLiteral("situation:") + kAnnee,
                         R"([{"code":"MIN","libelle":"Minerval","devise":"USD","du":100,"paye":0}])");
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.rawUpdate(QStringLiteral("INSERT INTO portail_jetons (token, cle_tel, expire) VALUES (?, ?, ?)"),
                  {QStringLiteral("jeton-parent"), kTelephone.right(9),
                   horloge::maintenant().toSecsSinceEpoch() + 24 * 3600});
    });
  }

  // The payment sheet's record of a paid transaction, under the operation key `cle` (the sheet's own
  // is "frais:" and the invoice).
  static bool payerPortail(const QString& facture, const QString& montant, QString cle = {}) {
    ConnexionParent::ecrire(kTelephone, QStringLiteral("jeton-parent"));
    const PortailParentClient::Champs c{{"idm", "M1"},         {"id_suc", "S1"},
                                        {"matricule", "MAT1"}, {"facture", facture},
                                        {"frais_code", "MIN"}, {"frais_label", "Minerval"},
                                        {"montant", montant},  {"devise", "USD"},
                                        {"mode", "M-Pesa"},    {"annee", kAnnee}};
    if (cle.isEmpty()) cle = QStringLiteral("frais:") + facture;
    return attendre(PortailParentClient::ecrireUneFois(
        QStringLiteral("enregistrer_paiement_frais"), kTelephone, c, cle, PortailParentClient::kDelaiLongMs));
  }
  static QJsonObject portail(const QString& action) {
    ConnexionParent::ecrire(kTelephone, QStringLiteral("jeton-parent"));
    const PortailParentClient::Champs c{{"idm", "M1"}, {"matricule", "MAT1"}, {"annee", kAnnee}};
    const ReponsePortail r = attendre(PortailParentClient::connecte(action, kTelephone, c));
    EXPECT_TRUE(r.succes()) << action.toStdString();
    return r.objet;
  }
  // The portal's situation of the fee: "paid remaining" in cents, and the remaining it offers to pay.
  static QString situationPortail() {
    const QJsonObject f = portail(QStringLiteral("get_situation_frais"))["data"].toArray().at(0).toObject();
    const QJsonArray payables = portail(QStringLiteral("list_frais_payables"))["data"].toArray();
    return QStringLiteral("%1 %2 %3")
        .arg(montants::centimes(f["paye"].toDouble()))
        .arg(montants::centimes(f["solde"].toDouble()))
        .arg(payables.isEmpty() ? -1 : montants::centimes(payables.at(0)["montant"].toDouble()));
  }

  // The fee taken at the desk of the device in use: its refusal, empty when kept.
  QString payerGuichet(double montant) {
    PaiementScolaire::Saisie s;
    s.apprenant = {
        {"code", "MAT1"}, {"nom", "Ilunga"}, {"postnom", "Kabeya"}, {"prenom", "Marie"}, {"classe", "C1"}};
    s.codeFrais = QStringLiteral("MIN");
    s.libelleFrais = QStringLiteral("Minerval");
    s.montant = montant;
    s.devise = QStringLiteral("USD");
    s.date = QStringLiteral("2025-06-02");
    s.payePar = QStringLiteral("Mbuyi");
    s.telephone = kTelephone;
    s.modePaiement = QStringLiteral("Cash");
    s.anneeScolaire = kAnnee;
    s.idm = QStringLiteral("M1");
    s.idSuc = QStringLiteral("S1");
    s.user = PreferencesStore::instance().texte(QStringLiteral("nom"));
    // Each desk payment its own second, so its own invoice number.
    horloge::avancer(2000);
    EcoleDataService ecole;
    InscriptionEcoleService inscriptions;
    try {
      attendre(PaiementScolaire::enregistrerCaisse(ecole, inscriptions, s,
                                                   PaiementScolaire::horodater(horloge::maintenant())));
    } catch (const plafonds::Depasse& d) {
      return d.message();
    }
    return {};
  }
};

// The parent pays 60 USD, and the sheet's record is sent again under another key: the firm holds one
// payment row. B, normal, holds it after one reception, as the pupil's paid total too; a desk of
// either mode then refuses 50 USD and takes the 40 left.
TEST_F(PostesMixtesPortail, LePaiementDuPortailEstUnPaiementDuGuichet) {
  posteA();
  ASSERT_TRUE(payerPortail(QStringLiteral("FS20250602100000"), QStringLiteral("60.00")));
  EXPECT_TRUE(
      payerPortail(QStringLiteral("FS20250602100000"), QStringLiteral("60.00"), QStringLiteral("autre")));
  EXPECT_EQ(paiementsFraisPortail(serveurEssai(), QStringLiteral("FS20250602100000")), 1);

  posteB();
  recevoir();
  const Rows ventes = base().rawQuery(QStringLiteral(
      "SELECT facture, id_categorie, operation, devise, tot_pv, mode_paiement FROM ventes WHERE "
      "barcode = 'MAT1' AND nature = 'PAIEMENT FRAIS' AND CAST(status AS TEXT) = '0'"));
  ASSERT_EQ(ventes.size(), 1);
  EXPECT_EQ(ventes[0].value("facture").toString(), "FS20250602100000");
  EXPECT_EQ(ventes[0].value("id_categorie").toString(), "MIN");
  EXPECT_EQ(ventes[0].value("operation").toString(), kAnnee);
  EXPECT_EQ(ventes[0].value("devise").toString(), "USD");
  EXPECT_EQ(montants::centimes(ventes[0].value("tot_pv").toDouble()), 6000);
  EXPECT_EQ(ventes[0].value("mode_paiement").toString(), "M-Pesa");
  const Rows ins = base().rawQuery(QStringLiteral(
      "SELECT montant_paye FROM inscriptions_ecole WHERE matricule = 'MAT1' AND status = '0'"));
  ASSERT_EQ(ins.size(), 1);
  EXPECT_EQ(montants::centimes(ins[0].value("montant_paye").toDouble()), 6000);

  for (const bool enLigne : {false, true}) {
    poste(enLigne, enLigne);
    EXPECT_TRUE(payerGuichet(50).startsWith(QStringLiteral("Paiement refusé"))) << enLigne;
  }
  poste(false, false);
  EXPECT_EQ(payerGuichet(40), QString());
}

// What a desk takes, B normal then A all-online, the portal's situation and payable fees count; a
// payment over what is left is refused and writes nothing, what is left passes, and the receipts list
// every payment, the parent's marked.
TEST_F(PostesMixtesPortail, LePortailCompteLesPaiementsDesGuichets) {
  poste(false, false);
  ASSERT_EQ(payerGuichet(30), QString());
  synchroniser();
  EXPECT_EQ(situationPortail(), QStringLiteral("3000 7000 7000"));

  poste(true, true);
  ASSERT_EQ(payerGuichet(20), QString());
  EXPECT_EQ(situationPortail(), QStringLiteral("5000 5000 5000"));

  EXPECT_FALSE(payerPortail(QStringLiteral("FS20250602100001"), QStringLiteral("50.01")));
  EXPECT_EQ(paiementsFraisPortail(serveurEssai(), QStringLiteral("FS20250602100001")), 0);
  EXPECT_TRUE(payerPortail(QStringLiteral("FS20250602100002"), QStringLiteral("50,00")));
  EXPECT_EQ(situationPortail(), QStringLiteral("10000 0 -1"));

  QStringList recus;
  for (const QJsonValue& v : portail(QStringLiteral("get_recus"))["data"].toArray())
    recus << QStringLiteral("%1 %2")
                 .arg(montants::centimes(v["pv"].toDouble()))
                 .arg(v["paye_par_parent"].toInt());
  recus.sort();
  EXPECT_EQ(recus, (QStringList{"2000 0", "3000 0", "5000 1"}));
}

}  // namespace postesMixtesPortailTest
