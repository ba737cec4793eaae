#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>

#include "auth/credit_sms_sheet.h"
#include "auth/mot_de_passe_oublie_screen.h"
#include "core/horloge.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

void capturerSession(QWidget* w, const QString& nom);

namespace {

class SessionCreditSms : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The countdown, the 5 s polls and the requests' time-outs move only with the fake clock.
    horloge::simulerDelais(true);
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
    epuiserEvenements();
    return f;
  }
  int statuts() { return serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(); }
  // One second of the countdown at a time, as the sheet lives them.
  static void secondes(int n) {
    for (int i = 0; i < n; ++i) avancerHorloge(1000);
  }
  // Until the n-th status request has been answered and its answer applied.
  bool statutTraite(int n) {
    return attendreQue([&] { return statuts() == n && serveurClientSuivi::requetesEnCours() == 0; });
  }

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
  // A status every 5 s: two pending answers, then the confirmation.
  for (int n = 1; n <= 3; ++n) {
    secondes(4);
    EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0) << n;
    secondes(1);
    ASSERT_TRUE(statutTraite(n)) << n;
  }
  ASSERT_TRUE(attendreQue([&] { return f->termine() && !f->occupe(); }));
  EXPECT_EQ(f->status(),
            "Paiement réussi. Crédit SMS ajouté. Vos identifiants viennent de vous être envoyés par SMS au "
            "0810000002.");
  EXPECT_EQ(f->couleurStatus(), theme::kVertSucces);
  EXPECT_FALSE(f->timersActifs());
  EXPECT_EQ(statuts(), 3);  // two pending answers, then the confirmation

  const QJsonObject paiement =
      QJsonDocument::fromJson(serveurEssai().requetesRecues(cheminsEssai::kPaiementSms).first().corps)
          .object();
  EXPECT_EQ(paiement.value("Amount").toDouble(), 1.5);
  EXPECT_EQ(paiement.value("Telephone").toString(), "0970000009");
  EXPECT_EQ(paiement.value("PayType").toString(), "1");
  EXPECT_EQ(paiement.value("CurrencyCode").toString(), "USD");
  EXPECT_EQ(paiement.value("nom").toString(), "Achat SMS");
  EXPECT_TRUE(paiement.value("produit").toString().startsWith("SMS"));
  EXPECT_EQ(paiement.value("idm_sms").toString(), "88");
  // The credentials go to the account's number; the pack was credited and one SMS used.
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kRecuperation).last().champ("telephone"),
            "0810000002");
  EXPECT_EQ(soldeSmsSession(serveurEssai(), "88"), 29);
  EXPECT_TRUE(BarreMessage::dernier().startsWith(
      "Achat réussi. Vos identifiants ont été envoyés par SMS au 0810000002."));
  EXPECT_TRUE(BarreMessage::dernier().endsWith(" Il reste 29 SMS."));
  capturerSession(_ecran.get(), "achat_sms_reussi_clair");

  // Paid once: neither the button nor Enter pays a second time.
  auto* payer = f->findChild<QPushButton*>("credit_sms_payer");
  EXPECT_FALSE(payer->isEnabled());
  f->payer();
  QTest::keyClick(f->findChild<QLineEdit*>("credit_sms_payeur"), Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("Paiement réussi."); }));
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementSms).size(), 1);
  EXPECT_TRUE(f->status().startsWith("Paiement réussi."));
}

TEST_F(SessionCreditSms, RefusEtDemandeRefusee) {
  scenarioPaiementSms(serveurEssai(), "refuse", 1);
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("En attente du PIN"); }));
  secondes(5);
  ASSERT_TRUE(statutTraite(1));
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return f->termine(); }));
  EXPECT_EQ(f->status(), "Paiement refusé : solde insuffisant.");
  EXPECT_EQ(f->couleurStatus(), theme::kRougeErreur);
  EXPECT_FALSE(f->occupe());
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kRecuperation).isEmpty());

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
    serveurEssai().setComportement(cheminsEssai::kPaiementSms, {0, 200, c.corps, "application/json", 1});
    f->payer();
    ASSERT_TRUE(attendreQue([&] { return !f->occupe(); }));
    EXPECT_EQ(f->status(), c.attendu);
    EXPECT_FALSE(f->timersActifs());
  }
  f->findChild<QLineEdit*>("credit_sms_payeur")->clear();
  const int avant = serveurEssai().requetesRecues(cheminsEssai::kPaiementSms).size();
  f->payer();
  EXPECT_EQ(f->status(), "Veuillez saisir votre numéro.");
  laisserPasserTempsReel(50);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementSms).size(), avant);
}

// The stand-in answers each status request "pending" with its number, so every step waits for the
// very answer it expects.
TEST_F(SessionCreditSms, SansReponseFinaleLaLimiteDe90sArreteTout) {
  scenarioPaiementSms(serveurEssai(), "silence");
  auto script = repondreEnAttente(cheminsEssai::kStatutPaiement, "Paiement en attente (%1)");
  auto enAttente = [](int n) { return QString("Paiement en attente (%1)").arg(n); };
  theme::appliquer(true);
  _ecran = std::make_unique<MotDePasseOublieScreen>();
  _ecran->resize(1000, 760);
  _ecran->show();
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("En attente du PIN"); }));
  ASSERT_TRUE(f->timersActifs());

  // A poll every 5 s; at the 90th second the countdown stops everything.
  for (int s = 1; s <= 90; ++s) {
    EXPECT_TRUE(f->occupe());
    secondes(1);
    if (s % 5 == 0 && s < 90) {
      ASSERT_TRUE(attendreQue([&] { return f->status() == enAttente(s / 5); })) << s;
      ASSERT_TRUE(statutTraite(s / 5)) << s;
      if (s == 5) capturerSession(_ecran.get(), "achat_sms_attente_sombre");
    }
  }
  EXPECT_EQ(f->status(), CreditSmsSheet::kTexteDelai);
  EXPECT_EQ(f->couleurStatus(), QColor(0x54, 0x6E, 0x7A));
  EXPECT_FALSE(f->occupe());
  EXPECT_FALSE(f->timersActifs());
  EXPECT_FALSE(f->transactionId().isEmpty());
  EXPECT_EQ(script->recus, 17);
  capturerSession(_ecran.get(), "achat_sms_delai_sombre");

  // A new payment whose status request is still under way when the countdown ends: the polls due
  // meanwhile do not overlap it, its answer is applied when it comes, and nothing is asked after it.
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("En attente du PIN"); }));
  for (int s = 1; s < 85; ++s) {
    secondes(1);
    if (s % 5 == 0) {
      ASSERT_TRUE(statutTraite(17 + s / 5)) << s;
    }
  }
  script->retenir = true;
  secondes(1);  // the 85th second's poll, held
  ASSERT_TRUE(attendreQue([&] { return script->recus == 34; }));
  secondes(5);  // the 90th: no second poll beside it, and the countdown ends
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);
  EXPECT_EQ(f->status(), CreditSmsSheet::kTexteDelai);
  EXPECT_FALSE(f->timersActifs());
  script->retenir = false;
  ASSERT_TRUE(attendreQue([&] { return f->status() == enAttente(34); }));
  EXPECT_FALSE(f->occupe());
  EXPECT_FALSE(f->timersActifs());
  secondes(10);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  EXPECT_EQ(script->recus, 34);
  serveurEssai().setIntercepteur(nullptr);
  theme::appliquer(false);
}

TEST_F(SessionCreditSms, UnStatutQuiNeRepondPasNeBloquePasLesSuivants) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  // The first status request hangs past its 10 s time-out, the next ones answer.
  serveurEssai().setComportement(cheminsEssai::kStatutPaiement, {60000, 0, {}, {}, 1});
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("En attente du PIN"); }));
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return statuts() == 1; }));
  secondes(9);  // the poll of the 10th second skips: the first is still under way
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);
  secondes(1);
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  EXPECT_FALSE(f->termine());
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return f->termine() && !f->occupe(); }));
  EXPECT_TRUE(f->status().startsWith("Paiement réussi."));
  EXPECT_EQ(statuts(), 2);
}

TEST_F(SessionCreditSms, AnnulerPendantLAttenteArreteLesRequetes) {
  scenarioPaiementSms(serveurEssai(), "silence");
  QPointer<CreditSmsSheet> f(ouvrir());
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("En attente du PIN"); }));
  secondes(5);
  ASSERT_TRUE(statutTraite(1));
  f->findChild<QPushButton*>("credit_sms_annuler")->click();
  ASSERT_TRUE(attendreQue([&] { return f.isNull() || !f->isVisible(); }));
  EXPECT_TRUE(f.isNull() || !f->isVisible());
  secondes(30);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  laisserPasserTempsReel(50);  // a status poll, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(statuts(), 1);
}

TEST_F(SessionCreditSms, EnvoiDesIdentifiantsEchoueApresPaiement) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin == cheminsEssai::kRecuperation) return ReponseHttp::texte("panne", 500);
    return std::nullopt;
  });
  auto* f = ouvrir();
  f->payer();
  ASSERT_TRUE(attendreQue([&] { return f->status().startsWith("En attente du PIN"); }));
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return f->termine() && !f->occupe(); }));
  EXPECT_FALSE(f->status().contains("viennent de vous être envoyés"));
  EXPECT_TRUE(f->status().contains("a échoué"));
  auto* renvoyer = f->findChild<QPushButton*>("credit_sms_renvoyer");
  ASSERT_TRUE(renvoyer->isVisible());
  capturerSession(_ecran.get(), "achat_sms_envoi_echoue_clair");
  serveurEssai().setIntercepteur(nullptr);
  EXPECT_FALSE(f->findChild<QPushButton*>("credit_sms_payer")->isEnabled());
  renvoyer->click();
  ASSERT_TRUE(attendreQue([&] { return f->status().contains("viennent de vous être envoyés"); }));
  EXPECT_FALSE(f->findChild<QPushButton*>("credit_sms_payer")->isEnabled());
}

}  // namespace
