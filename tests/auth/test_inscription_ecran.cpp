// The sign-up screens against the stand-in server: sending, the code dialog, failures, captures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "auth/code_inscription_dialog.h"
#include "auth/email_verification_service.h"
#include "auth/inscription.h"
#include "auth/mot_de_passe_local.h"
#include "auth/preferences_protegees.h"
#include "auth/register_form.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/endpoint_inscription.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Does nothing unless MERUVA_CAPTURES names a folder, so the tests can call it unconditionally.
// With the folder set, "portrait_vide" becomes inscription_portrait_vide.png there; a second
// capture under the same name replaces the first.
void capturerInscription(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  // Pending events run before the grab so that the picture shows the settled layout.
  epuiserEvenements();
  w->grab().save(QDir(dossier).filePath(QStringLiteral("inscription_") + nom + QStringLiteral(".png")));
}
}  // namespace

// Sign-up, sign-in and the home's first load run for real: on a loaded machine they take several
// seconds, and a test that gives up early leaves that flow running into the next test.
constexpr int kDelaiAccueilMs = 30000;

class InscriptionEcran : public TestServeurEssai {
 protected:
  // The base class comes first because the steps after it build on its environment. Only the
  // latitude is stored, so a sign-up request is expected to carry "-4.3" for it and an empty
  // longitude.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // Delays shrink to a tenth, which is why the tests write their steps as horloge::delaiMs(1000)
    // rather than 1000.
    horloge::setFacteurDelais(0.1);
    horloge::simulerDelais(true);  // a request gives up only when the test moves the clock
    PreferencesStore::instance().setString("latitude", "-4.3");
  }
  // Undoes what outlives a test: the URL opener, the root navigator, the delay factor, the clock
  // and the theme. The root is cleared before the navigator is destroyed, and the base class goes
  // last, mirroring SetUp.
  void TearDown() override {
    inscription::setOuvreurUrl({});
    if (_nav) Navigateur::setRacine(nullptr);
    _nav.reset();
    horloge::setFacteurDelais(1.0);
    horloge::reinitialiser();
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }

  // Landscape gives a RegisterWindows in a wide window, portrait a RegistrationForm in a narrow
  // one. Calling it again replaces the navigator, so pointers obtained from the earlier screen
  // must not be used afterwards.
  EcranInscription* ouvrir(bool paysage) {
    _nav = std::make_unique<Navigateur>();
    Navigateur::setRacine(_nav.get());
    _nav->resize(paysage ? QSize(1280, 800) : QSize(480, 900));
    // A plain label plays the page underneath, so the stack holds two pages before sign-up; a
    // depth of 1 afterwards proves that both were removed.
    _nav->push(new QLabel("LoginPage"));
    // The two branches create different classes, so each is cast to the shared base to give the
    // conditional a single type.
    EcranInscription* e = paysage ? static_cast<EcranInscription*>(new RegisterWindows)
                                  : static_cast<EcranInscription*>(new RegistrationForm);
    _nav->push(e);
    _nav->show();
    epuiserEvenements();
    return e;
  }

  // A failure says it again 4 s later.
  void erreurDeTraitementApres4s() {
    // Stops one millisecond short of the deadline, where the first message must still stand, then
    // crosses it. The bar must already show that first message, and the clock must not have moved
    // since it appeared.
    avancerHorloge(horloge::delaiMs(4000) - 1);
    EXPECT_EQ(BarreMessage::dernier(), "Inscription non prise en compte");
    avancerHorloge(1);
    EXPECT_EQ(BarreMessage::dernier(), "Erreur de traitement");
  }

  // Searches the whole widget tree under the navigator, by type and object name. The result is
  // null when nothing matches, which some tests use to prove that a sheet is absent.
  template <typename T = QWidget>
  T* w(const QString& nom) const {
    return _nav->findChild<T*>(nom);
  }

  // Gives every field an acceptable value, so a test can then spoil just one. The tags in the
  // company name and the "+", space and accent in the password are there to catch escaping or
  // encoding mistakes on the way to the server.
  void remplir(const QString& email = "amani@exemple.cd") {
    w<QLineEdit>("champ_nom")->setText("Amani Kasongo");
    w<QLineEdit>("champ_entreprise")->setText("Pharmacie <b>Amani</b>");
    w<QLineEdit>("champ_adresse")->setText("Av. Lumumba 12, Kinshasa");
    w<QComboBox>("champ_devise")->setCurrentText("USD");
    w<QComboBox>("champ_secteur")->setCurrentText("PHARMACIE");
    auto* tel = w<QLineEdit>("numeroTelephone");
    tel->setText("081 234 5678");
    // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand for
    // the form to see the number as typed.
    Q_EMIT tel->textEdited(tel->text());
    w<QLineEdit>("champ_email")->setText(email);
    w<QLineEdit>("champ_mdp")->setText("Secret+1 é");
  }

  // A simulated click rather than a direct call, so a disabled button would send nothing.
  void enregistrer() { QTest::mouseClick(w<QPushButton>("boutonEnregistrer"), Qt::LeftButton); }

  // An empty navigator gives an empty name, so waiting loops can compare it without a null check.
  QString pageCourante() const { return _nav->courant() ? _nav->courant()->objectName() : QString(); }
  QString pref(const QString& cle) const { return PreferencesStore::instance().texte(cle); }

  std::unique_ptr<Navigateur> _nav;
};

// The whole path without a code: the request sent, the preferences and local row it leaves, a
// sign-in with the new account, then a duplicate sign-up.
TEST_F(InscriptionEcran, SansCodeLaFirmeEstCreeeEtLUtilisateurConnecte) {
  auto* ecran = ouvrir(false);
  capturerInscription(_nav.get(), "portrait_vide");
  remplir();
  enregistrer();
  ASSERT_TRUE(attendreQue([&] { return pageCourante() == "HomeScreen"; }, kDelaiAccueilMs));
  EXPECT_EQ(_nav->profondeur(), 1);  // nothing left below the home router
  Q_UNUSED(ecran);

  const auto recues = serveurEssai().requetesRecues("/meruva/mob/signup.php");
  ASSERT_EQ(recues.size(), 1);
  // The names are compared as an ordered list, so a field that is added, dropped, renamed or moved
  // in the request fails here.
  QStringList noms;
  for (const auto& [k, v] : recues.first().champs) noms << k;
  EXPECT_EQ(noms, (QStringList{"nom", "entreprise", "telephone", "code_pays", "email", "devise", "mdp",
                               "adresse", "secteur", "device_id", "device_name", "user_login", "latitude",
                               "longitude", "otp"}));
  const auto& r = recues.first();
  // The typed "081 234 5678" loses its spaces and leading 0 and gains the country code: 243
  // followed by 812345678.
  EXPECT_EQ(r.champ("telephone"), "243812345678");
  EXPECT_EQ(r.champ("code_pays"), "243");
  EXPECT_EQ(r.champ("mdp"), "Secret+1 é");  // "+" and accents arrive as typed
  EXPECT_EQ(r.champ("user_login"), "amani@exemple.cd");
  EXPECT_EQ(r.champ("latitude"), "-4.3");
  EXPECT_EQ(r.champ("longitude"), "");
  EXPECT_EQ(r.champ("otp"), "1");

  EXPECT_EQ(pref("email"), "amani@exemple.cd");
  // No code was sent: the address is still to be confirmed, and the server knows the account.
  EXPECT_NE(PreferencesStore::instance().getBool("email_verifie"), std::optional<bool>(true));
  EXPECT_EQ(pref("role"), "Admin");
  EXPECT_EQ(pref("secteur"), "PHARMACIE");
  EXPECT_EQ(pref("meruva"), "oui");
  EXPECT_EQ(pref("logo"), "no");
  EXPECT_FALSE(pref("idm").isEmpty());
  // The same key is read through both stores: the protected one must give the password back, the
  // ordinary one must not. A missing value becomes an empty string and fails the comparison.
  EXPECT_EQ(PreferencesProtegees::lire("password").value_or(""), "Secret+1 é");
  EXPECT_NE(pref("password"), "Secret+1 é");  // never in the clear

  // Exactly one row must exist for the address; the password in it is checked with
  // MotDePasseLocal::verifier, since the column must not hold the typed text.
  const Rows lignes = DatabaseService::instance().query("login", {{}, "email = ?", {"amani@exemple.cd"}});
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes.first().value("meruva").toString(), "oui");  // portrait sets it in the row
  EXPECT_TRUE(MotDePasseLocal::verifier("Secret+1 é", lignes.first().value("mdp").toString()));
  EXPECT_NE(lignes.first().value("mdp").toString(), "Secret+1 é");

  // Signed out, the new account signs in on the server like any other.
  PreferencesStore::instance().remove("email");
  ReponseServeur connexion = attendre(ServeurClient::instance().postFormulaire(
      "/meruva/mob/signin.php", {{"email", "amani@exemple.cd"}, {"mdp", "Secret+1 é"}}, 5000));
  ASSERT_TRUE(connexion.lireJson());
  EXPECT_EQ(connexion.json.value("status").toString(), "success");
  // The server's idm is turned into text first, because the preference it is compared with is a
  // string.
  EXPECT_EQ(serveur::texte(connexion.json.value("idm")), pref("idm"));
  EXPECT_EQ(connexion.json.value("entreprise").toString(), "Pharmacie <b>Amani</b>");

  // A second sign-up with the same e-mail is refused with the server's words, shown as plain text.
  ouvrir(true);
  // The new screen starts empty, so it is filled again with the same default address, which the
  // server now knows.
  remplir();
  enregistrer();
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Cet e-mail est déjà utilisé."; }));
  // A refusal must also end the sending state, otherwise the user could not correct the address
  // and try again.
  EXPECT_FALSE(w<EcranInscription>("RegisterWindows")->enEnvoi());
}

// Checks that bad input stops at the form. The keys given to erreurChamp are the field names
// without the "champ_" prefix of the widgets.
TEST_F(InscriptionEcran, ChecksBeforeSending) {
  auto* ecran = ouvrir(false);
  // Three spaces are not an empty field: the name passes the required check while the untouched
  // fields fail it.
  w<QLineEdit>("champ_nom")->setText("   ");
  enregistrer();
  epuiserEvenements();
  EXPECT_EQ(ecran->erreurChamp("nom"), "");  // spaces pass
  for (const char* champ : {"entreprise", "adresse", "devise", "secteur", "email", "mdp"})
    EXPECT_EQ(ecran->erreurChamp(champ), "Champ obligatoire") << champ;
  EXPECT_EQ(ecran->erreurChamp("telephone"), "Champ obligatoire");
  capturerInscription(_nav.get(), "portrait_erreurs");

  // Everything is made valid again before the number is cut to "0812", so the number alone can
  // block this second attempt.
  remplir();
  auto* tel = w<QLineEdit>("numeroTelephone");
  tel->setText("0812");
  Q_EMIT tel->textEdited(tel->text());
  enregistrer();
  epuiserEvenements();
  EXPECT_EQ(ecran->erreurChamp("telephone"), "Numéro invalide");
  // Covers both clicks above: neither the empty form nor the short number may reach the server.
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/signup.php").isEmpty());

  // Tab order down the contact block: country, number, then the e-mail.
  tel->setFocus();
  QTest::keyClick(tel, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w<QLineEdit>("champ_email"));
  tel->setFocus();
  QTest::keyClick(tel, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "prefixeTelephone");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), tel);
}

// Follows the code dialog through an incomplete code, a wrong one, a resend and a paste. The 3
// given to exigerCode is the resend wait in seconds, found again in the dialog's countdown.
TEST_F(InscriptionEcran, CodeDemandeMauvaisCodeRenvoiPuisSixiemeChiffre) {
  horloge::fixer(QDateTime::currentDateTimeUtc());
  inscription_essai::exigerCode(serveurEssai(), true, 3);
  ouvrir(true);
  remplir("code@exemple.cd");
  enregistrer();
  ASSERT_TRUE(attendreQue(
      [] { return CodeInscriptionDialog::ouvert() && CodeInscriptionDialog::ouvert()->isVisible(); }));
  auto* d = CodeInscriptionDialog::ouvert();
  // The sign-up is still under way while the dialog is open: the form waits for its outcome.
  EXPECT_TRUE(w<EcranInscription>("RegisterWindows")->enEnvoi());
  EXPECT_TRUE(d->findChild<QLabel*>("messageCode")->text().startsWith("Code envoyé par WhatsApp au +24381"));
  auto* renvoi = d->findChild<QPushButton*>("renvoyerCode");
  EXPECT_FALSE(renvoi->isEnabled());
  EXPECT_TRUE(renvoi->text().startsWith("Renvoyer le code ("));
  capturerInscription(d, "code_dialogue");

  // Five digits and "Valider": nothing is sent.
  auto* saisie = d->findChild<QLineEdit*>("saisieCode");
  QTest::keyClicks(saisie, "12345");
  QTest::mouseClick(d->findChild<QPushButton*>("validerCode"), Qt::LeftButton);
  EXPECT_EQ(d->erreur(), "Saisissez le code à 6 chiffres reçu.");
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/api_inscription_otp.php").isEmpty());

  // A wrong sixth digit verifies at once; the refusal empties the input.
  const QString bon = inscription_essai::codeEnAttente(serveurEssai(), "code@exemple.cd").value_or("");
  // Must stay ahead of the next line, which reads the last character and needs a non-empty string.
  ASSERT_EQ(bon.size(), 6);
  // Changes the last digit into another digit: 482913 gives 482914, and 482919 gives 482910. The
  // result differs from the right code yet still has six digits.
  const QChar faux = bon.back() == '9' ? '0' : QChar(bon.back().unicode() + 1);
  saisie->clear();
  // No click on "Valider" follows, so the refusal awaited below can come only from typing the
  // sixth digit.
  QTest::keyClicks(saisie, bon.left(5) + faux);
  ASSERT_TRUE(attendreQue([&] { return d->erreur() == "Code incorrect."; }));
  EXPECT_TRUE(saisie->text().isEmpty());
  // Enter on the emptied input keeps saying why.
  QTest::keyClick(saisie, Qt::Key_Return);
  EXPECT_EQ(d->erreur(), "Code incorrect.");
  capturerInscription(d, "code_refuse");

  // The resend waits for its countdown, a second at a time, then the server sends a new code.
  ASSERT_EQ(d->secondesRestantes(), 3);
  // Each pass checks that the button is still disabled, then moves one second: 3 becomes 2, 1 and
  // finally 0, and only then may the button be enabled.
  for (int s = 2; s >= 0; --s) {
    EXPECT_FALSE(renvoi->isEnabled());
    avancerHorloge(horloge::delaiMs(1000));
    EXPECT_EQ(d->secondesRestantes(), s);
  }
  EXPECT_TRUE(renvoi->isEnabled());
  EXPECT_EQ(renvoi->text(), "Renvoyer le code");
  // The countdown ran on shortened seconds, so the clock has moved less than the server's 3 second
  // wait. These 4000 ms, not shortened, carry it past that limit; without them the resend could be
  // refused as too early.
  horloge::avancer(4000);
  QTest::mouseClick(renvoi, Qt::LeftButton);
  // Waits for the restarted countdown as well as the end of the request, so the pending code is
  // read only once the resend has replaced it.
  ASSERT_TRUE(attendreQue([&] { return !d->occupe() && d->secondesRestantes() > 0; }));
  const QString nouveau = inscription_essai::codeEnAttente(serveurEssai(), "code@exemple.cd").value_or("");
  EXPECT_TRUE(d->erreur().isEmpty());

  // Pasted with spaces: the six digits are verified and the user is signed in.
  QApplication::clipboard()->setText(
      QStringLiteral("Votre code : %1 %2").arg(nouveau.left(3), nouveau.mid(3)));
  // For a code 482913 the clipboard holds "Votre code : 482 913": the paste must pick the digits
  // out of the sentence, join them and verify without another click.
  QTest::mouseClick(d->findChild<QToolButton*>("collerCode"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return pageCourante() == "HomeScreen"; }, kDelaiAccueilMs));
  EXPECT_EQ(pref("email"), "code@exemple.cd");
  const auto otp = serveurEssai().requetesRecues("/meruva/mob/api_inscription_otp.php");
  // The wrong code, the resend and the pasted code make three requests; the five-digit attempt
  // adds none.
  ASSERT_EQ(otp.size(), 3);
  EXPECT_EQ(otp.last().champ("code"), nouveau);
  EXPECT_EQ(otp.last().champ("action"), "verifier");
  const Rows lignes = DatabaseService::instance().query("login", {{}, "email = ?", {"code@exemple.cd"}});
  ASSERT_EQ(lignes.size(), 1);

  // The code reached the address: no "Confirmer votre adresse email" now, nor at the next sign-in.
  EXPECT_EQ(PreferencesStore::instance().getBool("email_verifie"), std::optional<bool>(true));
  // Asks the server itself, because the local preference alone would not show that the account is
  // confirmed there too.
  ReponseServeur statut = attendre(ServeurClient::instance().postFormulaire(
      "/meruva/mob/api_email_verification.php",
      {{"action", "status"}, {"username", "code@exemple.cd"}, {"idm", pref("idm")}}, 5000));
  ASSERT_TRUE(statut.lireJson());
  EXPECT_EQ(statut.json.value("status").toString(), "success");
  EXPECT_TRUE(EmailVerificationService::estVerifie(statut.json.value("verifie")));
}

// The dialog's countdown and the server's wait are made to disagree, then the user gives up.
TEST_F(InscriptionEcran, RenvoiTropTotEtAnnulation) {
  inscription_essai::exigerCode(serveurEssai(), true, 30);
  auto* ecran = ouvrir(false);
  remplir("annule@exemple.cd");
  enregistrer();
  ASSERT_TRUE(attendreQue(
      [] { return CodeInscriptionDialog::ouvert() && CodeInscriptionDialog::ouvert()->isVisible(); }));
  auto* d = CodeInscriptionDialog::ouvert();
  // The dialog's own countdown ends but the server still says to wait.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Thirty shortened seconds empty the displayed countdown but move the clock by only about 3 s of
  // the 30 the server requires.
  for (int s = 0; s < 30; ++s) avancerHorloge(horloge::delaiMs(1000));
  ASSERT_EQ(d->secondesRestantes(), 0);
  QTest::mouseClick(d->findChild<QPushButton*>("renvoyerCode"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return d->erreur() == "Patientez avant de demander un nouveau code."; }));
  // The refusal restarts the countdown from the server's remaining time, hence a value above 20
  // where the dialog had reached 0.
  EXPECT_GT(d->secondesRestantes(), 20);

  // Five digits are not a code: the paste must report it rather than fill the input with part of
  // one.
  QApplication::clipboard()->setText("pas de code 12345");
  QTest::mouseClick(d->findChild<QToolButton*>("collerCode"), Qt::LeftButton);
  EXPECT_EQ(d->erreur(), "Aucun code à 6 chiffres dans le presse-papiers.");

  // Kept as a reference because the last message may come from an earlier screen; cancelling must
  // leave it unchanged.
  const QString avant = BarreMessage::dernier();
  QTest::mouseClick(d->findChild<QPushButton*>("annulerCode"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !ecran->enEnvoi(); }));
  EXPECT_EQ(BarreMessage::dernier(), avant);  // no message
  EXPECT_EQ(pageCourante(), "RegistrationForm");
  // Cancelling signs nobody in, yet the form keeps what was typed so that the user can send it
  // again.
  EXPECT_TRUE(pref("email").isEmpty());
  EXPECT_EQ(w<QLineEdit>("champ_email")->text(), "annule@exemple.cd");
}

// Four failures in a row on one screen that is filled only once, which also proves that the form
// stays filled and usable after each of them.
TEST_F(InscriptionEcran, RefusHttpEtDelaiDepasse) {
  auto* ecran = ouvrir(true);
  remplir();
  serveurEssai().setComportement(
      "/meruva/mob/signup.php",
      {0, 200, R"({"status":"error","message":"<b>Refusé</b> par le serveur"})", "application/json", 1});
  enregistrer();
  ASSERT_TRUE(attendreQue([&] { return !ecran->enEnvoi(); }));
  // The bar itself is needed here, since its text format is checked too: the server's tags must
  // appear as characters, not as bold text.
  auto* barre = BarreMessage::courante(ecran);
  ASSERT_TRUE(barre);
  EXPECT_EQ(barre->text(), "<b>Refusé</b> par le serveur");
  EXPECT_EQ(barre->textFormat(), Qt::PlainText);

  // An HTTP failure has its own wording, distinct from the one for a 200 reply that carries no
  // message.
  serveurEssai().setComportement("/meruva/mob/signup.php", {0, 500, "panne", "text/plain", 1});
  enregistrer();
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Erreur d'inscription"; }));

  // A refusal without a message is a failure, not an empty bar.
  serveurEssai().setComportement("/meruva/mob/signup.php",
                                 {0, 200, R"({"status":"error"})", "application/json", 1});
  enregistrer();
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Inscription non prise en compte"; }));
  ASSERT_TRUE(attendreQue([&] { return w<QWidget>("detailsInscription") != nullptr; }));
  erreurDeTraitementApres4s();
  w<QPushButton>("fermerDetails")->click();
  // Runs the deferred deletions now, so that the closed sheet is gone and the lookup after the
  // next failure can find only a new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(w<QWidget>("detailsInscription"));

  // Silent server: the request ends after its time-out on the failure path.
  serveurEssai().setComportement("/meruva/mob/signup.php", {60000, 0, {}, {}, 1});
  enregistrer();
  EXPECT_TRUE(ecran->enEnvoi());
  // With simulated delays the request would wait forever; the clock is moved by the form's own
  // time-out constant, so the test follows if that value changes.
  ASSERT_TRUE(expirerRequetes(inscription::kDelaiInscriptionMs));
  ASSERT_TRUE(attendreQue([&] { return !ecran->enEnvoi(); }));
  // The previous failure left "Erreur de traitement" in the bar, so this text must come from the
  // time-out.
  EXPECT_EQ(BarreMessage::dernier(), "Inscription non prise en compte");
  auto* feuille = w<QWidget>("detailsInscription");
  ASSERT_TRUE(feuille);
  EXPECT_EQ(feuille->findChild<QLabel*>("detailTelephone")->text(), "Téléphone : 243812345678");
  EXPECT_EQ(feuille->findChild<QLabel*>("detailDevise")->text(), "Devise sélectionnée : USD");
  EXPECT_TRUE(feuille->findChild<QLabel*>("erreurDetails"));  // landscape shows the error
  // Goes through every label of the sheet: the details repeat what was typed, but the password
  // must not be among them.
  for (auto* l : feuille->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains("Secret"));
  capturerInscription(_nav.get(), "paysage_echec");
  capturerInscription(feuille, "paysage_details");
  erreurDeTraitementApres4s();
  EXPECT_TRUE(pref("email").isEmpty());
}

// The legal notice link and the Enter key, which must act only while the form is the page on top.
TEST_F(InscriptionEcran, EntreeEnPaysageEtMentionsLegales) {
  auto* ecran = ouvrir(true);
  QList<QUrl> ouvertes;
  // The opener captures a local list by reference, so it must not outlive the test; TearDown
  // replaces it.
  inscription::setOuvreurUrl([&](const QUrl& u) {
    ouvertes << u;
    return true;
  });
  // The stored host ends with a slash, and the address opened must still have just one before the
  // page name.
  PreferencesStore::instance().setString(inscription::kCleHoteMentions, "https://www.exemple.cd/");
  QTest::mouseClick(w<QLabel>("mentionsLegales"), Qt::LeftButton);
  ASSERT_EQ(ouvertes.size(), 1);
  EXPECT_EQ(ouvertes.first().toString(), "https://www.exemple.cd/mentions_legales_quovane.php");

  remplir();
  // Another page on top: Enter does nothing.
  auto* dessus = new QLineEdit;
  // The filled form stays underneath, so an Enter handled without checking the current page would
  // send a valid request.
  _nav->push(dessus);
  epuiserEvenements();
  QTest::keyClick(dessus, Qt::Key_Return);
  laisserPasserTempsReel(50);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/signup.php").isEmpty());
  _nav->back();
  epuiserEvenements();
  QTest::keyClick(w<QLineEdit>("champ_mdp"), Qt::Key_Enter);  // the keypad's Enter
  ASSERT_TRUE(attendreQue([&] { return pageCourante() == "HomeScreen"; }, kDelaiAccueilMs));
  // One request in all: the Enter pressed on the other page was not kept for later, and this one
  // was not handled twice.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/signup.php").size(), 1);
  Q_UNUSED(ecran);
}

// The longest message (both channels) and an error line keep every wrapped line whole.
TEST_F(InscriptionEcran, DialogueDuCodeSansTexteCoupe) {
  // The dialog is opened directly from a hand-written reply, without a sign-up. Both channels are
  // on to obtain the longest message.
  const QJsonObject r{{"ref", "R1"},
                      {"whatsapp", true},
                      {"telephone_masque", "+24381•••••78"},
                      {"email", true},
                      {"email_masque", "a•••@exemple.cd"}};
  auto tache = CodeInscriptionDialog::ouvrir(_nav.get(), r);
  ASSERT_TRUE(attendreQue([] { return CodeInscriptionDialog::ouvert() != nullptr; }));
  auto* d = CodeInscriptionDialog::ouvert();
  epuiserEvenements();
  // A wrapped label is cut when its height is below what its text needs at its current width.
  // Hidden labels are skipped, so the error line counts only once it is displayed.
  const auto entieres = [d] {
    for (const char* nom : {"messageCode", "erreurCode"}) {
      auto* l = d->findChild<QLabel*>(nom);
      if (l->isVisible()) {
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << nom;
      }
    }
  };
  entieres();
  // Two digits are enough to bring up the error line, after which both labels are measured again
  // in the enlarged dialog.
  QTest::keyClicks(d->findChild<QLineEdit*>("saisieCode"), "48");
  QTest::mouseClick(d->findChild<QPushButton*>("validerCode"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return d->erreur() == "Saisissez le code à 6 chiffres reçu."; }));
  EXPECT_EQ(d->erreur(), "Saisissez le code à 6 chiffres reçu.");
  entieres();
  // Closing the dialog lets its task finish; a cancelled dialog yields no value.
  d->reject();
  EXPECT_FALSE(attendre(std::move(tache)).has_value());
}

// Produces pictures rather than checks: for each theme, the form in both orientations and the
// dialog before and after an error, eight files such as inscription_paysage_sombre.png.
TEST_F(InscriptionEcran, Captures) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES non défini";
  for (bool sombre : {false, true}) {
    // Applied before the screens are created, so that they are built under the theme being
    // captured.
    theme::appliquer(sombre);
    const QString suffixe = sombre ? "_sombre" : "_clair";
    for (bool paysage : {false, true}) {
      ouvrir(paysage);
      remplir();
      capturerInscription(_nav.get(), (paysage ? "paysage" : "portrait") + suffixe);
    }
    QJsonObject r{{"ref", "R1"},
                  {"whatsapp", true},
                  {"telephone_masque", "+24381•••••78"},
                  {"email", true},
                  {"email_masque", "a•••@exemple.cd"},
                  {"delai_renvoi", 42}};
    auto tache = CodeInscriptionDialog::ouvrir(_nav.get(), r);
    ASSERT_TRUE(attendreQue([] { return CodeInscriptionDialog::ouvert() != nullptr; }));
    auto* d = CodeInscriptionDialog::ouvert();
    QTest::keyClicks(d->findChild<QLineEdit*>("saisieCode"), "482");
    capturerInscription(d, "code" + suffixe);
    // Only three digits have been entered, so this click brings up the error line for the second
    // picture.
    QTest::mouseClick(d->findChild<QPushButton*>("validerCode"), Qt::LeftButton);
    epuiserEvenements();
    capturerInscription(d, "code_erreur" + suffixe);
    // The dialog must be closed before the next theme, whose wait for an open dialog would
    // otherwise be satisfied by this one.
    d->reject();
    EXPECT_FALSE(attendre(std::move(tache)).has_value());
  }
}
