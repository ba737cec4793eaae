/*
 * Tests the rules behind the web pages, then the pages themselves. The first tests feed tables of
 * cases to plain functions that choose a title, turn a status or an engine code into an error, or
 * decide which addresses may open; they need no web engine. The others are compiled with
 * MERUVA_WEBENGINE and load pages from a test server whose address comes from the environment.
 * Loading is asynchronous there, so those tests wait on titles, on a count of finished loads or on
 * the error state before they check anything.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "documents/custom_web_view.h"
#include "documents/erreurs_web.h"
#include "documents/moteur_web.h"
#include "documents/my_in_app_web_view.h"
#include "documents/pages_documents.h"
#include "documents/selecteur_image.h"
#include "outils_documents.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"

namespace {
using pagesWeb::Panne;

TEST(ReglesPagesWeb, TitreAffiche) {
  const struct {
    const char* titre;
    const char* affiche;
  } cas[] = {{"", "Navigation web"},
             {"   ", "Navigation web"},
             {"https://boutique.example/accueil", "Navigation web"},
             {"HTTP://x", "Navigation web"},
             {"www.example.cd", "Navigation web"},
             {"about:blank", "Navigation web"},
             {"data:text/html,x", "Navigation web"},
             {"  Boutique Kivu  ", "Boutique Kivu"},
             {"Le site www.example.cd", "Le site www.example.cd"}};
  for (const auto& c : cas)
    EXPECT_EQ(pagesWeb::titreAffiche(QString::fromUtf8(c.titre)), QString::fromUtf8(c.affiche)) << c.titre;
}

TEST(ReglesPagesWeb, ErreursParStatutEtParPanne) {
  // The boundary lies between 399, which gives no error, and 400, which is in the table below.
  for (int s : {200, 302, 399}) EXPECT_FALSE(pagesWeb::erreurHttp(s).has_value()) << s;
  // 500 and 503 share one text and differ by the number in the title. 418 and 400 have no text of
  // their own: they take the general one and still show their number.
  const struct {
    int status;
    IconeDocument icone;
    const char* titre;
    const char* message;
  } http[] = {
      {503, IconeDocument::serveur, "Erreur serveur (503)",
       "Le serveur a rencontré un problème. Réessayez plus tard."},
      {500, IconeDocument::serveur, "Erreur serveur (500)",
       "Le serveur a rencontré un problème. Réessayez plus tard."},
      {404, IconeDocument::rechercheBarree, "Page introuvable (404)",
       "La page demandée n'existe pas ou plus."},
      {403, IconeDocument::cadenas, "Accès refusé (403)",
       "Vous n'avez pas l'autorisation d'accéder à cette page."},
      {418, IconeDocument::erreur, "Erreur (418)", "La page n'a pas pu être chargée."},
      {400, IconeDocument::erreur, "Erreur (400)", "La page n'a pas pu être chargée."},
  };
  for (const auto& c : http) {
    const auto e = pagesWeb::erreurHttp(c.status);
    // Reading *e from an empty optional is undefined, so the test must stop here when there is no
    // error.
    ASSERT_TRUE(e.has_value()) << c.status;
    EXPECT_EQ(*e, (pagesWeb::ErreurPage{c.icone, QString::fromUtf8(c.titre), QString::fromUtf8(c.message)}));
  }
  // Several codes may lead to one failure, as -7 and -118 do for delai, and a code without a
  // category of its own, here -501, becomes autre.
  const struct {
    int code;
    Panne panne;
    const char* titre;
  } reseau[] = {{-106, Panne::pasDeConnexion, "Pas de connexion Internet"},
                {-7, Panne::delai, "Délai dépassé"},
                {-118, Panne::delai, "Délai dépassé"},
                {-105, Panne::hoteIntrouvable, "Serveur introuvable"},
                {-102, Panne::connexionImpossible, "Connexion impossible"},
                {-501, Panne::autre, "Erreur de chargement"}};
  for (const auto& c : reseau) {
    EXPECT_EQ(pagesWeb::panneDuMoteur(c.code), c.panne) << c.code;
    EXPECT_EQ(pagesWeb::erreurChargement(c.panne, QStringLiteral("x")).titre, QString::fromUtf8(c.titre));
  }
  // For Panne::autre the message is the engine's own detail, trimmed; a blank detail is replaced
  // by a general sentence. hoteIntrouvable has its own sentence and needs no detail.
  EXPECT_EQ(pagesWeb::erreurChargement(Panne::autre, QStringLiteral("  net::ERR_INSECURE  ")).message,
            QStringLiteral("net::ERR_INSECURE"));
  EXPECT_EQ(pagesWeb::erreurChargement(Panne::autre, QStringLiteral(" ")).message,
            QStringLiteral("Une erreur s'est produite."));
  EXPECT_EQ(pagesWeb::erreurChargement(Panne::hoteIntrouvable, {}).message,
            QStringLiteral("Impossible de joindre le serveur. Vérifiez votre connexion."));
}

TEST(ReglesPagesWeb, SeulesLesAdressesWebSOuvrent) {
  QStringList ouvertes;
  // Records the addresses in place of opening them. It returns true whatever it gets, so a false
  // from ouvrir() in the second loop comes from the check made before this call.
  ouvreurLien::setOuverture([&](const QString& a) {
    ouvertes << a;
    return true;
  });
  for (const char* a : {"https://boutique.example/x", " http://127.0.0.1:8080/carte "})
    EXPECT_TRUE(ouvreurLien::ouvrir(QString::fromLatin1(a))) << a;
  for (const char* a :
       {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/y", "meruva:maj", "", "https://"})
    EXPECT_FALSE(ouvreurLien::ouvrir(QString::fromLatin1(a))) << a;
  // The recorded list shows that the refused addresses never reached the opener and that the
  // accepted ones arrive trimmed.
  EXPECT_EQ(ouvertes, (QStringList{QStringLiteral("https://boutique.example/x"),
                                   QStringLiteral("http://127.0.0.1:8080/carte")}));
  // The recorder refers to the local list ouvertes, so it must be taken out before the list goes
  // away.
  ouvreurLien::setOuverture({});
}

#ifdef MERUVA_WEBENGINE
class PagesWeb : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    serveurAdresse = qEnvironmentVariable("MERUVA_SERVEUR");
    enregistrerPagesDocuments();
    // A bare widget is enough for the home button: the test looks at its object name. The name is
    // registered here and removed in TearDown, so it doesn't stay registered for later tests.
    Pages::enregistrer(QStringLiteral("Dashboard"), [](const QVariantMap&) {
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("Dashboard"));
      return w;
    });
    nav.resize(900, 640);
    nav.push(new QWidget);
    nav.show();
  }
  void TearDown() override {
    Pages::retirer(QStringLiteral("Dashboard"));
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  QString page(const QString& chemin) const { return serveurAdresse + chemin; }
  template <typename T>
  T* ouvrir(const QString& nom, const QString& chemin) {
    // Gives nullptr when the page registered under this name is not a T.
    return qobject_cast<T*>(nav.push(nom, {{QStringLiteral("url"), page(chemin)}}));
  }
  Navigateur nav;
  QString serveurAdresse;
};

TEST_F(PagesWeb, TitreErreursParStatutEtImageManquante) {
  auto* v =
      ouvrir<CustomWebView>(QStringLiteral("CustomWebView"), QStringLiteral("/essai/pages/accueil.html"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->titreBarre(), QStringLiteral("Navigation web"));  // before the first title
  ASSERT_TRUE(attendreQue([&] { return v->titreBarre() == QStringLiteral("Boutique Kivu"); }, 30000));
  // The title can arrive while the page is still loading; waiting for full progress keeps a
  // half-drawn page out of the capture.
  ASSERT_TRUE(attendreQue([&] { return v->progression() >= 1; }));
  capturerDocuments(nav, QStringLiteral("custom_web_view"));
  // The order matters. The two cases without an error come after four with one, so they also show
  // that a new load clears the error page. suite.html is last because the check after the loop
  // reads its title.
  const struct {
    const char* chemin;
    const char* titreErreur;  // nullptr: no error page
  } cas[] = {{"/essai/pages/statut/503", "Erreur serveur (503)"},
             {"/essai/pages/statut/404", "Page introuvable (404)"},
             {"/essai/pages/statut/403", "Accès refusé (403)"},
             {"/essai/pages/statut/418", "Erreur (418)"},
             {"/essai/pages/statut/302", nullptr},
             {"/essai/pages/suite.html", nullptr}};
  // Counts finished loads. Each case notes the count before it calls charger() and waits for a
  // higher one, so a load that ended earlier can't satisfy the wait.
  int finis = 0;
  QObject::connect(v->moteur(), &MoteurWeb::chargementTermine, v, [&] { ++finis; });
  for (const auto& c : cas) {
    SCOPED_TRACE(c.chemin);
    const int avant = finis;
    v->moteur()->charger(QUrl(page(QString::fromLatin1(c.chemin))));
    ASSERT_TRUE(attendreQue([&] { return finis > avant; }, 30000));
    // The status can come after the end of the load: an error page for a page without error would show
    // meanwhile.
    laisserPasserTempsReel(200);
    if (c.titreErreur) {
      // The status can reach the view after the end of the load on a busy machine.
      ASSERT_TRUE(attendreQue([&] { return v->enErreur(); }));
      EXPECT_EQ(v->findChild<QLabel*>(QStringLiteral("titreErreurWeb"))->text(),
                QString::fromUtf8(c.titreErreur));
      if (QByteArray(c.chemin).endsWith("503")) {
        for (bool sombre : {false, true}) {
          theme::appliquer(sombre);
          epuiserEvenements();
          capturerDocuments(nav, QStringLiteral("custom_web_view_erreur"));
        }
        // Back to the first theme, so the cases that follow don't run in the dark one.
        theme::appliquer(false);
      }
    } else {
      EXPECT_FALSE(v->enErreur());  // a new load took the error page away; a missing image shows none
    }
  }
  EXPECT_EQ(v->titreBarre(), QStringLiteral("Suite de la boutique"));
}

TEST_F(PagesWeb, RetourParLHistoriquePuisFermeEtAccueilSeul) {
  auto* v =
      ouvrir<CustomWebView>(QStringLiteral("CustomWebView"), QStringLiteral("/essai/pages/accueil.html"));
  ASSERT_TRUE(attendreQue([&] { return v->titreBarre() == QStringLiteral("Boutique Kivu"); }, 30000));
  int finis = 0;
  QObject::connect(v->moteur(), &MoteurWeb::chargementTermine, v, [&] { ++finis; });
  v->moteur()->charger(QUrl(page(QStringLiteral("/essai/pages/sans-titre.html"))));
  // A finished load isn't enough: the first click on the back button goes through the history only
  // if the engine already has a page to return to.
  ASSERT_TRUE(attendreQue([&] { return finis > 0 && v->moteur()->peutReculer(); }, 30000));
  laisserPasserTempsReel(100);  // a title, were the page to give one, would come meanwhile
  EXPECT_EQ(v->titreBarre(), QStringLiteral("Navigation web"));  // its title is its own address
  auto* retour = v->findChild<QToolButton*>(QStringLiteral("retour"));
  // The same button has two effects. With a history it goes back one web page and the view stays
  // current; without one it closes the view, which leaves the navigator at depth 1.
  retour->click();
  ASSERT_TRUE(attendreQue([&] { return v->titreBarre() == QStringLiteral("Boutique Kivu"); }, 30000));
  EXPECT_EQ(nav.courant(), v);
  // Were the history not yet empty, the second click could go back in it again and the view would
  // stay open.
  ASSERT_TRUE(attendreQue([&] { return !v->moteur()->peutReculer(); }));
  retour->click();
  EXPECT_EQ(nav.profondeur(), 1);
  libererPages();

  // One more page under the view makes the depth 3, so the home button's return to 1 can't be
  // mistaken for a single step back.
  nav.push(new QWidget);
  auto* m =
      ouvrir<MyInAppWebView>(QStringLiteral("MyInAppWebView"), QStringLiteral("/essai/pages/accueil.html"));
  ASSERT_EQ(nav.profondeur(), 3);
  m->findChild<QToolButton*>(QStringLiteral("accueilWeb"))->click();
  libererPages();
  EXPECT_EQ(nav.profondeur(), 1);
  // Depth 1 with Dashboard on top means that the home button replaced the whole stack, its first
  // widget included.
  EXPECT_EQ(nav.courant()->objectName(), QStringLiteral("Dashboard"));
}

TEST_F(PagesWeb, MyInAppErreurPuisReessayerRevientALaPremiereAdresse) {
  auto* m =
      ouvrir<MyInAppWebView>(QStringLiteral("MyInAppWebView"), QStringLiteral("/essai/pages/accueil.html"));
  ASSERT_TRUE(attendreQue([&] { return m->moteur()->titre() == QStringLiteral("Boutique Kivu"); }, 30000));
  // HTTP statuses show the server's page.
  m->moteur()->charger(QUrl(page(QStringLiteral("/essai/pages/statut/404"))));
  // The title comes from the body the server sent with its 404. Seeing it, with no error state,
  // shows that this view leaves HTTP errors to the server's page, unlike CustomWebView.
  ASSERT_TRUE(attendreQue([&] { return m->moteur()->titre() == QStringLiteral("Statut 404"); }, 30000));
  EXPECT_FALSE(m->enErreur());
  capturerDocuments(nav, QStringLiteral("my_in_app_web_view"));
  // A server that no longer answers: the single error page.
  m->moteur()->charger(QUrl(QStringLiteral("http://127.0.0.1:9/ferme")));
  ASSERT_TRUE(attendreQue([&] { return m->enErreur(); }, 30000));
  // Events left over from the failed load are run before the second check: none of them may take
  // the error page away.
  epuiserEvenements();
  EXPECT_TRUE(m->enErreur());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("my_in_app_web_view_erreur"));
  }
  m->findChild<QPushButton*>(QStringLiteral("reessayerWeb"))->click();
  // Checked without a wait: the error page must go at the click, before the new load has given a
  // title.
  EXPECT_FALSE(m->enErreur());
  ASSERT_TRUE(attendreQue([&] { return m->moteur()->titre() == QStringLiteral("Boutique Kivu"); }, 30000));
  // Three addresses were loaded, yet nothing lies behind this one: retrying starts again at the
  // first address with an empty history and doesn't add a step to the old one.
  EXPECT_FALSE(m->moteur()->peutReculer());
}
#endif

}  // namespace
