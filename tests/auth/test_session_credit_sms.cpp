#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

#include "auth/credit_sms_sheet.h"
#include "auth/mot_de_passe_oublie_screen.h"
#include "core/horloge.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

void capturerSession(QWidget* w, const QString& nom);

namespace {
const QString kCheminPaiementSms = QStringLiteral("/meruva/mob/process_payment_sms.php");
const QString kCheminStatutPaiement = QStringLiteral("/prelk/mob/transactionid_brivexpos.php");
const QString kCheminRecupSms = QStringLiteral("/meruva/mob/recuperation_mdp.php");

class SessionCreditSms : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // 5 s polls every 100 ms, the 90 s limit in 1.8 s, the 10 s status time-out in 200 ms.
    horloge::setFacteurDelais(0.02);
    theme::appliquer(false);
    ajouterCompteSession(serveurEssai(), "caisse@epuise.cd", "0810000002", "88", false, 0);
    _ecran = std::make_unique<MotDePasseOublieScreen>();
    _ecran->resize(1000, 760);
    _ecran->show();
  }
  void TearDown() override {
    _ecran.reset();
    TestServeurEssai::TearDown();
  }
  CreditSmsSheet* ouvrir() {
    auto* f = _ecran->openPurchaseSheet("88", "0810000002");
    pomper(20);
    return f;
  }
  int statuts() { return serveurEssai().requetesRecues(kCheminStatutPaiement).size(); }

  std::unique_ptr<MotDePasseOublieScreen> _ecran;
};
TEST_F(SessionCreditSms, EnAttentePuisAccepteDeboutEnBout) {
  scenarioPaiementSms(serveurEssai(), "accepte", 2);
  auto* f = ouvrir();
  capturerSession(_ecran.get(), "achat_sms_pret_clair");
  f->findChild<QLineEdit*>("credit_sms_payeur")->setText(" 0970000009 ");  // another number pays
  f->findChild<QPushButton*>("credit_sms_payer")->click();
  EXPECT_EQ(f->status(), "Envoi de la demande de paiement…");
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("En attente du PIN"); }));
  capturerSession(_ecran.get(), "achat_sms_attente_clair");
  ASSERT_TRUE(attendreQue([&] { return f->termine() && !f->occupe(); }, 5000));
  EXPECT_EQ(f->status(),
            "Paiement réussi. Crédit SMS ajouté. Vos identifiants viennent de vous être envoyés par SMS au "
            "0810000002.");
  EXPECT_EQ(f->couleurStatus(), theme::kVertSucces);
  EXPECT_FALSE(f->timersActifs());
  EXPECT_EQ(statuts(), 3);  // two pending answers, then the confirmation

  const QJsonObject paiement =
      QJsonDocument::fromJson(serveurEssai().requetesRecues(kCheminPaiementSms).first().corps).object();
  EXPECT_EQ(paiement.value("Amount").toDouble(), 1.5);
  EXPECT_EQ(paiement.value("Telephone").toString(), "0970000009");
  EXPECT_EQ(paiement.value("PayType").toString(), "1");
  EXPECT_EQ(paiement.value("CurrencyCode").toString(), "USD");
  EXPECT_EQ(paiement.value("nom").toString(), "Achat SMS");
  EXPECT_TRUE(paiement.value("produit").toString().startsWith("SMS"));
  EXPECT_EQ(paiement.value("idm_sms").toString(), "88");
  // The credentials go to the account's number; the pack was credited and one SMS used.
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminRecupSms).last().champ("telephone"), "0810000002");
  EXPECT_EQ(soldeSmsSession(serveurEssai(), "88"), 29);
  EXPECT_TRUE(BarreMessage::dernier().startsWith(
      "Achat réussi. Vos identifiants ont été envoyés par SMS au 0810000002."));
  EXPECT_TRUE(BarreMessage::dernier().endsWith(" Il reste 29 SMS."));
  capturerSession(_ecran.get(), "achat_sms_reussi_clair");
}

TEST_F(SessionCreditSms, RefusEtDemandeRefusee) {
  scenarioPaiementSms(serveurEssai(), "refuse", 1);
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->termine(); }, 5000));
  EXPECT_EQ(f->status(), "Paiement refusé : solde insuffisant.");
  EXPECT_EQ(f->couleurStatus(), theme::kRougeErreur);
  EXPECT_FALSE(f->occupe());
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminRecupSms).isEmpty());

  scenarioPaiementSms(serveurEssai(), "demande_refusee");
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return !f->occupe(); }));
  EXPECT_EQ(f->status(), "Numéro Mobile Money non pris en charge.");
  capturerSession(_ecran.get(), "achat_sms_refuse_clair");

  struct Cas {
    QByteArray corps;
    QString attendu;
  };
  const Cas cas[] = {
      {"{\"ResponseStatus\":\"Failed\"}", "Échec de l'envoi du paiement."},
      {"{\"ResponseStatus\":\"Success\",\"TransactionID\":\"\"}", "Transaction non initialisée."},
      {"<html>", "Erreur réseau. Vérifiez votre connexion puis réessayez."}};
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kCheminPaiementSms, {0, 200, c.corps, "application/json", 1});
    f->payer();
    ASSERT_TRUE(attendreQue([&] { return !f->occupe(); }));
    EXPECT_EQ(f->status(), c.attendu);
    EXPECT_FALSE(f->timersActifs());
  }
  f->findChild<QLineEdit*>("credit_sms_payeur")->clear();
  const int avant = serveurEssai().requetesRecues(kCheminPaiementSms).size();
  f->payer();
  EXPECT_EQ(f->status(), "Veuillez saisir votre numéro.");
  pomper(50);
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminPaiementSms).size(), avant);
}

TEST_F(SessionCreditSms, SansReponseFinaleLaLimiteDe90sArreteTout) {
  scenarioPaiementSms(serveurEssai(), "silence");
  theme::appliquer(true);
  _ecran = std::make_unique<MotDePasseOublieScreen>();
  _ecran->resize(1000, 760);
  _ecran->show();
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("Paiement en attente"); }));
  capturerSession(_ecran.get(), "achat_sms_attente_sombre");
  ASSERT_TRUE(attendreQue([&] { return !f->occupe(); }, 6000));
  EXPECT_EQ(f->status(), CreditSmsSheet::kTexteDelai);
  EXPECT_FALSE(f->timersActifs());
  EXPECT_FALSE(f->transactionId().isEmpty());
  const int n = statuts();
  // About one poll per 5 s over 90 s.
  EXPECT_GE(n, 12);
  EXPECT_LE(n, 19);
  pomper(400);
  EXPECT_EQ(statuts(), n);  // the identifier is not polled any more
  capturerSession(_ecran.get(), "achat_sms_delai_sombre");
  theme::appliquer(false);
}

TEST_F(SessionCreditSms, UnStatutQuiNeRepondPasNeBloquePasLesSuivants) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  // The first status request hangs past its time-out, the next ones answer.
  serveurEssai().setComportement(kCheminStatutPaiement, {3000, 0, {}, {}, 1});
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->termine() && !f->occupe(); }, 5000));
  EXPECT_TRUE(f->status().startsWith("Paiement réussi."));
  EXPECT_EQ(statuts(), 2);
}

TEST_F(SessionCreditSms, AnnulerPendantLAttenteArreteLesRequetes) {
  scenarioPaiementSms(serveurEssai(), "silence");
  QPointer<CreditSmsSheet> f(ouvrir());
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return statuts() >= 1; }));
  f->findChild<QPushButton*>("credit_sms_annuler")->click();
  pomper(30);
  EXPECT_TRUE(f.isNull() || !f->isVisible());
  const int n = statuts();
  pomper(500);
  EXPECT_LE(statuts(), n + 1);  // at most the request already under way
}

TEST_F(SessionCreditSms, EnvoiDesIdentifiantsEchoueApresPaiement) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin == kCheminRecupSms) return ReponseHttp::texte("panne", 500);
    return std::nullopt;
  });
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->termine() && !f->occupe(); }, 5000));
  EXPECT_FALSE(f->status().contains("viennent de vous être envoyés"));
  EXPECT_TRUE(f->status().contains("a échoué"));
  auto* renvoyer = f->findChild<QPushButton*>("credit_sms_renvoyer");
  ASSERT_TRUE(renvoyer->isVisible());
  capturerSession(_ecran.get(), "achat_sms_envoi_echoue_clair");
  serveurEssai().setIntercepteur(nullptr);
  renvoyer->click();
  ASSERT_TRUE(attendreQue([&] { return f->status().contains("viennent de vous être envoyés"); }));
}

}  // namespace
