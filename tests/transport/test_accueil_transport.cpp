/*
 * Drives the transport home screen end to end, with its figures read from the device or from a
 * test server, and checks what the cards, menu and message bar show. The tests seed rows or script
 * a server answer first, because pushing the screen on the navigator starts its load. They then
 * wait for the loading counters to settle and read the widgets by object name. Preferences such as
 * the branch, role and logo are shared state, so each is set before the action that depends on it.
 * Two small subclasses pin the mode for cases that make sense in one mode only.
 */
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <tuple>

#include "core/chemins.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "fixture_accueil_transport.h"
#include "secteurs/transport/accueil_transport_donnees.h"
#include "secteurs/transport/transport_logistique_dashboard.h"
#include "ui/anneau.h"

namespace accueilTransportTest {

namespace at = accueilTransport;

namespace {
// The amounts group thousands with a narrow no-break space, written here as "_".
QString fr(const char* t) { return QString::fromUtf8(t).replace(QLatin1Char('_'), QChar(0x202F)); }

// Joins the code and amount labels of each currency row, so francs read "FC FC 20 000,00": the
// code first, then an amount that carries its own symbol. The order is that of the widgets, which
// lets callers check it or sort it away. A card without rows gives an empty list, but the card
// itself must exist, as its pointer is used directly.
QStringList lignesCarte(QWidget* e, const char* carte) {
  QStringList l;
  for (QWidget* ligne : e->findChild<QWidget*>(carte)->findChildren<QWidget*>("ligneDevise"))
    l << ligne->findChild<QLabel*>("codeDevise")->text() + " " +
             ligne->findChild<QLabel*>("montantDevise")->text();
  return l;
}

// Returns the label's text even while the label is hidden, so a test that cares whether the
// counter can be seen has to check visibility separately.
QString valeur(QWidget* e, const char* carte) {
  return e->findChild<QWidget*>(carte)->findChild<QLabel*>("valeur")->text();
}
}  // namespace

// FC and CDF share one symbol while FCFA keeps its own. A minus sign goes after the symbol, and
// -0.001, which rounds to zero at two decimals, must lose its sign instead of showing "-0,00".
TEST(AccueilTransportFormats, Symboles) {
  const QList<std::tuple<double, QString, QString>> montants = {
      {0, "USD", "$ 0,00"},
      {0, "FC", "FC 0,00"},
      {0, "CDF", "FC 0,00"},
      {0, "FCFA", "FCFA 0,00"},
      {1234.5, "EUR", fr("€ 1_234,50")},
      {-3, "GBP", "£ -3,00"},
      {7, "JPY", "¥ 7,00"},
      {-0.001, "USD", "$ 0,00"},
  };
  for (const auto& [m, code, attendu] : montants)
    EXPECT_EQ(at::formatCurrency(m, code), attendu) << code.toStdString();
}

// Takes both sides of each threshold: 599 gives two columns and 600 three, 999 still three and
// 1000 four.
TEST(AccueilTransportFormats, GrilleSelonLaLargeur) {
  for (const auto& [largeur, n] : {std::pair{599, 2}, {600, 3}, {999, 3}, {1000, 4}, {320, 2}})
    EXPECT_EQ(TransportLogistiqueDashboard::colonnes(largeur), n) << largeur;
  // Doubles compared exactly: the function has to return these very constants, not a computed
  // value that comes close.
  EXPECT_EQ(TransportLogistiqueDashboard::rapportCellule(2), 1.1);
  EXPECT_EQ(TransportLogistiqueDashboard::rapportCellule(4), 1.35);
}

class AccueilTransport : public FixtureAccueilTransport {
 protected:
  // Branch S1 on 2025-03-14: live and deleted rows, another branch, another day, dollars and francs,
  // a credit line, and a currency that has only expenses.
  void semerJournee() {
    // Of the three rows put in each table, only the first should count: the second is deleted and
    // the third belongs to S2. Each counter would thus read 1.
    for (const char* t : {"passagers", "sieges_engins", "destination_libelle", "loc_items"}) {
      semer(t, {{"iu", QString(t) + "1"}});
      semer(t, {{"iu", QString(t) + "2"}, {"status", "1"}});
      semer(t, {{"iu", QString(t) + "3"}, {"id_suc", "S2"}});
    }
    // A second live passenger brings that counter to 2, so a card wired to another table's counter
    // would be noticed.
    semer("passagers", {{"iu", "P4"}});
    const QString j = "2025-03-14";
    // The day's sales are expected net: price minus discount plus tax. An empty jour stands for
    // the seeded day, so a call names a date only to fall outside it.
    const auto vente = [&](const char* devise, double pv, double remise, double tva, const char* status = "0",
                           const char* suc = "S1", QString jour = {}) {
      semer("ventes", {{"devise", devise},
                       {"tot_pv", pv},
                       {"remise", remise},
                       {"tva", tva},
                       {"status", status},
                       {"id_suc", suc},
                       {"date_operation", jour.isEmpty() ? j : jour},
                       {"iu", newIu()}});
    };
    // 100 - 10 + 5 = 95, and the next sale adds 50, hence the 145 dollars expected of the day.
    vente("USD", 100, 10, 5);
    vente("USD", 50, 0, 0);
    vente("FC", 20000, 0, 0);
    // Each 999 sale has one reason to be left out: status 1, status 5, branch S2 or the day
    // before. If one filter were lost, the dollar total would jump from 145 to 1144, which points
    // straight at the leak.
    vente("USD", 999, 0, 0, "1");
    vente("USD", 999, 0, 0, "5");
    vente("USD", 999, 0, 0, "0", "S2");
    vente("USD", 999, 0, 0, "0", "S1", "2025-03-13");
    const auto depense = [&](const char* devise, double m, const char* status = "0") {
      semer("depenses",
            {{"devise", devise}, {"montant", m}, {"status", status}, {"date_operation", j}, {"iu", newIu()}});
    };
    // Leaves a balance of 145 - 45 = 100 dollars. The euros have no sale to offset them and end at
    // -7.5, and the deleted 500 must not weigh on either.
    depense("USD", 45);
    depense("EUR", 7.5);
    depense("USD", 500, "1");
  }
  // Waits for the loads and for the counters, which have separate indicators; reading after only
  // one had settled could catch half-filled cards. EXPECT is used because ASSERT needs a function
  // returning void, so the screen is returned even when the wait runs out.
  TransportLogistiqueDashboard* ouvrirAccueil() {
    auto* e = new TransportLogistiqueDashboard;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->chargementsEnCours() == 0 && !e->compteursEnChargement(); }));
    return e;
  }
  // The counter is static and keeps rising from one test to the next within a process, so
  // generated keys never repeat there.
  static QString newIu() {
    static int n = 0;
    return QStringLiteral("X%1").arg(++n);
  }
};

// Runs each TEST_P twice, with false and then true, and the suffix tells the two apart in the
// results. The TEST_F cases of the subclasses are not multiplied.
INSTANTIATE_TEST_SUITE_P(Modes, AccueilTransport, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

// A TEST_F has no parameter to read, so the mode comes from this override instead. The same holds
// for the online twin below.
class AccueilTransportLocal : public AccueilTransport {
 protected:
  bool enLigne() const override { return false; }
};
class AccueilTransportEnLigne : public AccueilTransport {
 protected:
  bool enLigne() const override { return true; }
};

TEST_P(AccueilTransport, ChiffresDuJourDeLaSuccursale) {
  semerJournee();
  // Must come before the screen opens, since opening it sends the request this setting affects.
  if (enLigne()) transport_essai::compteursEnTexte(serveurEssai(), true);
  auto* e = ouvrirAccueil();
  EXPECT_EQ(e->titre(), "Trans Kasaï");
  EXPECT_TRUE(attendreQue([this] { return _entrees == 1; }));
  EXPECT_EQ(valeur(e, "cartePassagers"), "2");
  for (const char* c : {"carteSieges", "carteDestinations", "carteLocations"})
    EXPECT_EQ(valeur(e, c), "1") << c;
  const at::Chiffres& c = e->chiffres();
  // Checks the numbers behind the cards first, then the text drawn from them, which separates a
  // wrong sum from a wrong format.
  EXPECT_EQ(at::montant(c.ventes, "USD"), 145);
  EXPECT_EQ(at::montant(c.ventes, "FC"), 20000);
  EXPECT_EQ(at::montant(c.depenses, "USD"), 45);
  EXPECT_EQ(at::montant(c.solde, "EUR"), -7.5);
  // Sorted on a copy because only the set of currencies matters here; the euro must be in it
  // although it has no sales.
  QStringList devises = c.devises;
  devises.sort();
  EXPECT_EQ(devises, (QStringList{"EUR", "FC", "USD"}));
  // Every currency of the day on each card, in the card's own order.
  QStringList ventes = lignesCarte(e, "carteVentes");
  ventes.sort();
  EXPECT_EQ(ventes, (QStringList{"EUR € 0,00", fr("FC FC 20_000,00"), "USD $ 145,00"}));
  QStringList solde = lignesCarte(e, "carteSolde");
  solde.sort();
  EXPECT_EQ(solde, (QStringList{"EUR € -7,50", fr("FC FC 20_000,00"), "USD $ 100,00"}));
  capturer(e, "accueil_etroit_" + mode());
  // 800 should land in the three-column range and 1200 in the four-column one. The new layout
  // comes after the resize, so it is waited for, and ASSERT stops the test before a picture of the
  // wrong grid is saved.
  for (int largeur : {800, 1200}) {
    _nav->resize(largeur, 820);
    ASSERT_TRUE(attendreQue([&] { return e->colonnesGrille() == (largeur == 800 ? 3 : 4); }));
    capturer(e, "accueil_" + QString::number(largeur) + "_" + mode());
  }
}

// An empty day and a failed load must look different: the first lists three currencies at zero,
// the second lists none, so that a failure is not taken for a day without sales.
TEST_P(AccueilTransport, JourneeVideEtEchecDeChargement) {
  auto* e = ouvrirAccueil();
  for (const char* carte : {"carteVentes", "carteDepenses", "carteSolde"})
    EXPECT_EQ(lignesCarte(e, carte), (QStringList{"USD $ 0,00", "CDF FC 0,00", "FCFA FCFA 0,00"})) << carte;
  for (const char* c : {"cartePassagers", "carteSieges", "carteDestinations", "carteLocations"})
    EXPECT_EQ(valeur(e, c), "0");
  // The rest scripts a failing server answer, which has no counterpart when the figures come from
  // the device.
  if (!enLigne()) return;
  ComportementEssai c;
  c.statut = 500;
  // HTML where JSON is expected: the message shown is about the unreadable body, not about the 500
  // status.
  c.corps = "<html>erreur</html>";
  serveurEssai().setComportement(TransportApi::kChemin, c);
  // Created before the push so that it is already listening when the load fails and logs its line.
  CaptureJournal journal;
  auto* f = new TransportLogistiqueDashboard;
  _nav->push(f);
  ASSERT_TRUE(attendreQue([f] { return !f->compteursEnChargement(); }));
  EXPECT_TRUE(message(f).texte.startsWith("Erreur de chargement: Exception: FormatException"))
      << message(f).texte.toStdString();
  EXPECT_EQ(message(f).couleur, elementsTransport::couleur(elementsTransport::Ton::Echec));
  EXPECT_TRUE(journal.contient("Erreur lors du chargement des données: "));
  // The money cards stay empty, their rings turning, until a load succeeds.
  EXPECT_TRUE(lignesCarte(f, "carteVentes").isEmpty());
  // isVisibleTo asks whether the ring would show if the screen did, so the answer doesn't depend
  // on the window being displayed.
  EXPECT_TRUE(f->findChild<QWidget*>("carteVentes")->findChild<Anneau*>("anneauFinances")->isVisibleTo(f));
  // Unlike the money cards, the counters do fall back to a visible 0 after a failure.
  EXPECT_EQ(valeur(f, "cartePassagers"), "0");
  EXPECT_TRUE(f->findChild<QWidget*>("cartePassagers")->findChild<QLabel*>("valeur")->isVisibleTo(f));
}

// Counters the server gives as 12, "12", "12.0" or not at all; a currency with only expenses.
TEST_F(AccueilTransportEnLigne, ReponseDuServeurLueTelleQuelle) {
  ComportementEssai c;
  c.statut = 200;
  c.typeContenu = "application/json";
  // The number 12 and the text "12" both read as 12. The text "12.0" is not a whole number and
  // reads as 0, as does the missing loc_items.
  c.corps =
      R"({"status":"success","compteurs":{"passagers":12,"sieges_engins":"12","destination_libelle":"12.0"},
               "ventes":[{"devise":"USD","total":"10.5"}],"depenses":[{"devise":"FC","total":300},{"devise":"USD","total":2}]})";
  serveurEssai().setComportement(TransportApi::kChemin, c);
  auto* e = ouvrirAccueil();
  EXPECT_EQ(valeur(e, "cartePassagers"), "12");
  EXPECT_EQ(valeur(e, "carteSieges"), "12");
  EXPECT_EQ(valeur(e, "carteDestinations"), "0");
  EXPECT_EQ(valeur(e, "carteLocations"), "0");
  // A card lists the currencies of its own list first, then those known only from the other one.
  // Sales give USD and then FC at zero, while expenses keep the FC, USD order they were sent in.
  EXPECT_EQ(lignesCarte(e, "carteVentes"), (QStringList{"USD $ 10,50", "FC FC 0,00"}));
  EXPECT_EQ(lignesCarte(e, "carteDepenses"), (QStringList{"FC FC 300,00", "USD $ 2,00"}));
  // 10.50 - 2 = 8.50 dollars; the francs have no sales, so 0 - 300 = -300.
  EXPECT_EQ(lignesCarte(e, "carteSolde"), (QStringList{"USD $ 8,50", "FC FC -300,00"}));
  // The branch and the day travel with the request, so a change to either name would break the
  // agreement with the server.
  const RequeteHttp r = serveurEssai().requetesRecues(TransportApi::kChemin).constLast();
  EXPECT_EQ(r.valeur("action"), "stats_dashboard");
  EXPECT_EQ(r.valeur("id_suc"), "S1");
  EXPECT_EQ(r.valeur("date"), "2025-03-14");
}

// An amount that is no number refuses the answer: the money cards stay empty, never a total of 0.
TEST_F(AccueilTransportEnLigne, MontantIllisibleRefuseLaReponse) {
  // A numeric string such as "10.5" is accepted, but "abc" is refused and quoted in the message. A
  // JSON object has no simple text to quote and appears as « ? ».
  for (const auto& [liste, total, attendu] :
       {std::tuple{"ventes", R"("abc")", "Erreur de chargement: « total » n'est pas un nombre : « abc »"},
        std::tuple{"depenses", R"({"v":1})",
                   "Erreur de chargement: « total » n'est pas un nombre : « ? »"}}) {
    ComportementEssai c;
    c.statut = 200;
    c.typeContenu = "application/json";
    // The pieces join around the list's name, for example
    // "ventes":[{"devise":"USD","total":"abc"}], so one template puts the bad amount in either
    // list.
    c.corps = QByteArray(R"({"status":"success","compteurs":{"passagers":3},")") + liste +
              R"(":[{"devise":"USD","total":)" + total + "}]}";
    serveurEssai().setComportement(TransportApi::kChemin, c);
    // A new screen for each case, so that the message and empty cards of the previous one can't
    // satisfy the checks.
    auto* f = new TransportLogistiqueDashboard;
    _nav->push(f);
    ASSERT_TRUE(attendreQue([f] { return !f->compteursEnChargement(); }));
    EXPECT_EQ(message(f).texte, QString::fromUtf8(attendu));
    // Both cards must be empty although only one list is bad: the answer is refused as a whole.
    EXPECT_TRUE(lignesCarte(f, "carteVentes").isEmpty());
    EXPECT_TRUE(lignesCarte(f, "carteDepenses").isEmpty());
  }
}

// A branch switched during a slow load: the old branch's figures never show.
TEST_F(AccueilTransportEnLigne, SeuleLaDerniereDemandeCompte) {
  // One passenger in S1 against two in S2: the counter alone tells which branch's answer is on
  // screen.
  semer("passagers", {{"iu", "A"}});
  semer("passagers", {{"iu", "B"}, {"id_suc", "S2"}});
  semer("passagers", {{"iu", "C"}, {"id_suc", "S2"}});
  auto* e = ouvrirAccueil();
  ASSERT_EQ(valeur(e, "cartePassagers"), "1");
  ComportementEssai lent;
  lent.delaiMs = 600;
  // Only the next request is held back; the one sent for S2 is answered at once and so overtakes
  // it.
  lent.fois = 1;
  serveurEssai().setComportement(TransportApi::kChemin, lent);
  // Attached after the opening load has finished, so that load isn't counted in the single signal
  // expected below.
  QSignalSpy fin(e, &TransportLogistiqueDashboard::chargementTermine);
  // Started without waiting, because the second load has to begin while this one is still pending.
  lancerTache(e->_loadDashboardData(), "lent");
  // The first branch's read is out.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() > 0; }));
  // Changed only once the first request is on its way. Any earlier, both loads could read S2 and
  // the test would prove nothing.
  PreferencesStore::instance().setString("idsuc", "S2");
  lancerTache(e->_loadDashboardData(), "rapide");
  // Waiting for no load at all gives the slow S1 answer time to come in, and so a chance to
  // overwrite the newer figures.
  ASSERT_TRUE(attendreQue([e] { return e->chargementsEnCours() == 0; }));
  // The overtaken load ends silently: one signal for two loads, and the counter stays at S2's 2.
  EXPECT_EQ(fin.size(), 1);
  EXPECT_EQ(valeur(e, "cartePassagers"), "2");
}

TEST_F(AccueilTransportLocal, CartesEtMenuOuvrentLeurEcran) {
  // remplace tells how the page arrives: true when it takes the home screen's place, leaving a
  // depth of 1, false when it is stacked above it, giving 2.
  struct Cas {
    QString cle;
    QString page;
    bool remplace;
  };
  const QList<Cas> menu = {
      {"Comptes de Trésorerie", "GestionCompteScreen", false},
      {"Bus", "BusScreen", false},
      {"Services supplémentaires", "ServicesTransportScreen", false},
      {"Chauffeurs", "ChauffeursPage", true},
      {"Importer", "SyncStatsScreen", false},
      {"Profil", "ProfileScreen", false},
      {"Exporter", "SyncStatsScreen", false},
      {"Journal de course", "JournalCourseScreen", false},
      {"Rapport de Trésorerie", "RapportCaisseScreen", true},
      {"Dépenses", "DepensesScreen", true},
      {"Succursales", "SuccursalPage", false},
      {"Travailleurs", "GestionPersonnel", false},
      {"Transactions Mobile Money", "TransactionMobileMoneyScreen", false},
      {"Fichiers Sauvegardés", "MesFichiers", false},
      {"Annonces", "AnnoncesScreen", false},
  };
  // Three of the keys below are offered to administrators only, as EntreesAdminSelonLeRole checks.
  PreferencesStore::instance().setString("role", "ADMIN");
  for (const Cas& c : menu) {
    auto* e = new TransportLogistiqueDashboard;
    // Resets the stack to a single screen, without which the depth would grow from one case to the
    // next.
    _nav->replaceAll(e);
    attendre(e->_onMenu(c.cle));
    EXPECT_EQ(_nav->courant()->objectName(), c.page) << c.cle.toStdString();
    EXPECT_EQ(_nav->profondeur(), c.remplace ? 1 : 2) << c.cle.toStdString();
  }
  // Import and export open the same page, so the page name can't tell them apart; the starting tab
  // does.
  EXPECT_EQ(TransportLogistiqueDashboard::cibleMenu("Importer", false).args.value("initialTab"), 1);
  EXPECT_EQ(TransportLogistiqueDashboard::cibleMenu("Exporter", false).args.value("initialTab"), 0);
  for (const auto& [carte, page] : {std::pair{"cartePassagers", "PassagersPage"},
                                    {"carteSieges", "EnginsPage"},
                                    {"carteDestinations", "DestinationsPage"},
                                    {"carteLocations", "LocationItemPage"}}) {
    auto* e = new TransportLogistiqueDashboard;
    _nav->replaceAll(e);
    // Lets pending layout and show events run, so that the card has its final place before it is
    // clicked.
    epuiserEvenements();
    QTest::mouseClick(e->findChild<QWidget*>(carte), Qt::LeftButton);
    EXPECT_EQ(_nav->courant()->objectName(), page);
    // Cards replace the home screen, whereas most menu entries stack their page on it.
    EXPECT_EQ(_nav->profondeur(), 1);
  }
  // The money cards only say what they are.
  auto* e = new TransportLogistiqueDashboard;
  _nav->replaceAll(e);
  epuiserEvenements();
  QTest::mouseClick(e->findChild<QWidget*>("carteDepenses"), Qt::LeftButton);
  EXPECT_EQ(_nav->courant(), e);
  EXPECT_EQ(BarreMessage::courante(e)->text(), "Affichage des détails pour: Dépenses");
  EXPECT_EQ(BarreMessage::courante(e)->duree(), 1000);
}

TEST_F(AccueilTransportLocal, EntreesAdminSelonLeRole) {
  const QStringList admin = {"Succursales", "Travailleurs", "Transactions Mobile Money"};
  for (const auto& [role, voit] :
       {std::pair{"admin", true}, {"Admin", true}, {"ADMIN", true}, {"User", false}}) {
    // The role is compared without regard to case: three spellings of admin open the extra entries
    // and "User" does not.
    PreferencesStore::instance().setString("role", role);
    auto* e = new TransportLogistiqueDashboard;
    _nav->replaceAll(e);
    attendreQue([e] { return e->chargementsEnCours() == 0; });
    QMenu* m = e->ouvrirMenu();
    QStringList cles;
    for (QAction* a : m->actions()) cles << a->data().toString();
    // Separators carry no data and come out as empty strings; they are dropped before the keys are
    // compared, order included, with clesMenu.
    cles.removeAll(QString());
    for (const QString& a : admin) EXPECT_EQ(cles.contains(a), voit) << role;
    EXPECT_EQ(cles, TransportLogistiqueDashboard::clesMenu(voit)) << role;
    m->close();
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    // Pictures are taken only when the environment names a folder, and for one of the three admin
    // spellings, since the others would show the same menu.
    if (QString(role) != "Admin" || dossier.isEmpty()) continue;
    // A theme switch closes open menus: each theme opens its own.
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      // A QPointer becomes null if the menu is destroyed, which is why it is tested again before
      // being closed.
      QPointer<QMenu> ouvert = e->ouvrirMenu();
      ouvert->grab().save(dossier + "/transport_accueil_menu" + (sombre ? "_sombre" : "_clair") + ".png");
      if (ouvert) ouvert->close();
    }
    // Back to the light theme, so that the dark one doesn't carry over into the next role or test.
    theme::appliquer(false);
  }
}

TEST_F(AccueilTransportLocal, TelechargementDuLogo) {
  // Points the documents folder inside the test's own directory, so the logo files handled here
  // stay out of the real one; the last line undoes it.
  chemins::setDossierDocuments(QDir(dossier()).filePath("Documents"));
  const QString img = chemins::dossierDocuments("img");
  QFile ancien(QDir(img).filePath("logo.png"));
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.write("ancien");
  ancien.close();
  // Lists the whole folder rather than looking for one name, so a leftover or half-written file
  // fails the comparison too.
  const auto fichiers = [&] { return QDir(img).entryList(QDir::Files, QDir::Name); };
  auto* e = ouvrirAccueil();
  PreferencesStore::instance().setString("logo", "");
  // Forgets the requests made so far, so that any request found afterwards comes from the menu
  // entry.
  serveurEssai().oublierRequetes();
  attendre(e->_onMenu("Télécharger"));
  EXPECT_TRUE(serveurEssai().requetesRecues().isEmpty());
  EXPECT_FALSE(BarreMessage::courante(e));

  CaptureJournal journal;
  PreferencesStore::instance().setString("logo", _serveurEssai->adresse() + "/meruva/img/absent.png");
  attendre(e->_onMenu("Télécharger"));
  EXPECT_EQ(message(e).texte, "Erreur: Échec du téléchargement: 404");
  EXPECT_TRUE(journal.contient("Erreur checkAndDownloadLogo: Échec du téléchargement: 404"));
  // A failed download must leave the previous logo in place: the old file may go only once the new
  // one has been received.
  EXPECT_EQ(fichiers(), QStringList{"logo.png"});

  PreferencesStore::instance().setString("logo", _serveurEssai->adresse() + "/meruva/img/logo.JPG");
  attendre(e->_onMenu("Télécharger"));
  EXPECT_EQ(message(e).texte, "Logo mis à jour avec succès");
  // The file is always called logo and takes its extension, in lower case, from the address:
  // logo.JPG becomes logo.jpg. The former logo.png has to disappear, or two logos would sit side
  // by side.
  EXPECT_EQ(fichiers(), QStringList{"logo.jpg"});
  chemins::setDossierDocuments({});
}

// A pull past the top of the page (two wheel notches up, or a drag down) reloads the figures.
TEST_F(AccueilTransportLocal, TirerLaPageRecharge) {
  auto* e = ouvrirAccueil();
  QSignalSpy fin(e, &TransportLogistiqueDashboard::chargementTermine);
  // Added after the first load, so the counter can reach 1 only through a reload.
  semer("passagers", {{"iu", "P1"}});
  QWidget* vue = e->findChild<QScrollArea*>("defileTransport")->viewport();
  const QPoint centre = vue->rect().center();
  for (int i = 0; i < 2; ++i) {
    // Qt counts 120 units of angle for one wheel notch, positive when turned upwards; the pixel
    // delta stays null as with an ordinary mouse.
    QWheelEvent roue(centre, vue->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(vue, &roue);
  }
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 1; }));
  EXPECT_EQ(valeur(e, "cartePassagers"), "1");
  // A drag of 180 pixels downwards, given by its two ends alone: the release position is enough,
  // with no move event between.
  QTest::mousePress(vue, Qt::LeftButton, {}, QPoint(50, 20));
  QTest::mouseRelease(vue, Qt::LeftButton, {}, QPoint(50, 200));
  // The spy adds up, so 2 means exactly one more reload for the drag.
  ASSERT_TRUE(attendreQue([&] { return fin.size() == 2; }));
}

}  // namespace accueilTransportTest
