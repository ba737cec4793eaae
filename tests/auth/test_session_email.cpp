/*
 * Tests the check of the user's e-mail address and the dialog that confirms it with a code. The
 * fixture freezes the clock, prepares an account on the test server and in the preferences, and
 * records the calls of the warning callback in its own fields. Tests of the periodic check call
 * verifier(), then look at the number of requests, the recorded warning and the visible dialog,
 * moving the clock by hand between calls. The last two tests build the dialog directly and drive
 * its fields and buttons.
 */
#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "auth/email_verification_dialog.h"
#include "auth/email_verification_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

// Defined in test_session_recuperation.cpp. The declaration has to stay outside the unnamed
// namespace: inside it, it would name another function, local to this file, and the link would
// fail.
void capturerSession(QWidget* w, const QString& nom);

namespace {
const QString kCheminEmail = QStringLiteral("/meruva/mob/api_email_verification.php");

class SessionEmail : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // Time moves only when a test advances it, which lets the tests compare stored times with
    // horloge::epochMs() for exact equality.
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    horloge::setFacteurDelais(0.05);
    // The callback captures this, so it must not outlive the fixture; TearDown replaces it with
    // null.
    EmailVerificationService::setAvertissement([this](bool leve, const QString& m) {
      ++_avertissements;
      _leve = leve;
      _message = m;
    });
    auto& p = PreferencesStore::instance();
    p.setString("email", "gerant@boutique.cd");
    p.setString("idm", "77");
    ajouterCompteSession(serveurEssai(), "gerant@boutique.cd", "0990000001", "77");
    _ecran.resize(900, 700);
    _ecran.show();
  }
  void TearDown() override {
    // Dialogs left open are deleted here, before the _ecran member goes. topLevelWidgets() returns
    // a list by value, so deleting while walking through it does not disturb the loop.
    for (auto* d : QApplication::topLevelWidgets())
      if (qobject_cast<EmailVerificationDialog*>(d)) delete d;
    EmailVerificationService::setAvertissement(nullptr);
    TestServeurEssai::TearDown();
  }
  // Gives the first visible dialog, or null. A dialog that is closed but not yet destroyed is
  // passed over, so null means that none is on screen.
  EmailVerificationDialog* dialogue() {
    for (auto* d : QApplication::topLevelWidgets())
      if (auto* e = qobject_cast<EmailVerificationDialog*>(d); e && e->isVisible()) return e;
    return nullptr;
  }
  // Waits for the check to finish, but the dialog may appear after that. Tests therefore poll for
  // it, or drain the events before they assert that there is none.
  void verifier() { attendre(EmailVerificationDialog::verifier(&_ecran)); }
  // Counts every request to the e-mail address endpoint whatever its action, so sending or
  // confirming a code would count too.
  int statuts() { return serveurEssai().requetesRecues(kCheminEmail).size(); }

  QWidget _ecran;
  int _avertissements = 0;
  bool _leve = false;
  QString _message;
};
TEST_F(SessionEmail, VerifieOuInconnuNeDemandeRien) {
  PreferencesStore::instance().setBool("email_verifie", true);
  verifier();
  EXPECT_EQ(statuts(), 0);
  EXPECT_FALSE(_leve);
  // The callback is called even for a verified address, with false, so that a warning already
  // showing can be lowered.
  EXPECT_EQ(_avertissements, 1);

  PreferencesStore::instance().remove("email_verifie");
  PreferencesStore::instance().remove("email");
  PreferencesStore::instance().remove("idm");
  // The first half left the counter at 1; it is cleared so that the next check can prove the
  // callback was not called at all.
  _avertissements = 0;
  verifier();
  EXPECT_EQ(statuts(), 0);
  EXPECT_EQ(_avertissements, 0);  // not even the warning
  EXPECT_EQ(dialogue(), nullptr);
}

TEST_F(SessionEmail, LEtatVerifieSeLitDe1TrueOuOui) {
  struct Cas {
    QJsonValue verifie;
    bool attendu;
  };
  const Cas cas[] = {{1, true},  {"1", true},    {true, true},  {"oui", true},
                     {0, false}, {"non", false}, {false, false}};
  for (const Cas& c : cas) {
    // Answers only the e-mail path, with the value of the current case; other paths get no answer
    // from here.
    serveurEssai().setIntercepteur([&](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.chemin != kCheminEmail) return std::nullopt;
      return ReponseHttp::json(
          QJsonObject{{"status", "success"}, {"verifie", c.verifie}, {"email", "neuf@boutique.cd"}});
    });
    auto& p = PreferencesStore::instance();
    p.remove("email_verifie");
    // The clock does not move between cases, so a status time left by the previous one would fall
    // within the 24 hours and the request would not be sent.
    p.remove("email_status_ms");
    p.setInt("email_modal_ms", horloge::epochMs());  // no dialog here
    verifier();
    // Comparing with a filled optional tells a stored false from a missing key: a negative answer
    // has to be written down. The value is wrapped in an array for the failure text because
    // QJsonDocument takes only an array or an object.
    EXPECT_EQ(p.getBool("email_verifie"), std::optional<bool>(c.attendu))
        << QJsonDocument(QJsonArray{c.verifie}).toJson().constData();
    EXPECT_EQ(_leve, !c.attendu);
    EXPECT_EQ(p.texte("email"), "neuf@boutique.cd");  // the address on record replaces the preference
    // Puts the old address back, otherwise the next case would find the new one already stored and
    // the check above would prove nothing.
    p.setString("email", "gerant@boutique.cd");
  }
}

// The checks fall at 0, 23, 25 and 73 hours. The status is asked again once 24 hours have passed,
// so at 25 but not at 23; the dialog comes back once 72 hours have passed, so only at 73. The two
// delays are stored under separate keys.
TEST_F(SessionEmail, StatutUneFoisParJourEtDialogueTousLesTroisJours) {
  auto& p = PreferencesStore::instance();
  verifier();  // first home of the day: asks, not verified, raises the warning, opens the dialog
  EXPECT_EQ(statuts(), 1);
  const auto args = serveurEssai().requetesRecues(kCheminEmail).first();
  EXPECT_EQ(args.champ("action"), "status");
  EXPECT_EQ(args.champ("username"), "gerant@boutique.cd");
  EXPECT_EQ(args.champ("idm"), "77");
  EXPECT_TRUE(_leve);
  EXPECT_TRUE(_message.startsWith("Confirmez votre adresse email pour sécuriser votre compte"));
  EXPECT_TRUE(_message.contains(" · "));
  ASSERT_TRUE(attendreQue([&] { return dialogue() != nullptr; }));
  EXPECT_EQ(dialogue()->findChild<QLineEdit*>("email_verification_adresse")->text(), "gerant@boutique.cd");
  // The dialog must be closed here, or the later checks that none is visible would find this one.
  dialogue()->reject();
  epuiserEvenements();

  horloge::avancer(23 * 3600 * 1000LL);  // same day: no request, warning raised again, no dialog
  verifier();
  EXPECT_EQ(statuts(), 1);
  EXPECT_TRUE(_leve);
  epuiserEvenements();
  EXPECT_EQ(dialogue(), nullptr);

  horloge::avancer(2 * 3600 * 1000LL);  // 25 h: asked again, still no dialog before 3 days
  verifier();
  EXPECT_EQ(statuts(), 2);
  epuiserEvenements();
  EXPECT_EQ(dialogue(), nullptr);

  horloge::avancer(2 * 86400 * 1000LL);  // past 3 days: the dialog again
  verifier();
  EXPECT_TRUE(attendreQue([&] { return dialogue() != nullptr; }));
  // Showing the dialog restarts its three days: the stored time is that of this second showing,
  // not of the first.
  EXPECT_EQ(p.getInt("email_modal_ms").value_or(0), horloge::epochMs());
}

TEST_F(SessionEmail, ServeurInjoignableLeveLAvertissementEtNeRedemandePasAvant24h) {
  serveurEssai().setComportement(kCheminEmail, {0, 503, "panne"});
  verifier();
  EXPECT_TRUE(_leve);
  // The time is stored even though the request failed, which is what holds back the second call
  // below. The missing email_verifie shows that a failure is not recorded as an unverified
  // address.
  EXPECT_EQ(PreferencesStore::instance().getInt("email_status_ms").value_or(0), horloge::epochMs());
  EXPECT_FALSE(PreferencesStore::instance().containsKey("email_verifie"));
  verifier();
  EXPECT_EQ(statuts(), 1);
}

TEST_F(SessionEmail, DialogueEnvoieLeCodeEtLeConfirme) {
  theme::appliquer(false);
  auto* d = new EmailVerificationDialog(&_ecran, "gerant@boutique.cd");
  // open() returns at once, unlike exec(), so the test keeps control while the dialog is showing.
  d->open();
  auto* adresse = d->findChild<QLineEdit*>("email_verification_adresse");
  capturerSession(d, "email_dialogue_clair");

  // Three ways to be invalid: nothing typed, no @ sign, and no dot after it. They are refused
  // before anything is sent, as the count of zero below confirms.
  for (const char* invalide : {"", "gerantboutique.cd", "gerant@boutique"}) {
    adresse->setText(invalide);
    d->envoyer();
    EXPECT_EQ(d->message(), "Saisissez une adresse email valide.");
  }
  EXPECT_EQ(statuts(), 0);

  adresse->setText("  compta@boutique.cd ");
  d->findChild<QPushButton*>("email_verification_envoyer")->click();
  // The reply can arrive only when the event loop runs, so the dialog is still busy right after
  // the click.
  EXPECT_TRUE(d->occupe());
  ASSERT_TRUE(attendreQue([&] { return d->codeEnvoye(); }));
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminEmail).last().champ("email"), "compta@boutique.cd");
  EXPECT_EQ(d->message(), "Un code a été envoyé à compta@boutique.cd.");
  EXPECT_FALSE(adresse->isEnabled());

  // The code field takes the focus, and Enter there confirms.
  auto* code = d->findChild<QLineEdit*>("email_verification_code");
  EXPECT_TRUE(attendreQue([&] { return QApplication::focusWidget() == code; }));
  code->setText("000000");
  QTest::keyClick(code, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return !d->occupe(); }));
  EXPECT_EQ(d->message(), "Code incorrect ou expiré.");
  EXPECT_EQ(d->couleurMessage(), theme::kRougeErreur);
  capturerSession(d, "email_dialogue_code_clair");

  // The dialog may be destroyed once it closes. The QPointer then turns null, so it is tested
  // before isVisible(), and d is not used after this wait.
  QPointer<EmailVerificationDialog> garde(d);
  // The code is looked up under the account's address, not under the new one it was sent to.
  code->setText(codeOtpSession(serveurEssai(), "gerant@boutique.cd"));
  d->findChild<QPushButton*>("email_verification_confirmer")->click();
  ASSERT_TRUE(attendreQue([&] { return !garde || !garde->isVisible(); }));
  EXPECT_TRUE(PreferencesStore::instance().getBool("email_verifie").value_or(false));
  EXPECT_EQ(PreferencesStore::instance().texte("email"), "compta@boutique.cd");
  EXPECT_EQ(BarreMessage::dernier(), "Adresse email confirmée. Merci !");
  EXPECT_FALSE(_leve);
}

TEST_F(SessionEmail, DialogueSansReseauEtRendu) {
  theme::appliquer(true);
  auto* d = new EmailVerificationDialog(&_ecran, "gerant@boutique.cd");
  d->open();
  serveurEssai().setComportement(kCheminEmail, {0, 500, "<html>"});
  d->envoyer();
  ASSERT_TRUE(attendreQue([&] { return !d->occupe(); }));
  EXPECT_EQ(d->message(), "Connexion impossible. Réessayez.");
  // A failure is reported twice, with a different text in the dialog and in the message bar.
  EXPECT_EQ(BarreMessage::dernier(), "Erreur réseau");
  EXPECT_FALSE(d->codeEnvoye());
  capturerSession(d, "email_dialogue_sombre");
  // The theme is not tied to this dialog, so the light one is put back for the tests that follow.
  theme::appliquer(false);
}

}  // namespace
