/*
 * Drives the customer register screen end to end against a temporary database and a test server,
 * and checks what lands in the table, in the server's requests, on the cards, in the message bar
 * and in printed PDFs. Most tests seed rows, open the page through the fixture, act on it by
 * calling its methods or clicking its dialogs, then read the stored row again instead of trusting
 * the screen. Preferences steer the page (role, branch, currency, sector, online mode), so a test
 * sets them before the step that reads them. Screen work is asynchronous: tests wait on a task or
 * poll a condition before they assert.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>

#include "clients/bordereau_client.h"
#include "clients/clients_service.h"
#include "clients/credit_service.h"
#include "clients/feuilles_clients.h"
#include "clients/gestion_clients.h"
#include "clients/vente_comptoir.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "documents/selecteur_image.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace gestionClientsTest {

namespace {
// Looks among the top-level windows by object name. Hidden ones are skipped, so a closed dialog
// that has not been destroyed yet counts as absent, and tests can use a null result as proof of
// closing. The cast is unchecked, so the name has to belong to a QDialog.
QDialog* fenetreVisible(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == nom && w->isVisible()) return static_cast<QDialog*>(w);
  return nullptr;
}

// Waits for the dialog before clicking, because a flow may open it some event loop turns later.
// The ASSERT leaves this helper alone, not the calling test. The button name must exist in that
// dialog, as the search result is used directly.
void cliquer(const QString& dialogue, const QString& bouton) {
  ASSERT_TRUE(attendreQue([&] { return fenetreVisible(dialogue) != nullptr; })) << dialogue.toStdString();
  fenetreVisible(dialogue)->findChild<QPushButton*>(bouton)->click();
}

// Seeds a live customer of firm M1, branch S1, and returns its row id. The given fields are laid
// over the defaults, so {"status", "1"} makes a deleted row and {"idm", "M2"} another firm's. The
// default key is "C" plus the name, so two rows with one name share a key unless "iu" is given.
qint64 client(const QString& nom, const QVariantMap& champs = {}) {
  Row r{{"client", nom}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "C" + nom}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    // The scope object lives just for the insert, so the screen code that runs later in the test
    // does not run inside it.
    const proprietaires::PorteeEssai essai;
    return DatabaseService::instance().insert("clients", r);
  }
}

// Reads the row from the table at the time of the call. A Row obtained earlier does not follow
// later updates, which is why tests call this again after every action.
Row ligne(qint64 id) {
  return DatabaseService::instance().rawQuery("SELECT * FROM clients WHERE id = ?", {id}).value(0);
}

// Extracts a PDF's text by running the pdftotext program, which has to be installed on the
// machine. The layout option keeps a label and its amount on one line, so tests can search for
// "Total restant: 25,00 FC" as a whole; "-" sends the text to standard output.
QString pdfTexte(const QByteArray& pdf) {
  QTemporaryFile f(QDir::temp().filePath(QStringLiteral("bordereau_XXXXXX.pdf")));
  if (!f.open()) return {};
  f.write(pdf);
  // The other process opens the file by name, so the buffered bytes must reach the disk before it
  // starts.
  f.flush();
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

// Common ground for the register tests: a ready database, an Admin of branch S1 in firm M1, a
// print spool that keeps documents, a recorder for external links and a visible navigator to push
// the page on.
class RegistreClients : public TestServeurEssai {
 protected:
  // The base fixture goes first, then the database and the preferences. The pages a test opens
  // come after all of this, so they find role, firm and branch already set.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "role=Admin", "entreprise=Boutique Kivu", "nomsuccursale=Gombe"});
    // The one-time jobs have nothing to do here.
    p.setString("credit_backfill_v1", "M1");
    p.setString("journaliers_date_fix_v1", "1");
    spool = SpoolImpression::installer();
    // Links are recorded in place of being opened, and true tells the caller that the opening
    // worked. The lambda captures the fixture, so it must be removed before the fixture dies.
    ouvreurLien::setOuvertureExterne([this](const QUrl& u) {
      liens << u;
      return true;
    });
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 680);
    // An empty page sits at the bottom of the stack, so a test can leave the register with back()
    // and open a new one.
    nav->push(new QWidget);
    nav->show();
  }
  // Dialogs close before the pages beneath them are destroyed, and the link opener is cleared
  // because it points to this fixture. The clock is reset as well, or a time fixed by one test
  // would carry over into the next.
  void TearDown() override {
    fermerDialogues();
    nav.reset();
    ouvreurLien::setOuvertureExterne({});
    spool.reset();
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Opens a new register page and returns once both the customer list and the credit figures have
  // been read; testing before that would see a partial screen. A timeout is an EXPECT, since
  // ASSERT cannot be used in a function that returns a value, so the test goes on.
  GestionClients* ouvrir() {
    auto* e = new GestionClients;
    nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement() && !e->creditEnLecture(); }));
    epuiserEvenements();
    return e;
  }
  // Names in the order the screen shows them, after the search filter; tousClients() is the
  // unfiltered list.
  QStringList noms(GestionClients* e) {
    QStringList n;
    for (const Row& r : e->clientsAffiches()) n << r["client"].toString();
    return n;
  }
  // Fills the real sheet, then awaits _addClient() itself in place of clicking, so the result
  // message is set when this returns. After a refusal the sheet is still open and the caller has
  // to close it.
  void creer(GestionClients* e, const QString& nom, const QString& tel = {}) {
    e->_showAddClientModal();
    QDialog* d = fenetreVisible("feuilleAjoutClient");
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>("nomClient")->setText(nom);
    d->findChild<QLineEdit*>("telClient")->setText(tel);
    attendre(e->_addClient());
  }

  std::shared_ptr<SpoolImpression> spool;
  QList<QUrl> liens;
  std::unique_ptr<Navigateur> nav;
};

// Four rows, two of them listed: Bora belongs to branch S2 but an Admin sees the whole firm, while
// Chance is deleted and Dieudonné belongs to M2.
TEST_F(RegistreClients, ChargementParBrancheEtRecherche) {
  client("Amani", {{"tel", "0811"}});
  client("Bora", {{"id_suc", "S2"}, {"email", "BORA@x.cd"}});
  client("Chance", {{"status", "1"}});
  client("Dieudonné", {{"idm", "M2"}});
  auto* e = ouvrir();
  EXPECT_EQ(noms(e), (QStringList{"Amani", "Bora"}));
  capturerDeuxThemes(e, "clients_registre");

  e->findChild<QLineEdit*>("recherche")->setText("bora@");
  EXPECT_EQ(noms(e), QStringList{"Bora"});
  e->findChild<QLineEdit*>("recherche")->setText("081");
  EXPECT_EQ(noms(e), QStringList{"Amani"});

  PreferencesStore::instance().setString("role", "User");
  attendre(e->_fetchClients());
  EXPECT_EQ(noms(e), QStringList{"Amani"});
}

// Five customers more than one page of cards. Numbers are padded to three digits, so text order is
// also numeric order.
TEST_F(RegistreClients, PremierePageAvantLaListeEntiere) {
  const int n = GestionClients::kCartesParPage + 5;
  for (int i = 0; i < n; ++i) client(QStringLiteral("Client %1").arg(i, 3, 10, QLatin1Char('0')));

  // The service hands the first rows over before it answers the whole list, which starts with them.
  ClientsService service;
  Rows premiers;
  // The callback receives the first 3 rows, and the awaited result is the full list. The callback
  // writes to a local by reference, which holds because the task is awaited before that local goes
  // away.
  const Rows tous = attendre(service.charger([&](Rows debut) { premiers = std::move(debut); }, 3));
  ASSERT_EQ(tous.size(), n);
  ASSERT_EQ(premiers.size(), 3);
  EXPECT_TRUE(std::equal(premiers.cbegin(), premiers.cend(), tous.cbegin()));

  // The screen shows one page of cards and keeps every customer for the search.
  auto* e = ouvrir();
  EXPECT_EQ(e->tousClients().size(), n);
  EXPECT_EQ(e->findChildren<QWidget*>("carteClient").size(), GestionClients::kCartesParPage);
  // The five expected names lie past the first page of cards, so the search works on the full
  // list. They also fix the page size at 40: 45 customers run from 000 to 044, and a larger
  // constant would add "Client 045" to the matches.
  e->findChild<QLineEdit*>("recherche")->setText("client 04");
  EXPECT_EQ(noms(e), (QStringList{"Client 040", "Client 041", "Client 042", "Client 043", "Client 044"}));
}

TEST_F(RegistreClients, UnRapportChoisiPendantLaLectureCouvreToutLeRegistre) {
  PreferencesStore::instance().setString("role", "Caissier");
  for (int i = 0; i < GestionClients::kCartesParPage + 5; ++i) client(QStringLiteral("Client %1").arg(i));
  // Only the last customer, beyond the first page, owes something.
  client("Zola", {{"montant", 500}, {"montant_restant", 500}, {"status_commande", "encours"}});
  // The page is pushed by hand because ouvrir() would wait for the read to end. The ASSERT on
  // chargement() proves the report is chosen while the list is still incomplete.
  auto* e = new GestionClients;
  nav->push(e);
  ASSERT_TRUE(e->chargement());
  e->choisirMenuEcran("Liste des Impayés");
  EXPECT_TRUE(attendreQue([] { return fenetreVisible("RapportGenere") != nullptr; }));
  // This message would appear if the report had looked at the first page alone, where nobody owes
  // anything.
  EXPECT_NE(BarreMessage::dernier(), "Aucun client avec un solde impayé.");
}

// In online mode the list comes from the server. An Admin sends an empty branch and gets the rows
// of S1 and S2, while a Caissier sends S1 and gets one.
TEST_F(RegistreClients, EnLigneUnAdminDemandeToutesLesBranches) {
  PreferencesStore::instance().setString("internet_only", "oui");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO clients_essai (idm, id_suc, client) VALUES ('M1', 'S1', 'Amani'), ('M1', 'S2', 'Bora')");
  });
  for (const auto& [role, suc, n] : {std::tuple{"Admin", "", 2}, std::tuple{"Caissier", "S1", 1}}) {
    PreferencesStore::instance().setString("role", role);
    // Clears the requests of the previous turn, so the count of 1 below refers to this opening
    // alone.
    serveurEssai().oublierRequetes();
    auto* e = ouvrir();
    EXPECT_EQ(e->tousClients().size(), n) << role;
    const auto req = serveurEssai().requetesRecues("/meruva/mob/api_get_clients.php");
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req[0].valeur("id_suc"), suc);
    EXPECT_EQ(req[0].valeur("role"), role);
    nav->back();
  }
}

// A name is refused when a live customer of the same firm already has it, letter for letter once
// the outer spaces are cut: " Amani " clashes with "Amani", "amani" does not.
TEST_F(RegistreClients, ReglesDeCreation) {
  client("Fanta", {{"status", "1"}});
  client("Kito", {{"idm", "M2"}});
  client("Amani", {{"tel", "0811"}});
  auto* e = ouvrir();
  struct Cas {
    QString nom;
    bool accepte;
  };
  for (const Cas& c : {Cas{"Fanta", true},  // a deleted customer's name
                       Cas{"amani", true},  // other case
                       Cas{"Kito", true},   // another firm's
                       Cas{" Amani ", false}}) {
    creer(e, c.nom, "0811");  // a telephone another customer holds does not stop a creation
    EXPECT_EQ(BarreMessage::dernier(),
              c.accepte ? "Client ajouté avec succès." : "Un client avec ce nom existe déjà.")
        << c.nom.toStdString();
    EXPECT_EQ(fenetreVisible("feuilleAjoutClient") != nullptr, !c.accepte);
    // A refused sheet left open would be a second window with the same name, and the next turn
    // could fill that one.
    if (!c.accepte) fenetreVisible("feuilleAjoutClient")->close();
  }
  // Amani plus the three accepted creations; the deleted Fanta and the Kito of firm M2 are not in
  // the list.
  EXPECT_EQ(e->tousClients().size(), 4);
  const Row cree =
      DatabaseService::instance().rawQuery("SELECT * FROM clients WHERE client = 'Kito' AND idm = 'M1'")[0];
  EXPECT_EQ(cree["tel"].toString(), "0811");
  EXPECT_EQ(cree["id_suc"].toString(), "S1");
  // A new key is "C", fourteen digits, then four capitals or digits.
  EXPECT_TRUE(QRegularExpression("^C\\d{14}[A-Z0-9]{4}$").match(cree["iu"].toString()).hasMatch());
  // Each new row went to the server at once, in a post of its own; the posts run side by side, so
  // they may arrive in any order.
  ASSERT_TRUE(
      attendreQue([&] { return serveurEssai().requetesRecues("/meruva/mob/sync_clients.php").size() == 3; }));
  QStringList envoyes;
  for (const auto& envoi : serveurEssai().requetesRecues("/meruva/mob/sync_clients.php")) {
    const QJsonArray lignes = QJsonDocument::fromJson(envoi.valeur("clients").toUtf8()).array();
    ASSERT_EQ(lignes.size(), 1);
    envoyes << lignes[0].toObject()["client"].toString();
  }
  // Sorting makes the comparison independent of arrival order. Capitals sort before small letters,
  // which puts "amani" last.
  envoyes.sort();
  EXPECT_EQ(envoyes, (QStringList{"Fanta", "Kito", "amani"}));
}

// A taken value blocks its own field while the other fields are still saved. Name, telephone and
// the third entry, stored in the email column, are compared with the firm's other live customers;
// the address is not.
TEST_F(RegistreClients, ReglesDeModification) {
  client("Zawadi", {{"status", "1"}, {"tel", "0990"}});
  client("Mwamba", {{"idm", "M2"}, {"tel", "0777"}});
  const qint64 amani = client("Amani", {{"tel", "0811"}, {"email", "Marché"}});
  const qint64 bora = client("Bora", {{"tel", "0822"}});
  // A row stored before the write layer gave every row its key.
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().rawUpdate("UPDATE clients SET iu = 'inconnu' WHERE id = ?", {bora});
  }
  auto* e = ouvrir();
  struct Cas {
    ClientsService::Saisie saisie;
    QString message;
    QString nom, tel;
  };
  const QString refus = "Déjà utilisé par un autre client, non modifié : ";
  // The cases run on one row and build on each other: the third leaves Mwamba, 0777 and "vip",
  // which the last two start from. In the fourth, name, telephone and detail all belong to Amani,
  // so nothing is left to save. In the last the name alone is refused, and "Av. 3" is written.
  const Cas cas[] = {
      {{"Amani", "0811", "", ""}, refus + "nom, téléphone.", "Bora", "0822"},
      {{"Zawadi", "0990", "", ""}, "Modification effectuée.", "Zawadi", "0990"},     // a deleted row's values
      {{"Mwamba", "0777", "vip", ""}, "Modification effectuée.", "Mwamba", "0777"},  // another firm's
      {{"Amani", "0811", "Marché", ""}, "Aucune modification valide.", "Mwamba", "0777"},
      {{"Amani", "0777", "vip", "Av. 3"}, refus + "nom.", "Mwamba", "0777"},  // its own values pass
  };
  for (const Cas& c : cas) {
    attendre(e->_updateClient(bora, c.saisie));
    EXPECT_EQ(BarreMessage::dernier(), c.message) << c.saisie.nom.toStdString();
    const Row r = ligne(bora);
    EXPECT_EQ(r["client"].toString(), c.nom);
    EXPECT_EQ(r["tel"].toString(), c.tel);
  }
  const Row fin = ligne(bora);
  EXPECT_EQ(fin["adresse"].toString(), "Av. 3");
  EXPECT_EQ(fin["email"].toString(), "vip");
  // The placeholder key 'inconnu' was replaced by a real one during the updates.
  EXPECT_TRUE(fin["iu"].toString().startsWith("C"));
  EXPECT_EQ(fin["etat"].toString(), "no");
  EXPECT_EQ(ligne(amani)["client"].toString(), "Amani");
  // A name made of spaces counts as empty and is refused before anything else is considered.
  attendre(e->_updateClient(bora, {"  ", "1", "", ""}));
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez remplir le nom.");
}

// Walks through the card menu, both forms, the outgoing links and the deletion. Amani owes nothing
// and gets the full menu; Bora, with 15 left to pay, loses Modifier and Supprimer.
TEST_F(RegistreClients, FormulairesEtSuppression) {
  const qint64 id = client("Amani", {{"tel", "0811"}, {"email", "Marché central"}});
  client("Bora", {{"montant_restant", 15}, {"montant", 15}, {"status_commande", "encours"}});
  auto* e = ouvrir();
  EXPECT_EQ(e->entreesMenuCarte(e->tousClients()[1]),
            (QStringList{"Voir détail", "Appeler", "WhatsApp"}));  // owes: neither edited nor deleted
  EXPECT_EQ(e->entreesMenuCarte(e->tousClients()[0]),
            (QStringList{"Voir détail", "Appeler", "WhatsApp", "Modifier", "Supprimer"}));

  e->_showAddClientModal();
  ASSERT_TRUE(fenetreVisible("feuilleAjoutClient"));
  epuiserEvenements();
  capturerDeuxThemes(fenetreVisible("feuilleAjoutClient"), "clients_ajout");
  attendre(e->_addClient());
  EXPECT_EQ(BarreMessage::dernier(), "Veuillez remplir le nom.");
  fenetreVisible("feuilleAjoutClient")->close();

  // The menu label itself selects the action, so renaming an entry means changing the handler with
  // it.
  e->_handlePopupMenu("Modifier", e->tousClients()[0]);
  QDialog* d = fenetreVisible("feuilleModifierClient");
  ASSERT_TRUE(d);
  // The detail box is filled from the email column, which holds free text here.
  EXPECT_EQ(d->findChild<QPlainTextEdit*>("detailClient")->toPlainText(), "Marché central");
  epuiserEvenements();
  capturerDeuxThemes(d, "clients_modifier");
  d->close();

  e->_handlePopupMenu("WhatsApp", e->tousClients()[0]);
  e->_handlePopupMenu("Appeler", e->tousClients()[0]);
  ASSERT_EQ(liens.size(), 2);
  EXPECT_EQ(liens[0].toString(), "https://wa.me/0811");
  EXPECT_EQ(liens[1].toString(), "tel:0811");

  e->choisirMenuEcran("Envoyer SMS ou Email aux Clients");
  ASSERT_EQ(liens.size(), 3);
  EXPECT_TRUE(liens[2].toString().endsWith(
      "/meruva/mob/connexion_envoisms.php?secteur=&idm=M1&idsuc=S1&categorie=clients"))
      << liens[2].toString().toStdString();

  // The task starts when it is called and stops at its question. The click has to come before the
  // wait, or attendre() would wait for an answer nobody gives.
  auto t = e->demanderConfirmationSuppression(id);
  cliquer("confirmationSuppression", "oui");
  attendre(std::move(t));
  EXPECT_EQ(BarreMessage::dernier(), "Client supprimé.");
  EXPECT_EQ(e->tousClients().size(), 1);
  // Deletion sets status to "1" and keeps the row, which simply drops out of the list.
  EXPECT_EQ(ligne(id)["status"].toString(), "1");
}

// Online, the server applies the rules and the screen passes on its answer. A taken telephone is a
// warning: the new name "Bora B" is saved all the same.
TEST_F(RegistreClients, EnLigneAvertissementsEtRefus) {
  PreferencesStore::instance().setString("internet_only", "oui");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO clients_essai (idm, id_suc, client, tel) VALUES ('M1', 'S1', 'Amani', '0811'), "
        "('M1', 'S1', 'Bora', '0822')");
  });
  auto* e = ouvrir();
  const QVariant bora = e->tousClients()[1]["id"];
  attendre(e->_updateClient(bora, {"Bora B", "0811", "", ""}));
  EXPECT_EQ(BarreMessage::dernier(), "Téléphone déjà utilisé, non modifié.");
  const auto req = serveurEssai().requetesRecues("/meruva/mob/api_clients.php");
  ASSERT_EQ(req.size(), 1);
  EXPECT_TRUE(req[0].valeur("iu").startsWith("C"));
  // Given the key it lacked, the row is the devices' too, listed with their rows.
  QStringList noms;
  for (const Row& c : e->tousClients()) noms << c["client"].toString();
  noms.sort();
  EXPECT_EQ(noms, (QStringList{"Amani", "Bora B"}));

  creer(e, "Amani");
  EXPECT_EQ(BarreMessage::dernier(), "Erreur ajout: Ce client existe déjà");
  // The list route now answers 500, so the next read fails; the screen reports it and goes on
  // showing the two customers it had.
  serveurEssai().setComportement("/meruva/mob/api_get_clients.php", {0, 500, "panne"});
  attendre(e->_fetchClients());
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur chargement: "));
  EXPECT_EQ(e->tousClients().size(), 2);  // kept
}

// Days and whole hours left, minutes dropped. From the 17th at 10:00 to the 19th at 15:30 is 2
// days 5 hours 30 minutes, shown "2j 5h"; 59 minutes give "0j 0h", which is not late yet. Text
// that is no date yields no value and no badge.
TEST(BadgeRetrait, TexteSelonLeTempsRestant) {
  const QDateTime maintenant(QDate(2026, 12, 17), QTime(10, 0));
  struct Cas {
    const char* valeur;
    const char* texte;  // nullptr: no badge
  };
  for (const Cas& c :
       {Cas{"2026-12-19 15:30:00", "2j 5h"}, Cas{"2026-12-17 10:59", "0j 0h"},
        Cas{"2026-12-17", "En retard"},  // a date alone is midnight
        Cas{"2026-12-16T23:00:00", "En retard"}, Cas{"demain matin", nullptr}, Cas{"inconnu", nullptr}}) {
    const auto d = GestionClients::dateRetrait(QString::fromLatin1(c.valeur));
    ASSERT_EQ(d.has_value(), c.texte != nullptr) << c.valeur;
    if (d) {
      EXPECT_EQ(GestionClients::texteBadge(*d, maintenant), QString::fromLatin1(c.texte)) << c.valeur;
    }
  }
}

TEST_F(RegistreClients, BadgeSuitLHorloge) {
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
  client("Amani", {{"montant", 50},
                   {"montant_restant", 50},
                   {"status_commande", "encours"},
                   {"date_retrait", "2026-12-19 15:00"}});
  auto* e = ouvrir();
  auto* badge = e->findChild<QLabel*>("badgeRetrait");
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->text(), "2j 5h");
  EXPECT_EQ(e->findChild<QLabel*>("dateRetrait")->text(), "Retrait: 2026-12-19 15:00");
  // One minute past the pickup time. The same label, found before the clock moved, has to change
  // by itself, without a reload or a new page.
  horloge::fixer(QDateTime(QDate(2026, 12, 19), QTime(15, 1)));
  ASSERT_TRUE(attendreQue([&] { return badge->text() == "En retard"; }));
}

// ---- debt actions ----

TEST_F(RegistreClients, ChiffresEtBoutonsDeDette) {
  // Three records that become cards 0 to 2 in name order: an open debt of 60, a closed record that
  // still has 30 left, and a debt of 80 backed by a credit invoice.
  client("Amani",
         {{"montant", 100}, {"montant_paye", 40}, {"montant_restant", 60}, {"status_commande", "encours"}});
  client("Bora",
         {{"montant", 100}, {"montant_paye", 100}, {"montant_restant", 30}, {"status_commande", "clos"}});
  client("Chance", {{"montant", 80}, {"montant_restant", 80}, {"status_commande", "encours"}});
  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance())
        .insert("ventes", {{"client", "Chance"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "5"},
                           {"facture", "F1"},
                           {"tot_pv", 80},
                           {"delete_time", "no"}});
  }
  // Lists the action buttons of a card in display order, leaving out the one that opens the
  // invoices, which is recognised by object name.
  const auto boutons = [](QWidget* carte) {
    QStringList b;
    for (auto* p : carte->findChildren<QPushButton*>())
      if (p->objectName() != "voirFactures") b << p->text();
    return b;
  };
  // Ajuster is for an Admin, and even an Admin does not get it on the third card, whose debt comes
  // from an invoice. Clôturer is missing on the closed record under both roles.
  for (const char* role : {"Admin", "Caissier"}) {
    PreferencesStore::instance().setString("role", role);
    auto* e = ouvrir();
    const auto cartes = e->findChildren<QWidget*>("carteClient");
    ASSERT_EQ(cartes.size(), 3);
    EXPECT_EQ(cartes[0]->findChild<QLabel*>("chiffreMontant")->text(), montants::formatMontant(100, "FC"));
    EXPECT_EQ(cartes[0]->findChild<QLabel*>("chiffrePaye")->text(), montants::formatMontant(40, "FC"));
    EXPECT_EQ(cartes[0]->findChild<QLabel*>("chiffreSolde")->text(), montants::formatMontant(60, "FC"));
    EXPECT_EQ(cartes[0]->findChild<QLabel*>("chiffreSolde")->property("role").toString(), "erreur");
    const bool admin = QString(role) == "Admin";
    EXPECT_EQ(boutons(cartes[0]),
              admin ? (QStringList{"Clôturer", "Payer", "Ajuster"}) : (QStringList{"Clôturer", "Payer"}));
    // Open: what remains is owed, whatever its total and payments say.
    EXPECT_EQ(cartes[1]->findChild<QLabel*>("chiffreSolde")->text(), montants::formatMontant(30, "FC"));
    EXPECT_EQ(boutons(cartes[1]), QStringList{"Payer"});
    EXPECT_EQ(boutons(cartes[2]), (QStringList{"Clôturer", "Payer"}));  // has credit invoices
    if (admin) capturerDeuxThemes(e, "clients_dette");
    nav->back();
  }
}

// Sales the checkout wrote, in a dollar firm with a pressing's orders (a record stays open while its
// order runs): 42 USD less 5, paid 37, owes nothing; 3 000 FC on credit with 1 000 paid owes 2 000 FC.
// The card reads what the sales owe, in their currency, as the detail lists it and a payment settles it.
TEST_F(RegistreClients, LaCarteLitCeQueLesVentesDoivent) {
  // The firm counts in USD while Kito's sale is in FC, so a card that used the firm's currency in
  // place of the sale's would fail below.
  reglerPreferences({"devise=USD", "taux=2800", "secteur=PRESSING", "id=U1", "nom=Awa"});
  ASSERT_FALSE(vendreAuComptoir("Amani", {{"Costume", 42}}, "USD", "37", "5").isEmpty());
  ASSERT_FALSE(vendreAuComptoir("Kito", {{"Costume", 3000}}, "FC", "1000").isEmpty());
  // Finds a card by the name it shows, so the test does not depend on card order; null when the
  // customer has none. The return type is written out because the two returns, a pointer and
  // nullptr, would not deduce to one type.
  const auto carte = [&](GestionClients* e, const QString& nom) -> QWidget* {
    for (QWidget* c : e->findChildren<QWidget*>("carteClient"))
      if (c->findChild<QLabel*>("nomClient")->text() == nom) return c;
    return nullptr;
  };
  // A missing figure becomes "-", so the list keeps three entries and the last one is the balance.
  const auto chiffres = [](QWidget* c) {
    QStringList l;
    for (const char* nom : {"chiffreMontant", "chiffrePaye", "chiffreSolde"}) {
      auto* v = c->findChild<QLabel*>(nom);
      l << (v ? v->text() : QString("-"));
    }
    return l;
  };
  const auto payer = [](QWidget* c) {
    for (auto* b : c->findChildren<QPushButton*>())
      if (b->text() == "Payer") return true;
    return false;
  };
  auto* e = ouvrir();
  QWidget* amani = carte(e, "Amani");
  ASSERT_TRUE(amani);
  EXPECT_EQ(chiffres(amani).last(), montants::formatMontant(0, "USD"));
  EXPECT_EQ(amani->findChild<QLabel*>("chiffreSolde")->property("role").toString(), "succes");
  EXPECT_FALSE(payer(amani));
  QWidget* kito = carte(e, "Kito");
  ASSERT_TRUE(kito);
  EXPECT_EQ(chiffres(kito),
            (QStringList{montants::formatMontant(3000, "FC"), montants::formatMontant(1000, "FC"),
                         montants::formatMontant(2000, "FC")}));
  EXPECT_TRUE(payer(kito));

  // The detail lists the same debt; the payment of the 2 000 FC leaves nothing on the card.
  CreditService credit;
  const Rows factures = attendre(credit.facturesNonSoldees("Kito"));
  ASSERT_EQ(factures.size(), 1);
  EXPECT_EQ(factures[0].value("devise_vente").toString(), "FC");
  // Compared in whole cents, 2 000 FC being 200000, so rounding in the double does not matter.
  EXPECT_EQ(montants::centimes(factures[0].value("reste_vente").toDouble()), 200000);
  // Two steps in this order: the payment settles the invoice, then the customer's stored figures
  // are recomputed from the result. The page is reopened afterwards to read them.
  attendre(credit.payer("Kito", "FC", {}, "Cash", "REF1", 2000));
  attendre(credit.recalculerCacheClient("Kito"));
  nav->back();
  e = ouvrir();
  // The earlier pointer belonged to the page that was left, so the card is looked up again on the
  // new one.
  kito = carte(e, "Kito");
  ASSERT_TRUE(kito);
  EXPECT_FALSE(payer(kito));
  EXPECT_TRUE(attendre(credit.facturesNonSoldees("Kito")).isEmpty());
}

TEST_F(RegistreClients, AjusterLaDetteAnterieure) {
  const qint64 id = client(
      "Amani",
      {{"montant", 100}, {"montant_paye", 40}, {"montant_restant", 60}, {"status_commande", "encours"}});
  auto* e = ouvrir();
  struct Cas {
    double dette;
    double montant, restant;
    const char* etat;
  };
  // Adjusting sets what remains and leaves the payments alone, so the total becomes paid plus new
  // debt: 40 + 25 = 65. The state follows the rounded debt, 0.005 staying "encours" and 0.004
  // becoming "clos".
  for (const Cas& c : {Cas{25, 65, 25, "encours"}, Cas{0.005, 40.005, 0.005, "encours"},
                       Cas{0.004, 40.004, 0.004, "clos"}, Cas{0, 40, 0, "clos"}}) {
    // The row is read again on each turn, so every adjustment starts from what the previous one
    // stored.
    attendre(e->_adjustClient(ligne(id), c.dette));
    EXPECT_EQ(BarreMessage::dernier(), "Dette ajustée.");
    const Row r = ligne(id);
    EXPECT_NEAR(r["montant"].toDouble(), c.montant, 1e-9);
    EXPECT_NEAR(r["montant_paye"].toDouble(), 40, 1e-9);
    EXPECT_NEAR(r["montant_restant"].toDouble(), c.restant, 1e-9);
    EXPECT_EQ(r["status_commande"].toString(), c.etat);
  }
  // In whole cents: half a cent left is a cent owed, less is nothing; the last row is closed.
  EXPECT_TRUE(e->findChildren<QWidget*>("carteClient")[0]->findChildren<QPushButton*>().isEmpty());
  // No printer chosen: each voucher went to the print dialog.
  ASSERT_TRUE(attendreQue([&] { return spool->dialogues.size() == 4; }));
  EXPECT_TRUE(pdfTexte(spool->dialogues[0].pdf).contains("Total restant: 25,00 FC"));

  // The sheet: the new total is an amount, never below zero; a refusal names the field and asks
  // nothing.
  e->_showPaymentModal10(ligne(id), 13000);
  QDialog* d = fenetreVisible("feuilleAjuster");
  ASSERT_TRUE(d);
  auto* champ = d->findChild<QLineEdit*>("nouvelleDette");
  // The prefilled text must be readable by the same parser that checks the entry, and hold no
  // point, which the parser refuses in "1,234.5".
  EXPECT_EQ(lecteurNombre::lire(champ->text()), 13000.0);
  EXPECT_FALSE(champ->text().contains('.'));
  epuiserEvenements();
  capturerDeuxThemes(d, "clients_ajuster");
  for (const auto& [saisi, raison] :
       QList<QPair<QString, QString>>{{"-5000", "un montant ne peut pas être négatif."},
                                      {"abc", "« abc » n'est pas un nombre."},
                                      {"1,234.5", "« 1,234.5 » n'est pas un nombre."},
                                      {"0,001", "deux décimales au plus."},
                                      {"", "montant requis."}}) {
    // Each refusal has to name the field and the reason, mark the field, and stop before the
    // confirmation dialog. The sheet stays open, so the same field pointer serves for all the
    // entries.
    champ->setText(saisi);
    d->findChild<QPushButton*>("enregistrerAjustement")->click();
    EXPECT_EQ(BarreMessage::dernier(),
              QString::fromUtf8("Montant invalide. — Nouvelle dette totale : ") + raison)
        << saisi.toStdString();
    EXPECT_TRUE(erreurChamp::etiquette(champ)) << saisi.toStdString();
    EXPECT_FALSE(fenetreVisible("confirmerAjustement")) << saisi.toStdString();
  }
  EXPECT_EQ(ligne(id)["montant_restant"].toDouble(), 0);
  // A space between thousands and a decimal comma are accepted, giving 1500.5. That value is exact
  // in binary, so the test for equality on the stored amount below is sound.
  champ->setText("1 500,50");
  d->findChild<QPushButton*>("enregistrerAjustement")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("confirmerAjustement") != nullptr; }));
  EXPECT_EQ(fenetreVisible("confirmerAjustement")->findChild<QLabel*>("texte")->text(),
            "Ramener la dette de " + montants::formatFr(13000) + " à " + montants::formatFr(1500.5) +
                " pour Amani ?");
  cliquer("confirmerAjustement", "oui");
  // The save was started by a button and there is no task to await, so the table is polled until
  // the new debt appears.
  ASSERT_TRUE(attendreQue([&] { return ligne(id)["montant_restant"].toDouble() == 1500.5; }));
  EXPECT_FALSE(fenetreVisible("feuilleAjuster"));
}

// With a credit invoice behind the debt, the adjustment opens a notice in place of the sheet, and
// closing the notice ends the flow.
TEST_F(RegistreClients, AjusterIndisponibleAvecDesFacturesACredit) {
  const qint64 id =
      client("Amani", {{"montant", 80}, {"montant_restant", 80}, {"status_commande", "encours"}});
  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance())
        .insert("ventes", {{"client", "Amani"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "5"},
                           {"facture", "F1"},
                           {"tot_pv", 80},
                           {"qte", 1},
                           {"pv", 80},
                           {"delete_time", "no"},
                           {"devise", "FC"}});
  }
  auto* e = ouvrir();
  auto t = e->_ouvrirAjuster(ligne(id), 80);
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("ajusterIndisponible") != nullptr; }));
  cliquer("ajusterIndisponible", "fermer");
  attendre(std::move(t));
  EXPECT_FALSE(fenetreVisible("feuilleAjuster"));
}

// Closing a record cancels its debts on both sides: the credit sale goes from status "5" to "0",
// and the customer's row becomes "clos" with nothing remaining.
TEST_F(RegistreClients, CloturerSoldeToutesLesDettes) {
  const qint64 id = client(
      "Amani",
      {{"montant", 150}, {"montant_paye", 0}, {"montant_restant", 150}, {"status_commande", "encours"}});
  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance())
        .insert("ventes", {{"client", "Amani"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "5"},
                           {"facture", "F1"},
                           {"tot_pv", 150},
                           {"delete_time", "no"}});
  }
  auto* e = ouvrir();
  auto t = e->_confirmerCloture(ligne(id));
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("annulerDette") != nullptr; }));
  EXPECT_TRUE(fenetreVisible("annulerDette")
                  ->findChild<QLabel*>("texte")
                  ->text()
                  .contains("Solde actuel : 150,00\u00a0FC. Cette"));
  cliquer("annulerDette", "oui");
  attendre(std::move(t));
  EXPECT_EQ(BarreMessage::dernier(), "Toutes les dettes du client ont été annulées.");
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT status FROM ventes")[0]["status"].toString(), "0");
  const Row r = ligne(id);
  EXPECT_EQ(r["status_commande"].toString(), "clos");
  EXPECT_EQ(r["montant_restant"].toDouble(), 0);
  // With the debt gone the card has no button at all, not even the one for the invoices.
  EXPECT_TRUE(e->findChildren<QWidget*>("carteClient")[0]->findChildren<QPushButton*>().isEmpty());
}

// The sector chooses the title and the wording of the payment voucher. The two school sectors add
// a line for the student and one for the year, each in its own words; a shop has neither.
TEST_F(RegistreClients, BordereauSelonLeSecteur) {
  auto& p = PreferencesStore::instance();
  p.setString("devise", "FC");
  struct Cas {
    const char* secteur;
    const char* titre;
    const char* etudiant;  // nullptr: no school lines
    const char* annee;
  };
  for (const Cas& c :
       {Cas{"UNIVERSITE", "Bordereau de Paiement", "Étudiant(e): Amani", "Année académique: 2026"},
        Cas{"ECOLE", "Bordereau de Paiement", "Apprenant(e): Amani", "Année: 2026"},
        Cas{"BOUTIQUE", "Paiement Progressif", nullptr, nullptr}}) {
    // Set before lire(), which is given just the name, the total, the paid and the remaining
    // amounts; the sector and year reach the voucher through the preferences.
    p.setString("secteur", c.secteur);
    p.setString("ann", "2026");
    const QString t =
        pdfTexte(pdfBordereauClient(BordereauClientDoc::lire("Amani", 150, 100, 50), FormatPdf::a4()));
    EXPECT_TRUE(t.contains(c.titre)) << c.secteur;
    // Either school label counts as a school line, so the shop case also proves that both are
    // absent.
    EXPECT_EQ(t.contains("Étudiant(e)") || t.contains("Apprenant(e)"), c.etudiant != nullptr) << c.secteur;
    if (c.etudiant) {
      EXPECT_TRUE(t.contains(QString::fromUtf8(c.etudiant))) << t.toStdString();
      EXPECT_TRUE(t.contains(QString::fromUtf8(c.annee))) << t.toStdString();
    }
    // These lines appear in every sector, with the amounts in the order passed to lire(): 150 in
    // total, 100 paid, 50 remaining.
    for (const char* l : {"Montant total: 150,00 FC", "Total payé: 100,00 FC", "Total restant: 50,00 FC",
                          "Succursale: Gombe", "Client(e): Amani"})
      EXPECT_TRUE(t.contains(QString::fromUtf8(l))) << l;
  }
  // The branch now has the same name as the firm set in SetUp, and the voucher leaves out the
  // branch line that would repeat it.
  p.setString("nomsuccursale", "Boutique Kivu");
  EXPECT_FALSE(pdfTexte(pdfBordereauClient(BordereauClientDoc::lire("Amani", 1, 1, 0), FormatPdf::a4()))
                   .contains("Succursale:"));
}

}  // namespace gestionClientsTest
