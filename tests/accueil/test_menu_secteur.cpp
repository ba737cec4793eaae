/*
 * Checks the home menu built from a list of entries: which keys each role sees, which page a key
 * opens, and where a chosen key goes. The tests share one constant list and compare the keys found
 * in an opened QMenu with what menuAccueil::cles gives for the same role, so the menu and the key
 * list cannot drift apart.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include "accueil/menu_accueil.h"

namespace testMenuSecteur {

namespace {
// The rows cover three cases: a page open to both roles, a page kept for the administrator, and an
// entry that names no page.
const QList<EntreeMenuAccueil> kEntrees{
    {"profil", "Profil", "Réglages.", "👤", "ProfileScreen"},
    {"succursales", "Succursales", "Points de vente.", "🏬", "SuccursalPage", true, true},
    {"logo", "Logo", "Télécharge le logo.", "⬇"},
};

// Keeps the menu's order and skips actions without data, which is how the heading and the
// separators drop out of the comparison with cles().
QStringList clesOuvertes(QMenu* m) {
  QStringList c;
  for (QAction* a : m->actions())
    if (!a->data().toString().isEmpty()) c << a->data().toString();
  return c;
}
}  // namespace

TEST(MenuSecteur, PageSeulementPourUneEntreeVueQuiOuvreUnePage) {
  const struct {
    const char* cle;
    bool admin;
    QString page;
  } cas[] = {{"profil", false, "ProfileScreen"},
             {"succursales", true, "SuccursalPage"},
             {"succursales", false, ""},  // hidden from a user
             {"logo", true, ""},          // an action of the home's own
             {"inconnue", true, ""}};
  for (const auto& c : cas)
    EXPECT_EQ(menuAccueil::page(kEntrees, c.cle, c.admin), c.page) << c.cle << " admin=" << c.admin;
}

TEST(MenuSecteur, LeMenuOuvertMontreLesClesQueDonneCles) {
  QWidget ecran;
  auto* bouton = new QToolButton(&ecran);
  for (bool admin : {false, true}) {
    QMenu* m = menuAccueil::ouvrir(&ecran, bouton,
                                   {.nom = "menuEssai", .tete = "Tête", .entrees = kEntrees, .admin = admin},
                                   [](const QString&) {});
    EXPECT_EQ(m->objectName(), "menuEssai");
    EXPECT_EQ(clesOuvertes(m), menuAccueil::cles(kEntrees, admin)) << admin;
    // The heading comes first, greyed; the administrator's entry brings its rule with it.
    ASSERT_FALSE(m->actions().isEmpty());
    EXPECT_EQ(m->actions().first()->text(), "Tête");
    EXPECT_FALSE(m->actions().first()->isEnabled());
    int regles = 0;
    for (QAction* a : m->actions()) regles += a->isSeparator();
    EXPECT_EQ(regles, admin ? 2 : 1);
    m->close();
  }
}

TEST(MenuSecteur, UneCleChoisieVaAuGestionnaireEtLesCommunesSontReconnues) {
  QWidget ecran;
  auto* bouton = new QToolButton(&ecran);
  QStringList choisies;
  QMenu* m = menuAccueil::ouvrir(&ecran, bouton,
                                 {.nom = "menuEssai", .entrees = kEntrees, .cleDeconnexion = "Sortir"},
                                 [&](const QString& c) { choisies << c; });
  for (QAction* a : m->actions())
    if (a->data().toString() == "profil") a->trigger();
  // The list is compared right after trigger(), with no turn of the event loop, so the handler has
  // to be called directly.
  EXPECT_EQ(choisies, QStringList{"profil"});
  // The sign-out key must stand last among the keys, under the very name passed as cleDeconnexion.
  EXPECT_EQ(clesOuvertes(m).last(), "Sortir");
  m->close();
  // A key of the home's own is left to the home.
  EXPECT_FALSE(menuAccueil::commune(&ecran, "profil"));
  // With "Sortir" given as the sign-out key, "logout" is no longer taken for a common key.
  EXPECT_FALSE(menuAccueil::commune(&ecran, "logout", {}, "Sortir"));
}

TEST(MenuSecteur, OngletDeSynchronisation) {
  EXPECT_EQ(menuAccueil::ongletSynchro("Exporter"), 0);
  EXPECT_EQ(menuAccueil::ongletSynchro("Importer"), 1);
  EXPECT_EQ(menuAccueil::ongletSynchro("Profil"), -1);
}

}  // namespace testMenuSecteur
