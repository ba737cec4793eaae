#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <QBuffer>
#include <QCalendarWidget>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>

#include "accueil/dashboard_entry_hook.h"
#include "core/serveur_client_suivi.h"
#include "core/serveur_http.h"
#include "fixture_taxes.h"
#include "impression/aide_pdf.h"
#include "secteurs/taxes/dashboard_taxes_screen.h"
#include "secteurs/taxes/rapport_taxes.h"
#include "secteurs/taxes/taxes_tableau_service.h"
#include "ui/barre_message.h"
#include "ui/graphiques/graphique_series.h"

namespace dashboardTaxesTest {

namespace {
const QString kChemin = "/meruva/mob/api_taxes_mobile.php";

// Builds a payment row whose status "0" means it still counts; a cancellation turns it to "1". It
// carries no "idm": semer() adds it, and code that inserts the row another way must do so itself.
Row paiement(const QString& iu, const QString& jour, double montant, const QString& devise = "FC",
             const QString& suc = "S1", const QString& user = "agent@taxes.cd",
             const QString& heure = "10:00") {
  return {{"iu", iu},
          {"date_operation", jour},
          {"heure", heure},
          {"libelle_taxes", "Patente"},
          {"iu_service_taxes", "SV1"},
          {"montant", montant},
          {"devise", devise},
          {"id_suc", suc},
          {"user", user},
          {"nom_user", ""},
          {"mode_paiement", "Cash"},
          {"status", "0"}};
}
}  // namespace

// Fixture for the home screen: one service, one label and one taxpayer, which is why the tests
// expect counts of 1, and no payment, so each test seeds its own.
class DashboardTaxes : public FixtureTaxes {
 protected:
  void SetUp() override {
    FixtureTaxes::SetUp();
    // The entry steps are replaced by empty ones for the length of the test; TearDown puts back an
    // empty set.
    DashboardEntryHook::setEtapes(
        {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
    // Overrides the 2026 date fixed by the base SetUp, so this has to come after it. The expected
    // periods are worked out from this Tuesday, 5 March 2024.
    horloge::fixer(QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
    semer("services_taxes", {{"nom_service", "Voirie"}, {"iu", "SV1"}});
    semer("libelles_taxes", {{"libelle", "Patente"}, {"iu", "LB1"}, {"montant", 1000.0}});
    semer("contribuables", {{"nom_contribuable", "Ilunga"}, {"code_contribuable", "K1"}, {"iu", "C1"}});
  }
  void TearDown() override {
    DashboardEntryHook::setEtapes({});
    FixtureTaxes::TearDown();
  }
  // Pushes a new home and returns once its first load is over and its refresh timer runs. Without
  // the wait on the timer, a test could advance the clock before there was anything to fire. The
  // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  DashboardTaxesScreen* ouvrir() {
    auto* e = new DashboardTaxesScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement() && e->minuterieActive(); }));
    return e;
  }
  static QStringList entreesMenu(DashboardTaxesScreen* e) {
    QMenu* m = e->ouvrirMenu();
    QStringList v;
    // Entries are known by their data, not their text; those without data, as separators are, are
    // skipped.
    for (QAction* a : m->actions())
      if (!a->data().toString().isEmpty()) v << a->data().toString();
    m->close();
    return v;
  }
};

TEST(TaxesTableau, PeriodesEtLibelles) {
  const QDate jour(2024, 3, 5);
  using S = TaxesTableauService;
  EXPECT_EQ(S::bornes("day", jour, {}), qMakePair(QString("2024-03-05"), QString("2024-03-05")));
  // The week starts seven days before the given day: 5 March minus 7 is 27 February, as 2024 is a
  // leap year. Both ends are included. The month and year periods also stop at the given day, not
  // at their last one.
  EXPECT_EQ(S::bornes("week", jour, {}), qMakePair(QString("2024-02-27"), QString("2024-03-05")));
  EXPECT_EQ(S::bornes("month", jour, {}), qMakePair(QString("2024-03-01"), QString("2024-03-05")));
  EXPECT_EQ(S::bornes("year", jour, {}), qMakePair(QString("2024-01-01"), QString("2024-03-05")));
  const QPair<QDate, QDate> plage(QDate(2024, 1, 1), QDate(2024, 1, 15));
  EXPECT_EQ(S::bornes("custom", jour, plage), qMakePair(QString("2024-01-01"), QString("2024-01-15")));
  EXPECT_EQ(S::libellePeriode("custom", plage), "01/01/24 — 15/01/24");
  EXPECT_EQ(S::libellePeriode("week", {}), "7 derniers jours");
  EXPECT_EQ(S::bornesOperations("week", QDate(2024, 3, 10)).first, "2024-03-03");
  // Both sides of each layout limit: wide from 700 pixels, four shortcut columns from 501.
  EXPECT_TRUE(DashboardTaxesScreen::large(700));
  EXPECT_FALSE(DashboardTaxesScreen::large(699));
  EXPECT_EQ(DashboardTaxesScreen::colonnesRaccourcis(500), 2);
  EXPECT_EQ(DashboardTaxesScreen::colonnesRaccourcis(501), 4);
  // Same currency added, none counted as FC, no number as 0.
  const TotauxTaxes t = S::totauxDe({{{"devise", "USD"}, {"total", "10.5"}},
                                     {{"total", 3}},
                                     {{"devise", "USD"}, {"total", "x"}},
                                     {{"devise", "USD"}, {"total", 2}}});
  ASSERT_EQ(t.size(), 2);
  // 10.5 + 0 for "x" + 2 = 12.5. USD, met first in the rows, also comes first in the result.
  EXPECT_EQ(t[0], qMakePair(QString("USD"), 12.5));
  EXPECT_EQ(t[1], qMakePair(QString("FC"), 3.0));
}

TEST_F(DashboardTaxes, RolesEtMenu) {
  struct Cas {
    QString role;
    bool admin;
    bool chercher;
  };
  // Only "Admin" gets the admin home. An empty role falls back to the collector's home but keeps
  // the search, which only "User" loses.
  for (const Cas& c : {Cas{"Admin", true, true}, Cas{"User", false, false}, Cas{"Appro", false, true},
                       Cas{"", false, true}}) {
    SCOPED_TRACE(c.role.toStdString());
    // Set before the screen is opened, as each round checks a home freshly opened under that role.
    PreferencesStore::instance().setString("role", c.role);
    auto* e = ouvrir();
    EXPECT_EQ(e->admin(), c.admin);
    // The two homes exclude each other: period buttons for an admin, the button that records a
    // payment for the others.
    EXPECT_EQ(e->findChild<QPushButton*>("periode_week") != nullptr, c.admin);
    EXPECT_EQ(e->findChild<QPushButton*>("enregistrerPaiementAccueil") != nullptr, !c.admin);
    const QStringList menu = entreesMenu(e);
    EXPECT_EQ(menu.contains("chercher"), c.chercher);
    EXPECT_EQ(menu.contains("succursale_filter"), c.admin);
    EXPECT_TRUE(menu.contains("export") && menu.contains("import"));
    EXPECT_EQ(e->nbServices(), 1);  // counted for every role
    capturer(e, c.admin ? "accueil_admin_etroit" : "accueil_collecteur_etroit");
    _nav->back();
  }
  setEnLigne(true);
  PreferencesStore::instance().setString("role", "Admin");
  auto* e = ouvrir();
  const QStringList menu = entreesMenu(e);
  // Online, export and import leave the menu, yet the export shortcut stays on the home and opens
  // the sync statistics instead.
  EXPECT_FALSE(menu.contains("export") || menu.contains("import"));
  // The placeholder page writes the tab it was asked for into its object name, so one comparison
  // checks both the page and the tab.
  Pages::enregistrer("SyncStatsScreen", [](const QVariantMap& a) {
    auto* w = new QWidget;
    w->setObjectName("SyncStatsScreen_" + a.value("initialTab").toString());
    return w;
  });
  e->findChild<QToolButton*>("raccourci_export")->click();
  EXPECT_EQ(_nav->courant()->objectName(), "SyncStatsScreen_0");
  Pages::retirer("SyncStatsScreen");
}

// The collector sees today's own payments of every branch; another collector's do not count, and a
// tick after midnight empties the figures. The refresh runs every 10 s on the fake clock, never while
// busy, and not after the screen is closed.
TEST_F(DashboardTaxes, CollecteurEtMinuterie) {
  // Turned on before the home is opened, so that the refresh timer runs on the simulated clock
  // from its start.
  horloge::simulerDelais(true);
  PreferencesStore::instance().setString("role", "User");
  // P1 counts although it belongs to branch S2 while the session is in S1. P2 is left out for its
  // user and P4 for its date, which leaves 1000 FC and 20 USD.
  semer("operations_paiement_taxes", paiement("P1", "2024-03-05", 1000, "FC", "S2"));
  semer("operations_paiement_taxes", paiement("P2", "2024-03-05", 500, "FC", "S1", "autre@taxes.cd"));
  semer("operations_paiement_taxes", paiement("P3", "2024-03-05", 20, "USD"));
  semer("operations_paiement_taxes", paiement("P4", "2024-03-04", 7000));
  auto* e = ouvrir();
  ASSERT_EQ(e->totaux().size(), 2);
  EXPECT_EQ(e->totaux()[0], qMakePair(QString("FC"), 1000.0));
  EXPECT_EQ(e->totaux()[1], qMakePair(QString("USD"), 20.0));
  EXPECT_EQ(e->findChild<QLabel*>("salutation")->text(), "Bonjour, Kasongo");
  EXPECT_EQ(e->findChild<QLabel*>("dateDuJour")->text(), "mardi 5 mars 2024");

  semer("operations_paiement_taxes", paiement("P5", "2024-03-05", 250));
  // One millisecond short of the period, then exactly on it: the tick must come at 10000 and not
  // before.
  avancerHorloge(9999);
  EXPECT_EQ(e->ticks(), 0);
  avancerHorloge(1);
  // 1000 + 250 from P5, seeded after the home was loaded, so only the tick can have brought it in.
  ASSERT_TRUE(attendreQue([e] { return e->totaux().value(0).second == 1250; }));
  EXPECT_EQ(e->ticks(), 1);
  e->setOccupe(true);
  // A full period goes by while the screen is busy. That tick is dropped, not kept for later: the
  // count is still 1 here and grows by just one after the next period.
  avancerHorloge(10000);
  EXPECT_EQ(e->ticks(), 1);
  e->setOccupe(false);
  // Reopened by the branch switcher: still one timer.
  attendre(e->_initAndLoad());
  avancerHorloge(10000);
  // A second timer left by the repeated _initAndLoad() would have made this 3.
  EXPECT_EQ(e->ticks(), 2);

  // Only the clock moves to the next day, no row changes. The figures can empty only if each
  // refresh works out today's date again instead of keeping the one from the opening.
  horloge::fixer(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 5)));
  avancerHorloge(10000);
  ASSERT_TRUE(attendreQue([e] { return e->totaux().isEmpty(); }));
  EXPECT_TRUE(e->findChild<QLabel*>("aucuneCollecte"));
  // 800 is past the 700 limit, so this takes the wide layout. The label is looked up again
  // afterwards, since a new layout may have rebuilt it.
  _nav->resize(800, 700);
  epuiserEvenements();
  EXPECT_EQ(e->findChild<QLabel*>("aucuneCollecte")->text(), "Aucune collecte aujourd'hui");
  capturer(e, "accueil_collecteur_large");

  // Back from the labels screen, today's new payment shows without a tick.
  const int ticks = e->ticks();
  e->findChild<QPushButton*>("enregistrerPaiementAccueil")->click();
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "LibellesTaxesScreen"; }));
  // Seeded while the other screen is on top and with the clock standing still, so only a reload on
  // return can show it.
  semer("operations_paiement_taxes", paiement("P6", "2024-03-06", 75));
  _nav->back();
  ASSERT_TRUE(attendreQue([e] { return !e->totaux().isEmpty(); }));
  EXPECT_EQ(e->totaux()[0], qMakePair(QString("FC"), 75.0));
  EXPECT_EQ(e->ticks(), ticks);
}

// Admin: the period's totals of every branch, then of one branch; counts firm-wide; online a refresh
// answer without stats keeps the counts.
TEST_F(DashboardTaxes, ChiffresAdmin) {
  semer("operations_paiement_taxes", paiement("P1", "2024-03-05", 1000, "FC", "S1"));
  semer("operations_paiement_taxes", paiement("P2", "2024-03-01", 500, "FC", "S2"));
  semer("operations_paiement_taxes", paiement("P3", "2024-02-27", 10, "USD", "S2"));
  semer("operations_paiement_taxes", paiement("P4", "2024-02-26", 99, "USD", "S2"));
  auto* e = ouvrir();
  // The home opens on the current day: of the four payments only P1 is dated 5 March.
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"FC", 1000.0}}));
  e->findChild<QPushButton*>("periode_week")->click();
  ASSERT_TRUE(attendreQue([e] { return e->totaux().size() == 2 && !e->chargement(); }));
  // From 27 February on: 1000 + 500 FC over both branches and 10 USD from P3, which sits on the
  // first day of the week. P4, one day earlier, stays out.
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"FC", 1500.0}, {"USD", 10.0}}));
  EXPECT_EQ(e->findChild<QLabel*>("libellePeriode")->text(), "7 derniers jours");
  // One service but two rows, as the split is kept per service and currency.
  ASSERT_EQ(e->parService().size(), 2);
  EXPECT_EQ(e->findChildren<QLabel*>("nomDetail").value(0)->text(), "Voirie");
  EXPECT_EQ(e->findChildren<QLabel*>("titreRepartition").size(), 2);
  EXPECT_FALSE(e->tendance().isEmpty());
  // Francs and dollars each on a chart of their own: never one axis for both.
  epuiserEvenements();
  for (const char* devise : {"FC", "USD"}) {
    auto* g = e->findChild<GraphiqueSeries*>(QStringLiteral("tendanceMensuelle_") + devise);
    ASSERT_NE(g, nullptr) << devise;
    ASSERT_EQ(g->donnees().series.size(), 1) << devise;
    EXPECT_EQ(g->donnees().series[0].code, QString::fromLatin1(devise));
  }
  EXPECT_EQ(e->nbLibelles(), 1);
  EXPECT_EQ(e->nbContribuables(), 1);
  capturer(e, "accueil_admin_semaine");
  _nav->resize(1024, 760);
  epuiserEvenements();
  capturer(e, "accueil_admin_large");

  // The mode is changed before the old home is left and a new one opened, so the next load is
  // entirely online.
  setEnLigne(true);
  _nav->back();
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute("INSERT INTO essai_services_taxes (idm, iu, nom_service) VALUES ('M1', 'SV1', 'Voirie')");
    b.execute(
        "INSERT INTO essai_operations_paiement_taxes (idm, iu, date_operation, montant, devise, id_suc, "
        "status) VALUES ('M1', 'X1', '2024-03-05', 300, 'FC', 'S1', '0')");
  });
  horloge::simulerDelais(true);
  e = ouvrir();
  // The local database would give 1000 for the same day; 300 can come only from the server's own
  // row.
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"FC", 300.0}}));
  EXPECT_EQ(e->nbServices(), 1);
  // This answer has totals but no counts. The total arrives as the text "4" and must still be read
  // as a number, while the service count keeps its last value.
  serveurEssai().setComportement(
      kChemin, {0, 200, R"({"totaux":[{"devise":"USD","total":"4"}]})", "application/json", 1});
  avancerHorloge(10000);
  ASSERT_TRUE(attendreQue([e] { return e->totaux().value(0).first == "USD"; }));
  EXPECT_EQ(e->nbServices(), 1);
  // The split and the trend follow the totals; the next failure is the next tick's.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  serveurEssai().setComportement(kChemin, {0, 500, "{}", "application/json", 1});
  // A failed refresh changes nothing on screen that could be waited for. The test therefore notes
  // the number of requests, then waits until it has grown and none is still running; checking
  // earlier would pass without the failure having been handled.
  const qsizetype demandees = serveurEssai().requetesRecues(kChemin).size();
  avancerHorloge(10000);
  ASSERT_TRUE(attendreQue([&] {
    return serveurEssai().requetesRecues(kChemin).size() > demandees &&
           serveurClientSuivi::requetesEnCours() == 0;
  }));
  epuiserEvenements();
  // The last good figures stay in place after an HTTP 500; they are neither emptied nor set to 0.
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"USD", 4.0}}));
  // So does a total that is no number, rather than show it as 0.
  serveurEssai().setComportement(
      kChemin, {0, 200, R"({"totaux":[{"devise":"USD","total":"abc"}]})", "application/json", 1});
  const qsizetype avant = serveurEssai().requetesRecues(kChemin).size();
  avancerHorloge(10000);
  ASSERT_TRUE(attendreQue([&] {
    return serveurEssai().requetesRecues(kChemin).size() > avant &&
           serveurClientSuivi::requetesEnCours() == 0;
  }));
  epuiserEvenements();
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"USD", 4.0}}));
  // Closed, the home asks nothing more.
  QPointer<DashboardTaxesScreen> ferme(e);
  _nav->back();
  // An object given to deleteLater() goes only when its deferred event is handled. Sending that
  // event here makes the deletion certain before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(ferme);
  // Forgets the requests made while the screen was open, so that whatever is counted below was
  // sent after it closed. The 30 s that follow would hold three refreshes.
  serveurEssai().oublierRequetes();
  avancerHorloge(30000);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues(kChemin).isEmpty());
}

// The 10 s refresh redraws the admin home where the reader scrolled it, and brings the split by
// service along with the totals; the split's legend keeps the cents.
TEST_F(DashboardTaxes, RafraichissementGardeLeDefilementEtSuitLesTotaux) {
  horloge::simulerDelais(true);
  semer("operations_paiement_taxes", paiement("P1", "2024-03-05", 2.5, "USD"));
  // A low window, so that the content overflows by the more than 200 pixels needed to scroll; the
  // ASSERT on the maximum guards that condition.
  _nav->resize(1366, 500);
  auto* e = ouvrir();
  attendreQue([e] { return e->parService().size() == 1; });
  ASSERT_EQ(e->parService().size(), 1);
  QStringList legendes;
  for (QLabel* l : e->findChildren<QLabel*>("legendeService")) legendes << l->text();
  // 2.5 is shown as "2,50", with a no-break space before the currency.
  EXPECT_TRUE(legendes.join("|").contains("2,50\u00a0USD")) << legendes.join("|").toStdString();
  auto* barre = e->findChild<QScrollArea*>("defileTaxes")->verticalScrollBar();
  ASSERT_GT(barre->maximum(), 200);
  barre->setValue(200);
  // A second currency makes the refresh really redraw: one more total and one more split, hence
  // new content above and around the scrolled position.
  semer("operations_paiement_taxes", paiement("P2", "2024-03-05", 1000, "FC"));
  avancerHorloge(10000);
  ASSERT_TRUE(attendreQue([e] { return e->totaux().size() == 2 && e->parService().size() == 2; }));
  epuiserEvenements();
  // The scroll area is looked up again rather than read through `barre`, because the redraw may
  // have replaced it.
  EXPECT_EQ(e->findChild<QScrollArea*>("defileTaxes")->verticalScrollBar()->value(), 200);
}

// The operations of the week from the 3rd on 10 March, 200 at most; an Admin's cancellation marks the
// row and takes it out of the list and the totals.
TEST_F(DashboardTaxes, OperationsEtAnnulation) {
  horloge::fixer(QDateTime(QDate(2024, 3, 10), QTime(9, 0, 0)));
  semer("operations_paiement_taxes", paiement("A1", "2024-03-03", 100));
  semer("operations_paiement_taxes", paiement("A0", "2024-03-02", 100));
  // The rows go in through one transaction and not through semer(), so "idm" is set by hand. With
  // A1 there are 211 payments in the week, more than the list may hold.
  DatabaseService::instance().transaction([](Executor& ex) {
    for (int i = 0; i < 210; ++i) {
      // The minute wraps at 60: B75 gets 08:15, as B15 does.
      Row r = paiement(QString("B%1").arg(i), "2024-03-10", 1, "FC", "S1", "agent@taxes.cd",
                       QString("08:%1").arg(i % 60, 2, 10, QChar('0')));
      r.insert("idm", "M1");
      ex.insert("operations_paiement_taxes", r);
    }
  });
  auto* e = ouvrir();
  e->choisirPeriodeOperations("week");
  ASSERT_TRUE(attendreQue([e] { return e->operations().size() == 200; }));
  e->choisirPeriodeOperations("month");
  attendre(e->_showOpsSheet());
  ASSERT_TRUE(dialogue("feuilleOperations"));
  // The month adds A0, which makes 212 rows, and the list still stops at 200.
  EXPECT_EQ(e->operations().size(), 200);
  DatabaseService::instance().execute("DELETE FROM operations_paiement_taxes WHERE iu LIKE 'B%'");
  // Choosing a period reads the list again, which is needed after a direct DELETE. A1, on 3 March,
  // is the first day of the week; A0, on the 2nd, falls just outside.
  e->choisirPeriodeOperations("week");
  ASSERT_TRUE(attendreQue([e] { return e->operations().size() == 1; }));
  EXPECT_EQ(e->operations()[0]["iu"], "A1");
  // The payment only carries the service's key SV1; the name is found through the services table.
  EXPECT_EQ(e->operations()[0]["nom_service"], "Voirie");
  capturer(e, "accueil_operations");
  dialogue("feuilleOperations")->findChild<QToolButton*>("supprimerOperation")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueSupprimerOperation") != nullptr; }));
  dialogue("dialogueSupprimerOperation")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([e] { return e->operations().isEmpty(); }));
  // The row still exists after the cancellation, only its marks have changed; a real deletion
  // would leave nothing to read at index 0.
  const Row r = lignes("SELECT status, etat FROM operations_paiement_taxes WHERE iu='A1'")[0];
  EXPECT_EQ(r["status"], "1");
  EXPECT_EQ(r["etat"], "no");
  EXPECT_TRUE(dialogue("feuilleOperations")->findChild<QLabel*>("aucuneOperationListe"));
}

TEST(TaxesTableau, RepartitionEtTendance) {
  using S = TaxesTableauService;
  // The rows mix numbers and text as totals, and leave out or empty the service name and the
  // currency, to cover each fallback.
  const Rows parService = {{{"nom_service", "Voirie"}, {"devise", "FC"}, {"total", 600}},
                           {{"devise", "FC"}, {"total", "300"}},
                           {{"nom_service", "Voirie"}, {"devise", "FC"}, {"total", 100}},
                           {{"nom_service", ""}, {"devise", "USD"}, {"total", 0}},
                           {{"nom_service", "Parking"}, {"total", 0}}};
  const QList<RepartitionTaxes> r = S::repartition(parService);
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0].devise, "FC");
  // The two "Voirie" rows make one slice; a row without currency counts under FC.
  ASSERT_EQ(r[0].services.size(), 3);
  EXPECT_EQ(r[0].services[0], qMakePair(QString("Voirie"), 700.0));
  // A row without a service name goes under "Autre".
  EXPECT_EQ(r[0].services[1], qMakePair(QString("Autre"), 300.0));
  EXPECT_EQ(r[0].services[2], qMakePair(QString("Parking"), 0.0));
  // Shares of the currency's own sum: 700 of 1000 is 70%, 300 is 30%, and a service with nothing
  // keeps its 0% slice.
  EXPECT_EQ(S::pourcentages(r[0]), QStringList({"70%", "30%", "0%"}));
  EXPECT_EQ(r[1].devise, "USD");
  // The USD sum is 0, so a plain division would have no meaning; the share is given as 0%.
  EXPECT_EQ(S::pourcentages(r[1]), QStringList({"0%"}));
  // The colours start over: index 9 gets the colour of index 0, so a long list of services still
  // finds one for each.
  EXPECT_EQ(S::couleur(9), S::couleur(0));
  EXPECT_EQ(S::couleur(0), QColor(0x00, 0x20, 0x60));

  const TendanceTaxes t = S::tendanceDe({{{"mois", "2024-03"}, {"devise", "USD"}, {"total", 5}},
                                         {{"mois", "2024-02"}, {"devise", "FC"}, {"total", "100"}},
                                         {{"mois", "2024-03"}, {"devise", "FC"}, {"total", 40}}});
  // Months are put in order although March comes first in the rows, while the series keep the
  // order in which their currencies are met.
  EXPECT_EQ(t.mois, QStringList({"2024-02", "2024-03"}));
  EXPECT_EQ(S::etiquetteMois(t.mois[0]), "02");
  ASSERT_EQ(t.series.size(), 2);
  EXPECT_EQ(t.series[0].first, "USD");
  // Every series has one value per month of the shared list. USD has no February row, so it gets 0
  // there and its 5 stays lined up with March.
  EXPECT_EQ(t.series[0].second, QList<double>({0, 5}));
  EXPECT_EQ(t.series[1].second, QList<double>({100, 40}));
}

// The report of a period with and without the collector filter, read back from its PDF; an empty
// range counts 0 operations; online, an answer other than HTTP 200 writes no file.
TEST_F(DashboardTaxes, RapportDesCollectes) {
  // With the range 1 to 5 March and the filter "agent", only R1 remains: R2 belongs to another
  // user and R3 is from February.
  semer("operations_paiement_taxes", paiement("R1", "2024-03-01", 1500, "FC", "S1", "agent@taxes.cd"));
  semer("operations_paiement_taxes", paiement("R2", "2024-03-02", 20, "USD", "S2", "autre@taxes.cd"));
  semer("operations_paiement_taxes", paiement("R3", "2024-02-01", 99, "FC"));
  auto* e = ouvrir();
  e->_showRapportDialog();
  QDialog* d = dialogue("dialogueRapport");
  ASSERT_TRUE(d);
  // The start date is prefilled with the day of the fixed clock.
  EXPECT_EQ(d->findChild<QLineEdit*>("rapportDu")->text(), "2024-03-05");
  // A date that is not read is refused by its field, never taken as an empty period.
  struct Refus {
    const char *du, *au, *message;
  };
  for (const Refus& r : {Refus{"2024-13-45", "2024-03-05", "Date debut : « 2024-13-45 » n'est pas une date."},
                         Refus{"2024-03-01", "5 mars", "Date fin : « 5 mars » n'est pas une date."},
                         Refus{"2024-03-06", "2024-03-05", "La date de début est après la date de fin."}}) {
    // The dialog stays open after a refusal, so both fields are filled again on each round;
    // otherwise a wrong date from the round before could trigger the message.
    d->findChild<QLineEdit*>("rapportDu")->setText(QString::fromUtf8(r.du));
    d->findChild<QLineEdit*>("rapportAu")->setText(QString::fromUtf8(r.au));
    d->findChild<QPushButton*>("genererRapport")->click();
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(r.message));
    EXPECT_TRUE(d->isVisible());
  }
  d->findChild<QLineEdit*>("rapportAu")->setText("05/03/2024");  // as people write it, read
  // Spaces around a date are ignored. Both ways of writing it end up as the same form in the
  // report, "2024-03-01 au 2024-03-05".
  d->findChild<QLineEdit*>("rapportDu")->setText(" 2024-03-01 ");
  d->findChild<QLineEdit*>("rapportUtilisateur")->setText("agent");
  capturer(e, "accueil_rapport_dialogue");
  d->findChild<QPushButton*>("genererRapport")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("RapportGenere") != nullptr; }));
  for (const char* b : {"afficher", "partager", "sauvegarder"})
    EXPECT_TRUE(dialogue("RapportGenere")->findChild<QPushButton*>(b)) << b;
  capturer(e, "accueil_rapport_options");
  dialogue("RapportGenere")->close();
  // The busy mark must be lifted once the report is made, since refreshes are skipped for as long
  // as it is set.
  EXPECT_FALSE(e->occupe());
  QFile f(e->dernierRapport());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QFileInfo(f).fileName().startsWith("rapport_taxes_"));
  const QByteArray pdf = f.readAll();
  capturerPdf(pdf, "taxes_rapport");
  // The text is compared only where the tool that extracts it is installed; the rest of the test
  // runs either way.
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(pdf);
    EXPECT_TRUE(t.contains("RAPPORT COLLECTE DES TAXES"));
    EXPECT_TRUE(t.contains("Période : 2024-03-01 au 2024-03-05"));
    EXPECT_TRUE(t.contains("Utilisateur : agent"));
    EXPECT_TRUE(t.contains("1 500,00"));
    EXPECT_FALSE(t.contains("USD"));
    EXPECT_TRUE(t.contains("Total : 1 opération(s)"));
    // Called without the dialog: no payment falls in January 2023, and with an empty user the
    // filter line is left out altogether.
    const QByteArray vide = attendre(rapportTaxes::produire(false, "M1", "2023-01-01", "2023-01-31", {}, {}));
    EXPECT_TRUE(texteDuPdf(vide).contains("Total : 0 opération(s)"));
    EXPECT_FALSE(texteDuPdf(vide).contains("Utilisateur"));
  }
  // Kept before this home is closed, to check later that a failed report leaves the earlier file
  // on disk.
  const QString premier = e->dernierRapport();
  setEnLigne(true);
  _nav->back();
  e = ouvrir();
  // Set only after the home has loaded, so that the failure meets the report's request and not
  // those of the opening.
  serveurEssai().setComportement(kChemin, {0, 500, "{}", "application/json", 1});
  attendre(e->_generateRapportPdf("2024-03-01", "2024-03-05", ""));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur PDF: HTTP 500");
  EXPECT_TRUE(e->dernierRapport().isEmpty());
  EXPECT_FALSE(dialogue("RapportGenere"));
  EXPECT_TRUE(QFile::exists(premier));
  // An amount that is no number, in the totals or in a line, gives no document that shows it as 0.
  for (const auto& [corps, attendu] :
       {std::pair{R"({"totaux":[{"devise":"FC","total":"abc","nb":1}],"details":[]})",
                  "Erreur PDF: « total » n'est pas un nombre : « abc »"},
        std::pair{R"({"totaux":[],"details":[{"montant":{"v":1},"devise":"FC"}]})",
                  "Erreur PDF: « montant » n'est pas un nombre : « ? »"}}) {
    // Both answers are HTTP 200, so the refusal comes from reading the amounts. The message names
    // the field and quotes its value; an object has no text to quote and shows as "?". The second
    // answer has empty totals, which proves that the detail lines are checked too.
    serveurEssai().setComportement(kChemin, {0, 200, corps, "application/json", 1});
    attendre(e->_generateRapportPdf("2024-03-01", "2024-03-05", ""));
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(attendu));
    EXPECT_FALSE(dialogue("RapportGenere"));
  }
}

TEST_F(DashboardTaxes, TelechargementDuLogo) {
  auto* e = ouvrir();
  // No logo address is set yet, so the call ends with a message.
  attendre(e->_downloadLogo());
  EXPECT_EQ(BarreMessage::dernier(), "Aucune URL de logo configurée");
  serveurEssai().endpoint("/logo_essai.png", [](const RequeteHttp&) {
    ReponseHttp r;
    r.statut = 404;
    return r;
  });
  PreferencesStore::instance().setString("logo", serveurEssai().adresse() + "/logo_essai.png");
  attendre(e->_downloadLogo());
  EXPECT_EQ(BarreMessage::dernier(), "Erreur téléchargement logo: 404");
  // A failed download must also lift the busy mark, or the home would stop refreshing.
  EXPECT_FALSE(e->occupe());
  EXPECT_TRUE(rapportTaxes::cheminLogo().isEmpty());

  // An HTML page is no logo; an image at an address ending in JPEG is kept as ".jpeg".
  QImage image(8, 8, QImage::Format_RGB32);
  // A new QImage has undefined pixels until it is filled.
  image.fill(Qt::blue);
  QByteArray png;
  QBuffer tampon(&png);
  image.save(&tampon, "PNG");
  serveurEssai().endpoint("/page.png",
                          [](const RequeteHttp&) { return ReponseHttp::texte("<html></html>"); });
  // The content is PNG while the address ends in JPEG, to show which of the two decides the name
  // of the stored file.
  serveurEssai().endpoint("/logo.JPEG", [png](const RequeteHttp&) {
    ReponseHttp r;
    r.typeContenu = "image/png";
    r.corps = png;
    return r;
  });
  PreferencesStore::instance().setString("logo", serveurEssai().adresse() + "/page.png");
  attendre(e->_downloadLogo());
  // The address ends in ".png", but the page behind it is refused and no file is kept as the logo.
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur: ")) << BarreMessage::dernier().toStdString();
  EXPECT_TRUE(rapportTaxes::cheminLogo().isEmpty());
  PreferencesStore::instance().setString("logo", serveurEssai().adresse() + "/logo.JPEG");
  attendre(e->_downloadLogo());
  EXPECT_EQ(BarreMessage::dernier(), "Logo téléchargé avec succès");
  // The extension comes from the address, in lower case, and not from the image's type.
  EXPECT_TRUE(rapportTaxes::cheminLogo().endsWith("/img/logo.jpeg"));
}

// A dismissed range picker keeps the period and reads nothing; a picked range labels and bounds the
// period. A branch limits the totals, "Toutes les succursales" lifts the limit; the counts stay
// firm-wide.
TEST_F(DashboardTaxes, PeriodePersonnaliseeEtSuccursale) {
  semer("operations_paiement_taxes", paiement("P1", "2024-01-10", 100, "FC", "S1"));
  semer("operations_paiement_taxes", paiement("P2", "2024-01-12", 40, "FC", "S2"));
  semer("operations_paiement_taxes", paiement("P3", "2024-03-05", 7, "FC", "S2"));
  DatabaseService::instance().execute(
      "INSERT INTO succursal (id_suc, nom_succursal, idm) VALUES ('S1', 'Dilala', 'M1'), ('S2', 'Manika', "
      "'M1')");
  auto* e = ouvrir();
  e->findChild<QPushButton*>("periode_month")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  // On 5 March the month covers only P3; the two January payments wait for the custom range.
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"FC", 7.0}}));
  e->findChild<QPushButton*>("periode_custom")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("selecteurPeriode") != nullptr; }));
  dialogue("selecteurPeriode")->findChild<QPushButton*>("annulerDate")->click();
  epuiserEvenements();
  EXPECT_EQ(e->periode(), "month");
  // The click on the custom button may have moved the checked state, so the cancelled choice has
  // to leave the month button checked again.
  EXPECT_TRUE(e->findChild<QPushButton*>("periode_month")->isChecked());

  e->findChild<QPushButton*>("periode_custom")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("selecteurPeriode") != nullptr; }));
  auto* cal = dialogue("selecteurPeriode")->findChild<QCalendarWidget*>("calendrier");
  // The first click gives the start of the range and the second its end. The signal is emitted
  // directly, as the days of a QCalendarWidget are not widgets that could be clicked by name.
  Q_EMIT cal->clicked(QDate(2024, 1, 1));
  Q_EMIT cal->clicked(QDate(2024, 1, 15));
  dialogue("selecteurPeriode")->findChild<QPushButton*>("okDate")->click();
  ASSERT_TRUE(attendreQue([e] { return e->periode() == "custom" && !e->chargement(); }));
  EXPECT_EQ(e->_periodLabel(), "01/01/24 — 15/01/24");
  EXPECT_EQ(e->_dateFrom(), "2024-01-01");
  // 100 + 40, from both branches; P3 in March is now outside.
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"FC", 140.0}}));

  // Picks a branch by its visible name. A failed ASSERT in here leaves only the lambda, so the
  // checks after the call still run.
  auto choisir = [&](const QString& nom) {
    e->findChild<QPushButton*>("boutonSuccursale")->click();
    QDialog* f = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (f = dialogue("feuilleSuccursales")) != nullptr; }));
    auto* liste = f->findChild<QListWidget*>("listeSuccursales");
    QListWidgetItem* trouve = nullptr;
    for (int i = 0; i < liste->count(); ++i) {
      QWidget* w = liste->itemWidget(liste->item(i));
      auto* l = w ? w->findChild<QLabel*>("nom") : nullptr;
      // The name may stand in a label inside the row's widget or in the item's own text, so both
      // are tried.
      if ((l && l->text() == nom) || liste->item(i)->text() == nom) trouve = liste->item(i);
    }
    ASSERT_TRUE(trouve) << nom.toStdString();
    Q_EMIT liste->itemActivated(trouve);
    // Waits for the sheet to close and also for the reload it starts; the totals read before that
    // would still be the old ones.
    ASSERT_TRUE(attendreQue([e] { return !dialogue("feuilleSuccursales") && !e->chargement(); }));
    epuiserEvenements();
  };
  choisir("Manika");
  EXPECT_EQ(e->succursaleNom(), "Manika");
  // The name chosen is turned into the branch key, and the totals keep only P2, 40 FC.
  EXPECT_EQ(e->filtreSuccursale(), "S2");
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"FC", 40.0}}));
  EXPECT_EQ(e->findChild<QLabel*>("sousTitreTaxes")->text(), "Manika");
  EXPECT_EQ(e->nbServices(), 1);
  capturer(e, "accueil_admin_succursale");
  choisir("Toutes les succursales");
  EXPECT_EQ(e->succursaleNom(), "Toutes les succursales");
  // An empty filter stands for all branches, which brings back 100 + 40.
  EXPECT_TRUE(e->filtreSuccursale().isEmpty());
  EXPECT_EQ(e->totaux(), TotauxTaxes({{"FC", 140.0}}));
}

}  // namespace dashboardTaxesTest
