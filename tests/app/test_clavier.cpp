/*
 * Checks how the screens answer the keyboard and the mouse wheel. A table gives, for each page,
 * dialog or sheet, how to open it, which widget must have the focus first and what Enter visibly
 * does; one loop opens every row twice, for Enter and then for Escape. The other tests cover held
 * keys, the focus after going back, the keypad, and a wheel that must scroll the page without
 * changing the control under it. Widgets are recognised by objectName, and focus settles through
 * the event loop, so keys are sent only after a wait.
 */
#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "app/onboarding_screen.h"
#include "auth/admin_guard.h"
#include "auth/admin_guard_dialog.h"
#include "auth/code_inscription_dialog.h"
#include "auth/credit_sms_sheet.h"
#include "auth/email_verification_dialog.h"
#include "auth/gestion_utilisateurs_screen.h"
#include "auth/login_page.h"
#include "auth/mot_de_passe_oublie_screen.h"
#include "auth/permissions_utilisateur.h"
#include "auth/register_form.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/cachet_recu_screen.h"
#include "impression/ticket_en_attente.h"
#include "impression/ticket_en_attente_rappel.h"
#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/fournisseur_theme.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// "(aucun)" means that nothing has the focus, whereas an empty text means a focused widget without
// a name.
QString nomFocus() {
  QWidget* f = QApplication::focusWidget();
  return f ? f->objectName() : QStringLiteral("(aucun)");
}

// A closed dialog can stay in the list until it is deleted, so visibility is checked as well as
// the name.
QDialog* dialogueOuvert(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == nom) return d;
  return nullptr;
}

// Controls a person operates, without the parts Qt builds inside composite widgets.
QStringList controlesSansNom(const QWidget* ecran) {
  QStringList sansNom;
  for (QWidget* w : ecran->findChildren<QWidget*>()) {
    const QWidget* p = w->parentWidget();
    // The line edit inside a spin box or an editable combo box is Qt's own and has no name to
    // check; the composite itself must have one. Scroll bars are left out here because they are
    // also QAbstractSlider and would count as controls below.
    const bool interne = qobject_cast<const QLineEdit*>(p) || qobject_cast<const QTabBar*>(p) ||
                         qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
                         qobject_cast<QScrollBar*>(w) || w->inherits("QComboBoxPrivateContainer") ||
                         (p && p->inherits("QComboBoxPrivateContainer"));
    const bool controle = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                          qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                          qobject_cast<QAbstractSlider*>(w) || qobject_cast<QTabBar*>(w);
    // Reports the class and, for a button, its text, since a control without a name could not be
    // found from the failure otherwise.
    if (controle && !interne && w->objectName().isEmpty())
      sansNom << QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" ") +
                     (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                        : QString());
  }
  return sansNom;
}

// A wheel as a mouse gives it, through the window: Qt forwards only such events to the parents.
void roulette(QWidget* sous, int crans) {
  // The widget must lie in a window already shown: the event is sent to windowHandle(), which is
  // null until the native window exists.
  const QPoint centre = sous->rect().center();
  // Qt counts 120 for a notch, positive upwards: crans = 1 gives 120 and scrolls up, crans = -2
  // gives -240 and scrolls down.
  QWheelEvent e(QPointF(sous->mapTo(sous->window(), centre)), QPointF(sous->mapToGlobal(centre)), QPoint(),
                QPoint(0, 120 * crans), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // Despite its name, this Qt Test helper can mark any event as coming from the window system, not
  // only key events.
  QSpontaneKeyEvent::setSpontaneous(&e);
  // Delivered as the window system does: sendEvent() would take the mark off.
  qApp->notify(sous->window()->windowHandle(), &e);
  epuiserEvenements();
}

// Turns the dialog's awaitable into a plain task that lancerTache() can start, and drops the
// dialog's result.
QCoro::Task<> ouvrirCodeEssai(QWidget* hote) { co_await CodeInscriptionDialog::ouvrir(hote, {}); }

// A screen of the table: its first focus and what Enter visibly does there.
struct CasClavier {
  const char* nom;
  // Pushes the page, or opens the dialog or sheet over the current page; gives it.
  std::function<QWidget*(Navigateur&)> ouvrir;
  // The objectName that nomFocus() must give. It can be the screen itself, as for
  // OnboardingScreen, when no inner field takes the focus.
  const char* premierFocus;
  // True once Enter has had its effect; empty for a screen without a main action.
  std::function<bool(QWidget*)> entreeFaite;
};

class Clavier : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    theme::appliquer(false);
    PreferencesStore& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), QStringLiteral("7"));
    p.setString(QStringLiteral("role"), QStringLiteral("Admin"));
    p.setString(QStringLiteral("secteur"), QStringLiteral("BOUTIQUE"));
    ticket_en_attente_essais::oublierPropositionFaite();
  }
  void TearDown() override {
    fermerDialogues();
    // The handler set by the table test refers to one of its local variables, so it must not stay
    // in place after that test.
    definirOuvertureReimpression({});
    TestDonnees::TearDown();
  }

  // After reject(), deferred deletions are sent by hand so that no closed dialog lingers into the
  // next opening.
  static void fermerDialogues() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    epuiserEvenements();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Puts a "Base" page underneath, so that Escape on the tested page has somewhere to go back to.
  std::unique_ptr<Navigateur> fenetre(QSize taille = {1100, 760}) {
    auto nav = std::make_unique<Navigateur>();
    nav->resize(taille);
    auto* base = new QWidget;
    base->setObjectName(QStringLiteral("Base"));
    nav->push(base);
    nav->show();
    epuiserEvenements();
    return nav;
  }

  static QWidget* pousser(Navigateur& nav, QWidget* page) {
    nav.push(page);
    return page;
  }
};

TEST_F(Clavier, PremierFocusEntreeEtEchapSurChaqueEcran) {
  QStringList reimpressions;
  // Takes the place of the real reprint and notes the ticket numbers asked for, which the last row
  // of the table compares with "FAC-12".
  definirOuvertureReimpression([&](QWidget*, QString numero, QString, QString) -> QCoro::Task<> {
    reimpressions << numero;
    co_return;
  });
  // The last notice is shared by all the screens, so the predicate ignores the widget it receives.
  // The text is copied into the lambda, which is called long after avisVu() has returned.
  auto avisVu = [](const char* texte) {
    return [t = QString::fromUtf8(texte)](QWidget*) { return Avis::dernier() == t; };
  };
  auto barreVue = [](const char* texte) {
    return [t = QString::fromUtf8(texte)](QWidget*) { return BarreMessage::dernier() == t; };
  };
  // The cast is unchecked, so this fits only the rows that open a sign-up screen: RegistrationForm
  // and RegisterWindows.
  auto erreurNom = [](QWidget* e) {
    return !static_cast<EcranInscription*>(e)->erreurChamp("nom").isEmpty();
  };
  // Waits for the users to load, so that focus and keys are tried on a finished screen.
  auto ecranUtilisateurs = [](Navigateur& nav) {
    auto* u = new GestionUtilisateursScreen;
    nav.push(u);
    attendreQue([u] { return !u->enChargement(); });
    return u;
  };

  // Many rows press Enter on an untouched form, so the expected effect is its first validation
  // message. GestionUtilisateursScreen has no main action: its predicate is empty, and only its
  // focus, names and Escape are tested.
  const CasClavier cas[] = {
      {"LoginPage", [](Navigateur& n) { return pousser(n, new LoginPage); }, "champEmail",
       avisVu("Tous les champs sont requis")},
      {"LoginPageWindows", [](Navigateur& n) { return pousser(n, new LoginPageWindows); }, "champEmail",
       avisVu("Tous les champs sont requis")},
      {"RegistrationForm", [](Navigateur& n) { return pousser(n, new RegistrationForm); }, "champ_nom",
       erreurNom},
      {"RegisterWindows", [](Navigateur& n) { return pousser(n, new RegisterWindows); }, "champ_nom",
       erreurNom},
      {"MotDePasseOublieScreen", [](Navigateur& n) { return pousser(n, new MotDePasseOublieScreen); },
       "mdp_oublie_email", barreVue("Veuillez saisir votre email.")},
      {"OnboardingScreen", [](Navigateur& n) { return pousser(n, new OnboardingScreen); }, "OnboardingScreen",
       [](QWidget* e) { return static_cast<OnboardingScreen*>(e)->pageCourante() == 1; }},
      {"GestionUtilisateursScreen", ecranUtilisateurs, "rechercheUtilisateurs", {}},
      {"CachetRecuScreen", [](Navigateur& n) { return pousser(n, new CachetRecuScreen); },
       "interrupteurCachet",
       [](QWidget* e) {
         auto* m = e->findChild<QLabel*>("texteMessage");
         return m->isVisible() && m->text() == "Cachet désactivé.";
       }},
      {"formulaireUtilisateur",
       [&](Navigateur& n) -> QWidget* {
         static_cast<GestionUtilisateursScreen*>(ecranUtilisateurs(n))->showAddModal();
         return dialogueOuvert("formulaireUtilisateur");
       },
       "champNom", barreVue("Nom et email sont obligatoires")},
      {"feuilleAide",
       [](Navigateur& n) -> QWidget* {
         // Created before the sheet is opened, because the row's final check reads the theme
         // through FournisseurTheme::instance().
         new FournisseurTheme(&n);
         epuiserEvenements();
         auto* login = new LoginPage;
         n.push(login);
         login->findChild<QToolButton*>("boutonAide")->click();
         return dialogueOuvert("feuilleAide");
       },
       "boutonTheme",
       // Closed, and the focused theme button was not pressed by Enter.
       [](QWidget* d) { return (!d || !d->isVisible()) && !FournisseurTheme::instance()->isDarkMode(); }},
      {"email_verification_dialog",
       [](Navigateur& n) {
         auto* d = new EmailVerificationDialog(n.courant(), "");
         d->open();
         return d;
       },
       "email_verification_adresse",
       [](QWidget* d) {
         return static_cast<EmailVerificationDialog*>(d)->message() == "Saisissez une adresse email valide.";
       }},
      {"credit_sms_sheet",
       [](Navigateur& n) -> QWidget* {
         auto* mdp = new MotDePasseOublieScreen;
         n.push(mdp);
         return mdp->openPurchaseSheet("88", "");
       },
       "credit_sms_payeur",
       [](QWidget* f) {
         return static_cast<CreditSmsSheet*>(f)->status() == "Veuillez saisir votre numéro.";
       }},
      {"dialogueAdminGuard",
       [](Navigateur& n) {
         auto* d = new DialogueAdminGuard(
             n.courant(), "", [](const QString& s) { return AdminGuard::_correspond(s, "secret", ""); });
         // The dialog is deleted once closed, so the row's predicate has to accept a null widget
         // as well as a hidden one.
         d->setAttribute(Qt::WA_DeleteOnClose);
         d->open();
         return d;
       },
       "champMdpAdmin", [](QWidget* d) { return !d || !d->isVisible(); }},
      {"CodeInscriptionDialog",
       [](Navigateur& n) -> QWidget* {
         // The task ends only when the dialog is answered, so it is started without waiting for
         // it, and the test waits for the dialog to appear instead.
         lancerTache(ouvrirCodeEssai(n.courant()), "code");
         attendreQue([] { return CodeInscriptionDialog::ouvert() != nullptr; });
         return CodeInscriptionDialog::ouvert();
       },
       "saisieCode",
       [](QWidget* d) {
         return static_cast<CodeInscriptionDialog*>(d)->erreur() == "Saisissez le code à 6 chiffres reçu.";
       }},
      {"dialogueTicketNonImprime",
       [](Navigateur& n) -> QWidget* {
         // SetUp clears this memory too, but the loop opens the row twice within one test, and the
         // offer must come up both times.
         ticket_en_attente_essais::oublierPropositionFaite();
         // The ticket is stored for firm "7", the idm that SetUp put in the preferences.
         attendre(poserTicketEnAttente("7", "FAC-12", "", "2024-05-10 09:00"));
         lancerTache(proposerTicketEnAttente(n.courant()), "ticket");
         attendreQue([] { return dialogueOuvert("dialogueTicketNonImprime") != nullptr; });
         return dialogueOuvert("dialogueTicketNonImprime");
       },
       "ticketReimprimer", [&](QWidget*) { return reimpressions == QStringList{"FAC-12"}; }},
  };

  for (const CasClavier& c : cas) {
    SCOPED_TRACE(c.nom);
    auto nav = fenetre();
    // Enter or Escape may delete the screen; a QPointer then becomes null, which the predicates
    // and the Escape check test for.
    QPointer<QWidget> ecran = c.ouvrir(*nav);
    ASSERT_TRUE(ecran);
    // Tells a page of the stack from a dialog or sheet above it. It is worked out now because
    // Enter may close the screen or change the page.
    const bool page =
        nav->isAncestorOf(ecran) && Navigateur::de(ecran) == nav.get() && nav->courant() == ecran;
    const int profondeur = nav->profondeur();
    EXPECT_TRUE(attendreQue([&] { return nomFocus() == c.premierFocus; })) << nomFocus().toStdString();
    EXPECT_EQ(controlesSansNom(ecran), QStringList());

    if (c.entreeFaite) {
      // Neutral texts replace the last notice and the last bar message, so that one left by the
      // previous row cannot pass for this row's: LoginPage and LoginPageWindows expect the very
      // same text.
      Avis::info("—", 1);
      BarreMessage::montrer(nav.get(), "—", 1);
      // Without a focused widget the key goes to the screen itself, so a focus failure already
      // reported above does not turn into a crash.
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ecran.data(),
                      Qt::Key_Return);
      EXPECT_TRUE(attendreQue([&] { return c.entreeFaite(ecran); }));
    }
    // Dialogs are closed before the window under them is destroyed. The screen is then built anew,
    // so that Escape meets it untouched by Enter.
    fermerDialogues();
    nav.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A second opening: Escape goes back, or closes the dialog over the page that stays.
    nav = fenetre();
    ecran = c.ouvrir(*nav);
    if (!attendreQue([&] { return nomFocus() == c.premierFocus; })) {
      // Reports the row and moves on to the next one: without the right focus, the key would go to
      // another widget or to none.
      ADD_FAILURE() << "focus : " << nomFocus().toStdString();
      fermerDialogues();
      continue;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(attendreQue([&] { return !ecran || !ecran->isVisible(); }));
    // A page gives back one level and a dialog none: LoginPage over "Base" goes from 2 to 1, while
    // the e-mail dialog over "Base" stays at 1.
    EXPECT_EQ(nav->profondeur(), page ? profondeur - 1 : profondeur);
    fermerDialogues();
  }
}

TEST_F(Clavier, BoutonAuFocusToucheMaintenueEtRetourAuPremierChamp) {
  auto nav = fenetre();
  auto* login = new LoginPage;
  nav->push(login);
  ASSERT_TRUE(attendreQue([] { return nomFocus() == "champEmail"; }));

  // Held down, neither key acts.
  auto maintenue = [](Qt::Key k) {
    // The last argument marks the press as an automatic repeat, as a held key sends it;
    // QTest::keyClick() would send a fresh press.
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &e);
    epuiserEvenements();
  };
  Avis::info("—", 1);
  maintenue(Qt::Key_Return);
  maintenue(Qt::Key_Escape);
  // The dash is still the last notice, so the held Enter did not submit the empty form, and the
  // held Escape left the page in place.
  EXPECT_EQ(Avis::dernier(), "—");
  EXPECT_EQ(nav->courant(), login);

  // On a page, Enter presses the button that has the focus rather than the main action.
  login->findChild<QPushButton*>("boutonCreerCompte")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(nav->courant()->objectName(), "RegistrationForm");
  // The notice is still the dash: Enter pressed the button and did not also try to log in.
  EXPECT_EQ(Avis::dernier(), "—");

  // Back on the page, the focus is on its first field again.
  nav->back();
  EXPECT_TRUE(attendreQue([] { return nomFocus() == "champEmail"; })) << nomFocus().toStdString();

  // Enter on the keypad counts as Enter.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis");
}

TEST_F(Clavier, LaMoletteFaitDefilerLaPageMemeSurLeControleQuiALeFocus) {
  // A scrolling page holding each kind of control the wheel can change.
  QScrollArea zone;
  zone.resize(320, 240);
  auto* contenu = new QWidget;
  auto* col = new QVBoxLayout(contenu);
  auto* champ = new QLineEdit;
  auto* liste = new QComboBox;
  liste->addItems({"USD", "FCFA", "CDF"});
  // Each control starts away from its limits, with index 1 of 0 to 2, value 5 and position 50 of 0
  // to 100, so a change in either direction would show.
  liste->setCurrentIndex(1);
  auto* nombre = new QSpinBox;
  nombre->setValue(5);
  auto* curseur = new QSlider(Qt::Horizontal);
  curseur->setRange(0, 100);
  curseur->setValue(50);
  col->addWidget(champ);
  // The four gaps of 400 add up to 1600 pixels in a view 240 high, so there is room to scroll
  // around each control.
  col->addSpacing(400);
  for (QWidget* w :
       {static_cast<QWidget*>(liste), static_cast<QWidget*>(nombre), static_cast<QWidget*>(curseur)}) {
    col->addWidget(w);
    col->addSpacing(400);
  }
  zone.setWidget(contenu);
  zone.show();
  epuiserEvenements();

  struct Cas {
    const char* nom;
    QWidget* controle;
    std::function<int()> valeur;
  };
  const Cas cas[] = {{"liste", liste, [&] { return liste->currentIndex(); }},
                     {"nombre", nombre, [&] { return nombre->value(); }},
                     {"curseur", curseur, [&] { return curseur->value(); }}};
  QScrollBar* barre = zone.verticalScrollBar();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    zone.ensureWidgetVisible(c.controle, 0, 60);
    // The focus is put elsewhere first, to try the wheel over a control that does not have it.
    champ->setFocus();
    epuiserEvenements();
    // The first control lies more than 400 pixels down, so the bar has already left 0 and a notch
    // upwards has room to lower its value.
    const int avant = c.valeur(), defilement = barre->value();
    roulette(c.controle, 1);
    EXPECT_EQ(c.valeur(), avant);
    EXPECT_LT(barre->value(), defilement);  // the page moved instead
    // Passing the wheel over a control must not give it the focus either.
    EXPECT_FALSE(c.controle->hasFocus());

    // Focused and brought under the pointer by the scrolling: still the page's wheel.
    zone.ensureWidgetVisible(c.controle, 0, 60);
    c.controle->setFocus();
    epuiserEvenements();
    const int defilementFocus = barre->value();
    roulette(c.controle, 1);
    EXPECT_EQ(c.valeur(), avant);
    EXPECT_LT(barre->value(), defilementFocus);
  }

  // Where nothing scrolls, the focused control alone changes by wheel.
  QWidget fixe;
  auto* colFixe = new QVBoxLayout(&fixe);
  auto* autre = new QLineEdit;
  auto* devises = new QComboBox;
  devises->addItems({"USD", "FCFA", "CDF"});
  devises->setCurrentIndex(1);
  colFixe->addWidget(autre);
  colFixe->addWidget(devises);
  fixe.show();
  autre->setFocus();
  epuiserEvenements();
  // The pointer is over the list but the focus is on the line edit, so the notch must change
  // nothing.
  roulette(devises, 1);
  EXPECT_EQ(devises->currentIndex(), 1);
  devises->setFocus();
  epuiserEvenements();
  // Now that the list has the focus, one notch up selects the entry before: from "FCFA" at index 1
  // to "USD" at index 0.
  roulette(devises, 1);
  EXPECT_EQ(devises->currentIndex(), 0);

  // The sign-up form: the wheel over "Devise" scrolls the form and keeps the currency.
  auto nav = fenetre({480, 520});
  auto* inscription = new RegistrationForm;
  nav->push(inscription);
  auto* devise = inscription->findChild<QComboBox*>("champ_devise");
  auto* defile = inscription->findChild<QScrollArea*>("defilementInscription");
  defile->ensureWidgetVisible(devise, 0, 120);
  // From index 0, a downward wheel would move a list that reacts to another entry; an upward one
  // would leave it at 0 and prove nothing.
  devise->setCurrentIndex(0);
  epuiserEvenements();
  const int position = defile->verticalScrollBar()->value();
  roulette(devise, -2);  // downwards
  EXPECT_EQ(devise->currentIndex(), 0);
  EXPECT_NE(defile->verticalScrollBar()->value(), position);

  // The focused "Secteur" under the pointer: each notch scrolls the form, the sector stays.
  auto* secteur = inscription->findChild<QComboBox*>("champ_secteur");
  ASSERT_NE(secteur, nullptr);
  defile->ensureWidgetVisible(secteur, 0, 120);
  secteur->setFocus();
  secteur->setCurrentIndex(2);
  epuiserEvenements();
  const QString choisi = secteur->currentText();
  for (int i = 0; i < 3; ++i) {
    const int avant = defile->verticalScrollBar()->value();
    roulette(secteur, -1);
    EXPECT_EQ(secteur->currentText(), choisi);
    // Once the form is at its bottom the bar cannot go further, so growth is expected only while
    // room is left. The sector must stay the same in either case.
    if (avant < defile->verticalScrollBar()->maximum()) {
      EXPECT_GT(defile->verticalScrollBar()->value(), avant);
    }
  }
}
}  // namespace
