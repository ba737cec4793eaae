/*
 * Checks the hotel home page: its column count by width, its menu by role and mode, and the room
 * count on its tile. The rules for columns and menu are first called directly, then observed on
 * the displayed page. The other tests follow the load counter through departures and returns, and
 * through a server error that must leave the last figures in place.
 */
#include <QMenu>

#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_dashboard.h"
#include "secteurs/hotel/raccordement_hotel.h"

namespace {
// Leaves the current page as the back arrow does; the page goes at the next turn of the event loop.
void revenir(Navigateur* nav) {
  nav->back();
  // Deferred deletions are delivered by name here, because processing ordinary events from the
  // test body would leave the closed page alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
// A missing tile gives an empty string, so the comparison in the test fails with a readable
// message instead of following a null pointer.
QString sousTitreChambres(QWidget* accueil) {
  auto* tuile = accueil->findChild<QWidget*>(QStringLiteral("tuile3"));
  return tuile ? tuile->findChild<QLabel*>(QStringLiteral("sousTitreTuile"))->text() : QString();
}
}  // namespace

TEST_F(HotelEcrans, AccueilColonnesEtMenuParRoleEtMode) {
  const struct {
    int largeur;
    // Widths on both sides of each threshold: 759 still gives 2 columns and 760 gives 3, 1099
    // still gives 3 and 1100 gives 4.
    int colonnes;
  } cas[] = {{500, 2}, {759, 2}, {760, 3}, {1099, 3}, {1100, 4}};
  for (const auto& c : cas) EXPECT_EQ(HotelDashboard::colonnes(c.largeur), c.colonnes) << c.largeur;

  const QStringList communs{"Theme",       "BoutiqueVorsa", "ManuelSecteur", "DemandeAssistance",
                            "NotreEquipe", "Deconnexion"};
  // Only the exact role "Admin" gets "Succursales"; the shared entries follow in the same order
  // for everyone.
  EXPECT_EQ(HotelDashboard::valeursMenu("Admin", "non"),
            QStringList({"Profil", "Config", "Succursales", "Tresorerie", "Importer", "Exporter"}) + communs);
  // The role is compared exactly; an online-only device has nothing to import or export.
  EXPECT_EQ(HotelDashboard::valeursMenu("admin", "oui"),
            QStringList({"Profil", "Config", "Tresorerie"}) + communs);
  EXPECT_EQ(HotelDashboard::valeursMenu("User", "non"),
            QStringList({"Profil", "Config", "Tresorerie", "Importer", "Exporter"}) + communs);

  raccorderHotel();
  pref("role", "User");
  auto* a = montrer(new HotelDashboard);
  // The real grid has to follow a resize, in both directions of the rule: 759, 760 and 1100 pixels
  // give 2, 3 and 4 columns.
  for (const auto& c : {cas[1], cas[2], cas[4]}) {
    nav->resize(c.largeur, 700);
    epuiserEvenements();
    EXPECT_EQ(a->colonnesGrille(), c.colonnes) << c.largeur;
  }
  // The room count is 0 from the start, so it is the load counter that makes this wait for the
  // first load.
  ASSERT_TRUE(attendreQue([&] { return a->nbChambres() == 0 && a->chargements() == 1; }));
  epuiserEvenements();
  QMenu* menu = a->ouvrirMenu();
  QStringList valeurs;
  QAction* config = nullptr;
  for (QAction* x : menu->actions()) {
    const QString v = x->data().toString();
    // Actions without data stand for no menu value and are left out of the comparison.
    if (v.isEmpty()) continue;
    valeurs << v;
    if (v == "Config") config = x;
  }
  EXPECT_FALSE(valeurs.contains("Succursales"));
  EXPECT_TRUE(valeurs.contains("Importer"));
  EXPECT_EQ(valeurs.first(), "Profil");
  EXPECT_EQ(valeurs.last(), "Deconnexion");
  ASSERT_TRUE(config);
  config->trigger();
  menu->close();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "HotelConfigScreen"; }));
}

TEST_F(HotelEcrans, AccueilComptesEtRechargementApresUnePage) {
  raccorderHotel();
  // With no branch name the title falls back to the general one, checked below; "Goma" replaces it
  // after the reload.
  pref("nomsuccursale", "");
  auto* a = montrer(new HotelDashboard);
  // Drawn at once with zero counts; the hook and the default accounts start with it.
  EXPECT_EQ(sousTitreChambres(a), "0 libres / 0");
  ASSERT_TRUE(attendreQue([&] { return a->chargements() == 1 && etapes.size() >= 4; }));
  EXPECT_EQ(etapes.mid(0, 4), (QStringList{"synchro", "options", "positions", "antivol"}));
  ASSERT_TRUE(attendreQue(
      [] { return valeur("SELECT COUNT(*) FROM compte_tresorerie WHERE idm = 'M1'").toInt() == 6; }));
  EXPECT_EQ(a->titre(), "Hôtel — Tableau de bord");
  EXPECT_EQ(sousTitreChambres(a), "0 libres / 0");

  // The rooms tile opens the rooms screen; coming back reloads the count.
  pref("nomsuccursale", "Goma");
  chambre("1");
  chambre("2", QStringLiteral("maintenance"));
  a->findChild<QPushButton*>("tuile3")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "HotelChambresScreen"; }));
  // Added while the rooms screen is open, so a count of 3 can only come from the reload on return.
  chambre("3", QStringLiteral("occupee"));
  revenir(nav);
  ASSERT_TRUE(attendreQue([&] { return a->chargements() == 2 && a->nbChambres() == 3; }))
      << a->chargements() << " " << a->nbChambres();
  // Only room 1 is free: maintenance and occupied rooms count in the total alone.
  EXPECT_EQ(sousTitreChambres(a), "1 libres / 3");
  EXPECT_EQ(a->titre(), "Goma — Hôtel");
  capturer("accueil");

  // A tile whose screen is not built yet opens the placeholder, and the home reloads after it too.
  a->findChild<QPushButton*>("tuile6")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() != a; }));
  revenir(nav);
  ASSERT_TRUE(attendreQue([&] { return a->chargements() == 3; }));
}

TEST_F(HotelEcrans, AccueilEnLigneChambreSansStatutEtServeurArrete) {
  enLigne(true);
  // Room A has no status and counts as free, room B is reserved: 1 free out of 2.
  deposer("hotel_chambres",
          {{{"iu", "A"}, {"numero", "1"}}, {{"iu", "B"}, {"numero", "2"}, {"statut", "reservee"}}});
  auto* a = montrer(new HotelDashboard);
  ASSERT_TRUE(attendreQue([&] { return a->nbChambres() == 2; }));
  EXPECT_EQ(sousTitreChambres(a), "1 libres / 2");

  // A failed load keeps the figures and offers to try again.
  comportement(503, "indisponible");
  a->findChild<QAbstractButton*>("boutonActualiser")->click();
  auto* bandeau = a->findChild<QWidget*>("bandeauErreur");
  ASSERT_TRUE(attendreQue([&] { return bandeau->isVisibleTo(a); }));
  EXPECT_EQ(a->findChild<QLabel*>("texteErreurChargement")->text(), "Erreur : HTTP 503");
  EXPECT_EQ(sousTitreChambres(a), "1 libres / 2");
  capturer("accueil_erreur");
  // The failure must be lifted before the retry, or the banner would come back with the same
  // error.
  serveurEssai().effacerComportements();
  a->findChild<QPushButton*>("boutonReessayer")->click();
  ASSERT_TRUE(attendreQue([&] { return !bandeau->isVisibleTo(a); }));
}
