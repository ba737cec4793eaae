/*
 * Checks the home page of the attendance card role: its wording by sector, its way to the
 * attendance screen, its logout, and when the dashboard leads to it. Preferences drive all of
 * this, so a test that needs other values than the fixture's writes them before it opens the page.
 * Widgets are found by object name, and pending events are run before their state is read.
 */
#include "accueil/dashboard.h"
#include "presence_ecrans_fixture.h"
#include "secteurs/ecole/presence_cartes_screen.h"
#include "support/ecran_essai.h"

namespace {
// A null widget or a missing label gives "(absent)", so nested lookups can be passed in unchecked
// and a failure shows as a text difference instead of a crash.
QString texteCartes(QWidget* w, const char* nom) {
  auto* l = w ? w->findChild<QLabel*>(QString::fromLatin1(nom)) : nullptr;
  return l ? l->text() : QStringLiteral("(absent)");
}
}  // namespace

class EcranCartes : public TestPresenceEcrans {};

TEST_F(EcranCartes, TuilesSelonLeSecteur) {
  auto& p = PreferencesStore::instance();
  p.setString("entreprise", "Complexe scolaire Lumière");
  p.setString("secteur", "ECOLE");
  auto* e = qobject_cast<PresenceCartesScreen*>(nav->replace(QStringLiteral("PresenceCartesScreen")));
  ASSERT_TRUE(e);
  epuiserEvenements();
  EXPECT_EQ(entrees, 1);  // the dashboard entry hook ran
  EXPECT_EQ(texteCartes(e->findChild<QWidget*>("tuileCartes"), "titreTuile"), "Cartes des apprenants");
  EXPECT_EQ(texteCartes(e->findChild<QWidget*>("tuilePresence"), "sousTitreTuile"),
            "Scanner le QR des apprenants ou enregistrer la présence à la main.");
  EXPECT_EQ(texteCartes(e, "titreEntreprise"), "Complexe scolaire Lumière");
  EXPECT_EQ(texteCartes(e, "nomUtilisateur"), "Directrice");
  capturer("accueil_cartes");

  cliquer(e, "tuilePresence");
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "PresenceEcoleScreen"; }));
  nav->back();
  EXPECT_EQ(nav->courant(), e);

  // The company is a single blank and the user name is empty; both labels must be hidden, so a
  // blank name counts as no name.
  reglerPreferences({"secteur=UNIVERSITE", "entreprise= ", "nom="});
  auto* u = qobject_cast<PresenceCartesScreen*>(nav->replace(QStringLiteral("PresenceCartesScreen")));
  epuiserEvenements();
  EXPECT_EQ(texteCartes(u->findChild<QWidget*>("tuileCartes"), "titreTuile"), "Cartes des étudiants");
  EXPECT_EQ(texteCartes(u->findChild<QWidget*>("tuilePresence"), "sousTitreTuile"),
            "Scanner le QR des étudiants ou enregistrer la présence à la main.");
  EXPECT_FALSE(u->findChild<QWidget*>("titreEntreprise")->isVisible());
  EXPECT_FALSE(u->findChild<QWidget*>("nomUtilisateur")->isVisible());
  capturer("accueil_cartes_universite");
}

TEST_F(EcranCartes, DeconnexionConfirmee) {
  auto* e = qobject_cast<PresenceCartesScreen*>(nav->replace(QStringLiteral("PresenceCartesScreen")));
  ASSERT_TRUE(e);
  cliquer(e, "seDeconnecter");
  QDialog* d = attendreDialogue("confirmerDeconnexion");
  ASSERT_TRUE(d);
  capturer("deconnexion", d);
  // Three ways out of the dialog are tried in turn: "non" and a plain dismissal must leave the
  // page and the session as they were, and only "oui" logs out and clears the name.
  enfant<QAbstractButton>(d, "non")->click();
  epuiserEvenements();
  EXPECT_EQ(nav->courant(), e);
  EXPECT_EQ(PreferencesStore::instance().texte("nom"), "Directrice");
  cliquer(e, "deconnexionBarre");
  d = attendreDialogue("confirmerDeconnexion");
  ASSERT_TRUE(d);
  d->reject();  // dismissed without an answer
  epuiserEvenements();
  EXPECT_EQ(nav->courant(), e);
  cliquer(e, "deconnexionBarre");
  d = attendreDialogue("confirmerDeconnexion");
  ASSERT_TRUE(d);
  enfant<QAbstractButton>(d, "oui")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != e; }));
  EXPECT_TRUE(nav->courant()->objectName().startsWith("LoginPage"));
  EXPECT_EQ(PreferencesStore::instance().texte("nom"), "");
}

TEST_F(EcranCartes, RouteurDeLAccueil) {
  auto& p = PreferencesStore::instance();
  p.setString("role", "PRESENCE_CARTE");
  struct Cas {
    const char* secteur;
    // Whether the role is expected to land on the cards page; the lower-case "universite" shows
    // that the sector's case does not matter.
    bool cartes;
  } cas[] = {{"ECOLE", true}, {"universite", true}, {"VENTE EN GROS ET DETAIL", false}};
  for (const Cas& c : cas) {
    p.setString("secteur", c.secteur);
    nav->replaceAll(new Dashboard);
    // A page that should come is awaited for up to 5000 and ends the wait early; one that should
    // not come costs its whole wait, hence the shorter 500.
    const bool arrive = attendreQue([&] { return nav->courant()->objectName() == "PresenceCartesScreen"; },
                                    c.cartes ? 5000 : 500);
    EXPECT_EQ(arrive, c.cartes) << c.secteur;
    // The cards page must take the Dashboard's place: pushed on top of it, the depth would be 2.
    EXPECT_EQ(nav->profondeur(), 1);
  }
}

TEST_F(EcranCartes, NomDEntrepriseTropLong) {
  // Eight times 18 characters, less the last blank, make 143, far more than a 480-wide window can
  // show; the tooltip must still give the name whole.
  const QString nom = QStringLiteral("Complexe scolaire ").repeated(8).trimmed();
  PreferencesStore::instance().setString("entreprise", nom);
  auto* e = nav->replace(QStringLiteral("PresenceCartesScreen"));
  nav->resize(480, 700);
  epuiserEvenements();
  auto* l = e->findChild<QLabel*>("titreEntreprise");
  EXPECT_TRUE(l->text().endsWith(QChar(0x2026))) << l->text().toStdString();
  EXPECT_LE(l->sizeHint().width(), e->width());
  EXPECT_EQ(l->toolTip(), nom);
}
