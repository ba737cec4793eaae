/*
 * Checks the home screen: the cards built for a role, its rights and a sector, the grid's columns,
 * and how routing, the bell, the conflict badge and the category invitation behave in a navigator.
 * The first tests call the card builder directly with default figures. The others use a fixture
 * that opens a database, sets the preferences and registers pages, then push the home and wait for
 * its figures. Theme and page registry are shared by the process, so the teardown restores them.
 */
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "accueil/carte_chiffre.h"
#include "accueil/cartes_dashboard.h"
#include "accueil/dashboard.h"
#include "accueil/dashboard_demarrage.h"
#include "accueil/dashboard_entry_hook.h"
#include "accueil/dashboard_stats_service.h"
#include "auth/email_verification_service.h"
#include "core/conflits_ouverts.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "notifications/notification_bell.h"
#include "notifications/push_service.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/badge_conflits.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// The home screen's bell pulls the inbox when shown: the last pull ends before the program does.
class FinPullsAccueil : public ::testing::Environment {
 public:
  void TearDown() override {
    attendreQue([] { return !PushService::pullEnCours(); }, 30000);
  }
};
// Registration happens while globals are initialised, before the tests are run, and GoogleTest
// takes ownership of the object. The variable exists for that side effect, hence the attribute.
[[maybe_unused]] ::testing::Environment* const kFinPullsAccueil =
    ::testing::AddGlobalTestEnvironment(new FinPullsAccueil);
}  // namespace

namespace {

// Default figures are enough here, since the titles are what is compared, in the order of the
// cards.
QStringList titresCartes(const ReglagesDashboard& r) {
  QStringList t;
  for (const auto& c : cartesDashboard::construire(r, DashboardStats{})) t << c.titre;
  return t;
}

TEST(CartesAccueil, SelonRoleDroitsEtSecteur) {
  struct Cas {
    ReglagesDashboard r;
    QStringList titres;
  };
  // The cashier flag is written even when empty, so that no case rests on the default of the
  // structure.
  auto reg = [](const char* role, const char* secteur, const char* caissier = "") {
    ReglagesDashboard r;
    r.role = QString::fromUtf8(role);
    r.secteur = QString::fromUtf8(secteur);
    r.caissier = QString::fromUtf8(caissier);
    return r;
  };
  // The loyalty flag puts a Fidélité card ahead of the cashier's usual four.
  ReglagesDashboard caissierFidele = reg("User", "BOUTIQUE", "oui");
  caissierFidele.fideliteReseau = true;
  ReglagesDashboard vendeur = reg("User", "BOUTIQUE");
  // A user who may not sell but sees the day's sales: the Ventes card goes and the three cash
  // cards come.
  ReglagesDashboard sansVente = reg("User", "BOUTIQUE");
  sansVente.faireVente = QStringLiteral("non");
  sansVente.voirVenteJour = QStringLiteral("oui");
  // Lists are compared whole, so order matters as much as presence. The cashier flag changes the
  // outcome by role: an Admin gets no card at all, while a Facturier gets invoices and clients.
  // Sectors also change the wording, as with Retraits in place of Dépenses for a transfer office.
  const Cas cas[] = {
      {caissierFidele, {"Fidélité", "Entrées", "Sorties", "Solde", "Clients"}},
      {reg("Admin", "BOUTIQUE", "oui"), {}},
      {reg("Facturier", "BOUTIQUE", "oui"), {"Factures", "Clients"}},
      {vendeur, {"Ventes", "Clients"}},
      {sansVente, {"Clients", "Total Entrées", "Dépenses", "Solde"}},
      {reg("Admin", "HOPITAL"),
       {"Services", "Chambres", "Réception", "Patients", "Stock", "Médecins", "Bénéfices", "Total Entrées",
        "Dépenses", "Solde"}},
      {reg("Admin", "SALON DE COIFFURE MIXTE"),
       {"Services", "Catégories", "Ventes", "Clients", "Total Entrées", "Dépenses", "Solde"}},
      {reg("Admin", "ECOLE"),
       {"Apprenants", "Classes", "Réception", "Sections", "Frais", "Options", "Années", "Présence",
        "Total Entrées", "Dépenses", "Solde"}},
      {reg("Admin", "BUREAU DE TRANSFERT ET CHANGE"),
       {"Produits", "Catégories", "Ventes", "Clients", "Stock", "Bénéfices", "Total Entrées", "Retraits",
        "Solde"}},
      {reg("Admin", "HOTEL"),
       {"Produits", "Catégories", "Location", "Clients", "Stock", "Bénéfices", "Ventes", "Total Entrées",
        "Dépenses", "Solde"}},
      {reg("Appro", "STATION SERVICE"), {"Ventes", "Clients", "Stock", "Jauger"}},
  };
  for (const Cas& c : cas) {
    // The sector's terms are process-wide and separate from the settings passed in; setting both
    // from the same value keeps wording and cards on one sector.
    TermesSecteur::setSecteur(c.r.secteur);
    EXPECT_EQ(titresCartes(c.r), c.titres) << c.r.role.toStdString() << " / " << c.r.secteur.toStdString();
  }
}

// The clinic's and school's "Réception" counts receipts: it wears no currency sign, € least of all.
TEST(CartesAccueil, ReceptionSansSigneMonetaire) {
  for (const char* secteur : {"HOPITAL", "ECOLE"}) {
    ReglagesDashboard r;
    r.role = QStringLiteral("Admin");
    r.secteur = QString::fromLatin1(secteur);
    r.caissier.clear();
    TermesSecteur::setSecteur(r.secteur);
    // Records that the card was met. Without it, a list lacking Réception would skip the checks
    // and pass.
    bool vue = false;
    for (const CarteDashboard& c : cartesDashboard::construire(r, DashboardStats{}))
      if (c.titre == QStringLiteral("Réception")) {
        vue = true;
        EXPECT_NE(c.icone, QChar(0x20AC)) << secteur;
        EXPECT_NE(c.icone, QChar('$')) << secteur;
      }
    EXPECT_TRUE(vue) << secteur;
  }
}

TEST(CartesAccueil, CiblesRemplacerOuDessus) {
  ReglagesDashboard r;
  r.role = QStringLiteral("User");
  r.caissier = QStringLiteral("oui");
  const auto caisse = cartesDashboard::construire(r, {});
  ASSERT_FALSE(caisse.isEmpty());
  // The same page is reached in two ways. For a cashier it replaces the home, dessus being false;
  // from the Admin's Total Entrées it opens above the home and leaves it to come back to.
  EXPECT_EQ(caisse.first().cible, QStringLiteral("ApprovisionCaissePage"));
  EXPECT_FALSE(caisse.first().dessus);
  r.role = QStringLiteral("Admin");
  r.caissier.clear();
  r.secteur = QStringLiteral("BOUTIQUE");
  for (const auto& c : cartesDashboard::construire(r, {}))
    if (c.titre == QStringLiteral("Total Entrées")) {
      EXPECT_EQ(c.cible, QStringLiteral("ApprovisionCaissePage"));
      EXPECT_TRUE(c.dessus);
    }
}

TEST(CartesAccueil, ColonnesDeLaGrille) {
  // The values sit on both sides of the limits: 599 gives two columns and 600 three, 899 still
  // three and 900 four. Being a cashier matters below 600 alone, where the grid drops to one
  // column.
  const struct {
    int largeur;
    bool caissier;
    int colonnes;
  } cas[] = {{599, false, 2}, {599, true, 1},  {600, false, 3},
             {600, true, 3},  {899, false, 3}, {900, false, 4}};
  for (const auto& c : cas)
    EXPECT_EQ(cartesDashboard::colonnes(c.largeur, c.caissier), c.colonnes) << c.largeur;
}

class EcranAccueil : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    // With the entry steps emptied, what appears over the home comes from the home itself.
    DashboardEntryHook::setEtapes(
        {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
    Pages::enregistrer(QStringLiteral("Dashboard"), [](const QVariantMap&) { return new Dashboard; });
    // The pages reached from the home are bare widgets whose object name tells which one was
    // opened. The name is captured by value because the factory outlives this loop.
    for (const char* cible : {"HotelDashboard", "PresenceQrScreen", "CategoriesScreen"})
      Pages::enregistrer(QString::fromLatin1(cible), [cible](const QVariantMap&) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(cible));
        return w;
      });
    reglerPreferences({"idm=M1", "nom=Awa Lunda", "nomsuccursale=Goma Centre", "role=Admin",
                       "secteur=BOUTIQUE", "voir_rapport_vente=oui"});
  }
  // Undoes the registrations, the entry steps and the dark theme, which would otherwise carry over
  // into the tests that follow.
  void TearDown() override {
    DashboardEntryHook::setEtapes({});
    for (const char* n : {"Dashboard", "HotelDashboard", "PresenceQrScreen", "CategoriesScreen"})
      Pages::retirer(QString::fromLatin1(n));
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  // One category is enough to keep the invitation from opening over the home in tests about
  // something else.
  void avecCategorie() {
    attendre(DatabaseService::instance().database())
        ->execute(
            QStringLiteral("INSERT INTO categories (categorie, idm, status) VALUES ('Boissons', 'M1', '0')"));
  }
  static void capturer(QWidget* w, const QString& nom) {
    capturerWidget(w, QStringLiteral("accueil_") + nom, 0);
  }
};

TEST_F(EcranAccueil, RouteurRemplaceL_AccueilSansRetourPossible) {
  avecCategorie();
  // Spaces and lower case are kept on purpose of the routing, which has to recognise the sector
  // all the same.
  PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral(" hotel "));
  Navigateur nav;
  nav.resize(1000, 700);
  nav.show();
  auto* fond = new QWidget;
  nav.push(fond);
  nav.push(QStringLiteral("Dashboard"));
  ASSERT_TRUE(attendreQue([&] { return nav.courant()->objectName() == QStringLiteral("HotelDashboard"); }));
  // The base page and the hotel screen: the home was replaced, not covered, so going back lands on
  // the base page.
  EXPECT_EQ(nav.profondeur(), 2);
  nav.back();
  EXPECT_EQ(nav.courant(), fond);
}

TEST_F(EcranAccueil, GrilleEtCaptures) {
  avecCategorie();
  // A new navigator per theme, so the home is built under the theme being captured and not merely
  // recoloured.
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    nav.resize(1000, 700);
    nav.show();
    auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(attendreQue([&] { return !d->chiffresEnAttente(); }));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("nomSuccursale"))->text(), QStringLiteral("Goma Centre"));
    const struct {
      int largeur;
      int colonnes;
    } cas[] = {{599, 2}, {600, 3}, {899, 3}, {900, 4}};
    for (const auto& c : cas) {
      // The window is 32 wider than the grid, so this puts the grid exactly on the width under
      // test, one step before or after a limit.
      nav.resize(c.largeur + 32, 700);
      // The new size reaches the grid through events; the column count is right after they have
      // run.
      epuiserEvenements();
      EXPECT_EQ(d->colonnesGrille(), c.colonnes) << c.largeur;
      capturer(&nav, QStringLiteral("grille_%1").arg(c.largeur));
    }
    EXPECT_GE(d->findChildren<CarteChiffre*>().size(), 8);
  }
}

TEST_F(EcranAccueil, ClocheCompteL_AvertissementEmail) {
  avecCategorie();
  PushService::brancher();
  Navigateur nav;
  nav.resize(1000, 700);
  nav.show();
  nav.push(QStringLiteral("Dashboard"));
  auto* cloche = nav.findChild<NotificationBell*>();
  ASSERT_NE(cloche, nullptr);
  // The warning alone counts as one item on the bell. Once lifted, the badge is empty text and not
  // "0".
  EmailVerificationService::setEmailWarning(true, EmailVerificationService::texteAvertissement());
  EXPECT_EQ(cloche->badge(), QStringLiteral("1"));
  EmailVerificationService::setEmailWarning(false);
  EXPECT_EQ(cloche->badge(), QString());
  // The warning belongs to the service and not to this screen, so it is cleared for the next test.
  EmailVerificationService::setAvertissement({});
}

// The home shows the firm's open conflicts only while there are some, follows the count the receptions
// bring, and opens their list in one tap.
TEST_F(EcranAccueil, LesConflitsOuvertsSontAUnToucheDeL_Accueil) {
  avecCategorie();
  // This page is registered by the test and is not in the fixture's teardown list, hence the
  // removal at the end.
  Pages::enregistrer(QStringLiteral("ConflitsScreen"), [](const QVariantMap&) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ConflitsScreen"));
    return w;
  });
  Navigateur nav;
  nav.resize(1000, 700);
  nav.show();
  nav.push(QStringLiteral("Dashboard"));
  auto* badge = nav.findChild<BadgeConflits*>(QStringLiteral("badgeConflits"));
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->isVisible());
  // The count is set directly, as if a reception had just brought it, while the home is already on
  // screen: the badge has to appear without reopening it.
  ConflitsOuverts::fixer(3);
  epuiserEvenements();
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(badge->text(), QStringLiteral("⚠ 3"));
  // The visible text is a sign and a number; the accessible name says in words what they mean.
  EXPECT_EQ(badge->accessibleName(), QStringLiteral("3 conflits entre postes à régler"));
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturer(&nav, sombre ? QStringLiteral("conflits_sombre") : QStringLiteral("conflits_clair"));
  }
  OutilsEcran::cliquer(&nav, QStringLiteral("badgeConflits"));
  EXPECT_EQ(nav.courant()->objectName(), QStringLiteral("ConflitsScreen"));
  nav.back();
  // Back on the home, a count of zero must hide the badge again and not leave it showing 0.
  ConflitsOuverts::fixer(0);
  epuiserEvenements();
  EXPECT_FALSE(badge->isVisible());
  Pages::retirer(QStringLiteral("ConflitsScreen"));
}

TEST_F(EcranAccueil, CaissierEnUneColonne) {
  avecCategorie();
  auto& p = PreferencesStore::instance();
  // Both values are needed for the cashier's cards: the flag alone on the fixture's Admin would
  // give none.
  p.setString(QStringLiteral("role"), QStringLiteral("User"));
  p.setString(QStringLiteral("caissier"), QStringLiteral("oui"));
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    // At 480 the window is under the 600 limit, where a cashier gets a single column.
    nav.resize(480, 760);
    nav.show();
    auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
    ASSERT_TRUE(attendreQue([&] { return !d->chiffresEnAttente(); }));
    epuiserEvenements();
    EXPECT_EQ(d->colonnesGrille(), 1);
    auto cartes = d->findChildren<CarteChiffre*>();
    // Entrées, Sorties, Solde and Clients; the loyalty card is absent because that option is not
    // set.
    ASSERT_EQ(cartes.size(), 4);
    capturer(&nav, QStringLiteral("caissier"));
    // The click leaves the home, so it is kept for the last pass, after the capture.
    if (sombre) {
      // The cashier's "Entrées" replaces the home.
      cartes.first()->click();
      EXPECT_EQ(nav.profondeur(), 1);
      // The cast gives null for a page of another type, which also differs from d; d is compared
      // by address and no longer used.
      EXPECT_NE(qobject_cast<Dashboard*>(nav.courant()), d);
    }
  }
}

TEST_F(EcranAccueil, InviteCategoriesSurBaseVide) {
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // The home remembers that it has asked. Without this removal the second theme's pass would
    // wait for a dialog that does not come.
    PreferencesStore::instance().remove(QStringLiteral("invite_categories_vue"));
    Navigateur nav;
    nav.resize(1000, 700);
    nav.show();
    nav.push(QStringLiteral("Dashboard"));
    QDialog* invite = nullptr;
    // The dialog opens some time after the home, so it is looked up again at each try and kept for
    // the checks below.
    ASSERT_TRUE(attendreQue([&] {
      invite = nav.findChild<QDialog*>(QStringLiteral("DialogueCategories"));
      return invite && invite->isVisible();
    }));
    // The greeting takes its name from the nom preference set by the fixture.
    EXPECT_EQ(invite->windowTitle(), QStringLiteral("Bienvenue, Awa Lunda !"));
    epuiserEvenements();
    capturer(invite, QStringLiteral("invite_categories"));
    // Accepting leads away from the home, so it is done once, in the last pass.
    if (sombre) {
      invite->findChild<QPushButton*>(QStringLiteral("bouton1"))->click();  // "Ajouter catégories"
      ASSERT_TRUE(
          attendreQue([&] { return nav.courant()->objectName() == QStringLiteral("CategoriesScreen"); }));
      EXPECT_EQ(nav.profondeur(), 2);  // on top of the home
    }
  }
}

// Asked once: not again at the next opening of the home, and never for a firm whose home sells no
// products (school, health, a sector home of its own).
TEST_F(EcranAccueil, InviteCategoriesUneFoisEtSeulementPourQuiVendDesProduits) {
  struct Cas {
    const char* secteur;
    bool invite;
  };
  // The rule is first checked on its own, without a screen, for one sector that sells products and
  // four that do not.
  for (const Cas& c : {Cas{"BOUTIQUE", true}, Cas{"ECOLE", false}, Cas{"CLINIQUE", false},
                       Cas{"PARKING", false}, Cas{"EPARGNE A LA CARTE", false}}) {
    SCOPED_TRACE(c.secteur);
    EXPECT_EQ(dashboardDemarrage::inviteCategoriesPour("Admin", QString::fromUtf8(c.secteur), {}), c.invite);
  }
  // The second opening finds the category table still empty, so its silence comes from the memory
  // of having asked and not from the data.
  for (int ouverture = 0; ouverture < 2; ++ouverture) {
    Navigateur nav;
    nav.resize(1000, 700);
    nav.show();
    auto* d = qobject_cast<Dashboard*>(nav.push(QStringLiteral("Dashboard")));
    ASSERT_TRUE(attendreQue([&] { return !d->chiffresEnAttente(); }));
    auto inviteVue = [&] {
      auto* i = nav.findChild<QDialog*>(QStringLiteral("DialogueCategories"));
      return i && i->isVisible();
    };
    // The first opening has a dialog to wait for; the second has none, so it is given a short
    // moment instead and then checked.
    if (ouverture == 0) {
      ASSERT_TRUE(attendreQue(inviteVue));
    }
    epuiserEvenements();
    if (ouverture != 0) laisserPasserTempsReel(50);  // an invitation, were one due, would open meanwhile
    EXPECT_EQ(inviteVue(), ouverture == 0) << ouverture;
    // Dismissing the dialog adds no category, which leaves the second opening with the same empty
    // table.
    if (auto* invite = nav.findChild<QDialog*>(QStringLiteral("DialogueCategories"))) {
      invite->findChild<QPushButton*>(QStringLiteral("bouton0"))->click();  // "Annuler"
      epuiserEvenements();
    }
  }
}

}  // namespace
