/*
 * Checks the co-operative's home page against seeded rows and prepared server answers: the day's
 * figures, the grid, the menu, and the moments when the figures are read again. One controller
 * serves the whole process, so `ouvrir` restarts it on each test's data and tear-down stops it
 * before the page goes. The refresh tests switch to simulated delays and move the clock by hand in
 * steps of 3 seconds. Since a read may still be running after a step, they let events run or wait
 * for `enCours` to fall before they look at the figures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>

#include "cooperative_support.h"
#include "core/avis_reception.h"
#include "secteurs/cooperative/dashboard_cooperative.h"
#include "secteurs/cooperative/membres_epargne_screen.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/raccordement_cooperative.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace dashboardCooperativeTest {

namespace {
// Writes one operation straight into the table. The default user and day are the ones the fixtures
// set, so a row left at its defaults belongs to today's figures of the cashier signed in, and
// changing either one takes it out of them.
void operation(const char* iu, const char* op, double montant, const char* devise,
               const char* user = "caisse@c.cd", const char* jour = "2027-03-05") {
  semis(DatabaseService::instance())
      .insert("operations", {{"iu", iu},
                             {"operation", op},
                             {"montant", montant},
                             {"devise", devise},
                             {"id_user", user},
                             {"date_operation", jour},
                             {"idm", "M1"},
                             {"id_suc", "S1"},
                             {"status", "0"}});
}
}  // namespace

class AccueilCooperative : public TestCooperative {
 protected:
  void SetUp() override {
    TestCooperative::SetUp();
    raccorderCooperative();
    // The email must stay equal to the default user of `operation`, or the seeded rows would
    // belong to another cashier and the totals would be empty.
    reglerPreferences({"email=caisse@c.cd", "entreprise=Coopec Umoja", "secteur=EPARGNE ET CREDIT"});
    _nav = ouvrirNavigateur(1100, 720);
  }
  void TearDown() override {
    // The controller outlives the page, so it is stopped before the screens close and the base
    // fixture is torn down.
    DashboardController::instance().onClose();
    horloge::simulerDelais(false);
    fermerEcran(_nav);
    TestCooperative::TearDown();
  }
  DashboardPage* ouvrir() {
    auto* p = dynamic_cast<DashboardPage*>(_nav->push("DashboardPage"));
    EXPECT_NE(p, nullptr);
    // The controller lives for the process: each test starts it again on its own data.
    DashboardController& c = p->controleur();
    c.onClose();
    c.onInit();
    // Both flags must fall before the figures are complete; the events run next let the page's
    // labels take them over.
    EXPECT_TRUE(attendreQue([&] { return !c.enCours() && !c.chargement; }));
    epuiserEvenements();
    return p;
  }
  Navigateur* _nav = nullptr;
};

TEST_F(AccueilCooperative, ChiffresDuJourCartesEtGrille) {
  semerLocal(membre("Bora"));
  semerLocal(membre("Amani"));
  // A member of another branch: three rows are seeded, and the card must still say 2.
  semerLocal(membre("Autre", {{"id_suc", "S2"}}));
  operation("C1", "depot", 500, "USD");
  operation("C2", "rembours", 100, "USD");
  operation("C3", "retrait", 120, "USD");
  operation("C4", "octroi", 1000, "FC");
  // Fees count on neither side: the USD totals below stay at 600 and 120.
  operation("F3", "frais", 2.4, "USD");
  operation("C5", "retrait", 999, "USD", "autre@c.cd");               // another cashier's withdrawal
  operation("C6", "depot", 999, "USD", "caisse@c.cd", "2027-03-04");  // yesterday
  semis(DatabaseService::instance())
      .insert("depenses", {{"montant", 30.0},
                           {"devise", "EURO"},
                           {"date_operation", "2027-03-05"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "0"}});
  DashboardPage* p = ouvrir();
  const DashboardController& c = p->controleur();
  EXPECT_EQ(c.totalMembres, 2);
  ASSERT_EQ(c.entrees.size(), 1);
  // Deposits and repayments both come in: 500 + 100 = 600.
  EXPECT_EQ(c.entrees[0], std::make_pair(QString("USD"), 600.0));
  ASSERT_EQ(c.sorties.size(), 3);
  // Grouped by currency as the database returns them, operations first, then the expenses.
  EXPECT_EQ(c.sorties[0], std::make_pair(QString("FC"), 1000.0));
  EXPECT_EQ(c.sorties[1], std::make_pair(QString("USD"), 120.0));
  EXPECT_EQ(c.sorties[2], std::make_pair(QString("EURO"), 30.0));
  // Balances: the currencies with entries first, then an expense's currency, negative.
  ASSERT_EQ(c.soldes.size(), 3);
  // 600 in less 120 out. FC and EURO have no entries, so their balances are the outgoing amounts
  // with the sign turned.
  EXPECT_EQ(c.soldes[0], std::make_pair(QString("USD"), 480.0));
  EXPECT_EQ(c.soldes[1], std::make_pair(QString("FC"), -1000.0));
  EXPECT_EQ(c.soldes[2], std::make_pair(QString("EURO"), -30.0));
  EXPECT_EQ(p->findChild<QLabel*>("totalMembres")->text(), "2");
  auto* solde = p->findChild<QWidget*>("carteSoldeLignes");
  ASSERT_NE(solde, nullptr);
  EXPECT_EQ(solde->findChild<QLabel*>("ligne_EURO")->text(), "-30,00\u00a0EURO");
  EXPECT_EQ(p->findChild<QLabel*>("nomEntreprise")->text(), "Coopec Umoja");

  // The grid changes at 600 and 1000 pixels once 32 are taken off the window's width: 631 gives 2
  // columns, 632 gives 3, 1031 still 3 and 1032 gives 4. Each pair sits right at a limit, so a
  // shift of one pixel shows.
  for (auto [largeur, colonnes] : {std::pair{599 + 32, 2}, {600 + 32, 3}, {999 + 32, 3}, {1000 + 32, 4}}) {
    _nav->resize(largeur, 720);
    epuiserEvenements();
    EXPECT_EQ(p->colonnes(), colonnes) << largeur;
  }
  _nav->resize(1100, 720);
  // Images are made only when the variable names a folder. The light theme is put back afterwards
  // because the theme is set for the whole process.
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!dossier.isEmpty()) {
    QDir().mkpath(dossier);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      laisserPasserTempsReel(120);  // an image for review: fades and slides end, which no event marks
      epuiserEvenements();
      _nav->grab().save(dossier + "/cooperative_accueil" + (sombre ? "_sombre" : "_clair") + ".png");
    }
    theme::appliquer(false);
  }

  // A tick picks up a new deposit without a spinner.
  horloge::simulerDelais(true);
  // Restarted after the simulated delays are switched on, so that its refresh is counted on the
  // clock the test moves.
  DashboardController::instance().onClose();
  DashboardController::instance().onInit();
  ASSERT_TRUE(attendreQue([&] { return !c.enCours(); }));
  operation("C7", "depot", 50, "FC");
  avancerHorloge(3000);
  ASSERT_TRUE(attendreQue([&] { return !c.enCours(); }));
  // FC had only a loan going out until now; its first deposit adds a second currency beside USD.
  EXPECT_EQ(c.entrees.size(), 2);
}

// A member received while the register is open shows in it at once, and in the home's card once
// the home is back on top.
TEST_F(AccueilCooperative, LeRegistreEtLAccueilSuiventLesReceptions) {
  DashboardPage* p = ouvrir();
  EXPECT_EQ(p->findChild<QLabel*>("totalMembres")->text(), "0");
  auto* registre = new MembresEpargneScreen;
  _nav->push(registre);
  ASSERT_TRUE(attendreQue([&] { return !registre->etat().chargement(); }));
  EXPECT_EQ(registre->findChild<QLabel*>("compteMembres")->text(), "0 enregistrés");

  semerLocal(membre("Kabila"));
  // Sent after the row is written, so a screen that reads as soon as it hears of the table finds
  // the member.
  AvisReception::signaler({QStringLiteral("membres_epargne")});
  ASSERT_TRUE(
      attendreQue([&] { return registre->findChild<QLabel*>("compteMembres")->text() == "1 enregistrés"; }));
  _nav->back();
  ASSERT_TRUE(attendreQue([&] { return p->findChild<QLabel*>("totalMembres")->text() == "1"; }));
}

// The 3-second refresh runs while a home page is shown: under another screen or once the sector is left
// nothing is read; shown again, the figures are read at once and the refresh goes on.
TEST_F(AccueilCooperative, RafraichiTantQuUnAccueilEstMontre) {
  horloge::simulerDelais(true);
  DashboardPage* p = ouvrir();
  // This reference stays valid to the end of the test, even once the page is destroyed, because
  // the controller belongs to the process.
  const DashboardController& c = p->controleur();
  // Adds a member, lets three refresh periods pass and tells whether the count is `attendu`.
  // Expecting a count lower than the number of members seeded is how the test shows that nothing
  // was read.
  const auto membres = [&](const char* nom, int attendu) {
    semerLocal(membre(nom));
    for (int i = 0; i < 3; ++i) {
      avancerHorloge(3000);
      epuiserEvenements();
    }
    return c.totalMembres == attendu;
  };
  EXPECT_TRUE(membres("Bora", 1));
  _nav->push(new QWidget);
  // Two members are in the table, but the page is covered: the count stays at 1.
  EXPECT_TRUE(membres("Amani", 1));
  _nav->back();
  EXPECT_EQ(c.totalMembres, 2);  // read on show, the clock not moved
  EXPECT_TRUE(membres("Kito", 3));
  _nav->replaceAll(new QWidget);
  // Deferred deletions are carried out here explicitly, so a page waiting to be deleted is gone
  // before the last count.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The fourth member stays unread: no home page is left to refresh, and the count remains 3.
  EXPECT_TRUE(membres("Zawadi", 3));
}

TEST_F(AccueilCooperative, MenuSelonLeRoleEtLeSecteur) {
  // The menu holds six entries besides these values: 11 + 6 = 17 for a User, the number counted in
  // the open menu below, and 14 + 6 = 20 for an Admin.
  EXPECT_EQ(DashboardPage::valeursMenu("User").size() + 6, 17);
  EXPECT_EQ(DashboardPage::valeursMenu("Admin").size() + 6, 20);
  // Sector and role are set before the page opens, so that it is built with them.
  PreferencesStore::instance().setString("secteur", "ONG");
  PreferencesStore::instance().setString("role", "User");
  DashboardPage* p = ouvrir();
  QMenu* m = p->ouvrirMenu();
  ASSERT_NE(m, nullptr);
  QStringList textes;
  int entrees = 0;
  for (QAction* a : m->actions())
    if (!a->isSeparator()) {
      ++entrees;
      textes << a->text();
    }
  EXPECT_EQ(entrees, 17);
  EXPECT_TRUE(textes.join('|').contains("Catégories Cotisations")) << textes.join('|').toStdString();
  EXPECT_TRUE(textes.join('|').contains("Catégories Emprunts"));
  m->close();
  // The entry's value is passed directly, without a click in the menu, which is already closed.
  p->onMenu("Rapport Membres");
  EXPECT_EQ(_nav->courant()->objectName(), "RecouvrementMembresScreen");
}

// Online: the server asked at most once every 30 seconds, a failure included; its figures taken whole.
TEST_F(AccueilCooperative, StatistiquesEnLigneEspacees) {
  enLigne(true);
  horloge::simulerDelais(true);
  // The first answers are failures, so the 30-second wait measured below starts from a failed
  // request.
  ComportementEssai panne;
  panne.statut = 500;
  panne.corps = "panne";
  serveurEssai().setComportement(operationsCooperative::kEndpoint, panne);
  DashboardPage* p = ouvrir();
  const DashboardController& c = p->controleur();
  // The opening may take more than one request, so the count is kept as a base and compared later,
  // instead of expecting exactly one.
  const qsizetype apresOuverture = serveurEssai().requetesRecues(operationsCooperative::kEndpoint).size();
  EXPECT_GE(apresOuverture, 1);
  serveurEssai().effacerComportements();
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") != "get_stats_jour") return std::nullopt;
    // Totals come both as text ("12", "250.5") and as numbers (50, 10), and the page must read
    // either form.
    return ReponseHttp::json(
        QJsonObject{{"status", "success"},
                    {"total_membres", "12"},
                    {"entrees", QJsonArray{QJsonObject{{"devise", "USD"}, {"total", "250.5"}}}},
                    {"sorties", QJsonArray{QJsonObject{{"devise", "USD"}, {"total", 50}}}},
                    {"depenses", QJsonArray{QJsonObject{{"devise", "FC"}, {"total", 10}}}}});
  });
  for (int i = 0; i < 9; ++i) {  // 27 s: no new request
    avancerHorloge(3000);
    attendreQue([&] { return !c.enCours(); });
  }
  EXPECT_EQ(serveurEssai().requetesRecues(operationsCooperative::kEndpoint).size(), apresOuverture);
  // The tenth step completes the 30 seconds, and the request that was held back goes out.
  avancerHorloge(3000);
  ASSERT_TRUE(attendreQue([&] { return c.totalMembres == 12; }));
  EXPECT_EQ(c.soldes.size(), 2);
  // 250.5 in less 50 out leaves 200.5 USD; the expense of 10 FC has no entry against it and gives
  // -10.
  EXPECT_EQ(c.soldes[0], std::make_pair(QString("USD"), 200.5));
  EXPECT_EQ(c.soldes[1], std::make_pair(QString("FC"), -10.0));

  // An amount that is no number leaves the former figures, never a 0 in their place.
  CaptureJournal journal;
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") != "get_stats_jour") return std::nullopt;
    // Only the outgoing total is unreadable; the 40 members and the 9 USD are valid, which shows
    // whether an answer is taken in part.
    return ReponseHttp::json(
        QJsonObject{{"status", "success"},
                    {"total_membres", "40"},
                    {"entrees", QJsonArray{QJsonObject{{"devise", "USD"}, {"total", 9}}}},
                    {"sorties", QJsonArray{QJsonObject{{"devise", "USD"}, {"total", "abc"}}}}});
  });
  // Ten steps make 30 seconds again, enough for the next request to be allowed.
  for (int i = 0; i < 10; ++i) {
    avancerHorloge(3000);
    attendreQue([&] { return !c.enCours(); });
  }
  ASSERT_TRUE(attendreQue([&] {
    return journal.contient("Erreur chargement dashboard: « total » n'est pas un nombre : « abc »");
  }));
  // Still 12 and not 40: one bad amount sets the whole answer aside, its valid figures included.
  EXPECT_EQ(c.totalMembres, 12);
  ASSERT_EQ(c.soldes.size(), 2);
  EXPECT_EQ(c.soldes[0], std::make_pair(QString("USD"), 200.5));
  serveurEssai().effacerComportements();
}

}  // namespace dashboardCooperativeTest
