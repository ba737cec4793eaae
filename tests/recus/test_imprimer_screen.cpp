#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/ticket_en_attente.h"
#include "recus/envois_ouverture.h"
#include "recus/imprimer_screen.h"
#include "serveur_essai/endpoint_envois_recu.h"
#include "serveur_essai/serveur_essai.h"
#include "support/autorisations_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace {
// Same day as the clock fixed in SetUp, so rows with this date are the current day's sales; a test
// that needs an older row overrides `date_operation`.
const QString kJour = QStringLiteral("2026-12-17");

// Inserts one sale and returns its id. Entries in `champs` replace the defaults key by key, so
// `{{"status", "5"}}` gives the same Savon line with only its status changed.
qint64 venteJour(const QVariantMap& champs = {}) {
  Row r{{"facture", "F1"},    {"idm", "M1"},     {"id_suc", "S1"},     {"status", "0"},
        {"produit", "Savon"}, {"barcode", "B1"}, {"qte", 1},           {"pv", 10},
        {"tot_pv", 10},       {"devise", "USD"}, {"client", "Kabila"}, {"date_operation", kJour},
        {"etat", "no"}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    // The guard lives for this block alone. The return expression is evaluated before the guard is
    // destroyed, so the insert runs inside it.
    const proprietaires::PorteeEssai essai;
    return semis(DatabaseService::instance()).insert("ventes", r);
  }
}

// The table name is concatenated because SQL cannot bind an identifier; the id is bound. An id
// with no row gives an empty string, which matches neither "ok" nor "no".
QString etatDe(const QString& table, qint64 id) {
  return DatabaseService::instance()
      .rawQuery("SELECT etat FROM " + table + " WHERE id = ?", {id})
      .value(0)
      .value("etat")
      .toString();
}

// Keeps only the last part of each path, so "/meruva/mob/sync_ventes.php" becomes
// "sync_ventes.php". Nothing is sorted or merged: a repeated or misplaced send shows up in the
// comparison.
QStringList envoisRecus(ServeurEssai& s) {
  QStringList chemins;
  for (const RequeteHttp& r : s.requetesRecues()) chemins << r.chemin.section('/', -1);
  return chemins;
}

// The dialog may open some time after the action that asks for it, hence the wait. A failed ASSERT
// leaves this helper only; the calling test is marked failed but goes on to its next line.
void choisirOption(const QString& dialogue, const QString& bouton) {
  ASSERT_TRUE(attendreQue([&] { return fenetreOuverte(dialogue) != nullptr; }));
  auto* b = fenetreOuverte(dialogue)->findChild<QPushButton*>(bouton);
  ASSERT_NE(b, nullptr);
  b->click();
}
}  // namespace

// Gives each test a ready database, a signed-in shop and replaced outside services. These
// replacements are global to the process, so what SetUp installs, or a test changes, has to be
// undone in TearDown.
class ImprimerScreenTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    auto& p = PreferencesStore::instance();
    // The list's type is deduced from its first entry, which is why only that one spells out
    // `std::pair`. These are the defaults, and tests overwrite `secteur` or `facture` before
    // opening the screen.
    for (auto [cle, valeur] : {std::pair{"idm", "M1"},
                               {"idsuc", "S1"},
                               {"facture", "F1"},
                               {"client", "Kabila"},
                               {"entreprise", "Kivu Market"},
                               {"secteur", "BOUTIQUE"},
                               {"nom", "Amani"}})
      p.setString(cle, valeur);
    // Saved invoices land under the test's own folder, which lets a test count the files found
    // there.
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    spool = SpoolImpression::installer();
    // Records each share instead of handing it to the platform, and reports success to the caller.
    partage::setAction([this](const Partage& p) {
      partages << p;
      return true;
    });
    theme::appliquer(false);
  }
  void TearDown() override {
    // The share action captured `this`, so it has to go before the fixture is destroyed. The other
    // globals are cleared too: a printer left chosen here would change the path taken by the test
    // that expects none.
    partage::setAction({});
    Autorisations::setPlateforme({});
    ImprimantesChoisies::choisirRecu({});
    ImprimantesChoisies::choisirDocument({});
    ServiceImpression::definir(nullptr);
    chemins::setDossierDocuments({});
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }

  // The screen in a window, its opening sends over and its options dialog closed.
  // cheminPendu: a send the stand-in never answers; once it has come, the clock moves past its time-out.
  ImprimerScreen* ouvrir(Navigateur& nav, bool fermerDialogue = true, const QString& cheminPendu = {}) {
    // Only EXPECT is used in this helper, since a gtest ASSERT needs a function returning void.
    nav.resize(800, 600);
    nav.show();
    auto* ecran = qobject_cast<ImprimerScreen*>(nav.push("ImprimerScreen"));
    if (!cheminPendu.isEmpty()) {
      // The clock moves only once the request has arrived. Moved earlier, the advance would be
      // over before the send began to count its delay, and the send would stay hung. The calling
      // test must have switched on `horloge::simulerDelais`.
      EXPECT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(cheminPendu).isEmpty(); }));
      horloge::avancer(EnvoisOuverture::kDelaiEnvoiMs);
    }
    EXPECT_TRUE(attendreQue([&] { return ecran->envoisFinis(); }));
    if (fermerDialogue) choisirOption("optionsFacture", "annuler");
    return ecran;
  }

  std::shared_ptr<SpoolImpression> spool;
  // Starts empty in each test, because gtest builds a new fixture object for each one.
  QList<Partage> partages;
};

// Opens the screen once per case and compares the whole list of requests, so a missing, extra or
// reordered send fails.
TEST_F(ImprimerScreenTest, EnvoisDansLOrdreSelonLeMode) {
  struct Cas {
    const char* titre;
    const char* secteur;
    const char* reseauLocal;
    const char* internetOnly;
    QStringList attendus;
  };
  // The order matters here: `boutique.mid(1)` below drops the first entry, the products send,
  // which a client of the local network does not make. The restaurant case therefore expects 3 + 2
  // = 5 requests, and the salon case 4 + 2 = 6.
  const QStringList boutique{"sync_produits1ok.php", "sync_ventes.php", "sync_entrees.php",
                             "sync_journaliers.php"};
  const std::vector<Cas> cas{
      {"boutique", "BOUTIQUE", "non", "non", boutique},
      {"en ligne seulement", "BOUTIQUE", "non", "oui", {}},
      {"client du réseau local", "BOUTIQUE", "oui", "non", boutique.mid(1)},
      {"restaurant sur un client du réseau local", "RESTAURANT", "oui", "non",
       boutique.mid(1) + QStringList{"sync_tables.php", "sync_serveurs.php"}},
      {"salon", "SALON DE COIFFURE MIXTE", "non", "non",
       boutique + QStringList{"sync_tables.php", "sync_serveurs.php"}},
  };
  // Seeded once, ahead of the loop. The cases share one database, so each later case starts from
  // the row states left by the one before.
  venteJour();
  {
    const proprietaires::PorteeEssai essai;
    // Dated three days before the fixed clock and already "ok"; the check after the loop expects
    // that state unchanged.
    DatabaseService::instance().insert(
        "journaliers",
        {{"idm", "M1"}, {"id_suc", "S1"}, {"montant", 5}, {"date_operation", "2026-12-14"}, {"etat", "ok"}});
  }
  DatabaseService::instance().insert("produits",
                                     {{"idm", "M1"}, {"id_suc", "S1"}, {"barcode", "B1"}, {"status", "0"}});
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new ImprimerScreen; });
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.titre);
    reglerPreferences({QStringLiteral("secteur=") + c.secteur,
                       QStringLiteral("reseau_local=") + c.reseauLocal,
                       QStringLiteral("internet_only=") + c.internetOnly});
    // Drops the previous case's requests, otherwise the lists would add up from one case to the
    // next.
    serveurEssai().oublierRequetes();
    CaptureJournal journal;
    Navigateur nav;
    ImprimerScreen* ecran = ouvrir(nav);
    EXPECT_EQ(envoisRecus(serveurEssai()), c.attendus);
    EXPECT_FALSE(ecran->findChild<Anneau*>("anneauEnvoi")->isVisible());
    // The log line is expected only when the client is on the local network and has something to
    // send: true for two of the five cases, the local shop and the local restaurant.
    EXPECT_EQ(journal.contient("reseau local client"),
              QString(c.reseauLocal) == "oui" && c.attendus.size() > 0);
  }
  // The payment lines of three days go again at each opening and are never marked.
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT etat FROM journaliers").value(0).value("etat"),
            "ok");
  // Products are sent in two cases, boutique and salon, yet the count stays at 1: sending the same
  // product again adds no line.
  EXPECT_EQ(envois_recu_essai::lignes(serveurEssai(), "produits"), 1);
  // Requests were last cleared at the start of the salon case, so index 0 is that case's products
  // send.
  EXPECT_TRUE(serveurEssai()
                  .requetesRecues("/meruva/mob/sync_produits1ok.php")
                  .value(0)
                  .valeur("produits")
                  .contains("\"_base\":0"));
}

// Each sale differs from the default in one respect, and its final `etat` shows whether the screen
// counted it as delivered.
TEST_F(ImprimerScreenTest, MarquageDesVentesEnvoyees) {
  const qint64 payee = venteJour();
  const qint64 credit = venteJour({{"status", "5"}});
  const qint64 panier = venteJour({{"status", "3"}});
  const qint64 modifiee = venteJour({{"produit", "Riz"}});
  const qint64 hier = venteJour({{"date_operation", "2026-12-16"}});
  qint64 mouvement = 0;
  {
    const proprietaires::PorteeEssai essai;
    mouvement = DatabaseService::instance().insert("entre_sorties", {{"idm", "M1"},
                                                                     {"id_suc", "S1"},
                                                                     {"operation", "Entree"},
                                                                     {"qte", 3},
                                                                     {"barcode", "B1"},
                                                                     {"date_operation", kJour},
                                                                     {"etat", "no"},
                                                                     {"status", "0"}});
  }
  // The line is edited while its copy is on its way: it must stay to send.
  ComportementEssai lent;
  // The late answer opens a window between the server receiving the sales and the screen learning
  // of it. The edit below has to fall inside that window.
  lent.delaiMs = 600;
  serveurEssai().setComportement("/meruva/mob/sync_ventes.php", lent);
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new ImprimerScreen; });
  Navigateur nav;
  nav.resize(800, 600);
  nav.show();
  // The screen is pushed by hand because `ouvrir` waits for the end of the sends, when the window
  // would already be closed.
  auto* ecran = qobject_cast<ImprimerScreen*>(nav.push("ImprimerScreen"));
  ASSERT_TRUE(
      attendreQue([&] { return !serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php").isEmpty(); }));
  EXPECT_TRUE(ecran->findChild<Anneau*>("anneauEnvoi")->isVisible());
  {
    const proprietaires::PorteeEssai essai;
    // The copy on its way carries a price of 10 while the row now holds 12. Marking it "ok" on the
    // answer would leave the new price unsent.
    semis(DatabaseService::instance()).update("ventes", {{"pv", 12}}, "id = ?", {modifiee});
  }
  ASSERT_TRUE(attendreQue([&] { return ecran->envoisFinis(); }));

  const QString envoi =
      serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php").value(0).valeur("ventes");
  // The comma after the number keeps an id such as 3 from matching 30.
  EXPECT_FALSE(envoi.contains(QStringLiteral("\"id\":%1,").arg(panier))) << envoi.toStdString();
  EXPECT_EQ(etatDe("ventes", payee), "ok");
  EXPECT_EQ(etatDe("ventes", credit), "no");
  EXPECT_EQ(etatDe("ventes", panier), "no");
  EXPECT_EQ(etatDe("ventes", modifiee), "no");
  EXPECT_EQ(etatDe("ventes", hier), "no");
  EXPECT_EQ(etatDe("entre_sorties", mouvement), "ok");
  // Three of the five sales reach the server, but only `payee` is marked, so being sent and being
  // marked are separate outcomes.
  EXPECT_EQ(envois_recu_essai::lignes(serveurEssai(), "ventes"), 3);
}

// Four of the six sends fail, each in its own way: an HTTP 500, an unreadable body, no answer in
// time, and a refusal in JSON. The two others answer normally, and all six must still be
// attempted.
TEST_F(ImprimerScreenTest, UnEnvoiEnEchecNArretePasLesSuivants) {
  horloge::simulerDelais(true);  // the hung send gives up when the test moves the clock
  venteJour();
  DatabaseService::instance().insert("produits",
                                     {{"idm", "M1"}, {"id_suc", "S1"}, {"barcode", "B1"}, {"status", "0"}});
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert("journaliers",
                                       {{"idm", "M1"}, {"id_suc", "S1"}, {"date_operation", kJour}});
  }
  // This sector adds the tables and servers sends to the four of a shop, hence the six requests
  // expected below.
  PreferencesStore::instance().setString("secteur", "RESTAURANT");
  ComportementEssai erreur500;
  erreur500.statut = 500;
  serveurEssai().setComportement("/meruva/mob/sync_produits1ok.php", erreur500);
  ComportementEssai bouillie;
  // A status of 200 with an HTML page in place of the expected answer: the status alone must not
  // mark the sale, which is checked at the end through its `etat`.
  bouillie.statut = 200;
  bouillie.corps = "<html>panne</html>";
  serveurEssai().setComportement("/meruva/mob/sync_ventes.php", bouillie);
  ComportementEssai pendu;
  pendu.delaiMs = 60000;
  serveurEssai().setComportement("/meruva/mob/sync_entrees.php", pendu);
  ComportementEssai refus;
  refus.statut = 200;
  refus.corps = R"({"status":"error","message":"Tables refusees"})";
  refus.typeContenu = "application/json";
  serveurEssai().setComportement("/meruva/mob/sync_tables.php", refus);
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new ImprimerScreen; });
  // Created before the screen opens, so that it catches what the sends log during the opening.
  CaptureJournal journal;
  Navigateur nav;
  ouvrir(nav, false, "/meruva/mob/sync_entrees.php");
  EXPECT_TRUE(journal.contient("Erreur serveur sync produits")) << journal.lignes().join("\n").toStdString();
  EXPECT_EQ(envoisRecus(serveurEssai()).size(), 6);
  // The tables send is followed by the servers send, and its message must still be the last one
  // shown.
  EXPECT_EQ(BarreMessage::dernier(), "Tables refusees");
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT etat FROM ventes").value(0).value("etat"), "no");
}

TEST_F(ImprimerScreenTest, ImpressionsVersLeSpoolEtTicketProtege) {
  // With this preference the opening makes no request, as the "en ligne seulement" case shows, so
  // the test deals with printing alone.
  PreferencesStore::instance().setString("internet_only", "oui");
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new ImprimerScreen; });
  ImprimantesChoisies::choisirRecu("Ticket 80");
  ImprimantesChoisies::choisirDocument("Bureau");
  Navigateur nav;
  ImprimerScreen* ecran = ouvrir(nav, false);
  // The options open by themselves once the screen is drawn.
  choisirOption("optionsFacture", "impressionThermique");
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
  // The job can appear in the spool before the screen's task is over. The pending ticket is read
  // only after the task ends, when a successful print must have left none.
  ASSERT_TRUE(attendreQue([&] { return !ecran->travailEnCours(); }));
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), "Ticket 80");
  EXPECT_FALSE(attendre(ticketEnAttente("M1")).has_value());

  QTest::mouseClick(ecran->findChild<QPushButton*>("imprimer"), Qt::LeftButton);
  choisirOption("optionsFacture", "impressionA4");
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 2 && !ecran->travailEnCours(); }));
  EXPECT_EQ(spool->travaux()[1].value("imprimante").toString(), "Bureau");

  // A printer that refuses the job: the dialog gets the same receipt, built once.
  spool->refusent << "Ticket 80";
  // Calls the print task directly, without going through the options dialog.
  lancerTache(ecran->imprimerThermique(), "test");
  ASSERT_TRUE(attendreQue([&] { return spool->dialogues.size() == 1 && !ecran->travailEnCours(); }));
  // One build for the first thermal print, one for the A4 and one for the refused job. A fourth
  // would mean the receipt was built again for the dialog.
  EXPECT_EQ(ecran->constructions(), 3);

  // A failing driver and dialog: the message, and the pending record written before the print stays.
  spool->refusent.clear();
  spool->echouent << "Ticket 80";
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  lancerTache(ecran->imprimerThermique(), "test");
  ASSERT_TRUE(attendreQue([&] { return !ecran->travailEnCours(); }));
  // Only the start is compared, as the rest of the message depends on the error raised.
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur impression thermique: "))
      << BarreMessage::dernier().toStdString();
  const auto pendant = attendre(ticketEnAttente("M1"));
  ASSERT_TRUE(pendant.has_value());
  EXPECT_EQ(pendant->numero, "F1");
  EXPECT_EQ(pendant->client, "Kabila");
}

// No receipt printer: the roll receipt opens in the viewer, one page at the roll's width, long as
// its content, with its time on two digits; nothing goes to the print dialog.
TEST_F(ImprimerScreenTest, ThermiqueSansImprimanteDansLeLecteur) {
  // Replaces the 10:00 of SetUp with a time whose hour, minute and second each have one digit, so
  // a missing leading zero would show.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 3)));
  // Thirty lines on the same invoice, F1, make the receipt longer than one ordinary page.
  for (int i = 0; i < 30; ++i)
    venteJour({{"produit", QStringLiteral("Article %1").arg(i)}, {"barcode", QStringLiteral("B%1").arg(i)}});
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new ImprimerScreen; });
  Navigateur nav;
  ImprimerScreen* ecran = ouvrir(nav, false);
  choisirOption("optionsFacture", "impressionThermique");
  ASSERT_TRUE(attendreQue([&] { return spool->apercus.size() == 1 && !ecran->travailEnCours(); }));
  EXPECT_TRUE(spool->dialogues.empty());
  EXPECT_EQ(nav.courant()->objectName(), "LirePDF");
  const QByteArray pdf = spool->apercus[0].pdf;
  const auto pages = taillesPagesPdf(pdf);
  ASSERT_EQ(pages.size(), 1u);
  // PDF sizes are in points, 72 to the inch: 81 / 25.4 * 72 is about 229.6, and 114 / 25.4 * 72
  // about 323.1.
  EXPECT_NEAR(pages[0].width(), 230, 1);  // 81 mm
  EXPECT_GT(pages[0].height(), 323);      // longer than one 114 mm page, in one piece
  // Extraction may space or wrap the text differently, so all blanks are removed before searching;
  // that is why the date and time are joined in the expected string.
  const QString texte = texteDuPdf(pdf).remove(QRegularExpression("\\s"));
  EXPECT_TRUE(texte.contains("2026-12-1709:05:03")) << texte.toStdString();  // the "Date:" row's value
  // The last of the thirty articles, numbered from 0, which shows that the content runs to its end
  // on the single page.
  EXPECT_TRUE(texte.contains("Article29"));
  EXPECT_FALSE(attendre(ticketEnAttente("M1")).has_value());
}

TEST_F(ImprimerScreenTest, SauvegardePartageEtRetour) {
  PreferencesStore::instance().setString("internet_only", "oui");
  // An invoice number with slashes in it: put unchanged into a file name, they would be read as
  // folders.
  PreferencesStore::instance().setString("facture", "CAISSE/../F1");
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new ImprimerScreen; });
  Navigateur nav;
  ImprimerScreen* ecran = ouvrir(nav);
  const QString quovane = QDir(dossier()).filePath("docs/Quovane");

  refuserAutorisations();
  attendre(ecran->enregistrerPdf());
  EXPECT_EQ(BarreMessage::dernier(), "Permission de stockage refusee");
  // `isEmpty` is also true for a folder that does not exist, so this holds whether or not the
  // refused save created it.
  EXPECT_TRUE(QDir(quovane).isEmpty());
  Autorisations::setPlateforme({});

  attendre(ecran->enregistrerPdf());
  const QStringList fichiers = QDir(quovane).entryList(QDir::Files);
  // `entryList` looks at this folder alone, so an invoice written into a subfolder or a parent
  // would not be counted.
  ASSERT_EQ(fichiers.size(), 1);
  EXPECT_TRUE(fichiers[0].startsWith("fac_") && fichiers[0].endsWith(".pdf") && !fichiers[0].contains('/'));
  EXPECT_EQ(nav.courant()->objectName(), "LirePDF");
  EXPECT_EQ(BarreMessage::dernier(), "Facture sauvegardee avec succes");
  // Leaves the viewer opened by the save, so that the invoice screen is current again for the
  // share.
  nav.back();

  // Two presses while the first share runs: one share.
  auto* envoyer = ecran->findChild<QPushButton*>("envoyer");
  envoyer->click();
  envoyer->click();
  ASSERT_TRUE(attendreQue([&] { return !ecran->travailEnCours(); }));
  // Runs whatever is still queued, so that a second share started late would be counted by the
  // next check.
  epuiserEvenements();
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0].sujet, "Facture - Kivu Market");
  EXPECT_EQ(partages[0].texte, "Voici votre facture de Kivu Market");
  EXPECT_EQ(partages[0].fichier, QDir(copieTravail::dossier()).filePath("facture_a4.pdf"));
  EXPECT_TRUE(QFileInfo::exists(partages[0].fichier));

  const std::vector<std::pair<const char*, const char*>> secteurs{
      {"RESTAURANT", "RestaurantManagementScreen"},
      {"SALON DE COIFFURE MIXTE", "RestaurantManagementScreen"},
      {"HOTEL", "BiensLocationScreen"},
      {"CYBERCAFE ET BUREAUTIQUE", "BiensLocationScreen"},
      {"ECOLE", "ApprenantsScreen"},
      {"UNIVERSITE", "ApprenantsScreen"},
      {"CLINIQUE", "PatientsScreen"},
      {"PHARMACIE", "VentesScreen"}};
  // The sector is set before each opening, and a new navigator gives each case its own stack.
  for (auto [secteur, page] : secteurs) {
    SCOPED_TRACE(secteur);
    PreferencesStore::instance().setString("secteur", secteur);
    Navigateur n;
    ImprimerScreen* e = ouvrir(n);
    e->findChild<QPushButton*>("retour")->click();
    EXPECT_EQ(n.courant()->objectName(), page);
    // A depth of 1 means the sector's page took the place of this screen instead of being stacked
    // on it.
    EXPECT_EQ(n.profondeur(), 1);
  }
}

TEST_F(ImprimerScreenTest, Captures) {
  // Writes pictures for a person to look at and compares nothing, so it runs only when the
  // environment names a folder for them.
  const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossierCaptures.isEmpty()) GTEST_SKIP();
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new ImprimerScreen; });
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    Navigateur nav;
    nav.resize(800, 600);
    nav.show();
    nav.push("ImprimerScreen");
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("optionsFacture") != nullptr; }));
    // Lets pending layout and painting finish before the picture is taken.
    epuiserEvenements();
    const QString suffixe = sombre ? "sombre" : "clair";
    QDir().mkpath(dossierCaptures);
    nav.window()->grab().save(dossierCaptures + "/imprimer_screen_dialogue_" + suffixe + ".png");
    // The dialog is a window of its own, so it is grabbed apart from the main one.
    fenetreOuverte("optionsFacture")->grab().save(dossierCaptures + "/imprimer_options_" + suffixe + ".png");
    choisirOption("optionsFacture", "annuler");
    epuiserEvenements();
    nav.grab().save(dossierCaptures + "/imprimer_screen_" + suffixe + ".png");
  }
  theme::appliquer(false);
}
