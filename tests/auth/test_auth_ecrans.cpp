/*
 * Opens the portrait and landscape sign-in screens in a Navigateur, drives them with key presses
 * and clicks, and checks focus, suggestions, messages and the requests that reach the test server.
 * A test first prepares shared state (rows in DatabaseService, a page in Pages, the platform in
 * Autorisations), then opens its screen through ouvrirLogin and waits with attendreQue for what
 * happens asynchronously. Success at signing in shows as nav->courant() no longer being the
 * sign-in screen, which is why those tests register "HomeScreen" beforehand and withdraw it at the
 * end.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "auth/login_page.h"
#include "auth_fixture.h"
#include "core/autorisations.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Does nothing unless MERUVA_CAPTURES names a folder, so ordinary runs write no images. With the
// variable set to "caps", the name "login_suggestions" gives caps/login_suggestions.png, the
// folder being created if needed.
void capturerLogin(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  w->grab().save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
}

// The type of the pointer passed as ecran picks the screen: LoginPage for portrait,
// LoginPageWindows for landscape. The size is set before show() so that the first layout already
// has it. The screen is allocated here and handed to push(), and ecran is only a borrowed pointer:
// callers hold on to the returned navigator for as long as they use it.
template <typename Ecran>
std::unique_ptr<Navigateur> ouvrirLogin(QSize taille, Ecran*& ecran) {
  auto nav = std::make_unique<Navigateur>();
  nav->resize(taille);
  ecran = new Ecran;
  nav->push(ecran);
  nav->show();
  epuiserEvenements();
  return nav;
}
}  // namespace

TEST_F(TestAuth, EcransDeConnexionClairEtSombre) {
  for (bool sombre : {false, true}) {
    // Applied before either screen is built, so both are created under the theme being captured.
    theme::appliquer(sombre);
    LoginPage* portrait = nullptr;
    auto n1 = ouvrirLogin(QSize(480, 860), portrait);
    EXPECT_EQ(portrait->findChild<BoutonOccupe*>("boutonConnexion")->libelle(), "Connexion");
    capturerLogin(n1.get(), sombre ? "login_portrait_sombre" : "login_portrait_clair");
    LoginPageWindows* paysage = nullptr;
    auto n2 = ouvrirLogin(QSize(1280, 760), paysage);
    EXPECT_EQ(paysage->findChild<BoutonOccupe*>("boutonConnexion")->libelle(), "Se connecter");
    capturerLogin(n2.get(), sombre ? "login_paysage_sombre" : "login_paysage_clair");
  }
  // The loop ends on the dark theme; this puts the light one back for whatever runs next in the
  // process.
  theme::appliquer(false);
}

TEST_F(TestAuth, SuggestionsEchappentLesJokers) {
  for (const char* e : {"anne@x.cd", "Bob@x.cd", "c_d@y.cd"})
    DatabaseService::instance().insert("login", {{"email", e}});
  LoginPage* ecran = nullptr;
  auto nav = ouvrirLogin(QSize(480, 860), ecran);
  auto* email = ecran->findChild<QLineEdit*>("champEmail");
  struct Cas {
    const char* texte;
    QStringList attendu;
  };
  // The expected lists alternate between filled and empty, so each wait has a real change to see.
  // Two neighbouring cases with the same expectation would let the wait end on the previous
  // result.
  for (const Cas& c : {Cas{"b", {"Bob@x.cd"}}, Cas{"%", {}}, Cas{"_", {"c_d@y.cd"}}, Cas{"", {}}}) {
    email->setText(c.texte);
    // The outcome of the wait is not tested here, because the comparison that follows prints both
    // lists when they differ.
    attendreQue([&] { return ecran->suggestions() == c.attendu; });
    EXPECT_EQ(ecran->suggestions(), c.attendu) << c.texte;
    EXPECT_EQ(ecran->suggestionsAffichees(), !c.attendu.isEmpty()) << c.texte;
  }
  email->setText("anne");
  ASSERT_TRUE(attendreQue([&] { return ecran->suggestionsAffichees(); }));
  capturerLogin(nav.get(), "login_suggestions");
  auto* liste = ecran->findChild<QListWidget*>("listeSuggestions");
  // One address, one row: no large empty panel under it.
  EXPECT_LT(liste->height(), 2 * liste->sizeHintForRow(0) + 2 * liste->frameWidth() + 4);
  // The row must still fit. With a row of 20 pixels and a frame of 1, the two bounds accept
  // heights from 20 to 45.
  EXPECT_GE(liste->height(), liste->sizeHintForRow(0));
  // itemClicked is a signal, emitted directly to stand for a click on the first row.
  liste->itemClicked(liste->item(0));
  EXPECT_EQ(email->text(), "anne@x.cd");
  EXPECT_FALSE(ecran->suggestionsAffichees());
}

// Signing in again from the keyboard: the list of earlier e-mails never takes the Tab; Down enters
// it, Enter takes a line and moves on to the password.
TEST_F(TestAuth, ClavierSeulAvecLesSuggestionsOuvertes) {
  creerUtilisateurEssai("chef@b.cd", "pw");
  DatabaseService::instance().insert("login", {{"email", "chef@b.cd"}});
  DatabaseService::instance().insert("login", {{"email", "chef2@b.cd"}});
  Pages::enregistrer("HomeScreen", [](const QVariantMap&) { return new QWidget; });
  LoginPageWindows* ecran = nullptr;
  auto nav = ouvrirLogin(QSize(1280, 760), ecran);
  auto* email = ecran->findChild<QLineEdit*>("champEmail");
  auto* mdp = ecran->findChild<QLineEdit*>("champMotDePasse");
  auto* liste = ecran->findChild<QListWidget*>("listeSuggestions");
  // Starts again from an empty, focused field and sends one key event per character; returns
  // whether the suggestions appeared in time.
  const auto taper = [&](const QString& texte) {
    email->clear();
    email->setFocus();
    QTest::keyClicks(email, texte);
    return attendreQue([&] { return ecran->suggestionsAffichees(); });
  };
  ASSERT_TRUE(taper("chef"));
  QTest::keyClick(email, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), liste);
  EXPECT_EQ(liste->currentRow(), 0);
  QTest::keyClick(liste, Qt::Key_Up);  // back up to the field
  EXPECT_EQ(QApplication::focusWidget(), email);
  // Entering the list lands on row 0 again, so one more Down reaches row 1.
  QTest::keyClick(email, Qt::Key_Down);
  QTest::keyClick(liste, Qt::Key_Down);
  ASSERT_EQ(liste->currentRow(), 1);
  // Read before Enter, which closes the list; it also spares the test from assuming in which order
  // the two addresses are shown.
  const QString attendu = liste->currentItem()->text();
  QTest::keyClick(liste, Qt::Key_Return);
  EXPECT_EQ(email->text(), attendu);
  EXPECT_FALSE(ecran->suggestionsAffichees());
  EXPECT_EQ(QApplication::focusWidget(), mdp);
  // Enter in the list only picks an address: it must not submit the form as well.
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/signin.php").isEmpty());

  // Typed whole, then Tab: the suggestions close with the field; the password, typed, is what signs in.
  ASSERT_TRUE(taper("chef@b.cd"));
  QTest::keyClick(email, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), mdp);
  EXPECT_FALSE(ecran->suggestionsAffichees());
  QTest::keyClicks(mdp, "pw");
  EXPECT_EQ(mdp->text(), "pw");
  QTest::keyClick(mdp, Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != ecran; }));
  EXPECT_EQ(PreferencesStore::instance().texte("email"), "chef@b.cd");
  Pages::retirer("HomeScreen");
}

TEST_F(TestAuth, EntreeConnecteEnPaysageSaufSousUnDialogue) {
  creerUtilisateurEssai("chef@b.cd", "pw");
  Pages::enregistrer("HomeScreen", [](const QVariantMap&) { return new QWidget; });
  LoginPageWindows* ecran = nullptr;
  auto nav = ouvrirLogin(QSize(1280, 760), ecran);
  ecran->findChild<QLineEdit*>("champEmail")->setText("chef@b.cd");
  auto* mdp = ecran->findChild<QLineEdit*>("champMotDePasse");
  mdp->setText("pw");
  mdp->setFocus();

  // open() shows the dialog as window-modal and returns at once, whereas exec() would hold the
  // test here.
  QDialog dialogue(ecran);
  dialogue.open();
  // Key_Enter with KeypadModifier is the Enter of the numeric keypad, a different key code from
  // the Key_Return used in the keyboard test.
  QTest::keyClick(mdp, Qt::Key_Enter, Qt::KeypadModifier);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/signin.php").isEmpty());
  dialogue.close();

  QTest::keyClick(mdp, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != ecran; }));
  // Exactly one request: the key pressed under the dialog was dropped, not kept for later.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/signin.php").size(), 1);
  EXPECT_EQ(PreferencesStore::instance().texte("email"), "chef@b.cd");
  Pages::retirer("HomeScreen");
}

TEST_F(TestAuth, ChampsVidesNeSontPasEnvoyes) {
  LoginPage* ecran = nullptr;
  auto nav = ouvrirLogin(QSize(480, 860), ecran);
  QTest::mouseClick(ecran->findChild<BoutonOccupe*>("boutonConnexion"), Qt::LeftButton);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/signin.php").isEmpty());
  EXPECT_FALSE(ecran->chargement());
}

namespace {
// Red messages still on screen.
QStringList avisErreurAffiches() {
  QStringList textes;
  // Searches every widget of the application, since the sign-in page is no longer the current one
  // when the messages are read. The cast relies on widgets named "avis" being labels.
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == "avis" && w->property("genre") == "erreur" && w->isVisible())
      textes << static_cast<QLabel*>(w)->text();
  return textes;
}
}  // namespace

TEST_F(TestAuth, LaConnexionJoueLeClicEtMontreSonEchecSansSArreter) {
  creerUtilisateurEssai("chef@b.cd", "pw");
  Pages::enregistrer("HomeScreen", [](const QVariantMap&) { return new QWidget; });
  for (bool echecSon : {false, true}) {
    // Without this, the second pass could find the address stored by the first and prove nothing.
    PreferencesStore::instance().remove("email");
    if (echecSon) _sons->refuser("Son illisible : clic");
    LoginPage* ecran = nullptr;
    auto nav = ouvrirLogin(QSize(480, 860), ecran);
    ecran->findChild<QLineEdit*>("champEmail")->setText("chef@b.cd");
    ecran->findChild<QLineEdit*>("champMotDePasse")->setText("pw");
    QTest::mouseClick(ecran->findChild<BoutonOccupe*>("boutonConnexion"), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([&] { return nav->courant() != ecran; })) << echecSon;
    EXPECT_EQ(PreferencesStore::instance().texte("email"), "chef@b.cd");
    // The list of sounds grows over both passes, so a refused sound still counts as an attempt: 1
    // after the first pass, 2 after the second.
    EXPECT_EQ(_sons->sons().size(), echecSon ? 2 : 1);
    EXPECT_EQ(_sons->sons().last(), sons::kClic);
    EXPECT_EQ(avisErreurAffiches().contains("Erreur son : Son illisible : clic"), echecSon);
  }
  Pages::retirer("HomeScreen");
}

TEST_F(TestAuth, CameraRefuseePourToujoursOuvreLesReglagesAChaqueOuverture) {
  struct Systeme {
    int demandes = 0;
    int reglages = 0;
    bool retenir = false;
  };
  // Shared and captured by value, so the functions handed to setPlateforme keep the counters alive
  // even if they outlast this test's locals.
  auto systeme = std::make_shared<Systeme>();
  PlateformeAutorisations p;
  p.lire = [](Permission) -> QCoro::Task<StatutAutorisation> {
    co_return StatutAutorisation::RefuseeDefinitivement;
  };
  p.demander = [systeme](Permission permission) -> QCoro::Task<StatutAutorisation> {
    EXPECT_EQ(permission, Permission::Camera);
    ++systeme->demandes;
    while (systeme->retenir) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return StatutAutorisation::RefuseeDefinitivement;
  };
  p.ouvrirReglages = [systeme] { ++systeme->reglages; };
  Autorisations::setPlateforme(p);

  // Each new screen must open the settings once more: the count is 1 after the first opening and 2
  // after the second, so an earlier refusal does not silence the next.
  for (int fois = 1; fois <= 2; ++fois) {
    LoginPage* ecran = nullptr;
    auto nav = ouvrirLogin(QSize(480, 860), ecran);
    ASSERT_TRUE(attendreQue([&] { return systeme->reglages == fois; })) << fois;
    EXPECT_FALSE(ecran->demandeCameraEnCours());
  }
  // One request at a time from the screen.
  systeme->retenir = true;
  LoginPage* ecran = nullptr;
  auto nav = ouvrirLogin(QSize(480, 860), ecran);
  ASSERT_TRUE(attendreQue([&] { return systeme->demandes == 3; }));
  EXPECT_TRUE(ecran->demandeCameraEnCours());
  // Called while the third request is still held; the count staying at 3 shows that the second
  // call was ignored.
  ecran->_requestCameraPermission();
  epuiserEvenements();
  EXPECT_EQ(systeme->demandes, 3);
  systeme->retenir = false;
  ASSERT_TRUE(attendreQue([&] { return !ecran->demandeCameraEnCours(); }));
  EXPECT_EQ(systeme->reglages, 3);
  // The landscape screen does not ask.
  LoginPageWindows* paysage = nullptr;
  auto n2 = ouvrirLogin(QSize(1280, 760), paysage);
  epuiserEvenements();
  EXPECT_EQ(systeme->demandes, 3);
}
