/*
 * Checks the bus hire home screen: its figures for the month, its invoices sheet (unpaid, by
 * client, paid) and its form for a new operation. The main fixture runs locally and online from
 * the same seeded lines and expects the same outcomes; a derived one, online only, makes the
 * server fail, answer badly or hang. Tests start actions that stop at a dialog, answer it, then
 * wait for the lists and the home's refresh counter to move. Lines are followed by their status:
 * "6" is unpaid, "0" paid and "1" deleted. The clock is fixed, so month limits and invoice numbers
 * can be predicted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <tuple>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "recus/facture_service.h"
#include "secteurs/transport/dashboard_bus_screen.h"
#include "secteurs/transport/entree_form.h"
#include "secteurs/transport/factures_location_onglets.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "serveur_essai/endpoint_location_bus.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/champ_suggestions.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace dashboardBusScreenTest {

namespace {
// Answers the confirmation an action has opened, "oui" or "non" being button names. The action
// must have been launched and not awaited, since it cannot end before this click. The assertion
// leaves only this helper, so the calling test goes on after a timeout.
void repondre(const char* bouton) {
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmation") != nullptr; }));
  fenetreOuverte("confirmation")->findChild<QPushButton*>(bouton)->click();
  epuiserEvenements();
}

// Does nothing unless MERUVA_CAPTURES names a folder, so ordinary runs neither wait nor write
// images. Saves a light and a dark image, then puts the light theme back for the rest of the test.
void capturer(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a closed selector's veil
    laisserPasserTempsReel(150);  // an image for review: fades and slides end, which no event marks
    epuiserEvenements();
    // A sheet or the cash flow dialog is a window of its own, so when one is visible it is
    // captured in place of the page. With several open, the last one listed is taken.
    QWidget* cible = w->window();
    for (QWidget* haut : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(haut) && haut->isVisible() &&
          (haut->objectName().startsWith("feuille") || haut->objectName() == "dialogueFlux"))
        cible = haut;
    cible->grab().save(dossier + "/location_bus_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
  }
  theme::appliquer(false);
}

// Cards share label names such as "valeur" and "extra", so the card has to be found first. Both
// names must exist.
QString texteCarte(DashboardBusScreen* e, const char* carte, const char* label) {
  return e->findChild<QFrame*>(carte)->findChild<QLabel*>(label)->text();
}
}  // namespace

TEST(DashboardBusCalculs, CartesMoisSoldeGrilleMenu) {
  // The detailed form keeps two decimals, while the card's short form rounds to the unit: 1234.6
  // gives 1234.60 in one and 1235 in the other. Currencies stay in the order given, and no
  // currency at all reads "0".
  EXPECT_EQ(DashboardBusScreen::_formatMap({}), "0");
  EXPECT_EQ(DashboardBusScreen::_formatMap({{"USD", 1234.6}, {"FC", -12.5}}), "USD: 1234.60, FC: -12.50");
  EXPECT_EQ(DashboardBusScreen::formatCarte({{"USD", 1234.6}, {"FC", 20}}), "USD: 1235  FC: 20");
  using B = QPair<QString, QString>;
  // Both bounds are included and any day of the month gives the same pair; February follows leap
  // years, 29 days in 2024 and 28 in 2023.
  EXPECT_EQ(DashboardBusScreen::bornesMois(QDate(2025, 1, 1)), B("2025-01-01", "2025-01-31"));
  EXPECT_EQ(DashboardBusScreen::bornesMois(QDate(2024, 2, 10)), B("2024-02-01", "2024-02-29"));
  EXPECT_EQ(DashboardBusScreen::bornesMois(QDate(2023, 2, 28)), B("2023-02-01", "2023-02-28"));
  EXPECT_EQ(DashboardBusScreen::bornesMois(QDate(2024, 12, 31)), B("2024-12-01", "2024-12-31"));
  // The balance is worked out per currency, without conversion: USD is 100 - 40 = 60, CDF has no
  // expense and stays at 5, and FC, present only among the expenses, comes out at -12.5.
  EXPECT_EQ(DashboardBusScreen::solde({{"USD", 100}, {"CDF", 5}}, {{"FC", 12.5}, {"USD", 40}}),
            (TotauxDevises{{"USD", 60}, {"CDF", 5}, {"FC", -12.5}}));
  // The grid changes exactly at 600 and 900 pixels, so the width just below each limit is tested
  // as well.
  for (const auto& [largeur, n] : QList<QPair<int, int>>{{599, 2}, {600, 3}, {899, 3}, {900, 4}})
    EXPECT_EQ(DashboardBusScreen::colonnes(largeur), n) << largeur;
  // The role is compared without regard to case; branches are offered to an administrator and not
  // to an ordinary user.
  EXPECT_TRUE(DashboardBusScreen::clesMenu("aDmIn").contains("Succursales"));
  EXPECT_TRUE(DashboardBusScreen::clesMenu("aDmIn").contains("Transactions Mobile Money"));
  EXPECT_FALSE(DashboardBusScreen::clesMenu("User").contains("Succursales"));
  EXPECT_EQ(DashboardBusScreen::clesMenu("User").last(), "Déconnexion");
  EXPECT_EQ(DashboardBusScreen::pageMenu("Entree"), "EntreesScreen");
}

// The home and its invoices sheet on the device and through the endpoint: the same outcomes.
class DashboardBusTest : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  // The preferences, theme and clock are set before any screen is built. internet_only selects the
  // mode, and automatic synchronisation is turned off.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "entreprise=Kivu Bus", "auto_sync_active=non",
                       enLigne() ? "internet_only=oui" : "internet_only=non"});
    theme::appliquer(false);
    // Makes March 2024 the current month for the cards and 14:30:00 the time that invoice numbers
    // are built from.
    horloge::fixer(QDateTime(QDate(2024, 3, 7), QTime(14, 30, 0)));
    _nav = ouvrirNavigateur(430, 820);
  }
  // The screen is closed while the server and database it uses are still there.
  void TearDown() override {
    fermerEcran(_nav);
    TestServeurEssai::TearDown();
  }
  bool enLigne() const { return GetParam(); }
  // Gives the server's name for a local table. Any name not listed falls through to the expenses
  // table, so a new table seeded online must be added here first.
  QString table(const QString& t) const {
    const TablesLocationBus& s = location_bus_essai::tables();
    if (!enLigne()) return t;
    return t == "ventes"     ? s.ventes
           : t == "clients"  ? s.clients
           : t == "produits" ? s.produits
           : t == "bus"      ? s.bus
                             : s.depenses;
  }
  // Fills in firm M1 and branch S1 unless the row names others, which lets a test place a line in
  // another branch. The row goes to the server online and to the device's database otherwise.
  void semer(const QString& t, Row r) {
    const proprietaires::PorteeEssai essai;
    if (!r.contains("idm")) r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (enLigne())
      serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert(table(t), r); });
    else
      semis(DatabaseService::instance()).insert(t, r);
  }
  // Online, the firm's lines as the server holds them, pushed ones too, in the order they came.
  Rows lignes(const QString& where) {
    if (!enLigne())
      return DatabaseService::instance().rawQuery("SELECT * FROM ventes WHERE " + where + " ORDER BY id");
    const garde_entreprise_essai::Expediteur m1("M1");
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      // The condition id < 0 sorts as 0 or 1, so rows with a negative id come after all the others
      // and are then sorted among themselves.
      return b.rawQuery("SELECT * FROM " + lignes_poussees_essai::enLigne(b, table("ventes")) + " WHERE " +
                        where + " ORDER BY id < 0, id");
    });
  }
  // An unpaid line of branch S1 by default. The client's number goes into id_produit, which is the
  // column that grouping and collection by client are checked on.
  void vente(const QString& client, const QString& iu, const QString& devise, double montant,
             const QString& date, const QString& heure, const QString& status = "6",
             const QString& suc = "S1") {
    semer("ventes", {{"produit", "Navette"},
                     {"client", client},
                     {"id_produit", iu},
                     {"devise", devise},
                     {"tot_pv", montant},
                     {"date_operation", date},
                     {"heure", heure},
                     {"status", status},
                     {"id_suc", suc}});
  }
  // A with USD and FC, B, another branch's line of A, a collected invoice, a month's entry and exit.
  void fixture() {
    semer("clients",
          {{"client", "Alpha"}, {"iu", "CA"}, {"adresse", "Gombe"}, {"tel", "0810"}, {"status", "0"}});
    semer("clients", {{"client", "Beta"}, {"iu", "CB"}, {"status", "0"}});
    // Seven lines of S1 end up unpaid: in USD 1000 + 234.6 + 50 + 10 + 20 + 30 = 1344.6, and 5000
    // in FC. The 70 USD of branch S2 must never enter these totals, although the client is the
    // same.
    vente("Alpha", "CA", "USD", 1000, "2024-03-05", "08:00");
    vente("Alpha", "CA", "FC", 5000, "2024-03-06", "09:00");
    vente("Alpha", "CA", "USD", 234.6, "2024-02-10", "10:00");
    vente("Beta", "CB", "USD", 50, "2024-03-06", "11:00");
    vente("Alpha", "CA", "USD", 70, "2024-03-06", "12:00", "6", "S2");
    // This line has neither client nor time, and it is the most recent, so it heads the unpaid
    // list.
    semer("ventes", {{"produit", ""},
                     {"devise", "USD"},
                     {"tot_pv", 10.0},
                     {"date_operation", "2024-03-07"},
                     {"status", "6"}});
    vente("Gamma", "", "USD", 20, "2024-03-04", "08:00");
    vente("Delta", "", "USD", 30, "2024-03-04", "09:00");
    // Paid on the first of March, this 300 is the month's income; the 999 paid the day before
    // falls in February and must not be counted.
    vente("Alpha", "CA", "USD", 300, "2024-03-01", "08:00", "0");
    vente("Alpha", "CA", "USD", 999, "2024-02-29", "08:00", "0");
    // Dated on the last day of the month, to show that the upper bound is included.
    semer("depenses",
          {{"devise", "FC"}, {"montant", 12.5}, {"date_operation", "2024-03-31"}, {"status", "0"}});
  }
  // Waits until all five cards have stopped loading, so that the figures can be read directly
  // afterwards.
  DashboardBusScreen* ouvrir() {
    auto* e = new DashboardBusScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->marques() == QList<bool>{false, false, false, false, false}; }));
    return e;
  }
  Navigateur* _nav = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Modes, DashboardBusTest, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

TEST_P(DashboardBusTest, CartesDuMoisEtDialogueDesFlux) {
  fixture();
  DashboardBusScreen* e = ouvrir();
  // Only Alpha and Beta have a client record; Gamma and Delta exist only as names on lines.
  EXPECT_EQ(e->clients(), 2);
  EXPECT_EQ(e->entrees(), (TotauxDevises{{"USD", 300}}));
  EXPECT_EQ(e->sorties(), (TotauxDevises{{"FC", 12.5}}));
  // Unpaid amounts are not limited to the month: February's 234.6 is part of the 1344.6.
  EXPECT_EQ(e->impayes(), (TotauxDevises{{"USD", 1344.6}, {"FC", 5000}}));
  EXPECT_EQ(texteCarte(e, "carteFactures", "extra"), "USD: 1345  FC: 5000");
  // The balance keeps FC although nothing came in, so an expense in one currency is never hidden
  // by income in another.
  EXPECT_EQ(texteCarte(e, "carteFlux", "extra"),
            "Entrées: USD: 300.00\nSorties: FC: 12.50\nSolde: USD: 300.00, FC: -12.50");
  capturer(e, "accueil_430");
  for (int largeur : {700, 1000}) {
    _nav->resize(largeur, 820);
    epuiserEvenements();
    capturer(e, "accueil_" + QString::number(largeur));
  }
  // The last width of the loop is 1000, above the 900 needed for four columns.
  EXPECT_EQ(e->colonnesGrille(), 4);
  QDialog* d = e->_showFluxDetailDialog();
  EXPECT_EQ(d->findChild<QLabel*>("fluxSolde")->text(), "USD: 300.00, FC: -12.50");
  capturer(e, "flux");
  d->findChild<QPushButton*>("boutonRapportTresorerie")->click();
  epuiserEvenements();
  EXPECT_EQ(_nav->courant()->objectName(), "RapportCaisseScreen");
  _nav->back();
  const int avant = e->refreshs();
  laisserPasserTempsReel(50);       // a reload, were one started, would be counted meanwhile
  EXPECT_EQ(e->refreshs(), avant);  // coming back does not reload
}

// Without the firm the cards stop waiting: a dash on each and the reason said, never a spin for ever.
TEST_P(DashboardBusTest, SansEntrepriseLesCartesLeDisent) {
  PreferencesStore::instance().setString("idm", "");
  auto* e = new DashboardBusScreen;
  _nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return e->marques() == QList<bool>{false, false, false, false, false}; }));
  for (const char* carte : {"carteServices", "carteBus", "carteClients", "carteFactures", "carteFlux"})
    EXPECT_EQ(texteCarte(e, carte, "valeur"), "—") << carte;
  EXPECT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == "Entreprise introuvable : reconnectez-vous pour voir les chiffres.";
  })) << BarreMessage::dernier().toStdString();
  capturer(e, "accueil_sans_entreprise");
}

TEST_P(DashboardBusTest, NonPayeesEtSuppression) {
  fixture();
  DashboardBusScreen* e = ouvrir();
  FeuilleLocationBus* f = e->_showFacturesBottomSheet();
  auto* tab = f->findChild<UnpaidFacturesTab*>();
  ASSERT_TRUE(attendreQue([tab] { return !tab->enChargement(); }));
  // The seven unpaid lines of S1; the one from S2 is absent.
  ASSERT_EQ(tab->lignes().size(), 7);
  EXPECT_EQ(tab->lignes()[0].value("date_operation").toString(), "2024-03-07");
  EXPECT_EQ(tab->lignes()[1].value("heure").toString(), "11:00");  // same day: later hour first
  EXPECT_EQ(tab->cartes(), 7);
  EXPECT_EQ(f->findChildren<QLabel*>("titreLigne").first()->text(), "Produit");
  // The first row is the line seeded without a client, which is shown as N/A.
  EXPECT_TRUE(f->findChildren<QLabel*>("detailsLigne").first()->text().startsWith("Client : N/A\n"));
  capturer(e, "factures_non_payees");

  const qint64 id = tab->lignes()[1].value("id").toLongLong();
  // Refused first: the seven lines must still be unpaid, so the deletion waits for the answer.
  lancerTache(tab->_deleteFacture(id), "test");
  repondre("non");
  EXPECT_EQ(lignes("status = '6' AND id_suc = 'S1'").size(), 7);
  // Read just before the confirmed deletion, so that exactly one reload of the home can be
  // demanded.
  const int avant = e->refreshs();
  lancerTache(tab->_deleteFacture(id), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([&] { return tab->lignes().size() == 6 && e->refreshs() == avant + 1; }));
  // Deleting only changes the status to "1"; the row itself stays. Locally it is also marked "no",
  // so that the change is sent.
  const Rows r = lignes("id = " + QString::number(id));
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("status").toString(), "1");
  if (!enLigne()) {
    EXPECT_EQ(r[0].value("etat").toString(), "no");
  }
}

TEST_P(DashboardBusTest, EncaissementParClientPuisPayees) {
  // Both modes at the same second, one after the other in one process: each test's own database.
  const int heure = 14;
  // The number is "FACT", the date and the time. 14 * 10000 + 3000 is 143000, hence
  // FACT20240307143000.
  const QString numero = QString("FACT20240307%1").arg(heure * 10000 + 3000);
  horloge::fixer(QDateTime(QDate(2024, 3, 7), QTime(heure, 30, 0)));
  PreferencesStore::instance().setString("role", "ADMIN");
  fixture();
  DashboardBusScreen* e = ouvrir();
  FeuilleLocationBus* f = e->_showFacturesBottomSheet();
  auto* onglets = f->findChild<QTabWidget*>("ongletsFactures");
  onglets->setCurrentIndex(1);
  ClientFacturesTab* tab = nullptr;
  // The tab is looked up again on each try, as it may not exist right after the switch. The six
  // groups are one per client and currency: Alpha in USD and in FC, Beta, Gamma, Delta, and the
  // line without a client.
  ASSERT_TRUE(attendreQue([&] {
    tab = f->findChild<ClientFacturesTab*>();
    return tab && tab->groupes().size() == 6;
  }));
  QStringList vus;
  for (QLabel* l : f->findChildren<QLabel*>("detailsClient")) vus << l->text();
  // Alpha's two USD lines are added up, 1000 + 234.6 = 1234.60, while the FC amount has a group of
  // its own.
  EXPECT_TRUE(vus.contains("N° client : CA\nFC : 5000.00"));
  EXPECT_TRUE(vus.contains("N° client : CA\nUSD : 1234.60"));
  capturer(e, "factures_par_client");

  // A guarded pointer, because the sheet may be destroyed when it closes; the raw one could not be
  // tested after that.
  QPointer<FeuilleLocationBus> feuille(f);
  // The collection runs through several windows in a fixed order: confirmation, sheet closed,
  // print options, then the PDF viewer. Each has to be waited for before the next can be reached.
  lancerTache(tab->_payerClient("CA", "Alpha"), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([&] { return feuille.isNull() || !feuille->isVisible(); }));
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("optionsFactureA4") != nullptr; }));
  fenetreOuverte("optionsFactureA4")->findChild<QPushButton*>("sauvegarder")->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "LirePDF"; }));
  const QDir docs(attendre(FactureService::dossierStockageAppli()) + "/Quovane");
  const QString pdf = docs.filePath(QString("facture_240307_%1.pdf").arg(heure * 10000 + 3000));
  ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
  const QString texte = textePdf(pdf, "\n");
  if (!enLigne()) capturerPagePdf(octetsFichier(pdf), "location_bus_facture_encaissee", QSize(620, 877));
  // The text has already been extracted, so the file is removed before the checks and a failing
  // one does not leave it behind.
  QFile::remove(pdf);
  EXPECT_TRUE(texte.contains(numero)) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Alpha"));
  EXPECT_FALSE(texte.contains("Beta"));
  EXPECT_TRUE(texte.contains("Total USD") && texte.contains("Total FC")) << texte.toStdString();
  _nav->back();

  const Rows payees = lignes("facture = '" + numero + "'");
  // One payment takes all of Alpha's unpaid lines in S1, whatever their currency or month: 1000
  // USD, 234.6 USD and 5000 FC. They share a number and take the collection date in
  // date_expiration.
  ASSERT_EQ(payees.size(), 3);
  for (const Row& r : payees) {
    EXPECT_EQ(r.value("status").toString(), "0");
    EXPECT_EQ(r.value("date_expiration").toString(), "2024-03-07");
    EXPECT_EQ(r.value("id_suc").toString(), "S1");
  }
  // Neither another client nor Alpha's own line in branch S2 may be touched.
  EXPECT_EQ(lignes("status = '6' AND id_produit = 'CB'").size(), 1);
  EXPECT_EQ(lignes("status = '6' AND id_suc = 'S2'").size(), 1);
  EXPECT_EQ(lignes("status = '6' AND client IN ('Gamma', 'Delta')").size(), 2);

  // A client without number is collected by its name alone.
  FeuilleLocationBus* fc = e->_showFacturesBottomSheet();
  fc->findChild<QTabWidget*>("ongletsFactures")->setCurrentIndex(1);
  ClientFacturesTab* tc = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (tc = fc->findChild<ClientFacturesTab*>()) && !tc->groupes().isEmpty(); }));
  // Still the same second on the clock: the next second gives this collection its own number.
  lancerTache(tc->_payerClient("", "Gamma"), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("optionsFactureA4") != nullptr; }));
  fenetreOuverte("optionsFactureA4")->findChild<QPushButton*>("sauvegarder")->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "LirePDF"; }));
  {
    // Without a client record, the statement still names him, from its lines.
    const QStringList pdfs = docs.entryList({"facture_*.pdf"}, QDir::Files, QDir::Time);
    ASSERT_FALSE(pdfs.isEmpty());
    const QString pdfGamma = docs.filePath(pdfs.first());
    EXPECT_TRUE(textePdf(pdfGamma, "\n").contains("Nom : Gamma")) << textePdf(pdfGamma, "\n").toStdString();
    QFile::remove(pdfGamma);
  }
  _nav->back();
  epuiserEvenements();
  const Rows gamma = lignes("status = '0' AND client = 'Gamma' AND facture LIKE 'FACT%'");
  ASSERT_EQ(gamma.size(), 1);
  // 143000 is already taken by Alpha's collection, so this one gets 143001, one second later.
  EXPECT_EQ(gamma[0].value("facture").toString(), QString("FACT20240307%1").arg(heure * 10000 + 3001));
  // Delta has no client number either, and must not be collected along with Gamma; nor must the
  // line that has no client at all.
  EXPECT_EQ(lignes("status = '6' AND client = 'Delta'").size(), 1);
  EXPECT_EQ(lignes("status = '6' AND client IS NULL").size(), 1);

  // "Payées": one card per currency of the number; the date filter only with both dates.
  FeuilleLocationBus* f2 = e->_showFacturesBottomSheet();
  f2->findChild<QTabWidget*>("ongletsFactures")->setCurrentIndex(2);
  PaidFacturesTab* p = nullptr;
  // Three cards: Alpha's number in USD and in FC, and Gamma's. The two lines seeded as paid carry
  // no invoice number and do not appear.
  ASSERT_TRUE(attendreQue([&] {
    p = f2->findChild<PaidFacturesTab*>();
    return p && !p->enChargement() && p->entrees().size() == 3;
  }));
  p->setDebut(QDate(2024, 3, 8));
  epuiserEvenements();
  ASSERT_TRUE(attendreQue([&] { return !p->enChargement(); }));
  EXPECT_EQ(p->entrees().size(), 3);  // one date alone does not filter here
  // With both dates set the filter applies, and a range that starts after it ends matches nothing.
  p->setFin(QDate(2024, 3, 1));
  ASSERT_TRUE(attendreQue([&] { return !p->enChargement() && p->entrees().isEmpty(); }));
  p->effacer();
  // Skips "FACT" and the eight digits of the date, which leaves 143000. Only Alpha's two cards
  // match, as Gamma's number ends in 143001.
  p->setRecherche(numero.mid(12));
  ASSERT_TRUE(attendreQue([&] { return !p->enChargement() && p->entrees().size() == 2; }));
  capturer(e, "factures_payees");
  EXPECT_FALSE(f2->findChildren<QPushButton*>("boutonSupprimerPayee").isEmpty());

  const int avant = e->refreshs();
  // Deletion works by number, so both currency cards go together and the search comes back empty.
  lancerTache(p->_deleteFacture(numero), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([&] { return p->entrees().isEmpty() && e->refreshs() == avant + 1; }));
  p->effacer();
  // The filter has to be cleared to see what is left, Gamma's card alone. Alpha's three lines are
  // still stored, with status "1".
  ASSERT_TRUE(attendreQue([&] { return !p->enChargement() && p->entrees().size() == 1; }));  // Gamma's
  EXPECT_EQ(lignes("facture = '" + numero + "' AND status = '1'").size(), 3);
}

// More invoices than a page: the device reads the next page as the list reaches its end, the endpoint
// gives them all at once; either way every invoice shows once, newest first.
TEST_P(DashboardBusTest, PayeesLuesPageParPage) {
  // More than one page but less than two for the device, whatever kPage is, provided it exceeds
  // 30.
  const int n = PaidFacturesTab::kPage + 30;
  // Each invoice is a day later than the one before and its number one higher, so the order by
  // date can be checked on the number alone.
  for (int i = 0; i < n; ++i) {
    const QString jour = QDate(2024, 1, 1).addDays(i).toString("yyyy-MM-dd");
    semer("ventes", {{"produit", "Navette"},
                     {"client", "Alpha"},
                     {"id_produit", "CA"},
                     {"devise", "USD"},
                     {"tot_pv", 10.0},
                     {"date_operation", jour},
                     {"status", "0"},
                     {"facture", QString("FACT%1").arg(i, 4, 10, QChar('0'))},
                     {"date_expiration", jour}});
  }
  // The tab is built on its own, outside the sheet, with the mode passed as "oui" or "non".
  PaidFacturesTab tab("admin", {}, enLigne() ? "oui" : "non", QString::fromLatin1(locationBus::kChemin), "M1",
                      "S1");
  tab.resize(430, 500);
  tab.show();
  ASSERT_TRUE(attendreQue([&] { return !tab.enChargement(); }));
  EXPECT_EQ(tab.entrees().size(), enLigne() ? n : PaidFacturesTab::kPage);
  auto* barre = tab.findChild<QScrollArea*>()->verticalScrollBar();
  // The next page is read off the interface's thread: scrolled again until it has come and is laid out.
  ASSERT_TRUE(attendreQue([&] {
    barre->setValue(barre->maximum());
    return tab.cartes() >= n;
  }));
  // The wait above accepts n or more; this equality is what catches a page read twice.
  ASSERT_EQ(tab.cartes(), n);
  ASSERT_EQ(tab.entrees().size(), n);
  // Newest first: position 0 must hold number n - 1 and the last position FACT0000.
  for (int i = 0; i < n; ++i)
    ASSERT_EQ(tab.entrees()[i].value("facture").toString(),
              QString("FACT%1").arg(n - 1 - i, 4, 10, QChar('0')));
  // A search starts again from its own first page.
  tab.setRecherche("FACT00");
  // FACT0000 to FACT0099 match, a hundred invoices, so n has to be at least 100 for this count to
  // hold.
  ASSERT_TRUE(attendreQue([&] { return !tab.enChargement() && tab.entrees().size() == 100; }));
  EXPECT_EQ(tab.entrees().first().value("facture").toString(), "FACT0099");
}

// Server failures, on top of the same fixture and helpers. It is instantiated online only, since
// its tests act on the server's answers.
class DashboardBusPannesTest : public DashboardBusTest {
 protected:
  // `action` answered with `statut` and `corps` in place of the endpoint; the other actions as usual.
  void forcer(const QString& action, int statut, const QByteArray& corps) {
    // Everything is captured by value because the interceptor is called long after this function
    // has returned. Returning nothing lets the request go on to the real endpoint.
    serveurEssai().setIntercepteur([=](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.champ("action") != action) return std::nullopt;
      ReponseHttp rep;
      rep.statut = statut;
      rep.corps = corps;
      rep.typeContenu = "application/json";
      return rep;
    });
  }
  // Switches to the middle tab (0 is unpaid, 1 by client, 2 paid) and waits for its groups,
  // because collecting needs them loaded.
  ClientFacturesTab* ongletClients(FeuilleLocationBus* f) {
    f->findChild<QTabWidget*>("ongletsFactures")->setCurrentIndex(1);
    ClientFacturesTab* t = nullptr;
    EXPECT_TRUE(
        attendreQue([&] { return (t = f->findChild<ClientFacturesTab*>()) && !t->groupes().isEmpty(); }));
    return t;
  }
};
// The base class offers both modes; only the online one is used here.
INSTANTIATE_TEST_SUITE_P(EnLigne, DashboardBusPannesTest, ::testing::Values(true));

// A load that fails, whatever the way, logs its prefix and keeps the figures it had; a failed
// "get_factures" drops the month entries read just before it.
TEST_P(DashboardBusPannesTest, ChargementsEnEchecGardentLeursChiffres) {
  fixture();
  semer("produits", {{"produit", "Navette"}, {"status", "0"}});
  semer("bus", {{"immatriculation", "1234AB"}, {"status", "0"}});
  DashboardBusScreen* e = ouvrir();
  // Every figure starts from a known value above zero, so that keeping it can be told from
  // resetting it.
  ASSERT_EQ(e->services(), 1);
  ASSERT_EQ(e->nombreBus(), 1);
  ASSERT_EQ(e->clients(), 2);
  // Before each refresh, what a successful one would show differently on every figure.
  int rang = 0;
  // Adds to each of the six figures on the server: paid USD, unpaid FC, an expense, a service, a
  // bus and a client. Without this, a figure left unchanged would not prove that its load failed.
  const auto ajouter = [&] {
    const QString n = QString::number(++rang);
    vente("Beta", "CB", "USD", rang, "2024-03-02", "08:00", "0");
    vente("Beta", "CB", "FC", rang, "2024-03-02", "09:00");
    semer("depenses",
          {{"devise", "USD"}, {"montant", 1.0}, {"date_operation", "2024-03-03"}, {"status", "0"}});
    semer("produits", {{"produit", "Service " + n}, {"status", "0"}});
    semer("bus", {{"immatriculation", "BUS" + n}, {"status", "0"}});
    semer("clients", {{"client", "Client " + n}, {"iu", "C" + n}, {"status", "0"}});
  };
  using Chiffres = std::tuple<int, int, int, TotauxDevises, TotauxDevises, TotauxDevises>;
  // The order of this tuple is the one the two lists compared below must follow.
  const auto chiffres = [e] {
    return Chiffres{e->services(), e->nombreBus(), e->clients(), e->entrees(), e->impayes(), e->sorties()};
  };

  struct Cas {
    QString action;
    int statut;
    QByteArray corps;
    QString ligne;
  };
  const QString illisible = texteEchecServeur(EchecServeur::ReponseIllisible);
  // Each case breaks one action: a wrong type, a missing part, a refusal by the server, an
  // unreadable body or an HTTP error. A 500 is reported as such even when the body is well formed
  // and says success, and a number sent as text, like "2", is not converted.
  const QList<Cas> cas = {
      {"get_entrees_mois", 200, R"({"status":"success","data":[1,2]})",
       "Erreur chargement ventes: Format des totaux invalide"},
      {"get_factures", 200, R"({"status":"success","factures":[]})",
       "Erreur chargement ventes: Format des totaux invalide"},
      {"get_factures", 200, R"({"status":"success","totals":{"USD":1}})",
       "Erreur chargement ventes: Format des factures invalide"},
      {"get_factures", 500, R"({"status":"success","factures":[],"totals":{}})",
       "Erreur chargement ventes: HTTP 500"},
      {"get_depenses_mois", 200, R"({"status":"success","data":{"USD":"3"}})",
       "Erreur chargement dépenses: Format des totaux invalide"},
      {"get_depenses_mois", 500, "", "Erreur chargement dépenses: HTTP 500"},
      {"count_services", 200, "<html>Fatal error</html>", "Erreur comptage services: " + illisible},
      {"count_bus", 200, R"({"status":"success","total":"2"})",
       "Erreur comptage bus: Format de 'total' invalide"},
      {"count_clients", 200, R"({"status":"error","message":"Firme inconnue"})",
       "Erreur comptage clients: Firme inconnue"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.action + " " + c.corps).toStdString());
    forcer(c.action, c.statut, c.corps);
    ajouter();
    // Taken after the additions, which the screen has not read yet: these are the figures of the
    // previous load.
    const Chiffres avant = chiffres();
    CaptureJournal journal;
    attendre(e->_loadAllData());
    EXPECT_TRUE(journal.contient(c.ligne)) << journal.lignes().join('\n').toStdString();
    // A single error line shows that the four other loads were not disturbed.
    EXPECT_EQ(journal.compte("Erreur "), 1);
    EXPECT_EQ(e->marques(), (QList<bool>{false, false, false, false, false}));
    const Chiffres apres = chiffres();
    // The figures of the failed load stay; every other one moves.
    const bool ventes = c.action == "get_entrees_mois" || c.action == "get_factures";
    // Same order as the tuple. Income and unpaid amounts appear together because one load reads
    // both: if either action fails, neither figure changes.
    const QList<bool> gardes = {
        c.action == "count_services",   c.action == "count_bus", c.action == "count_clients", ventes, ventes,
        c.action == "get_depenses_mois"};
    const QList<bool> vus = {
        std::get<0>(apres) == std::get<0>(avant), std::get<1>(apres) == std::get<1>(avant),
        std::get<2>(apres) == std::get<2>(avant), std::get<3>(apres) == std::get<3>(avant),
        std::get<4>(apres) == std::get<4>(avant), std::get<5>(apres) == std::get<5>(avant)};
    // Comparing whole lists checks both directions at once: what should be kept is kept, and what
    // should move has moved.
    EXPECT_EQ(vus, gardes);
  }

  // A hang: every load gives up at its limit on the fake clock, and nothing moves.
  serveurEssai().effacerComportements();
  ajouter();
  const Chiffres avant = chiffres();
  // Must be on before the load starts, so that its time limits run on the fake clock.
  horloge::simulerDelais(true);
  ComportementEssai pendu;
  pendu.delaiMs = 60000;
  serveurEssai().setComportement(QString::fromLatin1(locationBus::kChemin), pendu);
  CaptureJournal journal;
  // Launched and not awaited: it cannot finish until the clock is moved below.
  lancerTache(e->_loadAllData(), "test");
  // At 14 s nothing has given up and the five cards are still loading. Another 1.5 s passes the
  // limit, and all of them must then end with the timeout message.
  ASSERT_TRUE(expirerRequetes(14000));
  epuiserEvenements();
  EXPECT_EQ(e->marques(), (QList<bool>{true, true, true, true, true}));
  ASSERT_TRUE(expirerRequetes(1500));
  ASSERT_TRUE(attendreQue([e] { return e->marques() == QList<bool>{false, false, false, false, false}; }));
  const QString delai = texteEchecServeur(EchecServeur::DelaiDepasse);
  for (const char* prefixe :
       {"Erreur comptage services: ", "Erreur comptage bus: ", "Erreur comptage clients: ",
        "Erreur chargement ventes: ", "Erreur chargement dépenses: "})
    EXPECT_TRUE(journal.contient(QString::fromUtf8(prefixe) + delai)) << prefixe;
  EXPECT_EQ(chiffres(), avant);
  // Puts real delays back, so that later waits do not depend on the fake clock.
  horloge::simulerDelais(false);
}

// A refused collection or deletion keeps the sheet, the lines unpaid and the home as they were.
TEST_P(DashboardBusPannesTest, EncaissementEtSuppressionRefuses) {
  fixture();
  DashboardBusScreen* e = ouvrir();
  // Read once the home has loaded; every refusal below must leave the counter at this value.
  const int refreshs = e->refreshs();
  FeuilleLocationBus* f = e->_showFacturesBottomSheet();
  QPointer<FeuilleLocationBus> feuille(f);
  ClientFacturesTab* tab = ongletClients(f);
  ASSERT_TRUE(tab);
  struct Cas {
    int statut;
    QByteArray corps;
    QString ligne;
  };
  // Three ways of failing: an HTTP error despite a body that says success, a refusal with its
  // message, and an answer that cannot be read.
  for (const Cas& c :
       QList<Cas>{{500, R"({"status":"success"})", "Erreur encaissement: HTTP 500"},
                  {200, R"({"status":"error","message":"Facture verrouillée"})",
                   "Erreur encaissement: Facture verrouillée"},
                  {200, "Fatal error",
                   "Erreur encaissement: " + texteEchecServeur(EchecServeur::ReponseIllisible)}}) {
    SCOPED_TRACE(c.corps.toStdString());
    forcer("update_status_by_client", c.statut, c.corps);
    // A new journal for each case, so that a message from the previous one cannot satisfy the
    // wait.
    CaptureJournal journal;
    lancerTache(tab->_payerClient("CA", "Alpha"), "test");
    repondre("oui");
    ASSERT_TRUE(attendreQue([&] { return journal.contient(c.ligne); }));
    // Lets pending events run first, so that a sheet wrongly closed or an options window wrongly
    // opened would have time to show.
    epuiserEvenements();
    ASSERT_FALSE(feuille.isNull());
    EXPECT_TRUE(feuille->isVisible());
    EXPECT_EQ(fenetreOuverte("optionsFactureA4"), nullptr);
    // Alpha's three lines in S1 are still unpaid, and no line has received an invoice number.
    EXPECT_EQ(lignes("status = '6' AND id_produit = 'CA' AND id_suc = 'S1'").size(), 3);
    EXPECT_TRUE(lignes("facture LIKE 'FACT%'").isEmpty());
    EXPECT_EQ(e->refreshs(), refreshs);
  }

  // The same collection hung until its limit.
  serveurEssai().effacerComportements();
  // The sheet is still open after the refusals, so the same collection is tried again. Only one
  // request hangs, and 15.5 s on the fake clock passes its limit.
  horloge::simulerDelais(true);
  ComportementEssai pendu;
  pendu.delaiMs = 60000;
  pendu.fois = 1;
  serveurEssai().setComportement(QString::fromLatin1(locationBus::kChemin), pendu);
  CaptureJournal journal;
  lancerTache(tab->_payerClient("CA", "Alpha"), "test");
  repondre("oui");
  ASSERT_TRUE(expirerRequetes(15500));
  ASSERT_TRUE(attendreQue([&] {
    return journal.contient("Erreur encaissement: " + texteEchecServeur(EchecServeur::DelaiDepasse));
  }));
  horloge::simulerDelais(false);
  EXPECT_TRUE(feuille->isVisible());
  EXPECT_EQ(lignes("status = '6' AND id_produit = 'CA' AND id_suc = 'S1'").size(), 3);

  // An unpaid line whose deletion the server refuses stays listed and unpaid.
  f->findChild<QTabWidget*>("ongletsFactures")->setCurrentIndex(0);
  auto* nonPayees = f->findChild<UnpaidFacturesTab*>();
  // Seven lines, as at the start: none of the failed collections has removed one.
  ASSERT_TRUE(attendreQue([&] { return !nonPayees->enChargement() && nonPayees->lignes().size() == 7; }));
  const qint64 id = nonPayees->lignes()[0].value("id").toLongLong();
  forcer("delete_facture", 500, "");
  CaptureJournal journalSup;
  lancerTache(nonPayees->_deleteFacture(id), "test");
  repondre("oui");
  ASSERT_TRUE(attendreQue([&] { return journalSup.contient("Erreur suppression facture: HTTP 500"); }));
  // The error is logged first; draining events then gives a wrongful removal or reload the chance
  // to appear.
  epuiserEvenements();
  EXPECT_EQ(nonPayees->lignes().size(), 7);
  EXPECT_EQ(lignes("id = " + QString::number(id) + " AND status = '6'").size(), 1);
  EXPECT_EQ(e->refreshs(), refreshs);

  // A "get_factures" answer without its list leaves the tab as it was, not empty.
  forcer("get_factures", 200, R"({"status":"success","totals":{"USD":1}})");
  CaptureJournal journalListe;
  // The answer says success but has no list of invoices. It must count as a failure, or the tab
  // would show that nothing is owed.
  attendre(nonPayees->_loadData());
  EXPECT_TRUE(journalListe.contient("Erreur chargement factures: Format des factures invalide"));
  EXPECT_EQ(nonPayees->lignes().size(), 7);
}

// The new hire sheet: a failed save keeps it open with what was typed; a saved one closes it and
// refreshes the home once.
TEST_P(DashboardBusPannesTest, NouvelleOperationEchecPuisEnregistree) {
  semer("produits", {{"produit", "Navette"}, {"pv", 150.0}, {"devise", "USD"}, {"status", "0"}});
  DashboardBusScreen* e = ouvrir();
  _nav->resize(1000, 760);
  FeuilleLocationBus* f = e->_showNewOperationSheet();
  QPointer<FeuilleLocationBus> feuille(f);
  auto* form = f->findChild<EntreeForm*>();
  ASSERT_TRUE(form);
  capturer(e, "nouvelle_operation");

  bool choisi = false;
  // The coroutine takes what it needs as parameters and captures nothing: parameters are kept with
  // the coroutine, whereas captures belong to the lambda object and would be gone once it is
  // destroyed. The flag is a reference to a local of this test, which outlives the task.
  auto choix = [](EntreeForm* fo, bool& fin) -> QCoro::Task<> {
    co_await fo->choisirService();
    fin = true;
  }(form, choisi);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("selecteurService") != nullptr; }));
  fenetreOuverte("selecteurService")->findChild<QPushButton*>("choix_0")->click();
  ASSERT_TRUE(attendreQue([&] { return choisi; }));
  // A name typed freely, with no client record behind it, is accepted.
  form->findChild<ChampSuggestions*>()->champ()->setText("Client de passage");
  capturer(e, "nouvelle_operation_remplie");

  // Counted before the failed save, so that it covers both attempts: none for the failure, one for
  // the success.
  const int refreshs = e->refreshs();
  forcer("add_operation", 500, "");
  attendre(form->enregistrer());
  EXPECT_EQ(Avis::dernier(), "Erreur: HTTP 500");
  ASSERT_FALSE(feuille.isNull());
  EXPECT_TRUE(feuille->isVisible());
  EXPECT_EQ(form->findChild<QLineEdit*>("service")->text(), "Navette");
  // Choosing the service has filled in its price, 150.0, and the failed save must not clear it.
  EXPECT_EQ(form->findChild<QLineEdit*>("montant")->text(), "150.0");
  EXPECT_EQ(form->findChild<ChampSuggestions*>()->champ()->text(), "Client de passage");
  // "1" is a condition that is always true, so this looks at every line the firm has.
  EXPECT_TRUE(lignes("1").isEmpty());
  EXPECT_EQ(e->refreshs(), refreshs);

  serveurEssai().effacerComportements();
  // The same form is saved again without retyping anything, and one line only must result from the
  // two attempts.
  attendre(form->enregistrer());
  ASSERT_TRUE(attendreQue([&] { return feuille.isNull() || !feuille->isVisible(); }));
  ASSERT_TRUE(attendreQue([&] { return e->refreshs() == refreshs + 1; }));
  const Rows r = lignes("1");
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("client").toString(), "Client de passage");
  // A new operation starts as unpaid.
  EXPECT_EQ(r[0].value("status").toString(), "6");
}

// A long list is built a batch at a time as it is scrolled, up to its last card.
TEST_P(DashboardBusPannesTest, ListeLongueConstruiteEnDefilant) {
  // All on the same day, with numbers that differ in their last two digits, so that each card can
  // be recognised.
  for (int i = 0; i < 95; ++i)
    semer("ventes", {{"produit", "Navette"},
                     {"client", "Alpha"},
                     {"id_produit", "CA"},
                     {"devise", "USD"},
                     {"tot_pv", 10.0},
                     {"date_operation", "2024-03-01"},
                     {"status", "0"},
                     {"facture", QString("FACT202403011200%1").arg(i, 2, 10, QChar('0'))},
                     {"date_expiration", "2024-03-01"}});
  PaidFacturesTab tab("admin", {}, "oui", QString::fromLatin1(locationBus::kChemin), "M1", "S1");
  tab.resize(430, 500);
  tab.show();
  // All 95 invoices are in memory at this point while only the first batch has cards: entrees()
  // counts the data and cartes() what has been built.
  ASSERT_TRUE(attendreQue([&] { return !tab.enChargement() && tab.entrees().size() == 95; }));
  EXPECT_EQ(tab.cartes(), OngletFacturesLocation::kPremierLot);
  // Laid out, a batch more fills a page beyond the view; far from all of them.
  epuiserEvenements();
  EXPECT_LE(tab.cartes(), OngletFacturesLocation::kPremierLot + OngletFacturesLocation::kLot);
  auto* barre = tab.findChild<QScrollArea*>()->verticalScrollBar();
  // Reaching the end builds more cards, which moves the end further down, so the scroll is
  // repeated. The limit of ten keeps a list that stops growing from looping for ever.
  for (int essai = 0; essai < 10 && tab.cartes() < 95; ++essai) {
    barre->setValue(barre->maximum());
    epuiserEvenements();
  }
  EXPECT_EQ(tab.cartes(), 95);
  // The count alone would miss one card built twice and another left out; 95 distinct numbers rule
  // that out.
  QSet<QString> numeros;
  for (QLabel* l : tab.findChildren<QLabel*>("numeroFacture")) numeros.insert(l->text());
  EXPECT_EQ(numeros.size(), 95);  // each card once
}

}  // namespace dashboardBusScreenTest
