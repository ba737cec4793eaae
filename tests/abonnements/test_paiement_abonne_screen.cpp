/*
 * Exercises the screen that records the articles a subscriber drops off: entry form, day's sheet,
 * deactivation, printed PDF and exchanges with the server. Each screen test opens the page through
 * the navigator for one seeded client and waits for its loading to end. It then acts through
 * widgets or direct calls and checks the outcome in three places: the last notice, the screen's
 * groups and the stored rows. Printing runs from the day's sheet to a dialog of actions, and from
 * there to a saved file, a share or the viewer. Replaced hooks such as the documents folder, the
 * share action and the simulated clock are reset in the test that sets them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "ecrans_abonnements_fixture.h"
#include "impression/aide_pdf.h"
#include "secteurs/abonnements/paiement_abonne_screen.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace paiementAbonneScreenTest {

namespace {
void capturer(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("abonnements_articles_") + nom);
}

// Reads prestations_abonnes, a different table from the prestation_abonnes filled by the workbook
// import. Ordering by id gives the order of entry, whereas the day's sheet lists the newest first.
Rows articles() {
  return DatabaseService::instance().rawQuery("SELECT * FROM prestations_abonnes ORDER BY id");
}

// Starts each test as an administrator of branch S1 with a single client, C1, whose row the screen
// updates whenever an article is added.
class PaiementAbonneScreenTest : public EcranAbonnementsTest {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer({"idm=M1", "idsuc=S1", "nom=Awa", "role=Admin"});
    {
      // The inner block ends this object's life right after the insertion, so the rest of the test
      // runs without it.
      const proprietaires::PorteeEssai essai;
      DatabaseService::instance().rawQuery(
          "INSERT INTO clients (client, iu, idm, id_suc) VALUES ('Kofi', 'C1', 'M1', 'S1')");
    }
  }
  // Opens the page and returns once its first load is over, so callers can read the groups at
  // once. It uses EXPECT because the fatal ASSERT forms cannot be used in a function that returns
  // a value.
  PaiementAbonneScreen* ouvrir() {
    nav->push(QStringLiteral("PaiementAbonneScreen"),
              {{"nomClient", "Kofi"}, {"iuClient", "C1"}, {"formule", "Pressing mensuel"}});
    auto* e = qobject_cast<PaiementAbonneScreen*>(nav->courant());
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
};

TEST(ArticlesAbonnes, QuantiteEtTotaux) {
  // Spaces are dropped, even between digits, and the comma is the decimal mark: " 1 2,5 " becomes
  // 12.5. Text that is not a number gives 0 instead of an error.
  EXPECT_DOUBLE_EQ(PaiementAbonneScreen::lireQuantite(" 1 2,5 "), 12.5);
  EXPECT_DOUBLE_EQ(PaiementAbonneScreen::lireQuantite("abc"), 0);
  // Covers the three states of a category. A name is summed over its rows (3 + 2.5 = 5.5), an
  // empty name forms a column of its own (1.5), and a null one is left out together with its
  // quantity of 9. Columns keep the order in which they first appear.
  const Rows lignes{{{"categorie", "Chemises"}, {"qte", 3.0}},
                    {{"categorie", ""}, {"qte", 1.5}},
                    {{"categorie", QVariant()}, {"qte", 9.0}},
                    {{"categorie", "Chemises"}, {"qte", 2.5}}};
  const auto t = PaiementAbonneScreen::tableau(lignes);
  EXPECT_EQ(t.categories, (QStringList{"Chemises", ""}));
  EXPECT_EQ(t.totaux, (QList<double>{5.5, 1.5}));
}

TEST_F(PaiementAbonneScreenTest, ArticleEtFicheClientEnsemble) {
  auto* e = ouvrir();
  EXPECT_TRUE(e->findChild<QWidget*>("aucunePrestation")->isVisibleTo(e));
  capturer(e, "vide");

  // The form refuses missing fields and stays open.
  e->_showAddPrestationModal();
  QDialog* d = dialogueNomme("formulairePrestation");
  ASSERT_TRUE(d);
  // Description and quantity are filled in but the pick-up date is not, so this first attempt has
  // to be refused.
  d->findChild<QLineEdit*>("description")->setText("Chemise");
  d->findChild<QLineEdit*>("quantite")->setText("1 2,5");
  d->findChild<QPushButton*>("enregistrerPrestation")->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs");
  EXPECT_TRUE(d->isVisible());
  d->findChild<QLineEdit*>("dateRetrait")->setText("2027-01-05");
  capturer(d, "formulaire");
  d->findChild<QPushButton*>("enregistrerPrestation")->click();
  // Saving is asynchronous: the group appears once the rows are written and the screen has
  // reloaded.
  ASSERT_TRUE(attendreQue([e] { return e->groupes().size() == 1; }));
  EXPECT_TRUE(attendreQue([] { return dialogueNomme("formulairePrestation") == nullptr; }));
  Rows a = articles();
  ASSERT_EQ(a.size(), 1);
  EXPECT_DOUBLE_EQ(a[0].value("qte").toDouble(), 12.5);
  EXPECT_EQ(a[0].value("mode").toString(), "en cours");
  EXPECT_EQ(a[0].value("formule").toString(), "Pressing mensuel");
  // No category was chosen, and it is stored as an empty string, not as null; such an article
  // still gets a column in the day's table.
  EXPECT_EQ(a[0].value("categorie").toString(), "");
  EXPECT_EQ(a[0].value("user").toString(), "Awa");
  // The identifier is "FS" followed by 14 characters. It also becomes the client's ticket number,
  // checked below, which links the two rows.
  EXPECT_TRUE(a[0].value("iu_formule").toString().startsWith("FS"));
  EXPECT_EQ(a[0].value("iu_formule").toString().size(), 16);
  const Row c = DatabaseService::instance().rawQuery("SELECT * FROM clients WHERE iu = 'C1'").value(0);
  EXPECT_EQ(c.value("status_commande").toString(), "encours");
  EXPECT_EQ(c.value("date_retrait").toString(), "2027-01-05");
  EXPECT_EQ(c.value("numero_ticket").toString(), a[0].value("iu_formule").toString());

  // A client row that cannot be written leaves no article either.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER refus BEFORE UPDATE ON clients BEGIN SELECT RAISE(ABORT, 'refus client'); END");
  // The trigger blocks the client's update, so the article can be absent only if both writes are
  // undone together. The call reports the failure through its result as well as a notice.
  EXPECT_FALSE(attendre(e->_addPrestation("2027-01-06", "Pantalon", 2)));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur lors de l'ajout: ")) << Avis::dernier().toStdString();
  EXPECT_EQ(articles().size(), 1);
}

TEST_F(PaiementAbonneScreenTest, DeuxUtilisateursEtDesactivation) {
  auto* e = ouvrir();
  e->setCategorie("Chemises");
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Chemise blanche", 3)));
  e->setCategorie("Draps");
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Drap", 2.5)));
  // The user's name is read when an article is added, so changing the preference here attributes
  // the third article to someone else.
  PreferencesStore::instance().setString("nom", "Binta");
  e->setCategorie("Vestes");
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Veste", 1)));
  ASSERT_EQ(e->groupes().size(), 2);  // same day, two users
  capturer(e, "liste");

  // Each card's details list the whole day: three categories give six columns with the action.
  e->_showDetailsBottomSheet(e->groupes()[0].value("date_operation").toString(), "Awa", 2);
  QTableWidget* t = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    QDialog* d = dialogueNomme("detailsPrestations");
    return d && (t = d->findChild<QTableWidget*>("tableDetails")) != nullptr;
  }));
  // Three articles and a row of totals. Both users' articles are listed, although the sheet was
  // opened for the first user's card.
  EXPECT_EQ(t->rowCount(), 4);
  // Columns 0 and 1 come before the categories, which take 2 to 4, and the action button is in
  // column 5.
  EXPECT_EQ(t->columnCount(), 6);
  // The newest article comes first, and so does its category: Vestes, then Draps, then Chemises.
  EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "Vestes");
  EXPECT_EQ(t->item(0, 1)->text(), "Veste");
  // Row 2 is the oldest article and column 4 its category. A quantity appears as "3.0" in its own
  // row, while the totals row below uses two decimals, "2.50".
  EXPECT_EQ(t->item(2, 4)->text(), "3.0");
  EXPECT_EQ(t->item(3, 3)->text(), "2.50");
  // The figure is the count handed over when the sheet was opened, 2, not the three articles
  // listed.
  EXPECT_EQ(dialogueNomme("detailsPrestations")->findChild<QLabel*>("enteteDetails")->text(),
            "Utilisateur: Awa | Total: 2 opérations");
  capturer(dialogueNomme("detailsPrestations"), "details");

  // "User" is refused; the sheet comes back with the same count.
  PreferencesStore::instance().setString("role", "User");
  qobject_cast<QToolButton*>(t->cellWidget(0, 5))->click();
  ASSERT_TRUE(
      attendreQue([] { return Avis::dernier() == "Vous n'êtes pas autorisé à effectuer cette action"; }));
  // The sheet is opened anew after the refusal, so the table is looked up again; the earlier
  // pointer belongs to the closed one.
  ASSERT_TRUE(attendreQue([&] {
    QDialog* d = dialogueNomme("detailsPrestations");
    auto* l = d ? d->findChild<QLabel*>("enteteDetails") : nullptr;
    return l && (t = d->findChild<QTableWidget*>("tableDetails")) != nullptr;
  }));
  // Index 2 in order of entry is the article shown on row 0 of the sheet.
  EXPECT_EQ(articles()[2].value("status").toString(), "0");
  EXPECT_EQ(t->rowCount(), 4);

  // Another role deactivates: the row goes, the count drops, the groups reload.
  PreferencesStore::instance().setString("role", "Caissier");
  qobject_cast<QToolButton*>(t->cellWidget(0, 5))->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Prestation désactivée avec succès"; }));
  // The count goes from 2 to 1, which distinguishes the refreshed sheet from the one open before
  // the click.
  ASSERT_TRUE(attendreQue([&] {
    QDialog* d = dialogueNomme("detailsPrestations");
    auto* l = d ? d->findChild<QLabel*>("enteteDetails") : nullptr;
    return l && l->text().endsWith("Total: 1 opérations");
  }));
  // Deactivation keeps the row: status goes from "0" to "1", and etat becomes "no" so that the
  // change counts as not yet sent.
  EXPECT_EQ(articles()[2].value("status").toString(), "1");
  EXPECT_EQ(articles()[2].value("etat").toString(), "no");
  // The deactivated article was the second user's only one, so that user's group disappears.
  ASSERT_TRUE(attendreQue([e] { return e->groupes().size() == 1; }));
}
// A deleted category is not offered for a new article; an article already in it keeps its name on the
// day's sheet. A row kept from before statuses counts as live.
TEST_F(PaiementAbonneScreenTest, UneCategorieSupprimeeNEstPlusProposee) {
  // One row for each case: live, deleted (status 1), without a status, and live but belonging to
  // another owner, M2. The first and third are the ones to offer.
  DatabaseService::instance().rawQuery(
      "INSERT INTO categories (categorie, idm, status) VALUES ('Chemises', 'M1', '0'), "
      "('Vestes', 'M1', '1'), ('Draps', 'M1', NULL), ('Tapis', 'M2', '0')");
  auto* e = ouvrir();
  // Sets the deleted category directly, bypassing the picker, to obtain an article that was filed
  // under it.
  e->setCategorie("Vestes");
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Veste", 1)));
  e->_showAddPrestationModal();
  QDialog* form = dialogueNomme("formulairePrestation");
  ASSERT_TRUE(form);
  form->findChild<QPushButton*>("choisirCategorie")->click();
  QListWidget* liste = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    QDialog* d = dialogueNomme("choixCategorie");
    return d && (liste = d->findChild<QListWidget*>("listeCategories")) != nullptr;
  }));
  QStringList offertes;
  for (int i = 0; i < liste->count(); ++i) offertes << liste->item(i)->text();
  EXPECT_EQ(offertes, (QStringList{"Chemises", "Draps"}));
  dialogueNomme("choixCategorie")->reject();
  form->reject();

  e->_showDetailsBottomSheet(e->groupes()[0].value("date_operation").toString(), "Awa", 1);
  QTableWidget* t = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    QDialog* d = dialogueNomme("detailsPrestations");
    return d && (t = d->findChild<QTableWidget*>("tableDetails")) != nullptr;
  }));
  EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "Vestes");
}

// The sheet's logo and mention are read as the screen opens; the logo's name in any case.
TEST_F(PaiementAbonneScreenTest, LogoEtMentionLusALOuverture) {
  const QString docs = QDir(dossier()).filePath("docs");
  chemins::setDossierDocuments(docs);
  QDir().mkpath(docs + "/img");
  // The name is in capitals so that a search limited to lower case fails on a file system that
  // distinguishes them.
  QFile f(docs + "/img/LOGO.PNG");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // These bytes are not a real image. The screen keeps the file's content as read, without
  // decoding it at this point, so the comparison below is byte for byte.
  f.write("\x89PNG logo");
  f.close();
  PreferencesStore::instance().setString("mention_proforma", "Bon de dépôt");
  auto* e = ouvrir();
  EXPECT_TRUE(attendreQue([e] { return !e->logo().isEmpty(); }));
  EXPECT_EQ(e->logo(), QByteArray("\x89PNG logo"));
  EXPECT_EQ(e->mentionProforma(), "Bon de dépôt");
  // Leaves the first screen and lets its pending events run before a second one is opened under
  // the same name.
  nav->back();
  epuiserEvenements();
  // No folder: no logo, no error.
  QDir(docs + "/img").removeRecursively();
  // Has to exist before the screen opens, or an error logged during the opening would be missed.
  CaptureJournal journal;
  e = ouvrir();
  laisserPasserTempsReel(100);  // the logo's read, were it to find one, would end meanwhile
  EXPECT_TRUE(e->logo().isEmpty());
  EXPECT_FALSE(journal.contient("Erreur chargerLogoEntreprise"));
  chemins::setDossierDocuments({});
}

TEST_F(PaiementAbonneScreenTest, ImprimerLaFicheEtLaSauvegarder) {
  auto* e = ouvrir();
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Chemise", 3)));
  e->_showDetailsBottomSheet(e->groupes()[0].value("date_operation").toString(), "Awa", 1);
  QPushButton* imprimer = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    QDialog* d = dialogueNomme("detailsPrestations");
    return d && (imprimer = d->findChild<QPushButton*>("imprimerDetails")) != nullptr;
  }));
  // The folder may already hold sheets from other runs, so the test counts them first and expects
  // one more.
  const QDir dossier(chemins::dossierDocuments("Quovane"));
  const qsizetype avant = dossier.entryList({"fiche_prestation_*.pdf"}).size();
  imprimer->click();
  QDialog* actions = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (actions = dialogueNomme("dialogueFicheCollecte")) != nullptr; }));
  actions->findChild<QPushButton*>("ficheSauvegarder")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "PDF généré avec succès"; }));
  EXPECT_EQ(dossier.entryList({"fiche_prestation_*.pdf"}).size(), avant + 1);

  // A share that cannot open is an error, never the success message.
  partage::setAction([](const Partage&) { return false; });
  // The day's sheet stayed open after the save, which is why the same button can be used again.
  imprimer->click();
  ASSERT_TRUE(attendreQue([&] { return (actions = dialogueNomme("dialogueFicheCollecte")) != nullptr; }));
  actions->findChild<QPushButton*>("fichePartager")->click();
  // The last notice is still the earlier success at this point, so the wait is for the error text
  // itself and not for just any notice.
  ASSERT_TRUE(attendreQue([] {
    return Avis::dernier() == "Erreur lors de la génération du PDF: Le partage n'a pas pu s'ouvrir.";
  }));
  partage::setAction({});
}

// Looks for the text in the window's visible labels. Avis::dernier tells what was last announced;
// this tells whether the user can see it.
bool avisAfficheOu(QWidget* fenetre, const QString& texte) {
  for (QLabel* l : fenetre->findChildren<QLabel*>())
    if (l->isVisible() && l->text() == texte) return true;
  return false;
}

// "Afficher" opens the viewer on the sheet just written, logo and mention on it; a documents folder
// out of reach stands for a refused permission: its message, nothing copied, no viewer.
TEST_F(PaiementAbonneScreenTest, AfficherPuisPermissionRefusee) {
  QStringList vus;
  // Puts a bare widget in place of the PDF viewer and records the path it receives. It writes to a
  // local list, so the page is withdrawn before the test ends.
  Pages::enregistrer("LirePDF", [&vus](const QVariantMap& a) {
    vus << a.value("chemin").toString();
    return new QWidget;
  });
  const QString docs = QDir(dossier()).filePath("docs");
  chemins::setDossierDocuments(docs);
  QDir().mkpath(docs + "/img");
  // A plain red square can be recognised by its colour once the PDF has been rendered.
  QImage rouge(60, 60, QImage::Format_RGB32);
  rouge.fill(Qt::red);
  ASSERT_TRUE(rouge.save(docs + "/img/logo.png"));
  PreferencesStore::instance().setString("mention_proforma", "Bon de dépôt");
  auto* e = ouvrir();
  // The logo is loaded apart from the groups; printing before it arrives could give a sheet
  // without it.
  ASSERT_TRUE(attendreQue([e] { return !e->logo().isEmpty(); }));
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Chemise", 3)));
  const QString jour = e->groupes()[0].value("date_operation").toString();
  // Runs one complete print: open the day's sheet, ask for the PDF, choose an action, wait for the
  // expected notice, close the sheet. Closing it matters, since the next run would otherwise find
  // the old sheet under the same name.
  auto imprimerEt = [&](const char* bouton, const char* attendu = "PDF généré avec succès") {
    e->_showDetailsBottomSheet(jour, "Awa", 1);
    QPushButton* imprimer = nullptr;
    ASSERT_TRUE(attendreQue([&] {
      QDialog* d = dialogueNomme("detailsPrestations");
      return d && (imprimer = d->findChild<QPushButton*>("imprimerDetails")) != nullptr;
    }));
    imprimer->click();
    QDialog* actions = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (actions = dialogueNomme("dialogueFicheCollecte")) != nullptr; }));
    actions->findChild<QPushButton*>(bouton)->click();
    ASSERT_TRUE(attendreQue([attendu] { return Avis::dernier() == QString::fromUtf8(attendu); }));
    if (QDialog* d = dialogueNomme("detailsPrestations")) d->reject();
  };

  imprimerEt("ficheAfficher");
  ASSERT_EQ(vus.size(), 1);
  const QFileInfo fiche(vus[0]);
  // The viewer gets a file from the working folder, not from the user's documents.
  EXPECT_EQ(fiche.absolutePath(), QFileInfo(copieTravail::dossier()).absoluteFilePath());
  EXPECT_TRUE(fiche.fileName().startsWith("fiche_prestation_")) << fiche.fileName().toStdString();
  QFile f(vus[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  // At 72 dots per inch one pixel equals one PDF point, so the limits below can be read as points
  // on the page.
  const auto pages = rendrePagesPdf(pdf, 72);
  ASSERT_FALSE(pages.empty());
  // Counts the clearly red, opaque pixels in the top 70 rows. The threshold of 900 equals a square
  // 30 points wide, which leaves room for the logo to be scaled down or smoothed at its edges.
  int rouges = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < pages[0].width(); ++x)
      if (const QColor c = pages[0].pixelColor(x, y); c.red() > 200 && c.green() < 60 && c.alpha() > 200)
        ++rouges;
  EXPECT_GT(rouges, 30 * 30);
  // The text can be extracted only where the pdftotext tool is installed; elsewhere the pixel
  // check stands alone.
  if (pdftotextDisponible()) {
    EXPECT_TRUE(texteDuPdf(pdf).contains("Bon de dépôt " + jour));
  }

  // The folder cannot be made under a plain file.
  QFile bouchon(QDir(dossier()).filePath("bouchon"));
  // Opening the file for writing creates it, which makes its path unusable as a folder.
  ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
  bouchon.close();
  chemins::setDossierDocuments(bouchon.fileName());
  imprimerEt("ficheSauvegarder", "Permission de stockage refusée");
  EXPECT_TRUE(avisAfficheOu(nav->window(), "Permission de stockage refusée"));
  laisserPasserTempsReel(100);  // a success, were one told after it, would show meanwhile
  EXPECT_EQ(Avis::dernier(), "Permission de stockage refusée");  // no success after it
  // The viewer's list has not grown, so the refused save opened nothing.
  EXPECT_EQ(vus.size(), 1);
  chemins::setDossierDocuments({});
  Pages::retirer("LirePDF");
}

// Awaits a task and then raises a flag, which lets a test ask whether it has ended without
// blocking on it. The task is moved in, so the coroutine owns it; the flag belongs to the caller
// and must outlive the wait.
QCoro::Task<> finir(QCoro::Task<> t, bool* fini) {
  co_await std::move(t);
  *fini = true;
}

// A hung server: the import gives up at 10 s, the export at 30 s; the body leaves its loading state.
TEST_F(PaiementAbonneScreenTest, ServeurSansReponse) {
  auto* e = ouvrir();
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Chemise", 3)));
  // Delays now follow the test clock, so limits of 10 and 30 seconds are reached without really
  // waiting.
  horloge::simulerDelais(true);
  // For each exchange, avant is a moment one second short of the limit, where the call must still
  // be pending.
  const struct {
    const char* chemin;
    qint64 avant, limite;
    bool import;
  } cas[] = {{"/meruva/mob/recuperer_prestations.php", 9000, 10000, true},
             {"/meruva/mob/sync_prestations.php", 29000, 30000, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.chemin);
    // The reply is due after 120 seconds, well beyond both limits, and the rule applies to one
    // request.
    serveurEssai().setComportement(c.chemin, {.delaiMs = 120000, .fois = 1});
    bool fini = false;
    // The returned task is kept in a variable for the whole iteration, because it holds the
    // exchange in progress.
    auto t = finir(c.import ? e->synchroniserPrestationsAbonnes() : e->envoiPrestationsAbonnes(), &fini);
    ASSERT_TRUE(expirerRequetes(c.avant));
    epuiserEvenements();
    EXPECT_FALSE(fini);
    EXPECT_TRUE(e->chargement());
    // Moves half a second past the limit: for the import, 10000 - 9000 + 500 = 1500 ms more.
    horloge::avancer(c.limite - c.avant + 500);
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    // The two exchanges word the timeout differently: the import's text has "Exception: " after
    // "Erreur: ", the export's does not.
    if (c.import)
      EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Délai d'attente dépassé");
    else
      EXPECT_TRUE(Avis::dernier().startsWith("Erreur: Délai")) << Avis::dernier().toStdString();
    EXPECT_FALSE(e->chargement());
  }
  horloge::simulerDelais(false);
  EXPECT_EQ(articles().size(), 1);
}

TEST_F(PaiementAbonneScreenTest, EchangesAvecLeServeur) {
  const QString sync = "/meruva/mob/sync_prestations.php";
  const QString recup = "/meruva/mob/recuperer_prestations.php";
  auto* e = ouvrir();
  // With no article stored, the export ends in an error notice instead of sending an empty list.
  attendre(e->envoiPrestationsAbonnes());
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Aucune prestation à synchroniser !");
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Chemise", 3)));
  ASSERT_TRUE(attendre(e->_addPrestation("2027-01-05", "Drap", 1)));

  // The rows go in table order with reals kept as reals; nothing is marked, so a second export resends.
  attendre(e->envoiPrestationsAbonnes());
  EXPECT_EQ(Avis::dernier(), "2 prestations synchronisées avec succès");
  attendre(e->envoiPrestationsAbonnes());
  ASSERT_EQ(serveurEssai().requetesRecues(sync).size(), 2);
  const QString envoye = serveurEssai().requetesRecues(sync).last().valeur("prestations");
  // The quantity must travel as 3.0, since a bare 3 would turn a real into an integer on the other
  // side.
  EXPECT_TRUE(envoye.contains(R"("qte":3.0)")) << envoye.toStdString();
  EXPECT_LT(envoye.indexOf("Chemise"), envoye.indexOf("Drap"));
  serveurEssai().setComportement(sync, {.statut = 500, .corps = "panne", .fois = 1});
  attendre(e->envoiPrestationsAbonnes());
  EXPECT_EQ(Avis::dernier(), "Erreur: Exception: Erreur serveur");

  // The import brings the server's copy back over every column of a row already sent, all or nothing;
  // one changed here and not yet sent keeps its values, and nothing comes back marked to send.
  {
    const proprietaires::PorteeEssai essai;
    // Changes both rows locally but marks them differently: the one with quantity 3 as sent
    // ("ok"), the other as still to send ("no"). The import may overwrite the first and must spare
    // the second.
    DatabaseService::instance().rawQuery(
        "UPDATE prestations_abonnes SET description = 'local', status = '1', "
        "etat = CASE WHEN qte = 3 THEN 'ok' ELSE 'no' END");
  }
  attendre(e->synchroniserPrestationsAbonnes());
  EXPECT_EQ(Avis::dernier(), "Synchronisation des prestations terminée !");
  // Sums up each row as description/status/etat, so a single comparison covers content,
  // deactivation and sending state.
  const auto vus = [] {
    QStringList l;
    for (const Row& r : articles())
      l << r.value("description").toString() + "/" + r.value("status").toString() + "/" +
               r.value("etat").toString();
    return l;
  };
  EXPECT_EQ(vus(), (QStringList{"Chemise/0/ok", "local/1/no"}));
  EXPECT_FALSE(e->chargement());
  // A row the device no longer holds comes back as on the server.
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().rawQuery("DELETE FROM prestations_abonnes WHERE qte = 3");
  }
  attendre(e->synchroniserPrestationsAbonnes());
  // The restored row comes last because it was inserted again and took a new id.
  EXPECT_EQ(vus(), (QStringList{"local/1/no", "Chemise/0/ok"}));

  // The first article is valid and the second is rejected by the trigger below. If the import
  // wrote row by row, N1 would remain and the count would be 3 instead of 2.
  const QByteArray casse =
      QJsonDocument(
          QJsonObject{{"status", "success"},
                      {"prestations",
                       QJsonArray{QJsonObject{{"iu", "N1"}, {"description", "Neuve"}, {"status", "0"}},
                                  QJsonObject{{"iu", "N2"}, {"description", "Casse"}, {"status", "0"}}}}})
          .toJson();
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER refus BEFORE INSERT ON prestations_abonnes WHEN NEW.iu = 'N2' "
          "BEGIN SELECT RAISE(ABORT, 'refus'); END");
  serveurEssai().setComportement(
      recup, {.statut = 200, .corps = casse, .typeContenu = "application/json", .fois = 1});
  attendre(e->synchroniserPrestationsAbonnes());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  EXPECT_EQ(articles().size(), 2);

  // An empty list is a successful import with nothing to bring back, whereas a missing list is
  // reported as "Aucune donnée". A refusal shows the server's own message, and a status of 500
  // gives a fixed text.
  const struct {
    QByteArray corps;
    int statut;
    QString attendu;
  } cas[] = {{R"({"status":"success","prestations":[]})", 200, "Synchronisation des prestations terminée !"},
             {R"({"status":"success"})", 200, "Aucune donnée"},
             {R"({"status":"error","message":"Refusé"})", 200, "Refusé"},
             {"panne", 500, "Erreur serveur"}};
  for (const auto& c : cas) {
    serveurEssai().setComportement(
        recup, {.statut = c.statut, .corps = c.corps, .typeContenu = "application/json", .fois = 1});
    attendre(e->synchroniserPrestationsAbonnes());
    EXPECT_EQ(Avis::dernier(), c.attendu) << c.corps.toStdString();
  }
  // A successful status with a body that is not JSON takes the error path, with its "Erreur: "
  // prefix, and leaves the stored articles as they were.
  serveurEssai().setComportement(recup, {.statut = 200, .corps = "pas du json", .fois = 1});
  attendre(e->synchroniserPrestationsAbonnes());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  EXPECT_EQ(articles().size(), 2);
}
}  // namespace

}  // namespace paiementAbonneScreenTest
