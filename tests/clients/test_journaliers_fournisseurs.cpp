/*
 * Drives the payment journal page and the supplier page through their widgets and checks the rows,
 * totals, messages and server requests that follow. A test seeds the local database, pushes a page
 * onto a Navigateur, acts on it by button, form field or direct call, then waits for the
 * asynchronous result before reading it. The database, preferences and clock are shared state,
 * which the fixture prepares ahead of each test body. Dialogs are found by object name among the
 * application's top-level windows, so a dialog left open could be mistaken for a later one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "clients/credit_service.h"
#include "clients/feuilles_clients.h"
#include "clients/fournisseurs_service.h"
#include "clients/gestion_fournisseurs.h"
#include "clients/journaliers_page.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "documents/selecteur_image.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace journaliersFournisseursTest {

namespace {
// Returns the first visible top-level widget with this object name, or null. The cast is
// unchecked, so the name must belong to a QDialog. Hidden widgets are skipped, which lets a null
// result stand for a closed dialog.
QDialog* dialogue(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == nom && w->isVisible()) return static_cast<QDialog*>(w);
  return nullptr;
}

// Seeds one payment for client Amani with status "0", the value that the journal and the later
// counts select on. Only the invoice, amount, date and branch vary.
void paiement(const QString& facture, double montant, const QString& date, const QString& suc = "S1") {
  // The named object lives until the function returns and so spans the insert; an unnamed
  // temporary would be destroyed at the end of its own statement.
  const proprietaires::PorteeEssai essai;
  DatabaseService::instance().insert("journaliers", {{"facture", facture},
                                                     {"montant", montant},
                                                     {"client", "Amani"},
                                                     {"idm", "M1"},
                                                     {"id_suc", suc},
                                                     {"status", "0"},
                                                     {"devise", "FC"},
                                                     {"date_operation", date}});
}

// Seeds one sale line dated on the fixture's fixed day. The quantity is 1, so unit price and line
// total are both tot. The default status "5" makes a credit line that can be deleted, while "0"
// makes a paid one.
void vente(const QString& facture, const QString& produit, const QString& barcode, double tot,
           const QString& status = "5", const QString& nature = "Produit") {
  const proprietaires::PorteeEssai essai;
  semis(DatabaseService::instance())
      .insert("ventes", {{"facture", facture},
                         {"produit", produit},
                         {"barcode", barcode},
                         {"qte", 1},
                         {"pv", tot},
                         {"tot_pv", tot},
                         {"client", "Amani"},
                         {"idm", "M1"},
                         {"id_suc", "S1"},
                         {"status", status},
                         {"nature", nature},
                         {"devise", "FC"},
                         {"delete_time", "no"},
                         {"date_operation", "2026-12-17"}});
}
}  // namespace

// Gives each test a ready database, a fixed clock, an Admin session for M1 and S1, and a visible
// navigator. The base SetUp runs first and the base TearDown last, so the added state lives
// entirely inside the base fixture's.
class PagesJournalFournisseurs : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // Fixed before any page exists, because the journal opens on the current day and the tests
    // expect that day to be 2026-12-17.
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(11, 0)));
    reglerPreferences({"idm=M1", "idsuc=S1", "role=Admin"});
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 640);
    // A blank bottom page, so that the pages under test are pushed above something, as in normal
    // navigation.
    nav->push(new QWidget);
    nav->show();
  }
  void TearDown() override {
    // Dialogs go first, while the pages that opened them still exist. One left visible could also
    // be returned by dialogue() in the next test.
    fermerDialogues();
    nav.reset();
    ouvreurLien::setOuvertureExterne({});
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Sorted, so that comparisons depend on which invoices are listed and not on the page's display
  // order.
  QStringList factures(JournaliersPage* p) {
    QStringList f;
    for (const Row& r : p->lignes()) f << r["facture"].toString();
    f.sort();
    return f;
  }
  // Clicks the delete button of one line and accepts the confirmation. Buttons are searched again
  // on each call, so ligne counts the lines still present and must be below their number. A failed
  // ASSERT here leaves only this helper, and the calling test carries on.
  void supprimer(JournaliersPage* p, QDialog* d, int ligne) {
    auto boutons = d->findChildren<QToolButton*>("supprimerLigne");
    boutons[ligne]->click();
    ASSERT_TRUE(attendreQue([] { return dialogue("confirmation") != nullptr; }));
    dialogue("confirmation")->findChild<QPushButton*>("oui")->click();
    Q_UNUSED(p);
    epuiserEvenements();
  }
  std::unique_ptr<Navigateur> nav;
};

// On opening, only F1 matches the day, branch S1 and status "0". The period 14 to 17 December then
// adds F3, which shows that the start date is included. F2 stays out by its status, F4 by its
// branch, and F5 because it falls one day early.
TEST_F(PagesJournalFournisseurs, JournalDuJourEtPeriode) {
  paiement("F1", 10, "2026-12-17");
  paiement("F2", 20, "2026-12-16");
  paiement("F3", 30, "2026-12-14");
  paiement("F4", 40, "2026-12-17", "S2");
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().execute("UPDATE journaliers SET status = '1' WHERE facture = 'F2'");
  }
  paiement("F5", 50, "2026-12-13");
  auto* p = new JournaliersPage;
  nav->push(p);
  EXPECT_EQ(factures(p), QStringList{"F1"});
  capturerDeuxThemes(p, "journal_paiements");
  p->appliquerPeriode(QDate(2026, 12, 14), QDate(2026, 12, 17));
  EXPECT_EQ(factures(p), (QStringList{"F1", "F3"}));
}

// Follows invoice F1 while its two credit lines are deleted in turn. The client starts with 100
// due, 30 paid and 70 remaining; the 100 is the sum of the credit lines, 60 and 40.
TEST_F(PagesJournalFournisseurs, SuppressionDUneLigneACredit) {
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert("clients", {{"client", "Amani"},
                                                   {"idm", "M1"},
                                                   {"id_suc", "S1"},
                                                   {"montant", 100},
                                                   {"montant_paye", 30},
                                                   {"montant_restant", 70},
                                                   {"status_commande", "encours"}});
  }
  vente("F1", "Ciment", "111", 60);
  vente("F1", "Main d'oeuvre", "222", 40, "5", "Service");
  // Both barcodes get a product row, even the one sold as a service. The missing stock movement
  // for 222 at the end therefore comes from the sale line's nature, not from an absent product.
  for (const char* bc : {"111", "222"})
    DatabaseService::instance().insert("produits", {{"barcode", bc},
                                                    {"produit", bc},
                                                    {"qte", 7},
                                                    {"idm", "M1"},
                                                    {"id_suc", "S1"},
                                                    {"nature", "Produit"}});
  vente("F1", "Sac", "333", 5, "0");
  paiement("F1", 30, "2026-12-17");
  paiement("F1", 0, "2026-12-10");  // outside the send's four days
  auto* p = new JournaliersPage;
  nav->push(p);

  PreferencesStore::instance().setString("role", "Caissier");
  {
    // The order is opened from a second page, created after the role change, and every delete
    // button must be disabled for a Caissier. Going back returns to p before the Admin part.
    auto* autre = new JournaliersPage;
    nav->push(autre);
    QDialog* d = autre->_showOrderDetails(autre->lignes()[0]);
    for (auto* b : d->findChildren<QToolButton*>("supprimerLigne")) EXPECT_FALSE(b->isEnabled());
    d->close();
    nav->back();
  }
  PreferencesStore::instance().setString("role", "Admin");

  QDialog* d = p->_showOrderDetails(p->lignes()[0]);
  auto boutons = d->findChildren<QToolButton*>("supprimerLigne");
  // The buttons follow the order in which the sales were seeded: Ciment, Main d'oeuvre, Sac. The
  // total covers paid and credit lines alike: 60 + 40 + 5 = 105.
  ASSERT_EQ(boutons.size(), 3);
  EXPECT_TRUE(boutons[0]->isEnabled());
  EXPECT_FALSE(boutons[2]->isEnabled());  // paid line
  EXPECT_EQ(d->findChild<QLabel*>("total3")->text(), "105,00");
  epuiserEvenements();
  capturerDeuxThemes(d, "journal_commande");

  // One of two credit lines: the payments stay.
  supprimer(p, d, 0);
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Ciment supprimé avec succès"; }));
  EXPECT_EQ(d->findChild<QLabel*>("total3")->text(), "45,00");
  auto& db = DatabaseService::instance();
  EXPECT_EQ(db.rawQuery("SELECT COUNT(*) AS n FROM journaliers WHERE status = '0'")[0]["n"].toInt(), 2);
  Row c = db.rawQuery("SELECT * FROM clients")[0];
  // Deleting Ciment takes 60 off the debt: 100 - 60 = 40, and with 30 already paid, 10 remains.
  EXPECT_NEAR(c["montant"].toDouble(), 40, 1e-9);
  EXPECT_NEAR(c["montant_restant"].toDouble(), 10, 1e-9);

  // The last credit line: the invoice's payments go, and the recent ones are sent.
  serveurEssai().oublierRequetes();
  // Index 0 is now Main d'oeuvre, since Ciment has left the list. The recorded requests were
  // cleared just before, so the count below covers this deletion alone.
  supprimer(p, d, 0);
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier().startsWith("Données journalières"); }));
  // Looked up by name rather than through d, which must not be used once the dialog has closed.
  EXPECT_FALSE(dialogue("detailsCommande"));
  EXPECT_TRUE(p->lignes().isEmpty());
  EXPECT_EQ(db.rawQuery("SELECT COUNT(*) AS n FROM journaliers WHERE status = '0'")[0]["n"].toInt(), 0);
  const auto envois = serveurEssai().requetesRecues("/meruva/mob/sync_journaliers.php");
  ASSERT_EQ(envois.size(), 1);
  // Both payments leave the journal locally, but only the one of 17 December is sent; the one of
  // 10 December is too old.
  EXPECT_EQ(QJsonDocument::fromJson(envois[0].valeur("journaliers").toUtf8()).array().size(), 1);
  EXPECT_EQ(envois[0].valeur("idsuc"), "S1");
  c = db.rawQuery("SELECT * FROM clients")[0];
  // Plain subtraction would give 40 - 40 - 30 = -30. The remaining debt is expected to stop at
  // zero, and the order is closed.
  EXPECT_EQ(c["montant_restant"].toDouble(), 0);
  EXPECT_EQ(c["status_commande"].toString(), "clos");
  // No earlier debt comes back on the credit screen.
  CreditService credit;
  EXPECT_TRUE(attendre(credit.facturesNonSoldees("Amani")).isEmpty());
  // The stock followed the product line only: a service line is never recomputed.
  EXPECT_GE(db.rawQuery("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '111'")[0]["n"].toInt(), 1);
  EXPECT_EQ(db.rawQuery("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '222'")[0]["n"].toInt(), 0);
}

// ---- suppliers ----

TEST_F(PagesJournalFournisseurs, FournisseursDoublonsParEntreprise) {
  DatabaseService::instance().insert(
      "fournisseurs",
      {{"nom", "Socimex"}, {"tel", "0811"}, {"email", "s@x.cd"}, {"idm", "M1"}, {"status", "0"}});
  DatabaseService::instance().insert("fournisseurs",
                                     {{"nom", "Bralima"}, {"tel", "0822"}, {"idm", "M2"}, {"status", "0"}});
  DatabaseService::instance().insert("fournisseurs",
                                     {{"nom", "Ancien"}, {"tel", "0833"}, {"idm", "M1"}, {"status", "1"}});
  FournisseursService s;
  s.contexte = {false, "M1", "S1"};
  using D = FournisseursService::Doublon;
  struct Cas {
    FournisseursService::Saisie saisie;
    D attendu;
  };
  // The name is trimmed before comparison, but case counts: " Socimex " is a duplicate and
  // "socimex" is not. Phone and email each suffice alone. Bralima belongs to M2 and Ancien has
  // status "1", so neither blocks a new entry for M1.
  for (const Cas& c : {Cas{{" Socimex ", "0999", "", ""}, D::Nom}, Cas{{"socimex", "0999", "", ""}, D::Aucun},
                       Cas{{"Neuf", "0811", "", ""}, D::Tel}, Cas{{"Neuf", "0999", "s@x.cd", ""}, D::Email},
                       Cas{{"Bralima", "0822", "", ""}, D::Aucun}, Cas{{"Ancien", "0833", "", ""}, D::Aucun}})
    EXPECT_EQ(s._checkFournisseurExists(c.saisie.nom, c.saisie.tel, c.saisie.email), c.attendu)
        << c.saisie.nom.toStdString();

  auto* e = new GestionFournisseurs;
  nav->push(e);
  // Loading is asynchronous. Of the three seeded suppliers only Socimex is listed, as the page
  // applies the same company and status limits.
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->tous().size() == 1; }));
  const QVariant id = e->tous()[0]["id"];
  // Its own row is left out: an edit that keeps the name passes.
  attendre(e->_updateClient(id, {"Socimex", "0811", "", "Av. Kasa-Vubu"}));
  EXPECT_EQ(Avis::dernier(), "Fournisseur mis à jour.");
  e->_showAddClientModal();
  QDialog* d = dialogue("feuilleAjoutFournisseur");
  ASSERT_TRUE(d);
  // A name made only of spaces counts as missing. The form stays open after the refusal, so the
  // next attempt changes just the name and keeps the phone.
  d->findChild<QLineEdit*>("nomFournisseur")->setText("   ");
  d->findChild<QLineEdit*>("telFournisseur")->setText("0777");
  attendre(e->_addClient());
  EXPECT_EQ(Avis::dernier(), "Le nom et le téléphone sont obligatoires.");
  d->findChild<QLineEdit*>("nomFournisseur")->setText("  Tembo  ");
  attendre(e->_addClient());
  EXPECT_EQ(Avis::dernier(), "Fournisseur ajouté avec succès.");
  const Row r =
      DatabaseService::instance().rawQuery("SELECT * FROM fournisseurs WHERE nom = 'Tembo'").value(0);
  EXPECT_EQ(r["tel"].toString(), "0777");
  EXPECT_TRUE(QRegularExpression("^\\d{13}[A-Z0-9]{4}$").match(r["iu"].toString()).hasMatch());
  ASSERT_EQ(e->tous().size(), 2);
  // The search ignores case, unlike the duplicate check. It narrows affiches() only, and clearing
  // it restores the full list for the capture.
  e->findChild<QLineEdit*>("recherche")->setText("SOCI");
  EXPECT_EQ(e->affiches().size(), 1);
  e->findChild<QLineEdit*>("recherche")->clear();
  capturerDeuxThemes(e, "fournisseurs");
  e->_showEditClientModal(e->tous()[0]);
  epuiserEvenements();
  capturerDeuxThemes(dialogue("feuilleModifierFournisseur"), "fournisseurs_modifier");
}

TEST_F(PagesJournalFournisseurs, FournisseursEnLigne) {
  // Set before the page is created, so that its loads and saves go through the server; the last
  // check confirms that the local table stayed empty.
  PreferencesStore::instance().setString("internet_only", "oui");
  CaptureJournal journal;
  auto* e = new GestionFournisseurs;
  nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  attendre(e->_fetchClients());
  e->_showAddClientModal();
  QDialog* d = dialogue("feuilleAjoutFournisseur");
  d->findChild<QLineEdit*>("nomFournisseur")->setText("Socimex");
  d->findChild<QLineEdit*>("telFournisseur")->setText("0811");
  attendre(e->_addClient());
  ASSERT_EQ(e->tous().size(), 1);
  EXPECT_EQ(e->tous()[0]["nom"].toString(), "Socimex");
  e->_showAddClientModal();
  // The second form is looked up afresh instead of reusing the earlier pointer. The name alone
  // triggers the refusal, as the phone differs, and the form must stay open afterwards.
  d = dialogue("feuilleAjoutFournisseur");
  d->findChild<QLineEdit*>("nomFournisseur")->setText("Socimex");
  d->findChild<QLineEdit*>("telFournisseur")->setText("0822");
  attendre(e->_addClient());
  EXPECT_EQ(Avis::dernier(), "Erreur: Ce fournisseur existe déjà");
  EXPECT_TRUE(dialogue("feuilleAjoutFournisseur"));
  serveurEssai().setComportement("/meruva/mob/api_fournisseurs.php", {0, 500, "panne"});
  attendre(e->_updateClient(e->tous()[0]["id"], {"Socimex", "0811", "", ""}));
  EXPECT_EQ(Avis::dernier(), "Erreur: HTTP 500");
  // Logs name the fields, never their values.
  EXPECT_TRUE(journal.contient("📡 API call: add avec body=nom,tel,email,adresse,idm,id_suc,iu"));
  // Checked after both the successful add and the failed update, each of which carried this phone
  // number.
  EXPECT_FALSE(journal.contient("0811"));
  EXPECT_FALSE(
      DatabaseService::instance().rawQuery("SELECT COUNT(*) AS n FROM fournisseurs")[0]["n"].toInt());
}

// The seeded supplier matches the company and has an active status, so the empty list can only
// come from the missing idsuc preference, removed before the page opens.
TEST_F(PagesJournalFournisseurs, FournisseursSansEntrepriseNeLisentRien) {
  PreferencesStore::instance().remove("idsuc");
  DatabaseService::instance().insert("fournisseurs",
                                     {{"nom", "Socimex"}, {"tel", "0811"}, {"idm", "M1"}, {"status", "0"}});
  auto* e = new GestionFournisseurs;
  nav->push(e);
  // isVisible() is true only when the parents are shown too, so this relies on the navigator shown
  // in SetUp.
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QLabel*>("aucunFournisseur")->isVisible(); }));
  EXPECT_TRUE(e->tous().isEmpty());
  EXPECT_TRUE(e->findChild<QLabel*>("aucunFournisseur")->isVisible());
}

}  // namespace journaliersFournisseursTest
