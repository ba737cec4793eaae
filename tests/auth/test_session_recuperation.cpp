/*
 * Drives the forgotten-password screen against the test server through its three tabs: e-mail, SMS
 * and request for help. Most tests go through action(), which starts a tab's request, waits for
 * its end and returns the text of the message bar; they then compare that text and the fields the
 * server received. When an account has no SMS credit, the screen opens a CreditSmsSheet instead,
 * which feuille() finds. The screenshot helper at the top also serves the e-mail tests.
 */
#include <QDir>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "auth/credit_sms_sheet.h"
#include "auth/mot_de_passe_oublie_screen.h"
#include "auth/recuperation_service.h"
#include "core/horloge.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/theme.h"

// Saves the widget as an image in the folder named by MERUVA_CAPTURES and does nothing when that
// variable is unset or w is null, so ordinary runs write no image. The name
// "recuperation_sms_clair" gives session_recuperation_sms_clair.png.
void capturerSession(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  // Pending layout and paint events are handled first, so that the image shows the widget in its
  // settled state.
  epuiserEvenements();
  w->grab().save(QDir(dossier).filePath(QStringLiteral("session_") + nom + QStringLiteral(".png")));
}

namespace {

class SessionRecuperation : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    horloge::setFacteurDelais(0.02);
    horloge::simulerDelais(true);  // a request gives up only when the test moves the clock
    theme::appliquer(false);
    // The last argument is the SMS credit: the first account has 5, the second none, which is what
    // makes the screen open the credit sheet for 0810000002.
    ajouterCompteSession(serveurEssai(), "gerant@boutique.cd", "0990000001", "77", false, 5);
    ajouterCompteSession(serveurEssai(), "caisse@epuise.cd", "0810000002", "88", false, 0);
    _ecran = std::make_unique<MotDePasseOublieScreen>();
    _ecran->resize(1100, 760);
    _ecran->show();
  }
  void TearDown() override {
    // The screen is destroyed before the base class tears down the server it sends its requests
    // to.
    _ecran.reset();
    TestServeurEssai::TearDown();
  }
  template <typename T = QWidget>
  T* w(const char* nom) {
    // Both the object name and the type T have to match, otherwise the result is null.
    return _ecran->findChild<T*>(nom);
  }
  // Runs a tab action to its end and gives the bottom message with its colour.
  // expirerMs: the clock then moves by that much once the request is under way.
  QString action(void (MotDePasseOublieScreen::*f)(), BoutonOccupe* bouton, qint64 expirerMs = 0) {
    // The marker replaces the message of an earlier call. Without it, a second action ending with
    // the same text could not be told from one that has shown nothing yet.
    BarreMessage::montrer(_ecran.get(), "-", 100);
    (_ecran.get()->*f)();
    if (expirerMs > 0) {
      EXPECT_TRUE(expirerRequetes(expirerMs));
    }
    // Both conditions are needed: a free button alone could be seen before the outcome is
    // displayed, and a new message alone could come while the request is still being closed.
    EXPECT_TRUE(attendreQue([&] { return !bouton->estOccupe() && BarreMessage::dernier() != "-"; }));
    return BarreMessage::dernier();
  }
  CreditSmsSheet* feuille() { return _ecran->findChild<CreditSmsSheet*>(); }

  std::unique_ptr<MotDePasseOublieScreen> _ecran;
};
TEST_F(SessionRecuperation, OngletEmailSelonLaReponse) {
  auto* email = w<QLineEdit>("mdp_oublie_email");
  auto* bouton = w<BoutonOccupe>("mdp_oublie_bouton_email");
  capturerSession(_ecran.get(), "recuperation_email_clair");
  email->clear();
  // Called directly rather than through action() because an empty address is refused on the spot,
  // without a request to wait for.
  _ecran->recoverEmail();
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez saisir votre email.");
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kRecuperation).size(), 0);

  email->setText(" gerant@boutique.cd ");
  EXPECT_EQ(action(&MotDePasseOublieScreen::recoverEmail, bouton),
            "Votre mot de passe a été envoyé à gerant@boutique.cd.");
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kRecuperation).last().champ("email"),
            "gerant@boutique.cd");
  EXPECT_EQ(BarreMessage::courante(_ecran.get())->text(), BarreMessage::dernier());
  EXPECT_EQ(email->text(), " gerant@boutique.cd ");  // the field keeps its text

  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  // In order: a JSON error after leading blanks, a success without a message, an HTTP error whose
  // body is valid JSON, an HTML page, valid JSON that is not an object, and JSON cut short. The
  // HTTP status wins over the body, and a page that is not JSON gets another text than an array or
  // a truncated object.
  const Cas cas[] = {
      {200, "  \n {\"status\":\"error\",\"message\":\"<b>Inconnu</b>\"}", "<b>Inconnu</b>"},
      {200, "{\"status\":\"success\"}", "Demande envoyée."},
      {503, "{}", "Erreur : Exception: Serveur indisponible (HTTP 503)."},
      {200, "<html>erreur</html>", "Erreur : Exception: Réponse invalide du serveur. Réessayez plus tard."},
      {200, "[1,2]",
       "Erreur : Réponse du serveur invalide. Réessayez dans un instant ou contactez le support."},
      {200, "{\"status\":",
       "Erreur : Réponse du serveur invalide. Réessayez dans un instant ou contactez le support."},
  };
  for (const Cas& c : cas) {
    // The final 1 makes this answer serve once; after that the endpoint answers by itself again.
    serveurEssai().setComportement(cheminsEssai::kRecuperation,
                                   {0, c.statut, c.corps, "application/json", 1});
    EXPECT_EQ(action(&MotDePasseOublieScreen::recoverEmail, bouton), c.attendu) << c.corps.constData();
  }
  // The server's message is shown as plain text.
  serveurEssai().setComportement(
      cheminsEssai::kRecuperation,
      {0, 200, "{\"status\":\"error\",\"message\":\"<b>x</b>\"}", "application/json", 1});
  action(&MotDePasseOublieScreen::recoverEmail, bouton);
  EXPECT_EQ(BarreMessage::courante(_ecran.get())->textFormat(), Qt::PlainText);
}

// Two tests, not one after the other: Qt's connection to a host still closing a request just
// abandoned on its time-out sometimes swallows the refusal of the next one, which then waits for its
// own time-out.
TEST_F(SessionRecuperation, ServeurLent) {
  auto* bouton = w<BoutonOccupe>("mdp_oublie_bouton_email");
  w<QLineEdit>("mdp_oublie_email")->setText("gerant@boutique.cd");
  // The answer is held for 60000 ms and the clock moves by only 25000, so the request can end only
  // by its own time-out. Delays are simulated, so the test does not really wait that long.
  serveurEssai().setComportement(cheminsEssai::kRecuperation, {60000, 0, {}});
  EXPECT_EQ(action(&MotDePasseOublieScreen::recoverEmail, bouton, 25000),
            "Erreur : Délai d’attente de la requête dépassé");
}

TEST_F(SessionRecuperation, ServeurInjoignable) {
  auto* bouton = w<BoutonOccupe>("mdp_oublie_bouton_email");
  w<QLineEdit>("mdp_oublie_email")->setText("gerant@boutique.cd");
  // With the server stopped the connection itself fails, which gives another message than a slow
  // answer. Only its beginning is compared.
  serveurEssai().arreter();
  EXPECT_TRUE(action(&MotDePasseOublieScreen::recoverEmail, bouton).startsWith("Erreur : Pas de connexion"));
}

TEST_F(SessionRecuperation, OngletSmsEtDemande) {
  w<QTabBar>("mdp_oublie_onglets")->setCurrentIndex(1);
  auto* tel = w<QLineEdit>("mdp_oublie_telephone_sms");
  auto* boutonSms = w<BoutonOccupe>("mdp_oublie_bouton_sms");
  tel->setText("0990000001");
  capturerSession(_ecran.get(), "recuperation_sms_clair");
  // The account starts with 5 SMS and this one uses one, hence 4 left.
  EXPECT_EQ(action(&MotDePasseOublieScreen::recoverSms, boutonSms),
            "Vos identifiants ont été envoyés par SMS au 0990000001. Il reste 4 SMS.");
  serveurEssai().setComportement(cheminsEssai::kRecuperation,
                                 {0, 200, "{\"status\":\"success\",\"solde\":12}", "application/json", 1});
  // Without a message from the server, the screen builds the text from solde alone.
  EXPECT_EQ(action(&MotDePasseOublieScreen::recoverSms, boutonSms), "SMS envoyé. Il reste 12 SMS.");
  tel->setText("0000");
  // This refusal comes from the endpoint itself, the one-time answer above being used up. The next
  // one carries no message, so the screen falls back on its own shorter text.
  EXPECT_EQ(action(&MotDePasseOublieScreen::recoverSms, boutonSms), "Numéro non reconnu par nos services.");
  serveurEssai().setComportement(cheminsEssai::kRecuperation,
                                 {0, 200, "{\"status\":\"error\"}", "application/json", 1});
  EXPECT_EQ(action(&MotDePasseOublieScreen::recoverSms, boutonSms), "Numéro non reconnu.");

  w<QTabBar>("mdp_oublie_onglets")->setCurrentIndex(2);
  auto* boutonAide = w<BoutonOccupe>("mdp_oublie_bouton_aide");
  w<QLineEdit>("mdp_oublie_nom")->setText("Jean Kabila");
  // The telephone is still empty, so the form refuses at once and nothing is sent.
  _ecran->requestHelp();
  EXPECT_EQ(BarreMessage::dernier(), "Nom et téléphone sont obligatoires.");
  w<QLineEdit>("mdp_oublie_telephone_aide")->setText(" 0990000001 ");
  capturerSession(_ecran.get(), "recuperation_demande_clair");
  EXPECT_EQ(action(&MotDePasseOublieScreen::requestHelp, boutonAide),
            "Votre demande a été enregistrée. Nous vous recontacterons.");
  const RequeteHttp r = serveurEssai().requetesRecues(cheminsEssai::kRecuperation).last();
  // The whole set of fields is compared, so an extra one would fail. The telephone is sent
  // trimmed, and the company left blank is still sent, as an empty field.
  EXPECT_EQ(r.champs, (ChampsHttp{{"action", "request_help"},
                                  {"nom", "Jean Kabila"},
                                  {"entreprise", ""},
                                  {"telephone", "0990000001"}}));
  // The form is emptied after a success, unlike the e-mail tab, which keeps its text.
  EXPECT_TRUE(w<QLineEdit>("mdp_oublie_nom")->text().isEmpty());
}

TEST_F(SessionRecuperation, PrixDuSmsEtQuantiteAnnoncee) {
  // The results fit 1.5 divided by the price and rounded down: 1.5 / 0.04 is 37.5, so 37, and 1.5
  // / 0.02 is 75. A price of 0 cannot divide and gives 30, the same as 0.05.
  EXPECT_EQ(recuperation::quantiteAnnoncee(0.05), 30);
  EXPECT_EQ(recuperation::quantiteAnnoncee(0), 30);
  EXPECT_EQ(recuperation::quantiteAnnoncee(0.04), 37);
  EXPECT_EQ(recuperation::quantiteAnnoncee(0.02), 75);
  EXPECT_DOUBLE_EQ(recuperation::lirePrix(QJsonValue("0,02")).value_or(0), 0.02);
  EXPECT_FALSE(recuperation::lirePrix(QJsonValue("deux cents")).has_value());
  EXPECT_DOUBLE_EQ(recuperation::lirePrix(QJsonValue("0.02")).value_or(0), 0.02);

  auto* tel = w<QLineEdit>("mdp_oublie_telephone_sms");
  auto* bouton = w<BoutonOccupe>("mdp_oublie_bouton_sms");
  struct Cas {
    QString prix;
    int quantite;
  };
  // The order of the cases matters, as both use the same screen: the first sets the price to 0.02
  // and the second must leave it there. Taken as 0.5, the second price would give 3 by the same
  // division, not 75.
  for (const Cas& c : {Cas{"0.02", 75}, Cas{"0,5", 75}}) {  // a decimal comma keeps the previous price
    scenarioPaiementSms(serveurEssai(), "accepte", 1, c.prix);
    tel->setText("0810000002");
    _ecran->recoverSms();
    ASSERT_TRUE(attendreQue([&] { return feuille() != nullptr && !bouton->estOccupe(); }));
    EXPECT_EQ(feuille()->quantite(), c.quantite);
    // The sheet must be gone before the next turn, otherwise feuille() would return this one and
    // the wait would end at once.
    feuille()->annuler();
    epuiserEvenements();
  }
  // Without `telephone` in the answer, the sheet takes the number typed.
  serveurEssai().setComportement(
      cheminsEssai::kRecuperation,
      {0, 200, "{\"status\":\"no_credit\",\"idm\":\"88\"}", "application/json", 1});
  tel->setText("0810000002");
  _ecran->recoverSms();
  ASSERT_TRUE(attendreQue([&] { return feuille() != nullptr; }));
  EXPECT_EQ(feuille()->findChild<QLineEdit*>("credit_sms_payeur")->text(), "0810000002");
}

// Null fields of an SMS answer count as absent: no empty credit, no empty number.
TEST_F(SessionRecuperation, ChampsNulsDeLaReponseSms) {
  w<QTabBar>("mdp_oublie_onglets")->setCurrentIndex(1);
  auto* tel = w<QLineEdit>("mdp_oublie_telephone_sms");
  auto* bouton = w<BoutonOccupe>("mdp_oublie_bouton_sms");
  tel->setText(" 0810000003 ");
  serveurEssai().setComportement(cheminsEssai::kRecuperation,
                                 {0, 200, "{\"status\":\"success\",\"solde\":null}", "application/json", 1});
  // With a null solde the sentence about the remaining SMS is left out, rather than announcing
  // zero.
  EXPECT_EQ(action(&MotDePasseOublieScreen::recoverSms, bouton), "SMS envoyé.");
  serveurEssai().setComportement(
      cheminsEssai::kRecuperation,
      {0, 200, "{\"status\":\"no_credit\",\"idm\":\"88\",\"telephone\":null}", "application/json", 1});
  // Not run through action(): this answer opens the sheet, so the wait is on the sheet and not on
  // a new message.
  _ecran->recoverSms();
  ASSERT_TRUE(attendreQue([&] { return feuille() != nullptr && !bouton->estOccupe(); }));
  // The number comes from the field, typed with blanks around it, and reaches the sheet trimmed.
  EXPECT_EQ(feuille()->findChild<QLineEdit*>("credit_sms_payeur")->text(), "0810000003");
}
}  // namespace
