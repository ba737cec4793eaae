/*
 * Shows the savings home screen in a test navigator and reads its figures back from child widgets
 * looked up by object name. Preferences set the role and the limits before the screen is built,
 * and the data comes either from local rows or from a forced server reply. Later tests count the
 * screen's loads to pin what triggers a reload: returning from a pushed screen, switching branch,
 * or receiving a relevant table. As loading is asynchronous, a test sets up its signal spy before
 * starting the task and then waits on a condition.
 */
#include "core/avis_reception.h"
#include "ecrans_fixture.h"
#include "secteurs/epargne_cartes/dashboard_epargne_carte.h"
#include "succursales/succursale_switcher.h"

namespace {
// Gives one "currency|amount" text per savings row, in child order, so a comparison checks the
// order of the currencies too. Each row must hold both labels, as their pointers are used
// directly.
QStringList lignesEpargne(QWidget* e) {
  QStringList l;
  for (QWidget* w : e->findChildren<QWidget*>(QStringLiteral("ligneEpargne")))
    l << w->findChild<QLabel*>(QStringLiteral("deviseEpargne"))->text() + QLatin1Char('|') +
             w->findChild<QLabel*>(QStringLiteral("montantEpargne"))->text();
  return l;
}
QString valeurTuile(QWidget* e, const char* nom) {
  return e->findChild<QWidget*>(QString::fromLatin1(nom))
      ->findChild<QLabel*>(QStringLiteral("valeur"))
      ->text();
}
}  // namespace

TEST_F(EpargneEcrans, AccueilChiffresEtLargeurs) {
  pref("role", "ADMIN");
  pref("nomsuccursale", "");
  const QString m = membre(QStringLiteral("Kabongo"));
  depot(carte(m), 3);
  // The price of 0 records no sale, so this card counts in the card tiles while USD stays out of
  // the savings: one currency, not two.
  carte(m, 500, QStringLiteral("USD"), 0);
  auto* e = montrer<DashboardEpargneCarteScreen>();
  EXPECT_EQ(e->titre(), "Épargne à la carte");
  EXPECT_TRUE(e->_isAdmin());
  EXPECT_FALSE(enfant<QWidget>(e, "actionDepenses")->isHidden());
  EXPECT_EQ(valeurTuile(e, "tuileMembres"), "1");
  EXPECT_EQ(valeurTuile(e, "tuileCartes"), "2");
  EXPECT_EQ(valeurTuile(e, "tuileActives"), "2");
  EXPECT_EQ(valeurTuile(e, "tuileDevises"), "1");
  // Three boxes of 500 make 1500, less the first deposit's fee of 500, leaving 1000. The thousands
  // separator is a narrow no-break space and the one before the currency a no-break space; plain
  // spaces would not match.
  EXPECT_EQ(lignesEpargne(e), QStringList({QStringLiteral("FC|1\u202F000,00\u00a0FC")}));
  EXPECT_TRUE(enfant<QWidget>(e, "aucuneEpargne")->isHidden());
  capturer(QStringLiteral("accueil"));

  // 719 and 720 sit on each side of the breakpoint: two columns below 720, four from there on.
  for (const auto& [largeur, colonnes] :
       {std::pair{720, 4}, std::pair{719, 2}, std::pair{1200, 4}, std::pair{400, 2}}) {
    nav->resize(largeur, 700);
    // The resize must be worked through before the width and the column count are read.
    epuiserEvenements();
    EXPECT_EQ(e->width(), largeur);
    EXPECT_EQ(e->colonnesGrille(), colonnes) << largeur;
  }
  EXPECT_TRUE(DashboardEpargneCarteScreen::clesMenu(true).contains("Succursales"));
  EXPECT_FALSE(DashboardEpargneCarteScreen::clesMenu(false).contains("Succursales"));
  EXPECT_FALSE(DashboardEpargneCarteScreen::clesMenu(false).contains("transactions_mm"));
  EXPECT_TRUE(DashboardEpargneCarteScreen::clesMenu(false).contains("depenses"));
}

TEST_F(EpargneEcrans, AccueilVideEtRoleAdministrateur) {
  // Only "admin", in whatever case, gives the full rights; this longer word is treated as an
  // ordinary role.
  pref("role", "Administrateur");
  auto* e = montrer<DashboardEpargneCarteScreen>();
  EXPECT_EQ(e->titre(), "Goma Centre");
  EXPECT_FALSE(e->_isAdmin());
  EXPECT_TRUE(enfant<QWidget>(e, "actionDepenses")->isHidden());
  EXPECT_FALSE(enfant<QWidget>(e, "aucuneEpargne")->isHidden());
  EXPECT_EQ(enfant<QLabel>(e, "aucuneEpargne")->text(), "Aucune épargne enregistrée.");
  EXPECT_EQ(valeurTuile(e, "tuileDevises"), "0");
  EXPECT_TRUE(enfant<QWidget>(e, "noticePortee")->isHidden());
}

TEST_F(EpargneEcrans, AccueilEnLigneLectureSouple) {
  enLigne(true);
  pref("ec_voir_tous_membres", "non");
  pref("ec_voir_toutes_operations", "non");
  // Badly typed figures must not stop the display: the text "3" reads as 3, 2.7 is cut to 2, and a
  // word reads as 0. A currency without a name shows as a dash with no suffix, and -0.001 rounds
  // to 0,00 without a minus sign.
  comportement(200, R"({"status":"success","data":{"membres":"3","cartes":2.7,"cartes_actives":"beaucoup",
      "epargne_par_devise":[{"devise":"","solde":"1500.5"},{"devise":"USD","solde":-0.001},{"devise":"FC","solde":"x"}]}})");
  auto* e = montrer<DashboardEpargneCarteScreen>();
  EXPECT_EQ(valeurTuile(e, "tuileMembres"), "3");
  EXPECT_EQ(valeurTuile(e, "tuileCartes"), "2");
  EXPECT_EQ(valeurTuile(e, "tuileActives"), "0");
  // The tile counts the rows received, including the nameless currency and those at zero.
  EXPECT_EQ(valeurTuile(e, "tuileDevises"), "3");
  EXPECT_EQ(lignesEpargne(e),
            QStringList({QStringLiteral("—|1\u202F500,50"), QStringLiteral("USD|0,00\u00a0USD"),
                         QStringLiteral("FC|0,00\u00a0FC")}));
  EXPECT_FALSE(enfant<QWidget>(e, "noticePortee")->isHidden());
  EXPECT_EQ(enfant<QLabel>(e, "texteNoticePortee")->text(), "Vue limitée à vos membres et à vos opérations.");
  const RequeteHttp r = requetes().last();
  EXPECT_EQ(r.valeur("action"), "get_stats");
  // Both limits travel as the agent's own identity, here the email, one for the members and one
  // for the operations.
  EXPECT_EQ(r.valeur("user_filtre"), "agent@exemple.cd");
  EXPECT_EQ(r.valeur("user_ops"), "agent@exemple.cd");

  // A failed reload keeps the figures and only writes a line.
  CaptureJournal journal;
  comportement(500, "{}");
  // The spy has to exist before the task starts, or an early end signal would be missed and the
  // wait below would run out.
  QSignalSpy fin(e, &DashboardEpargneCarteScreen::chargementTermine);
  lancerTache(e->_loadAll(), QStringLiteral("test"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_TRUE(journal.contient(QStringLiteral("Dashboard épargne: HTTP 500")));
  EXPECT_EQ(valeurTuile(e, "tuileMembres"), "3");
}

TEST_F(EpargneEcrans, AccueilRechargeApresUnEcranEtUneSuccursale) {
  auto* e = montrer<DashboardEpargneCarteScreen>();
  const int avant = e->chargements();
  QSignalSpy fin(e, &DashboardEpargneCarteScreen::chargementTermine);
  lancerTache(e->_go(QStringLiteral("MembresEpargneCarteScreen")), QStringLiteral("test"));
  ASSERT_TRUE(attendreQue(
      [&] { return nav->courant() != e && nav->courant()->objectName() == "MembresEpargneCarteScreen"; }));
  epuiserEvenements();
  // Taken once the pushed screen is current and the events are drained, so a reload caused by
  // leaving the home would already be counted.
  const int pendant = e->chargements();
  membre(QStringLiteral("Kabongo"));
  nav->back();
  // Deferred deletions are delivered by hand, since ordinary event processing can leave them
  // queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Asks for exactly one more load, and a finished one, before the tile is read.
  ASSERT_TRUE(attendreQue([&] { return e->chargements() == pendant + 1 && !e->chargement(); }));
  EXPECT_EQ(valeurTuile(e, "tuileMembres"), "1");
  EXPECT_EQ(pendant, avant);  // nothing reloads while the pushed screen is open

  // The switcher's two hooks are shared by all its instances; empty functions replace them for
  // this switch and are reset at the end.
  SuccursaleSwitcher::crochets() = {[] {}, [] {}};
  // Becomes null if the switch destroys the screen, which must instead survive and reload in
  // place.
  QPointer<DashboardEpargneCarteScreen> garde(e);
  const int n = e->chargements();
  e->findChild<SuccursaleSwitcher*>()->_appliquer(Row{{"id_suc", "S2"}, {"nom_succursal", "Bukavu"}});
  ASSERT_TRUE(garde);
  // Read without waiting: the count goes up when the load starts, not when it ends.
  EXPECT_EQ(e->chargements(), n + 1);
  SuccursaleSwitcher::crochets() = {};
}

// A member received from another device shows in the home's figures without leaving it; a
// reception of the savings' other tables only reads them again.
TEST_F(EpargneEcrans, AccueilSuitLesReceptions) {
  auto* e = montrer<DashboardEpargneCarteScreen>();
  // The first load must be over before the count is taken, or its end could pass for the reload
  // under test.
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  const int avant = e->chargements();
  EXPECT_EQ(valeurTuile(e, "tuileMembres"), "0");
  membre(QStringLiteral("Kabongo"));
  AvisReception::signaler({QStringLiteral("ventes")});
  epuiserEvenements();
  EXPECT_EQ(e->chargements(), avant);
  // One relevant table in the list is enough, and the whole notice causes a single reload.
  AvisReception::signaler({QStringLiteral("ventes"), QStringLiteral("membres_epargnes_cartes")});
  ASSERT_TRUE(attendreQue([&] { return e->chargements() == avant + 1 && !e->chargement(); }));
  EXPECT_EQ(valeurTuile(e, "tuileMembres"), "1");
}

TEST_F(EpargneEcrans, AccueilLogoNonConfigure) {
  pref("logo", "");
  auto* e = montrer<DashboardEpargneCarteScreen>();
  // Drops the requests made while the home was loading, so those left at the end come from after
  // this point.
  serveurEssai().oublierRequetes();
  QSignalSpy fin(e, &DashboardEpargneCarteScreen::logoTermine);
  lancerTache(e->_onMenu(QStringLiteral("logo")), QStringLiteral("test"));
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(BarreMessage::dernier(), "Aucun logo configuré");
  // The home's own notification poll may still arrive; the logo asks nothing of the server.
  QStringList chemins;
  for (const auto& r : serveurEssai().requetesRecues())
    if (r.chemin != QLatin1String("/meruva/mob/api_push.php")) chemins << r.chemin;
  EXPECT_TRUE(chemins.isEmpty()) << chemins.join(' ').toStdString();
}
