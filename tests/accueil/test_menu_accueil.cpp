/*
 * Tests the dashboard menu at two levels: as a list of entries computed from ReglagesDashboard,
 * and as a popup opened on a Dashboard page inside a Navigateur. The list tests need no window and
 * compare keys, labels and page names. The MenuEcran tests register stub pages under the names the
 * menu asks for, choose an entry, look at the page nav then shows and go back to the dashboard for
 * the next one. The page registry and the theme outlive a test, so TearDown puts them back.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QWheelEvent>

#include "accueil/dashboard.h"
#include "accueil/dashboard_entry_hook.h"
#include "accueil/menu_dashboard.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "guide/liens_meruva.h"
#include "guide/menu_decrit.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "sync/auto_sync_service.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// Keeps the menu's order and its duplicates: the first test compares a whole ordered list, and
// later counts a key that is present twice.
QStringList clesMenu(const ReglagesDashboard& r) {
  QStringList c;
  for (const auto& e : menuDashboard::entrees(r)) c << e.cle;
  return c;
}

// Fields not set here keep their defaults; a test that needs an option writes "oui" into the field
// afterwards.
ReglagesDashboard reglagesMenu(const char* role, const char* secteur) {
  ReglagesDashboard r;
  r.role = QString::fromUtf8(role);
  r.secteur = QString::fromUtf8(secteur);
  r.idm = QStringLiteral("M1");
  return r;
}

TEST(MenuAccueil, BlocsSelonRoleSecteurEtReglages) {
  // A boutique user without rights: the unconditioned entries, in order.
  EXPECT_EQ(clesMenu(reglagesMenu("role", "BOUTIQUE")),
            (QStringList{"DonneesSupprimees", "RuptureStock", "ProduitsPerimes", "Telecharger",
                         "Biens en location", "Fournisseurs", "Bon des Commandes", "Facture Pro Forma",
                         "Dépenses", "Actualiser", "Actualiser1", "Bureau Change", "Comptes de Trésorerie",
                         "Entrées Caisse", "Solde Caisse", "Fichiers Sauvegardés", "Profil", "Annonces"}));

  // This row differs from the plain Admin one by its idm alone, and that is enough to bring
  // SaasNotifications in.
  ReglagesDashboard editeur = reglagesMenu("Admin", "BOUTIQUE");
  editeur.idm = QStringLiteral("804426158");
  ReglagesDashboard ecoleSansBoutique = reglagesMenu("Admin", "ECOLE");
  ReglagesDashboard ecoleBoutique = reglagesMenu("Admin", "UNIVERSITE");
  ecoleBoutique.ecoleCommerce = QStringLiteral("oui");
  ecoleBoutique.caissier = QStringLiteral("oui");
  ecoleBoutique.ajouterProduit = QStringLiteral("oui");
  ReglagesDashboard reglages = reglagesMenu("User", "BOUTIQUE");
  reglages.scillageBois = QStringLiteral("oui");
  reglages.serviceAbonnement = QStringLiteral("oui");
  reglages.colonneEmplacement = QStringLiteral("oui");
  reglages.caissier = QStringLiteral("oui");
  // Each row lists only the keys that matter to it, so a key in neither list is not checked. The
  // three spellings of the role are deliberate rows: "admin" and "ADMIN" get Succursales but not
  // Travailleurs, while "Admin" gets both, so one condition ignores case and the other does not.
  const struct {
    ReglagesDashboard r;
    QStringList presentes;
    QStringList absentes;
  } cas[] = {
      {reglagesMenu("admin", "BOUTIQUE"),
       {"Transactions Mobile Money", "Succursales"},
       {"Travailleurs", "SaasNotifications"}},
      {reglagesMenu("ADMIN", "BOUTIQUE"), {"Transactions Mobile Money", "Succursales"}, {"Travailleurs"}},
      {reglagesMenu("Admin", "BOUTIQUE"), {"Travailleurs", "Succursales"}, {"SaasNotifications"}},
      {editeur, {"SaasNotifications", "Travailleurs"}, {}},
      {ecoleSansBoutique,
       {"CommuniquesEcole", "ChercherApprenant"},
       {"RuptureStock", "ProduitsPerimes", "Catégories", "Produits", "Stock", "Bénéfices",
        "Biens en location", "Bon des Commandes", "Facture Pro Forma", "Bureau Change"}},
      {ecoleBoutique, {"Catégories", "Bénéfices", "RuptureStock", "Bureau Change"}, {}},
      {reglages, {"palletes", "abonnementService", "EmplacementProduit", "Ventes"}, {"Produits", "Stock"}},
      {reglagesMenu("User", "HOPITAL"),
       {"Consulations", "Chambres", "Lits", "Personnels", "Litiges", "Administration des soins"},
       {"Tables"}},
  };
  for (const auto& c : cas) {
    const QStringList cles = clesMenu(c.r);
    for (const QString& k : c.presentes)
      EXPECT_TRUE(cles.contains(k)) << c.r.role.toStdString() << " " << k.toStdString();
    for (const QString& k : c.absentes)
      EXPECT_FALSE(cles.contains(k)) << c.r.role.toStdString() << " " << k.toStdString();
  }
  // With the shop on, a school cashier finds the products in two blocks; the university wording.
  EXPECT_EQ(clesMenu(ecoleBoutique).count(QStringLiteral("Produits")), 2);
  // Labels are compared apart from keys because the wording follows the sector while the key stays
  // the same: UNIVERSITE must say "Étudiant" under the key ChercherApprenant.
  QStringList labels;
  for (const auto& e : menuDashboard::entrees(ecoleBoutique)) labels << e.label;
  EXPECT_TRUE(labels.contains(QStringLiteral("Chercher un Étudiant")));
}

// The key "Serveurs" serves both sectors; the sector decides its label and its page. A hair salon
// therefore finds "Coiffeurs" and CoiffeursScreen under it, and code that looks entries up by key
// must pass the sector to pagePour as well.
TEST(MenuAccueil, SalonEtRestaurantEtPagesOuvertes) {
  const struct {
    const char* secteur;
    const char* label;
    const char* page;
  } cas[] = {{"SALON DE COIFFURE MIXTE", "Coiffeurs", "CoiffeursScreen"},
             {"RESTAURANT", "Serveurs", "ServeursScreen"}};
  for (const auto& c : cas) {
    const auto e = menuDashboard::entrees(reglagesMenu("User", c.secteur));
    const auto it =
        std::find_if(e.begin(), e.end(), [](const auto& x) { return x.cle == QStringLiteral("Serveurs"); });
    ASSERT_NE(it, e.end());
    EXPECT_EQ(it->label, QString::fromUtf8(c.label));
    EXPECT_EQ(menuDashboard::pagePour(QStringLiteral("Serveurs"), QString::fromUtf8(c.secteur)),
              QString::fromUtf8(c.page));
  }
  EXPECT_EQ(menuDashboard::pagePour(QStringLiteral("Chambres"), {}), QStringLiteral("CategoriesScreen"));
  EXPECT_EQ(menuDashboard::pagePour(QStringLiteral("Catégories"), {}), QStringLiteral("CategoriesScreen"));
  // An empty name means that the entry opens no page; the pointer test below relies on this to
  // tell apart the entries that act in place.
  EXPECT_EQ(menuDashboard::pagePour(QStringLiteral("BasculerTheme"), {}), QString());
}

// Shows a Dashboard as the first page of a real Navigateur, with stubs for the pages its menu
// opens. A stub takes its page name as objectName, which is how tests recognise the current page,
// and notes its opening in ouvertures and its arguments in derniersArgs.
class MenuEcran : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    attendre(DatabaseService::instance().database())
        ->execute(
            QStringLiteral("INSERT INTO categories (categorie, idm, status) VALUES ('Boissons', 'M1', '0')"));
    // Six steps that do nothing replace the hook's own, and they are set before the push below
    // creates the Dashboard.
    DashboardEntryHook::setEtapes(
        {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
    Pages::enregistrer(QStringLiteral("Dashboard"), [](const QVariantMap&) { return new Dashboard; });
    for (const char* nom : kPages)
      Pages::enregistrer(QString::fromLatin1(nom), [this, nom](const QVariantMap& a) {
        ouvertures << QString::fromLatin1(nom);
        derniersArgs = a;
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(nom));
        return w;
      });
    // Written before the push, so the Dashboard finds them when it is created. The tests count on
    // these values: Admin for the analytics panel, the salon sector for CoiffeursScreen, and M1,
    // S1 and the email for the arguments of GererCommandesPage.
    reglerPreferences({"idm=M1", "idsuc=S1", "email=awa@exemple.cd", "nomsuccursale=Goma Centre",
                       "role=Admin", "secteur=SALON DE COIFFURE MIXTE", "scillage_bois=oui"});
    nav.resize(1000, 700);
    nav.show();
    d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
    // The first figures must have arrived before a test starts, or their loading would still be
    // under way while the test counts refreshes.
    attendreQue([&] { return !d->chiffresEnAttente(); });
  }
  void TearDown() override {
    DashboardEntryHook::setEtapes({});
    Pages::retirer(QStringLiteral("Dashboard"));
    for (const char* nom : kPages) Pages::retirer(QString::fromLatin1(nom));
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  // Finds the action and its row by the names "menu_" and "ligne_" followed by the key, then
  // clicks the row once the popup is visible. The pending events are run before returning, so
  // callers can look at the result straight away. A failed ASSERT leaves only this function: the
  // calling test goes on to its next expectation.
  void choisir(const QString& cle) {
    QMenu* m = d->ouvrirMenu();
    auto* a = m->findChild<QAction*>(QStringLiteral("menu_") + cle);
    ASSERT_NE(a, nullptr) << cle.toStdString();
    // A click on the entry, as the user does.
    QWidget* ligne = m->findChild<QWidget*>(QStringLiteral("ligne_") + cle);
    ASSERT_TRUE(attendreQue([&] { return ligne->isVisible(); }));
    QTest::mouseClick(ligne, Qt::LeftButton);
    epuiserEvenements();
  }
  // Both login pages are listed since sign-out may lead to either; the tests only check that the
  // name starts with "LoginPage".
  static constexpr const char* kPages[] = {
      "SyncStatsScreen",   "CoiffeursScreen",        "GererCommandesPage", "LoginPage",
      "LoginPageWindows",  "SuccursalesStatusModal", "MyInAppWebView",     "GuideMeruva",
      "NotreEquipeScreen", "DemandeAssistanceScreen"};
  Navigateur nav;
  // Points to the page created in SetUp and is not updated when nav replaces that page; a test
  // that does so must use the pointer returned by replace.
  Dashboard* d = nullptr;
  QStringList ouvertures;
  // Holds the arguments of the latest opening only, so they are read before another page opens.
  QVariantMap derniersArgs;
};

TEST_F(MenuEcran, EnteteCommunsEtCaptures) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QMenu* m = d->ouvrirMenu();
    ASSERT_TRUE(attendreQue([&] { return m->isVisible(); }));
    EXPECT_EQ(m->findChild<QLabel*>(QStringLiteral("secteurMenu"))->text(),
              QStringLiteral("SALON DE COIFFURE MIXTE"));
    QStringList fin;
    const auto actions = m->actions();
    // The last six actions are the common entries, the same for each sector. The first of them
    // names the mode the switch leads to, not the current one: with sombre true it reads "Passer
    // en mode clair".
    for (int i = actions.size() - 6; i < actions.size(); ++i) fin << actions[i]->text();
    EXPECT_EQ(fin, (QStringList{sombre ? "Passer en mode clair" : "Passer en mode sombre",
                                "Boutique du Groupe Vorsa", "Guide sur l'utilisation",
                                "Contacter l'assistance", "Notre équipe", "Déconnexion"}));
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    // Pictures are written only when MERUVA_CAPTURES names a folder. The popup is a window of its
    // own and is missing from nav.grab(), so it is painted over at its screen position minus that
    // of nav. The QPainter is a temporary that ends with its statement, hence before the image is
    // saved.
    if (!dossier.isEmpty()) {
      QDir().mkpath(dossier);
      QPixmap image = nav.grab();
      QPainter(&image).drawPixmap(m->geometry().topLeft() - nav.mapToGlobal(QPoint(0, 0)), m->grab());
      image.save(dossier + QStringLiteral("/accueil_menu") +
                 (sombre ? QStringLiteral("_sombre") : QStringLiteral("_clair")) + QStringLiteral(".png"));
    }
    m->close();
    epuiserEvenements();
  }
  // The switch toggles the theme by its own tap.
  theme::appliquer(false);
  choisir(QStringLiteral("BasculerTheme"));
  EXPECT_TRUE(theme::estSombre());
  // A depth of 1 shows that the dashboard is still the only page: the switch acted without opening
  // anything.
  EXPECT_EQ(nav.profondeur(), 1);
}

// The user's way to every entry: the ⋮ button, the wheel until the entry is in sight, the pointer over
// it, a click where the pointer is. The entry under the pointer stays there and is the one that acts.
TEST_F(MenuEcran, ChaqueEntreeSousLePointeurOuvreSonEcran) {
  // Must match the secteur preference of SetUp, as the expected pages are worked out from it while
  // the menu uses the preference.
  const QString secteur = QStringLiteral("SALON DE COIFFURE MIXTE");
  auto* bouton = d->findChild<QToolButton*>(QStringLiteral("menuDashboard"));
  const auto ouvrir = [&]() -> QMenu* {
    QTest::mouseMove(bouton);  // the pointer comes from the button
    QTest::mouseClick(bouton, Qt::LeftButton);
    QMenu* m = nullptr;
    attendreQue([&] {
      m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return m && m->isVisible();
    });
    return m;
  };
  QStringList cles;
  {
    QMenu* m = ouvrir();
    ASSERT_NE(m, nullptr);
    // The action's data holds the bare key. Actions whose name lacks the "menu_" prefix are passed
    // over.
    for (QAction* a : m->actions())
      if (a->objectName().startsWith(QStringLiteral("menu_"))) cles << a->data().toString();
    m->close();
    epuiserEvenements();
  }
  ASSERT_GE(cles.size(), 30);
  QStringList enregistrees;
  for (const QString& cle : cles)
    if (const QString page = menuDashboard::pagePour(cle, secteur); !page.isEmpty() && !Pages::existe(page)) {
      Pages::enregistrer(page, [page](const QVariantMap&) {
        auto* w = new QWidget;
        w->setObjectName(page);
        return w;
      });
      enregistrees << page;
    }
  // Destinations that take precedence over pagePour, whose answer is the fallback when the
  // expected page is looked up below.
  const QHash<QString, QString> autresPages{{"palletes", "GererCommandesPage"},
                                            {"BoutiqueVorsa", "MyInAppWebView"},
                                            {"ManuelSecteur", "GuideMeruva"},
                                            {"NotreEquipe", "NotreEquipeScreen"},
                                            {"DemandeAssistance", "DemandeAssistanceScreen"},
                                            {"Actualiser", "SyncStatsScreen"},
                                            {"Actualiser1", "SyncStatsScreen"}};
  int ouvertes = 0;
  for (const QString& cle : cles) {
    SCOPED_TRACE(cle.toStdString());
    QMenu* m = ouvrir();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->height(), m->maximumHeight());  // taller than the window: it scrolls
    auto* ligne = m->findChild<QWidget*>(QStringLiteral("ligne_") + cle);
    ASSERT_NE(ligne, nullptr);
    const int fleche = m->style()->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, m);
    // Whole in sight, its middle off the scroll arrows' strips.
    const auto enVue = [&] {
      // With a menu 400 pixels high and arrows of 20, the row's middle must lie from 21 to 379.
      // Over an arrow's strip the menu would scroll under the pointer and the click would not
      // reach the row.
      const QRect g = ligne->geometry();
      return g.top() >= 0 && g.bottom() < m->height() && g.center().y() > fleche &&
             g.center().y() < m->height() - fleche;
    };
    // One wheel notch down per turn, and the position is checked again before the next. Scrolling
    // only goes down because the menu is opened anew for each entry. The limit of 80 ends the loop
    // if the row never comes into sight, and the ASSERT after it then reports the failure.
    for (int i = 0; i < 80 && !enVue(); ++i) {
      const QPointF centre = QRectF(m->rect()).center();
      QWheelEvent roue(centre, m->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
      QApplication::sendEvent(m, &roue);
    }
    ASSERT_TRUE(enVue());
    const QPoint visee = ligne->geometry().center();
    QTest::mouseMove(m, visee);
    epuiserEvenements();
    EXPECT_EQ(ligne->geometry().center(), visee);  // the menu did not move under the pointer
    EXPECT_EQ(m->activeAction(), m->findChild<QAction*>(QStringLiteral("menu_") + cle));
    if (const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
        !dossier.isEmpty() && cle == QStringLiteral("Fournisseurs")) {
      QDir().mkpath(dossier);
      m->grab().save(dossier + QStringLiteral("/accueil_menu_survol.png"));
    }
    // Read before the click, since the switch can only be judged against the theme it started
    // from.
    const bool sombreAvant = theme::estSombre();
    // The click goes to the menu's window at a position, not to the row widget as in choisir.
    // Whatever lies at that point receives it, so a menu that had moved would trigger the wrong
    // entry and fail the test.
    QTest::mouseClick(m->windowHandle(), Qt::LeftButton, {}, m->mapTo(m->window(), visee));
    const QString page = autresPages.value(cle, menuDashboard::pagePour(cle, secteur));
    // Each entry's outcome is waited for, not a fixed pause: 31 of them made most of this test's time.
    if (!page.isEmpty()) {
      attendreQue([&] { return nav.courant()->objectName() == page; });
      ASSERT_EQ(nav.courant()->objectName(), page);
      nav.back();
      // Delivers the deferred deletions at once, so that no closed page lingers into the next turn
      // with its objectName.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ++ouvertes;
    } else if (cle == QStringLiteral("BasculerTheme")) {
      EXPECT_TRUE(attendreQue([&] { return theme::estSombre() != sombreAvant; }));
    } else if (cle == QStringLiteral("Déconnexion")) {
      // Sign-out takes the dashboard away, and bouton with it, so no entry can be tried after this
      // one. That holds because it is the last action of the menu, as EnteteCommunsEtCaptures
      // checks.
      EXPECT_TRUE(
          attendreQue([&] { return nav.courant()->objectName().startsWith(QStringLiteral("LoginPage")); }));
    } else {
      EXPECT_EQ(cle, QStringLiteral("Telecharger"));  // no logo address: nothing to fetch
      epuiserEvenements();
      EXPECT_EQ(nav.profondeur(), 1);
    }
    if (QWidget* reste = QApplication::activePopupWidget()) reste->close();
    attendreQue([] { return !QApplication::activePopupWidget(); });
  }
  // 31 keys less the three without a page give 28; an entry added to this menu changes the count.
  EXPECT_EQ(ouvertes, 28);  // the other three act in place: theme, logo, sign-out
  for (const QString& page : enregistrees) Pages::retirer(page);
}

// Both entries open the same screen and differ by the tab they ask for: Actualiser gives 0,
// Actualiser1 gives 1. The dashboard must refresh once the screen has closed, which is measured by
// comparing chargementsLances with its value while the screen is open.
TEST_F(MenuEcran, ExportAttendLaFermetureEtActualiseUneFois) {
  const struct {
    const char* cle;
    int onglet;
  } cas[] = {{"Actualiser", 0}, {"Actualiser1", 1}};
  for (const auto& c : cas) {
    choisir(QString::fromUtf8(c.cle));
    ASSERT_EQ(nav.courant()->objectName(), QStringLiteral("SyncStatsScreen"));
    EXPECT_EQ(derniersArgs.value(QStringLiteral("initialTab")).toInt(), c.onglet);
    const int avant = d->chargementsLances();
    epuiserEvenements();
    EXPECT_EQ(d->chargementsLances(), avant);  // not before it closes
    nav.back();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(attendreQue([&] { return d->chargementsLances() == avant + 1; }));
    // The wait above stops at the first refresh; running the remaining events gives a second one
    // the chance to show up before the count is compared again.
    epuiserEvenements();
    EXPECT_EQ(d->chargementsLances(), avant + 1);
  }
}

TEST_F(MenuEcran, ImportTermineRelitEtActualise) {
  auto& moteur = AutoSyncService::instance();
  const int avant = d->chargementsLances();
  // Changed behind the dashboard's back: SetUp had put "Goma Centre", so finding "Bukavu" in the
  // tooltip later proves that the preferences were read again.
  PreferencesStore::instance().setString(QStringLiteral("nomsuccursale"), QStringLiteral("Bukavu"));
  moteur.setImportProgress(ImportProgress{2, 9, QStringLiteral("Ventes"), false});
  EXPECT_EQ(d->chargementsLances(), avant);
  // Only the flag true counts as finished, whatever the figures. No events are run between this
  // call and the checks, so the dashboard has to react within the call itself.
  moteur.setImportProgress(ImportProgress{9, 9, QStringLiteral("Toutes vos données sont bien là."), true});
  EXPECT_EQ(d->chargementsLances(), avant + 1);
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("nomSuccursale"))->toolTip(), QStringLiteral("Bukavu"));
  // Clears the progress held by the shared engine, so it does not reach the next test, and checks
  // that clearing it is not taken for another finished import.
  moteur.setImportProgress(std::nullopt);
  EXPECT_EQ(d->chargementsLances(), avant + 1);
}

TEST_F(MenuEcran, NuageAppuiCourtOuLongEtPanneauAnalytics) {
  auto* nuage = d->findChild<QPushButton*>(QStringLiteral("boutonNuage"));
  QTest::mousePress(nuage, Qt::LeftButton);
  laisserPasserTempsReel(750);  // a long press is held time
  QTest::mouseRelease(nuage, Qt::LeftButton);
  QDialog* explication = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    explication = nav.findChild<QDialog*>(QStringLiteral("DialogueSynchronisationNuage"));
    return explication && explication->isVisible();
  }));
  EXPECT_TRUE(explication->findChild<QLabel*>(QStringLiteral("texte"))
                  ->text()
                  .contains(QStringLiteral("Menu ⋮ > Exporter")));
  EXPECT_TRUE(ouvertures.isEmpty());  // the long press does not act
  explication->reject();
  epuiserEvenements();
  nuage->click();
  EXPECT_EQ(ouvertures, QStringList{"SuccursalesStatusModal"});

  // The Admin's analytics: a placeholder until its panel is registered; nobody else has it.
  ASSERT_NE(d->panneauAnalytics(), nullptr);
  EXPECT_TRUE(d->panneauAnalytics()->isVisibleTo(d));
  Pages::enregistrer(QStringLiteral("DashboardVentesAnalytics"), [](const QVariantMap&) {
    auto* w = new QWidget;
    w->setProperty("vrai", true);
    return w;
  });
  // The panel is chosen when a Dashboard is created, so a page registered afterwards needs a new
  // one to appear. The property "vrai" tells the registered panel from the placeholder.
  auto* admin = qobject_cast<Dashboard*>(nav.replace(QStringLiteral("Dashboard")));
  epuiserEvenements();
  EXPECT_TRUE(admin->panneauAnalytics()->property("vrai").toBool());
  EXPECT_TRUE(admin->panneauAnalytics()->isVisibleTo(admin));
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  auto* vendeur = qobject_cast<Dashboard*>(nav.replace(QStringLiteral("Dashboard")));
  epuiserEvenements();
  // For another role the panel still exists but is hidden, so the test asks for its visibility and
  // not for a null pointer.
  EXPECT_FALSE(vendeur->panneauAnalytics()->isVisibleTo(vendeur));
  // This name is not in kPages, so TearDown would leave it registered for later tests.
  Pages::retirer(QStringLiteral("DashboardVentesAnalytics"));
}

// The openings pile up in ouvertures, so each choice is checked at the next index, from 0 to 5; an
// entry that opened two pages would shift the ones after it. Each nav.back() returns to the
// dashboard, whose menu the next choice needs.
TEST_F(MenuEcran, ActionsParCle) {
  choisir(QStringLiteral("Serveurs"));
  EXPECT_EQ(ouvertures.value(0), QStringLiteral("CoiffeursScreen"));
  nav.back();
  choisir(QStringLiteral("palletes"));
  EXPECT_EQ(ouvertures.value(1), QStringLiteral("GererCommandesPage"));
  // The whole map is compared, so an extra argument fails as surely as a missing one.
  EXPECT_EQ(derniersArgs, (QVariantMap{{QStringLiteral("email"), QStringLiteral("awa@exemple.cd")},
                                       {QStringLiteral("idm"), QStringLiteral("M1")},
                                       {QStringLiteral("idsuc"), QStringLiteral("S1")}}));
  nav.back();
  // The maker's entries open their screens, the guide at the dashboard's sector.
  choisir(QStringLiteral("ManuelSecteur"));
  EXPECT_EQ(ouvertures.value(2), QStringLiteral("GuideMeruva"));
  EXPECT_EQ(derniersArgs.value(QStringLiteral("secteur")).toString(),
            QStringLiteral("SALON DE COIFFURE MIXTE"));
  nav.back();
  choisir(QStringLiteral("BoutiqueVorsa"));
  EXPECT_EQ(ouvertures.value(3), QStringLiteral("MyInAppWebView"));
  EXPECT_EQ(QUrl(derniersArgs.value(QStringLiteral("url")).toString()), LiensMeruva::adresseBoutique());
  // Checks the path and query on their own, as comparing with adresseBoutique() alone would accept
  // any change made there.
  EXPECT_EQ(LiensMeruva::adresseBoutique().path() + QLatin1Char('?') + LiensMeruva::adresseBoutique().query(),
            QStringLiteral("/boutique/?site=meruva-appli"));
  nav.back();
  choisir(QStringLiteral("NotreEquipe"));
  EXPECT_EQ(ouvertures.value(4), QStringLiteral("NotreEquipeScreen"));
  nav.back();
  choisir(QStringLiteral("DemandeAssistance"));
  EXPECT_EQ(ouvertures.value(5), QStringLiteral("DemandeAssistanceScreen"));
  nav.back();

  choisir(QStringLiteral("Déconnexion"));
  ASSERT_TRUE(
      attendreQue([&] { return nav.courant()->objectName().startsWith(QStringLiteral("LoginPage")); }));
  // The login page stands alone: going back cannot return to the dashboard of the closed session,
  // and the role has been erased, not set to an empty text.
  EXPECT_EQ(nav.profondeur(), 1);
  EXPECT_FALSE(PreferencesStore::instance().getString(QStringLiteral("role")).has_value());
}

}  // namespace
