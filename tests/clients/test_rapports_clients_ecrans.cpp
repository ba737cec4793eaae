/*
 * Runs the client reports screens end to end inside a Qt application, against the test server that
 * the base fixture provides. A test seeds rows in the local or the server's database, opens a
 * screen through a real Navigateur, drives it by object name or menu label, and then checks
 * dialogs, messages, stored rows and the requests the server received. Replies arrive
 * asynchronously, so steps are separated by attendreQue or attendreFenetre rather than read
 * straight after a click. The tests share state through PreferencesStore, the clock in horloge and
 * the last message shown, so seeding and clock changes have to come before the screen or action
 * that reads them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "clients/gestion_clients.h"
#include "clients/rapport_ventes_client.h"
#include "clients/rapports_gestion_clients.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/champ_suggestions.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace rapportsClientsEcransTest {

namespace {
// Picks a day in the date picker the field opens.
void choisirJour(QPushButton* champ, const QDate& jour) {
  // The click opens the picker, which is then found by its object name. ASSERT_NE leaves this
  // helper alone when it fails: the calling test is marked failed but carries on with its next
  // line, so a later failure there may just be the result of a date that was never picked.
  champ->click();
  QDialog* d = attendreFenetre("selecteurDate");
  ASSERT_NE(d, nullptr);
  d->findChild<QCalendarWidget*>("calendrier")->setSelectedDate(jour);
  d->findChild<QPushButton*>("okDate")->click();
  epuiserEvenements();
}
}  // namespace

class EcransRapportsClients : public TestServeurEssai {
 protected:
  // The base fixture goes first, then the database, then the preferences, so that a screen opened
  // by a test finds the three in place. Tests change single preferences afterwards, before they
  // call ouvrir().
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "role=Admin", "nom=Ali", "entreprise=Boutique Kivu",
                       "nomsuccursale=Gombe", "fidelite_client=oui", "service_abonnement=oui",
                       "credit_backfill_v1=M1", "journaliers_date_fix_v1=1"});
    // Replaces the print page with an empty widget. A test can then recognise the navigation by
    // the object name and read the arguments from argsRecu, without building the real page.
    Pages::enregistrer("ImprimerScreen", [this](const QVariantMap& a) {
      argsRecu = a;
      auto* w = new QWidget;
      w->setObjectName("ImprimerScreen");
      return w;
    });
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 680);
    nav->push(new QWidget);
    nav->show();
  }
  // Dialogs are closed and pending events run while the navigator still exists, since they may
  // refer to its pages. The clock is reset because some tests fix it, and a fixed time would
  // otherwise carry over into the next test.
  void TearDown() override {
    fermerDialogues();
    epuiserEvenements();
    nav.reset();
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Opens the client list and returns it once its first load has ended, so callers can read
  // tousClients() at once. The wait uses EXPECT because a gtest ASSERT cannot be used in a
  // function that returns a value.
  GestionClients* ouvrir() {
    auto* e = new GestionClients;
    nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  // Inserts a local client of M1/S1. Values in champs overwrite the defaults, as with id_suc S2
  // for bob. The iu is "C" followed by the name, so Kasa becomes CKasa, the key by which the
  // payment test reads the row back.
  void client(const QString& nom, const QVariantMap& champs = {}) {
    Row r{{"client", nom}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "C" + nom}};
    for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
    {
      // The guard lives until the closing brace, so it covers this insert and nothing that the
      // test does afterwards.
      const proprietaires::PorteeEssai essai;
      DatabaseService::instance().insert("clients", r);
    }
  }
  std::unique_ptr<Navigateur> nav;
  QVariantMap argsRecu;
};

// Covers the menu entries, then how the choice of branch depends on the role, and last the period
// dialog. The three parts use one open screen, so messages and dialogs left by one part are
// visible to the next.
TEST_F(EcransRapportsClients, MenusEtChoixDeSuccursale) {
  PreferencesStore::instance().setString("secteur", "PRESSING");
  client("bob", {{"id_suc", "S2"}});
  client("Alice");
  // Gives S2 a readable name. Both the button in the branch sheet and _sucLabel("S2") must show
  // Limete rather than the identifier.
  DatabaseService::instance().insert("succursal",
                                     {{"idm", "M1"}, {"id_suc", "S2"}, {"nom_succursal", "Limete"}});
  GestionClients* e = ouvrir();
  EXPECT_EQ(e->entreesMenuEcran(),
            QStringList({"Importer les Clients", "Exporter les Clients", "Liste des Clients",
                         "Points de Fidélité Clients", "Rapport Fidélité", "Journal de paiement en tranches",
                         "Clients à Livrer", "Liste des Impayés", "Chiffre d'Affaire par Client",
                         "Envoyer SMS ou Email aux Clients"}));
  EXPECT_TRUE(e->entreesMenuCarte(Row{{"nature_garantie", ""}}).contains("Souscrire à un Abonnement"));
  EXPECT_TRUE(e->entreesMenuCarte(Row{{"nature_garantie", "souscrit"}}).contains("Payer un Abonnement"));

  // Entries with accents are recognised.
  e->_handlePopupMenu("Voir détail", e->tousClients().value(0));
  QDialog* detail = attendreFenetre("detailsClient");
  ASSERT_NE(detail, nullptr);
  detail->reject();
  epuiserEvenements();

  // An administrator chooses the branch; the sheet names the branches it read.
  e->choisirMenuEcran("Liste des Clients");
  QDialog* feuille = attendreFenetre("choixSuccursale");
  ASSERT_NE(feuille, nullptr);
  capturerDeuxThemes(feuille, "feuille_choix_succursale");
  EXPECT_TRUE(feuille->findChild<QPushButton*>("succursale_0")->text().contains("Limete"));
  // Taking the button for the whole set of branches, not succursale_0, leads to the report with no
  // further question.
  feuille->findChild<QPushButton*>("toutesSuccursales")->click();
  QDialog* genere = attendreFenetre("RapportGenere");
  ASSERT_NE(genere, nullptr);
  capturerDeuxThemes(genere, "dialogue_rapport_genere");
  // Closes the report by its button if it has one and by reject() otherwise, because the dialog
  // must be gone before later steps look for windows by name.
  genere->findChild<QPushButton*>("fermer") ? genere->findChild<QPushButton*>("fermer")->click()
                                            : genere->reject();
  epuiserEvenements();
  EXPECT_EQ(e->rapports()->_sucLabel("S2"), "Limete");

  // Another role gets its own branch at once, without a sheet.
  PreferencesStore::instance().setString("role", "Caissier");
  e->choisirMenuEcran("Liste des Impayés");
  // Neither seeded client has a balance, so the report ends in this message. Waiting for it first
  // gives the next check its meaning: the flow is over, and a branch sheet would have been opened
  // by then.
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Aucun client avec un solde impayé."; }));
  EXPECT_EQ(fenetreOuverte("choixSuccursale"), nullptr);
  EXPECT_EQ(BarreMessage::dernier(), "Aucun client avec un solde impayé.");

  // The pickup list asks for a period; one date alone opens nothing.
  e->choisirMenuEcran("Clients à Livrer");
  QDialog* periode = attendreFenetre("selectionPeriode");
  ASSERT_NE(periode, nullptr);
  // Only the start is filled in; the end date is left unset on purpose.
  choisirJour(periode->findChild<QPushButton*>("dateDebut"), QDate(2025, 4, 1));
  capturerDeuxThemes(periode, "dialogue_selection_periode");
  // The message of the previous report is still the last one, so the test compares against it to
  // prove that nothing new was shown.
  const QString avant = BarreMessage::dernier();
  periode->findChild<QPushButton*>("valider")->click();
  laisserPasserTempsReel(100);  // a report, were one made, would open meanwhile
  EXPECT_EQ(fenetreOuverte("RapportGenere"), nullptr);
  EXPECT_EQ(BarreMessage::dernier(), avant);
}

// Follows the turnover report from the period sheet through the percentage prompt to the finished
// report, then runs the same task again against two bad replies.
TEST_F(EcransRapportsClients, ChiffreAffaireEnLigne) {
  auto& p = PreferencesStore::instance();
  p.setString("internet_only", "oui");
  // The rate preference is deliberately not a number. The prompt further down must still show a
  // usable rate, 2 300.
  p.setString("taux", "abc");
  // These rows go into the server's database, not the local one, because the report is made online
  // here.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::pousser(b, "ventes", "M1", "S1",
                                  {{"client", "Kasongo"},
                                   {"devise", "USD"},
                                   {"tot_pv", 100},
                                   {"remise", 0},
                                   {"status", "0"},
                                   {"date_operation", "2025-03-05"},
                                   {"iu", "V1"}});
    lignesPousseesSemees::pousser(b, "journaliers", "M1", "S1",
                                  {{"client", "Kasongo"},
                                   {"montant", 46000},
                                   {"status", "0"},
                                   {"date_operation", "2025-03-06"},
                                   {"iu", "J1"}});
  });
  GestionClients* e = ouvrir();
  RapportsGestionClients* r = e->rapports();
  r->_openCaReportDialog("");
  QDialog* feuille = attendreFenetre("rapportCA");
  ASSERT_NE(feuille, nullptr);
  EXPECT_TRUE(feuille->findChild<QLabel*>("succursaleCA")->text().endsWith("Toutes"));
  choisirJour(feuille->findChild<QPushButton*>("dateDebut"), QDate(2025, 3, 1));
  choisirJour(feuille->findChild<QPushButton*>("dateFin"), QDate(2025, 3, 31));
  capturerDeuxThemes(feuille, "feuille_rapport_ca");
  // The picked day is already in the report object before the report is requested; the date
  // pickers write to it directly.
  EXPECT_EQ(r->debutCA, QDate(2025, 3, 1));
  feuille->findChild<QPushButton*>("genererRapport")->click();

  QDialog* prompt = attendreFenetre("remisePct");
  ASSERT_NE(prompt, nullptr);
  // The thousands separator is U+202F, a narrow no-break space. An ordinary space in the expected
  // text would look the same and never match.
  EXPECT_TRUE(
      prompt->findChild<QLabel*>("texteRemise")
          ->text()
          .contains(QStringLiteral("converti en FC (taux 2") + QChar(0x202F) + QStringLiteral("300)")));
  auto* champ = prompt->findChild<QLineEdit*>("pourcentage");
  champ->setText("abc");
  prompt->findChild<QPushButton*>("generer")->click();
  epuiserEvenements();
  EXPECT_TRUE(prompt->isVisible());  // letters are refused, not read as 0
  // A decimal comma is accepted: "2,75" must arrive in pourcentageCA as 2.75, neither cut to 2 nor
  // read as 275.
  champ->setText("2,75");
  capturerDeuxThemes(prompt, "dialogue_remise_pourcentage");
  prompt->findChild<QPushButton*>("generer")->click();
  ASSERT_NE(attendreFenetre("RapportGenere"), nullptr);
  EXPECT_DOUBLE_EQ(r->pourcentageCA, 2.75);
  // Looks at the first request the server received, to check that the period travels as an ISO
  // date.
  const auto envoi = serveurEssai().requetesRecues("/meruva/mob/api_ca_clients.php").value(0);
  EXPECT_EQ(envoi.valeur("id_suc"), "");
  EXPECT_EQ(envoi.valeur("date_fin"), "2025-03-31");

  // A refusal is reported with the server's message.
  fenetreOuverte("RapportGenere")->reject();
  // The HTTP status is 200 and the refusal is in the JSON body, so the code has to read the status
  // field of the body to notice it.
  serveurEssai().setComportement(
      "/meruva/mob/api_ca_clients.php",
      {0, 200, R"({"status":"error","message":"Refus essai"})", "application/json"});
  // Starts the task directly, without going through the sheet again. The period and percentage
  // from the first run are still held by r.
  lancerTache(r->_generateCaReport(), "essai");
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Erreur rapport CA: Refus essai"; }));
  // A failed run must also clear the loading flag, or the screen would stay busy after the error.
  EXPECT_FALSE(e->chargement());
  // So is an amount that is no number: no report that leaves the customer out as if at 0.
  serveurEssai().setComportement(
      "/meruva/mob/api_ca_clients.php",
      {0, 200, R"({"status":"success","data":[{"client":"A","montant":"x"}]})", "application/json"});
  lancerTache(r->_generateCaReport(), "essai");
  ASSERT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == "Erreur rapport CA: « montant » n'est pas un nombre : « x »";
  })) << BarreMessage::dernier().toStdString();
  // The bad amount has to stop the run with no percentage prompt left open.
  EXPECT_EQ(fenetreOuverte("remisePct"), nullptr);
}

// Local loyalty history: two movements are loaded into their tabs, the balance is worked out, and
// one movement is cancelled.
TEST_F(EcransRapportsClients, HistoriqueFideliteLocal) {
  client("Marie", {{"tel", "0810"}});
  const QString jour = horloge::maintenant().date().toString(Qt::ISODate);
  auto& db = DatabaseService::instance();
  // Keeps the id of the Sortie row, so the database check after the deletion looks at exactly that
  // row.
  qint64 sortie = 0;
  {
    const proprietaires::PorteeEssai essai;
    db.insert("gestion_fidelite", {{"client", "Marie"},
                                   {"type", "Entree"},
                                   {"point", 120},
                                   {"date_operation", jour},
                                   {"facture", "FS1"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"},
                                   {"status", "0"}});
    // More points are used than were earned: 120 - 150 = -30. The balance is expected to read
    // 0,00, so it stops at zero and is not shown as negative.
    sortie = db.insert("gestion_fidelite", {{"client", "Marie"},
                                            {"type", "Sortie"},
                                            {"point", 150},
                                            {"date_operation", jour},
                                            {"facture", "inconnu"},
                                            {"idm", "M1"},
                                            {"id_suc", "S1"},
                                            {"status", "0"}});
  }
  GestionClients* e = ouvrir();
  e->_handlePopupMenu("Historique Fidélité", e->tousClients().value(0));
  QDialog* f = attendreFenetre("historiqueFidelite");
  ASSERT_NE(f, nullptr);
  auto* onglets = f->findChild<QTabWidget*>("onglets");
  // The number in the tab title is its count of rows, which makes it a good sign that loading has
  // finished. One Entree and one Sortie give (1) in both tabs.
  ASSERT_TRUE(attendreQue([&] { return onglets->tabText(1) == "Utilisation (1)"; }));
  EXPECT_EQ(onglets->tabText(0), "Cumul (1)");
  EXPECT_EQ(f->findChild<QLabel*>("solde")->text(), "0,00");
  EXPECT_TRUE(f->findChild<QLabel*>("equivalent")->text().startsWith("0,00"));
  capturerDeuxThemes(f, "feuille_historique_fidelite");

  onglets->setCurrentIndex(1);
  // Searches inside the second tab's page. A search from the dialog could return the delete button
  // of a row in the Cumul tab.
  auto* supprimer = onglets->widget(1)->findChild<QPushButton*>("supprimer");
  ASSERT_NE(supprimer, nullptr);
  supprimer->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Enregistrement supprimé."; }));
  // Deletion marks the row and does not remove it: the record is still found by its id, with
  // status changed from 0 to 1.
  EXPECT_EQ(db.rawQuery("SELECT status, etat FROM gestion_fidelite WHERE id = ?", {sortie})
                .value(0)["status"]
                .toString(),
            "1");
  // The mark must also reach the display. The tab held a single row, so no delete button may
  // remain once it is refreshed.
  ASSERT_TRUE(
      attendreQue([&] { return onglets->widget(1)->findChild<QPushButton*>("supprimer") == nullptr; }));
}

// When the server refuses a cancellation, the line has to stay on screen, since it still exists
// there.
TEST_F(EcransRapportsClients, AnnulationEnLigneRefuseeGardeLaLigne) {
  PreferencesStore::instance().setString("internet_only", "oui");
  const QString jour = horloge::maintenant().date().toString(Qt::ISODate);
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    // The invoice value VERROU marks the row whose deletion this test expects to be refused.
    b.execute(
        "INSERT INTO fidelite_essai (idm, id_suc, client, type, point, date_operation, facture) VALUES "
        "('M1', 'S1', 'Marie', 'Entree', 10, ?, 'VERROU')",
        {jour});
  });
  GestionClients* e = ouvrir();
  // No client was seeded locally, so the row is built by hand; the name is enough to open the
  // history.
  e->_handlePopupMenu("Historique Fidélité", Row{{"client", "Marie"}});
  QDialog* f = attendreFenetre("historiqueFidelite");
  ASSERT_NE(f, nullptr);
  auto* onglets = f->findChild<QTabWidget*>("onglets");
  QPushButton* supprimer = nullptr;
  // The condition stores the button as it polls, so supprimer points to the one found by the last,
  // successful attempt.
  ASSERT_TRUE(
      attendreQue([&] { return (supprimer = onglets->widget(0)->findChild<QPushButton*>("supprimer")); }));
  supprimer->click();
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Erreur suppression: Ligne verrouillée"; }));
  epuiserEvenements();
  // Pending events have run by now, so a late refresh has had its chance to drop the line. The
  // button is looked up again because a rebuilt list would leave the old pointer dangling.
  EXPECT_NE(onglets->widget(0)->findChild<QPushButton*>("supprimer"), nullptr);
}

// Follows one client from subscription to payment, including the invoice number, the sale, the new
// start date and the upload to the server.
TEST_F(EcransRapportsClients, SouscriptionEtPaiement) {
  client("Kasa", {{"tel", "0810"}});
  DatabaseService::instance().insert("formules", {{"iu", "F1"},
                                                  {"description", "Gym"},
                                                  {"prix", 50},
                                                  {"devise", "USD"},
                                                  {"frequence", "Mois"},
                                                  {"status", "0"},
                                                  {"idm", "M1"},
                                                  {"id_suc", "S1"}});
  GestionClients* e = ouvrir();
  e->_handlePopupMenu("Souscrire à un Abonnement", e->tousClients().value(0));
  QDialog* f = attendreFenetre("souscrireClient");
  ASSERT_NE(f, nullptr);
  // Saving the untouched sheet must give a message and leave it open, as the same sheet is filled
  // in below.
  f->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(
      attendreQue([] { return Avis::dernier() == "Veuillez sélectionner une formule et une date."; }));
  EXPECT_EQ(Avis::dernier(), "Veuillez sélectionner une formule et une date.");
  f->findChild<QPushButton*>("choisirFormule")->click();
  QDialog* choix = attendreFenetre("choixFormule");
  ASSERT_NE(choix, nullptr);
  capturerDeuxThemes(choix, "feuille_choix_formule");
  choix->findChild<QPushButton*>("formule_0")->click();
  // Choosing the plan fills in its currency, so this wait also shows that the choice has reached
  // the sheet.
  ASSERT_TRUE(attendreQue([&] { return f->findChild<QLineEdit*>("devise")->text() == "USD"; }));
  EXPECT_EQ(f->findChild<QLineEdit*>("devise")->text(), "USD");
  // The 31st is chosen because the following months are shorter; the date check after the payment
  // depends on it.
  choisirJour(f->findChild<QPushButton*>("datePremier"), QDate(2025, 1, 31));
  f->findChild<QLineEdit*>("nombreFois")->setText("12");
  capturerDeuxThemes(f, "feuille_souscription");
  f->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Souscription enregistrée!"; }));
  // The list holds what its cards show; the subscription is in the whole row.
  const Row c = ClientsService::ligneComplete(e->tousClients().value(0));
  EXPECT_EQ(c["nature_garantie"].toString(), "souscrit");
  EXPECT_EQ(c["date_debut"].toString(), "2025-01-31");

  // Must be set before the payment, because the invoice number is FS followed by the time of the
  // clock: 2025-02-03 09:15:00 gives FS20250203091500.
  horloge::fixer(QDateTime(QDate(2025, 2, 3), QTime(9, 15, 0)));
  // From the card's row: the price and frequency come from the whole row read again.
  e->_handlePopupMenu("Payer un Abonnement", e->tousClients().value(0));
  QDialog* paie = attendreFenetre("paiementAbonnement");
  ASSERT_NE(paie, nullptr);
  choisirJour(paie->findChild<QPushButton*>("datePaiement"), QDate(2025, 1, 31));
  // Three periods of a plan at 50 USD, hence the total of 150 in the ventes row below.
  paie->findChild<QLineEdit*>("nombre")->setText("3");
  capturerDeuxThemes(paie, "feuille_paiement_abonnement");
  paie->findChild<QPushButton*>("enregistrer")->click();
  // A successful payment ends on the print page, here the recording widget of SetUp, so argsRecu
  // is filled from this point on.
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
  EXPECT_EQ(argsRecu.value("facture").toString(), "FS20250203091500");
  EXPECT_EQ(argsRecu.value("client").toString(), "Kasa");
  // The invoice number is kept in the preferences too and must agree with the one passed to the
  // print page.
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "FS20250203091500");
  const Row ligne = DatabaseService::instance()
                        .rawQuery("SELECT * FROM ventes WHERE facture = 'FS20250203091500'")
                        .value(0);
  EXPECT_EQ(ligne["devise"].toString(), "USD");
  EXPECT_DOUBLE_EQ(ligne["tot_pv"].toDouble(), 150);
  // Three months after 31 January is expected to be 1 May. QDate::addMonths would stop at 30
  // April, so swapping it in would break this. The old start and the payment date are both 31
  // January here, so the test does not tell which one is counted from.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT date_debut FROM clients WHERE iu = 'CKasa'")
                .value(0)["date_debut"]
                .toString(),
            "2025-05-01");
  // The sale is already stored locally; its upload follows on its own, so the test waits for the
  // request to arrive.
  ASSERT_TRUE(
      attendreQue([&] { return !serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php").isEmpty(); }));
}

// Online sales report for one client: the list of names, the rules that keep the period in order,
// a good report, and two failures that must not wipe it.
TEST_F(EcransRapportsClients, RapportVentesClientEnLigne) {
  auto& p = PreferencesStore::instance();
  p.setString("internet_only", "oui");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // The names test trimming and order: " Zoe " must lose its spaces, and "alain" comes after
    // "Zoe" because capitals sort before small letters. Zoe belongs to S2, so the list reaches
    // beyond the user's own branch.
    b.execute(
        "INSERT INTO clients_essai (idm, id_suc, client, status) VALUES ('M1', 'S2', ' Zoe ', '0'), "
        "('M1', 'S1', 'alain', '0'), ('M1', 'S1', 'Bruno', '0')");
    semis(b).execute(
        "CREATE TABLE IF NOT EXISTS ventes (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, qte REAL, "
        "qte_vente REAL, pv REAL, remise REAL, devise TEXT, date_operation TEXT, status TEXT, idm TEXT, "
        "id_suc TEXT, client TEXT)");
    {
      const proprietaires::PorteeEssai essai;
      semis(b).execute(
          "INSERT INTO ventes (produit, qte, pv, remise, devise, date_operation, status, idm, id_suc, "
          "client) "
          "VALUES ('Savon', 2, 5, 0, 'USD', '2025-04-30', '0', 'M1', 'S1', 'Bruno'), "
          "('Riz', 1, 9000, 0, '', '2025-04-02', '0', 'M1', 'S1', 'Bruno')");
    }
  });
  QWidget* ecran = new QWidget;
  ecran->setObjectName("VentesScreen");
  nav->push(ecran);
  // Fixed before the sheet opens, since the default period is taken from the clock: 30 April gives
  // a start of 1 April.
  horloge::fixer(QDateTime(QDate(2025, 4, 30), QTime(9, 0)));
  lancerTache(RapportVentesClient::show(ecran), "essai");
  auto* f = qobject_cast<RapportVentesClient*>(attendreFenetre("RapportVentesClient"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->_startDate, QDate(2025, 4, 1));
  ASSERT_TRUE(attendreQue([&] { return f->nomsClients().size() == 3; }));
  EXPECT_EQ(f->nomsClients(), QStringList({"Bruno", "Zoe", "alain"}));
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/api_get_clients.php").value(0).valeur("id_suc"), "");

  // The period may not be reversed. A start of 2 May is past the end of 30 April, so the end moves
  // to 2 May as well.
  f->_pickDate(true, QDate(2025, 5, 2));
  EXPECT_EQ(f->_endDate, QDate(2025, 5, 2));
  // The same rule the other way: an end of 1 April is before the start of 2 May, so the start
  // moves back.
  f->_pickDate(false, QDate(2025, 4, 1));
  EXPECT_EQ(f->_startDate, QDate(2025, 4, 1));
  // Restores 1 to 30 April, which covers the two seeded sales of 2 and 30 April.
  f->_pickDate(false, QDate(2025, 4, 30));

  f->findChild<QPushButton*>("generer")->click();
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Veuillez choisir un client."; }));
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez choisir un client.");
  f->champClient()->choisir("Bruno");
  f->findChild<QPushButton*>("generer")->click();
  ASSERT_TRUE(attendreQue([&] { return f->generated(); }));
  ASSERT_EQ(f->records().size(), 2);
  // The prices 5 and 9000 are whole numbers, yet they must be held as Double whatever form the
  // reply gave them.
  EXPECT_EQ(f->records()[0]["pv"].typeId(), QMetaType::Double);
  // Amounts in different currencies are never added together; there is one total for FC and one
  // for USD.
  EXPECT_EQ(f->totals().keys(), QStringList({"FC", "USD"}));
  const auto req = serveurEssai().requetesRecues("/meruva/mob/api_rapport_ventes.php").value(0);
  // Unlike the list of names, the report is limited to the user's own branch.
  EXPECT_EQ(req.valeur("id_suc"), "S1");
  EXPECT_EQ(req.valeur("date_fin"), "2025-04-30");
  epuiserEvenements();
  capturerDeuxThemes(f, "feuille_rapport_ventes_client");

  // An amount that is no number is refused, and the last report stays.
  serveurEssai().setComportement(
      "/meruva/mob/api_rapport_ventes.php",
      {0, 200, R"({"status":"success","data":[{"produit":"Savon","qte":2,"pv":"abc","devise":"USD"}]})",
       "application/json", 1});
  f->findChild<QPushButton*>("generer")->click();
  ASSERT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == "Erreur: « pv » n'est pas un nombre : « abc »";
  })) << BarreMessage::dernier().toStdString();
  EXPECT_EQ(f->records().size(), 2);
  EXPECT_EQ(f->totals().keys(), QStringList({"FC", "USD"}));

  // A refusal keeps the last report.
  serveurEssai().setComportement("/meruva/mob/api_rapport_ventes.php", {0, 500, "panne", "text/plain"});
  f->findChild<QPushButton*>("generer")->click();
  // The wording of this error is not fixed, so the test waits for the end of the run instead of a
  // text. It then checks the prefix, and that the message is not the one left by the previous
  // failure.
  ASSERT_TRUE(attendreQue([&] { return !f->generating(); }));
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur: ")) << BarreMessage::dernier().toStdString();
  EXPECT_NE(BarreMessage::dernier(), "Erreur: « pv » n'est pas un nombre : « abc »");
  EXPECT_EQ(f->records().size(), 2);
  // The report that was kept can still be exported after both failures.
  f->findChild<QPushButton*>("exporterPdf")->click();
  ASSERT_NE(attendreFenetre("RapportGenere"), nullptr);
}

// The lines are a model: generating the report again keeps the chosen line selected and in view.
TEST_F(EcransRapportsClients, RapportVentesClientRegenereGardeDefilementEtSelection) {
  // This report is made from the local database, so the rows are written through its executor and
  // not through the server.
  Executor* db = attendre(DatabaseService::instance().database());
  {
    const proprietaires::PorteeEssai essai;
    db->execute("INSERT INTO clients (client, idm, id_suc, status) VALUES ('Bruno', 'M1', 'S1', '0')");
    // Forty lines are meant to overflow the list, so there is something to scroll. The day is 1 +
    // i % 28, padded to two digits: i = 27 gives 28, i = 28 starts again at 01 and i = 39 gives
    // 12, so the dates all fall in April.
    for (int i = 0; i < 40; ++i)
      semis(db).rawInsert(
          "INSERT INTO ventes (produit, qte, pv, tot_pv, remise, devise, facture, date_operation, status, "
          "idm, id_suc, client) VALUES (?, 1, 5, 5, 0, 'USD', ?, ?, '0', 'M1', 'S1', 'Bruno')",
          {QStringLiteral("Article %1").arg(i), QStringLiteral("F%1").arg(i),
           QStringLiteral("2025-04-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
  }
  QWidget* ecran = new QWidget;
  ecran->setObjectName("VentesScreen");
  nav->push(ecran);
  horloge::fixer(QDateTime(QDate(2025, 4, 30), QTime(9, 0)));
  lancerTache(RapportVentesClient::show(ecran), "essai");
  auto* f = qobject_cast<RapportVentesClient*>(attendreFenetre("RapportVentesClient"));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(attendreQue([&] { return f->nomsClients().size() == 1; }));
  f->champClient()->choisir("Bruno");
  f->findChild<QPushButton*>("generer")->click();
  ASSERT_TRUE(attendreQue([&] { return f->generated() && !f->generating(); }));
  ASSERT_EQ(f->records().size(), 40);
  epuiserEvenements();
  capturerDeuxThemes(f, "feuille_rapport_ventes_client_local");
  QListView* v = f->vue();
  v->setCurrentIndex(v->model()->index(30, 0));
  v->scrollTo(v->currentIndex());
  const int defilement = v->verticalScrollBar()->value();
  // The position must be above zero, or the comparison after the second run would also pass for a
  // list that had jumped back to the top.
  ASSERT_GT(defilement, 0);
  // Keeps the text of the line, so the later check proves that the same article is current and not
  // just some row.
  const QString choisie = v->currentIndex().data().toString();

  f->findChild<QPushButton*>("generer")->click();
  // generated() is already true from the first run and would say nothing here, so the wait uses
  // generating().
  ASSERT_TRUE(attendreQue([&] { return !f->generating(); }));
  epuiserEvenements();
  EXPECT_EQ(v->verticalScrollBar()->value(), defilement);
  EXPECT_EQ(v->currentIndex().data().toString(), choisie);
  // In Qt the current index and the selection are separate, so a line can remain current after
  // losing its selection; both are checked.
  EXPECT_TRUE(v->selectionModel()->isSelected(v->currentIndex()));
}

}  // namespace rapportsClientsEcransTest
