/*
 * Drives the start of the application through its root window, from splash or onboarding through
 * the router to a sign-in page or a home. A case puts its preferences in place first, then
 * ouvrirSur makes the window and sets one screen at the bottom of the navigator, and the test
 * checks which page takes its place. The preferences, the page registry and the fixed clock
 * outlive a single window, so cases clear or restore them where the next result depends on it.
 * Sizes matter as much as preferences: the shape of the window picks the sign-in page.
 */
#include <QTest>

#include "app/home_screen.h"
#include "app/my_app.h"
#include "app/onboarding_screen.h"
#include "app/splash_screen.h"
#include "app/vue_marque.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "ecrans_app.h"
#include "ui/fournisseur_theme.h"
#include "ui/navigateur.h"

namespace {
using Parcours = EcransApp;

// The root window with its start-up screen replaced by the given page.
void ouvrirSur(Parcours* t, std::unique_ptr<MyApp>& app, QSize taille, QWidget* page) {
  app = std::make_unique<MyApp>();
  app->resize(taille);
  app->show();
  app->navigateur()->replaceAll(page);
  // Deferred deletions otherwise wait for a later turn of the event loop, so a page dropped
  // through deleteLater would still be alive, timers included, while the test goes on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Parcours, SplashMeneALOnboardingOuAuRouteur) {
  struct Cas {
    std::optional<QString> onboarding;
    QString attendu;
  };
  // Only the exact lower-case "oui" counts as onboarding done: "OUI" and "non" lead to the same
  // page as no value at all.
  for (const Cas& c : {Cas{std::nullopt, QStringLiteral("OnboardingScreen")},
                       Cas{QStringLiteral("non"), QStringLiteral("OnboardingScreen")},
                       Cas{QStringLiteral("OUI"), QStringLiteral("OnboardingScreen")},
                       Cas{QStringLiteral("oui"), QStringLiteral("LoginPageWindows")}}) {
    PreferencesStore::instance().clear();
    if (c.onboarding) PreferencesStore::instance().setString(QStringLiteral("onboarding"), *c.onboarding);
    ouvrirSur(this, _app, {1280, 800}, new SplashScreen);
    EXPECT_TRUE(attendrePage(c.attendu)) << pageCourante().toStdString();
    // A depth of 1 means the splash was replaced, not covered by the next page.
    EXPECT_EQ(nav()->profondeur(), 1);
    // Destroyed here because make_unique builds the next window before the assignment frees the
    // old one: without this, two root windows would overlap.
    _app.reset();
  }
}

TEST_F(Parcours, SplashAfficheLAnneeCourante) {
  // Fixed before the splash is built, so both the year it holds and the author line must come from
  // this clock and not from the machine's.
  horloge::fixer(QDateTime(QDate(2031, 3, 4), QTime(10, 0)));
  SplashScreen s;
  EXPECT_EQ(s.currentYear(), 2031);
  EXPECT_TRUE(VueMarque::ligneAuteur().endsWith(QStringLiteral("2031")));
  horloge::reinitialiser();
  // Outside a navigator the splash stays put, which lets it be photographed.
  for (bool sombre : {false, true}) {
    FournisseurTheme t;
    if (sombre) t.basculerTheme();
    for (QSize taille : {QSize(1280, 800), QSize(600, 900)}) {
      SplashScreen splash;
      splash.resize(taille);
      splash.show();
      epuiserEvenements();
      EXPECT_TRUE(splash.isVisible());
      capturerTelQuel(
          &splash,
          QStringLiteral("app_") + QStringLiteral("splash_%1_%2")
                                       .arg(sombre ? QStringLiteral("sombre") : QStringLiteral("clair"))
                                       .arg(taille.width() > taille.height() ? QStringLiteral("paysage")
                                                                             : QStringLiteral("portrait")),
          30);
    }
    // A second toggle undoes the first, so the dark pass ends on the theme it began with.
    if (sombre) t.basculerTheme();
  }
}

TEST_F(Parcours, RouteurChoisitLaPageSelonConnexionEtForme) {
  // The placeholder shows the arguments the router hands over; an earlier test may have registered
  // the parents' real page.
  Pages::retirer(QStringLiteral("ParentDashboard"));
  struct Cas {
    QSize taille;
    QVariantMap prefs;
    QString attendu;
  };
  const QString email = QStringLiteral("email"), tel = QStringLiteral("parent_tel"),
                jeton = QStringLiteral("parent_token");
  // Portrait gives LoginPage; a square such as 900 x 900 already counts as landscape. An empty
  // e-mail or an empty parent token is the same as none, a parent needs both phone and token, and
  // an e-mail wins over a complete parent session.
  const QList<Cas> cas = {
      {{800, 1000}, {}, QStringLiteral("LoginPage")},
      {{1000, 800}, {}, QStringLiteral("LoginPageWindows")},
      {{900, 900}, {}, QStringLiteral("LoginPageWindows")},
      {{1000, 800}, {{email, QStringLiteral("")}}, QStringLiteral("LoginPageWindows")},
      {{1000, 800}, {{email, QStringLiteral("gerant@boutique.cd")}}, QStringLiteral("Dashboard")},
      {{800, 1000}, {{email, QStringLiteral("gerant@boutique.cd")}}, QStringLiteral("Dashboard")},
      {{1000, 800},
       {{tel, QStringLiteral("243810000000")}, {jeton, QStringLiteral("")}},
       QStringLiteral("LoginPageWindows")},
      {{1000, 800},
       {{tel, QStringLiteral("243810000000")}, {jeton, QStringLiteral("jt")}},
       QStringLiteral("ParentDashboard")},
      {{1000, 800},
       {{email, QStringLiteral("gerant@boutique.cd")},
        {tel, QStringLiteral("243810000000")},
        {jeton, QStringLiteral("jt")}},
       QStringLiteral("Dashboard")},
  };
  for (const Cas& c : cas) {
    PreferencesStore::instance().clear();
    for (auto it = c.prefs.cbegin(); it != c.prefs.cend(); ++it)
      PreferencesStore::instance().setString(it.key(), it.value().toString());
    ouvrirSur(this, _app, c.taille, new HomeScreen);
    // Waits for any departure from the router rather than for the expected page, so a wrong
    // destination is reported by its name below instead of as a timeout.
    ASSERT_TRUE(attendreQue([&] { return pageCourante() != QStringLiteral("HomeScreen"); }))
        << c.attendu.toStdString();
    EXPECT_EQ(pageCourante(), c.attendu) << c.taille.width() << "x" << c.taille.height();
    // Nothing below: going back cannot return to the router or the splash.
    EXPECT_EQ(nav()->profondeur(), 1);
    EXPECT_FALSE(nav()->back());
    if (c.attendu == QStringLiteral("ParentDashboard")) {
      EXPECT_TRUE(texteVisible(nav()->courant(), QStringLiteral("telephone : 243810000000")));
      // The router's read moved the plain token into the protected store.
      EXPECT_NE(PreferencesStore::instance().getString(jeton).value_or(QString()), QStringLiteral("jt"));
    }
    _app.reset();
  }
}

TEST_F(Parcours, RouteurOuvreLaPageEnregistree) {
  Pages::enregistrer(QStringLiteral("Dashboard"), [](const QVariantMap&) {
    auto* w = new QLabel(QStringLiteral("Tableau de bord réel"));
    return w;
  });
  PreferencesStore::instance().setString(QStringLiteral("email"), QStringLiteral("a@b.cd"));
  ouvrirSur(this, _app, {1280, 800}, new HomeScreen);
  EXPECT_TRUE(attendrePage(QStringLiteral("Dashboard")));
  auto* l = qobject_cast<QLabel*>(nav()->courant());
  // Removed before the assertion that can leave the test early, otherwise later tests would find
  // this label registered as the dashboard.
  Pages::retirer(QStringLiteral("Dashboard"));
  ASSERT_NE(l, nullptr);
  // The page name alone does not tell which widget was built; this text proves the registered
  // factory ran.
  EXPECT_EQ(l->text(), QStringLiteral("Tableau de bord réel"));
}

TEST_F(Parcours, OnboardingQuatrePagesPuisCommencer) {
  for (bool sombre : {false, true}) {
    // The light pass ends by storing "oui"; left there, it would fail the dark pass's check that
    // nothing is stored before the last button.
    PreferencesStore::instance().clear();
    ouvrirSur(this, _app, {800, 1000}, new OnboardingScreen);
    epuiserEvenements();
    if (sombre) {
      FournisseurTheme::instance()->basculerTheme();
      ASSERT_TRUE(attendreQue([&] { return animationsArretees(_app.get()); }));  // the fade to the new look
    }
    auto* o = qobject_cast<OnboardingScreen*>(nav()->courant());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nombrePages(), 4);
    const QStringList titres = {QStringLiteral("Toutes vos activités dans une seule application"),
                                QStringLiteral("Fonctionne avec ou sans connexion Internet"),
                                QStringLiteral("Contrôle total de votre activité, même à distance"),
                                QStringLiteral("Sécurité avancée et gestion des utilisateurs")};
    auto* suivant = trouver<QPushButton>(QStringLiteral("onboarding_suivant"));
    auto* commencer = trouver<QPushButton>(QStringLiteral("onboarding_commencer"));
    auto* passer = trouver<QPushButton>(QStringLiteral("onboarding_passer"));
    for (int i = 0; i < 4; ++i) {
      // Read right after the click of the previous turn, before the slide is waited for: the
      // index, title and buttons must change at once, not when the animation ends.
      EXPECT_EQ(o->pageCourante(), i);
      EXPECT_EQ(trouver<QLabel>(QStringLiteral("onboarding_titre_%1").arg(i + 1))->text(), titres[i]);
      const bool derniere = i == 3;
      EXPECT_EQ(commencer->isVisible(), derniere);
      EXPECT_EQ(suivant->isVisible(), !derniere);
      EXPECT_EQ(passer->isVisible(), !derniere);
      ASSERT_TRUE(attendreQue([&] { return animationsArretees(o); }));  // the slide  // the 350 ms slide
      // The current page is the one in view.
      auto* page = trouver(QStringLiteral("onboarding_page_%1").arg(i + 1));
      // Position is measured in the viewport, so a page that is current by index but left
      // off-screen is caught: a left edge below 0 or at 800 fails in this 800-wide window.
      const QPoint dansVue = page->mapTo(trouver(QStringLiteral("onboarding_vue")), QPoint(0, 0));
      EXPECT_GE(dansVue.x(), 0);
      EXPECT_LT(dansVue.x(), 800);
      capturer(QStringLiteral("onboarding_%1_%2")
                   .arg(i + 1)
                   .arg(sombre ? QStringLiteral("sombre") : QStringLiteral("clair")));
      if (!derniere) QTest::mouseClick(suivant, Qt::LeftButton);
    }
    // Paging through all four screens stores nothing; only the closing button does, so someone who
    // quits midway gets onboarding again.
    EXPECT_FALSE(PreferencesStore::instance().getString(QStringLiteral("onboarding")).has_value());
    QTest::mouseClick(commencer, Qt::LeftButton);
    EXPECT_EQ(PreferencesStore::instance().getString(QStringLiteral("onboarding")), QStringLiteral("oui"));
    // Straight to sign-in, portrait here.
    EXPECT_EQ(pageCourante(), QStringLiteral("LoginPage"));
    _app.reset();
  }
}

// Skipping stores the same "oui" as finishing, so the splash will not show onboarding again. The
// landscape window makes the sign-in page the Windows one.
TEST_F(Parcours, PasserSurLaPremierePageMeneALaConnexion) {
  ouvrirSur(this, _app, {1280, 800}, new OnboardingScreen);
  epuiserEvenements();
  QTest::mouseClick(trouver<QPushButton>(QStringLiteral("onboarding_passer")), Qt::LeftButton);
  EXPECT_EQ(PreferencesStore::instance().getString(QStringLiteral("onboarding")), QStringLiteral("oui"));
  EXPECT_EQ(pageCourante(), QStringLiteral("LoginPageWindows"));
  capturer(QStringLiteral("page_provisoire_clair"));
}
}  // namespace
