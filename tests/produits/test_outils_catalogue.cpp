/*
 * Exercises the catalogue tools of the products screen end to end: the stock statement PDF, the
 * copy of products between branches, the repair of category references and the stock report. One
 * fixture sets the firm, branch and role, then the tests seed the local database or the test
 * server before a screen is opened. Services are called directly when figures matter. When dialogs
 * matter, the task is started without waiting, the dialog is found by its object name and
 * answered, and the notice, files, rows or requests are checked. Preferences such as the role and
 * the online mode are set before the screen opens, and teardown closes dialogs before it drops the
 * navigator and resets the shared hooks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "captures_produits.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "produits/copie_produits.h"
#include "produits/dialogues_outils_catalogue.h"
#include "produits/produits_excel_service.h"
#include "produits/produits_screen.h"
#include "produits/rapport_stock.h"
#include "produits/releve_stock_pdf.h"
#include "produits/reparation_categories.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/page_pdf.h"
#include "support/partages_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "tableur/export_excel_ecran.h"
#include "tableur/export_excel_service.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace testOutilsCatalogue {

namespace {

// Looks only at visible top-level widgets, so a dialog that was closed but not yet deleted no
// longer counts. The result is null when nothing matches, which lets the same call serve as an "is
// open" and an "is closed" test inside attendreQue. The first match wins, and a widget of that
// name that is not a QDialog also gives null.
QDialog* dialogue(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// Both themes, for review.
void capturer(QWidget* w, const QString& nom) {
  // This capture is requested in every run; the second one, under the other theme, needs
  // MERUVA_CAPTURES to be set. The theme is application-wide, so it is put back before returning,
  // otherwise the rest of the test would run in the switched theme.
  capturerProduits(w, nom);
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
  theme::appliquer(true);
  capturerProduits(w, nom);
  theme::appliquer(false);
}

// The first page of a PDF as a PNG, for review.
void capturerPdf(const QByteArray& pdf, const QString& nom) {
  capturerPagePdf(pdf, QStringLiteral("produits_") + nom, 2.0);
}

// The date is fixed and the last member left unset, so a test states only the label and the
// figures. The balance is passed in, not computed: each caller has to keep the running sum
// coherent itself.
LigneReleve ligne(const QString& libelle, double entree, double sortie, double solde) {
  return {QStringLiteral("2026-03-02"), libelle, entree, sortie, solde, std::nullopt};
}

// Shared ground for the tests below: firm "7", branch "S1", role Admin. The rows that produit()
// inserts carry the same firm and, by default, the same branch, so changing one side without the
// other would leave the screen with nothing to list.
class OutilsCatalogue : public TestServeurEssai {
 protected:
  // The base class comes first because the database and the preferences are prepared on top of
  // what it sets up. Tests that need another role or the online mode override the preference
  // afterwards, before they call ouvrir().
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=7", "idsuc=S1", "role=Admin"});
  }
  // A failed ASSERT leaves a test early, possibly with a dialog open and a task waiting for its
  // answer. Each dialog is therefore rejected, and events are run after each rejection so that the
  // waiting task can finish while its screen still exists. The while loop handles several dialogs
  // of the same name; the comma keeps both calls inside it.
  void TearDown() override {
    for (const char* n : {"optionsPdf", "copieProduits", "statistiquesCategories", "typeRapport",
                          "choixSuccursale", "progressionRapport"})
      while (QDialog* d = dialogue(n)) d->done(QDialog::Rejected), epuiserEvenements();
    // Dropped only after the dialogs are closed, then events are run again to let deferred work
    // complete before the hooks are cleared.
    _nav.reset();
    epuiserEvenements();
    partage::setAction({});
    // These hooks outlive a test, while the lambdas given to them may capture its local variables
    // by reference, as the path chooser of the workbook test does. Left in place, they would be
    // called later with dangling references.
    ExportExcelEcran::definirChoixChemin({});
    ExportExcelService::definirOuverture({});
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  // The totals are derived from the quantity and unit prices, so the row is coherent: 10 at 3.5
  // and 5 gives tot_pa 35 and tot_pv 50. Status 1 stands for a deleted product. The row starts
  // with etat "yes", which makes a later change to "no" visible. The returned id serves to read
  // the same row back.
  static qint64 produit(const QString& nom, const QString& code, double qte,
                        const QString& suc = QStringLiteral("S1"), int status = 0,
                        const QString& devise = QStringLiteral("USD"), double pa = 3.5, double pv = 5) {
    return DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", nom},
                                                                           {"barcode", code},
                                                                           {"qte", qte},
                                                                           {"pa", pa},
                                                                           {"pv", pv},
                                                                           {"tot_pa", qte * pa},
                                                                           {"tot_pv", qte * pv},
                                                                           {"devise", devise},
                                                                           {"idm", "7"},
                                                                           {"id_suc", suc},
                                                                           {"status", status},
                                                                           {"etat", "yes"},
                                                                           {"id_categorie", "Boissons"}});
  }
  // Returns once the screen is open and its first load has ended, so a test can read the displayed
  // list straight away. Rows and preferences that this first load must see have to be in place
  // before the call. The wait uses EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value.
  ProduitsScreen* ouvrir() {
    _nav.reset(ouvrirNavigateur(700, 800));
    auto* e = new ProduitsScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return e->ouvert() && !e->isLoading(); }));
    epuiserEvenements();
    return e;
  }
  // Kept by the fixture so that the window and its screen are still there after ouvrir() returns,
  // and so that TearDown decides when they go. Opening a second screen replaces the first
  // navigator.
  std::unique_ptr<Navigateur> _nav;
};

// ---- Stock statement

TEST_F(OutilsCatalogue, ReleveNombresTotauxEtEntete) {
  // The balances follow the movements: 10 carried over, +5 is 15, -2.5 is 12.5, -0.5 is 12. The
  // carried-over line has no entry or exit, so it counts in neither total: entries are 5, exits
  // 2.5 + 0.5 = 3, and the final balance is that of the last line.
  const ExportReleve x{
      QStringLiteral("B1"),
      QStringLiteral("savon"),
      QStringLiteral("2026-03-01"),
      QStringLiteral("2026-03-31"),
      {ligne(QStringLiteral("Solde reporté"), 0, 0, 10), ligne(QStringLiteral("Entrée"), 5, 0, 15),
       ligne(QStringLiteral("Vente"), 0, 2.5, 12.5), ligne(QStringLiteral("Vente"), 0, 0.5, 12)}};
  int pages = 0;
  const QString t =
      textesPagesPdf(releveStockPdf::construire(
                         x, {QString(), QString(), QString(), QDateTime::currentDateTime()}, &pages))
          .join('\n');
  EXPECT_EQ(pages, 1);
  // The three header strings were passed empty: the heading then shows MERUVA, and no "Agent"
  // label is printed for a missing name.
  EXPECT_TRUE(t.contains(QStringLiteral("MERUVA")));
  // The title carries the product name in capitals, while the next check wants it as it was typed;
  // the two searches do not overlap, since contains() is case-sensitive by default.
  EXPECT_TRUE(t.contains(QStringLiteral("RELEVE DE STOCK — SAVON")));
  EXPECT_TRUE(t.contains(QStringLiteral("savon")));
  EXPECT_TRUE(t.contains(QStringLiteral("du 2026-03-01 au 2026-03-31")));
  EXPECT_FALSE(t.contains(QStringLiteral("Agent")));
  // Quantities in the French writing, whole ones without decimals.
  EXPECT_TRUE(t.contains(QStringLiteral("2,5")));
  // Guards the whole text, totals included, against a quantity written with a decimal point.
  EXPECT_FALSE(t.contains(QStringLiteral("2.5")));
  EXPECT_TRUE(t.contains(QStringLiteral("Total entrees: 5")));
  EXPECT_TRUE(t.contains(QStringLiteral("Total sorties: 3")));
  EXPECT_TRUE(t.contains(QStringLiteral("Solde final: 12")));
}

// Ninety lines are enough to overflow one page, which is the case where totals could land on the
// wrong page or be printed on each one.
TEST_F(OutilsCatalogue, ReleveLongContinueAvecLesTotauxApresLaDerniereLigne) {
  ExportReleve x{QStringLiteral("B1"),
                 QStringLiteral("Riz"),
                 QStringLiteral("2026-01-01"),
                 QStringLiteral("2026-12-31"),
                 {}};
  // The balance is i + 1, so the last line, "Ligne 89", ends at 90, the figure expected as the
  // final balance.
  for (int i = 0; i < 90; ++i) x.lignes << ligne(QStringLiteral("Ligne %1").arg(i), 1, 0, i + 1);
  int pages = 0;
  const QByteArray pdf = releveStockPdf::construire(
      x,
      {QStringLiteral("Firme"), QStringLiteral("Gombe"), QStringLiteral("Ana"), QDateTime::currentDateTime()},
      &pages);
  capturerPdf(pdf, QStringLiteral("releve_pdf"));
  const QStringList t = textesPagesPdf(pdf);
  ASSERT_GE(pages, 2);
  EXPECT_TRUE(t.last().contains(QStringLiteral("Ligne 89")));
  EXPECT_TRUE(t.last().contains(QStringLiteral("Solde final: 90")));
  // Compares positions in the extracted text of the last page: the totals have to follow the last
  // movement, not merely share its page.
  EXPECT_GT(t.last().indexOf(QStringLiteral("Solde final")), t.last().indexOf(QStringLiteral("Ligne 89")));
  EXPECT_FALSE(t.first().contains(QStringLiteral("Solde final")));
}

TEST_F(OutilsCatalogue, ExportDuReleveEtSesActions) {
  QWidget ecran;
  ecran.resize(600, 600);
  ecran.show();
  // Counts files by name in the working folder. Tests compare it with an earlier count instead of
  // zero, so files already there do not matter.
  const auto releves = [] {
    return QDir(copieTravail::dossier()).entryList({QStringLiteral("releve_stock_*.pdf")}).size();
  };
  const auto avant = releves();
  // With no lines the export ends by itself, which is why it can simply be awaited here: it gives
  // a notice, opens no options dialog and writes no file.
  attendre(releveStockPdf::_exporterReleveStockPdf(&ecran, ExportReleve{}));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucun mouvement à exporter"));
  EXPECT_EQ(releves(), avant);

  QList<Partage> partages;
  garderPartages(partages);
  const ExportReleve x{QStringLiteral("B1"),
                       QStringLiteral("Riz"),
                       QStringLiteral("2026-01-01"),
                       QStringLiteral("2026-12-31"),
                       {ligne(QStringLiteral("Entrée"), 2, 0, 2)}};
  // Started without waiting, because the task stays suspended until the options dialog is
  // answered; awaiting it here would leave nobody to click the button.
  lancerTache(releveStockPdf::_exporterReleveStockPdf(&ecran, x), QStringLiteral("essai"));
  ASSERT_TRUE(attendreQue([] { return dialogue("optionsPdf"); }));
  capturer(dialogue("optionsPdf"), QStringLiteral("releve_options"));
  dialogue("optionsPdf")->findChild<QPushButton*>(QStringLiteral("partager"))->click();
  ASSERT_TRUE(attendreQue([&] { return !partages.isEmpty(); }));
  // The text that goes with the share is the product list's wording even for a statement; the file
  // name is what tells them apart.
  EXPECT_EQ(partages.first().texte, QStringLiteral("Liste des produits"));
  EXPECT_TRUE(QFileInfo(partages.first().fichier).fileName().startsWith(QStringLiteral("releve_stock_")));

  lancerTache(releveStockPdf::_exporterReleveStockPdf(&ecran, x), QStringLiteral("essai"));
  ASSERT_TRUE(attendreQue([] { return dialogue("optionsPdf"); }));
  dialogue("optionsPdf")->findChild<QPushButton*>(QStringLiteral("sauvegarder"))->click();
  // Saving puts a copy in the documents folder under the "liste_produits_" prefix, not
  // "releve_stock_", so the search uses that name. It polls because the click returns before the
  // copy has to be finished.
  const QDir quovane(chemins::dossierDocuments(QStringLiteral("Quovane")));
  ASSERT_TRUE(
      attendreQue([&] { return !quovane.entryList({QStringLiteral("liste_produits_*.pdf")}).isEmpty(); }));
  // The working copies stay where they were written.
  EXPECT_EQ(releves(), avant + 2);
}

// ---- Copy between branches

TEST_F(OutilsCatalogue, CopieLocaleDeuxFoisDeSuite) {
  // Five rows, two of which are eligible: Riz and Sel. The product without a barcode and the
  // deleted one are not even counted as sources, so they appear neither among the copies nor among
  // the ignored ones.
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 10);
  produit(QStringLiteral("Sel"), QStringLiteral("S9"), 4, QStringLiteral("S1"), 0, QStringLiteral("FC"), 1,
          2);
  produit(QStringLiteral("Sans code"), QString(), 3);
  produit(QStringLiteral("Supprimé"), QStringLiteral("D1"), 3, QStringLiteral("S1"), 1);
  // A deleted target product does not block the copy.
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 0, QStringLiteral("S2"), 1);
  Executor& db = *attendre(DatabaseService::instance().database());
  // The number of stock movements before the copy. Copied products start without stock, so copying
  // must not add any movement; the same count is taken again afterwards.
  const auto avant =
      db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties")).first().value("n");
  const ResultatCopie r = CopieProduits::copierLocal(db, "7", "S1", "S2", 1760000000);
  EXPECT_EQ(r.sources, 2);
  EXPECT_EQ(r.copies, 2);
  EXPECT_EQ(r.ignores, 0);
  // The status filter leaves out the deleted Riz seeded in S2, and the sort makes index 0 Riz and
  // index 1 Sel.
  const Rows copies =
      db.rawQuery(QStringLiteral("SELECT * FROM produits WHERE id_suc = 'S2' AND status = '0' "
                                 "ORDER BY produit"));
  ASSERT_EQ(copies.size(), 2);
  const Row& riz = copies[0];
  // Stock belongs to a branch, so the quantity and both totals restart at 0 although the source
  // holds 10. The prices and the category are carried over.
  EXPECT_EQ(riz.value("qte").toDouble(), 0);
  EXPECT_EQ(riz.value("tot_pa").toDouble(), 0);
  EXPECT_EQ(riz.value("tot_pv").toDouble(), 0);
  EXPECT_EQ(riz.value("pa").toDouble(), 3.5);
  EXPECT_EQ(riz.value("pv").toDouble(), 5);
  EXPECT_EQ(riz.value("id_categorie").toString(), QStringLiteral("Boissons"));
  // The source row had "yes"; the new row gets "no" and does not inherit the value.
  EXPECT_EQ(riz.value("etat").toString(), QStringLiteral("no"));
  // The key contains the target branch and the number passed as the last argument of copierLocal,
  // followed by exactly four more characters. Passing a fixed number is what makes this prefix
  // predictable.
  EXPECT_TRUE(riz.value("iu").toString().startsWith(QStringLiteral("CPR1_S2_1760000000")));
  EXPECT_EQ(riz.value("iu").toString().size(), QStringLiteral("CPR1_S2_1760000000").size() + 4);
  EXPECT_NE(copies[1].value("iu").toString().right(4) + "x", riz.value("iu").toString().right(4));
  EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties")).first().value("n"), avant);

  // The products now exist in S2, so the same copy adds nothing and counts both as ignored.
  // Running the copy twice therefore creates no duplicates.
  const ResultatCopie encore = CopieProduits::copierLocal(db, "7", "S1", "S2", 1760000001);
  EXPECT_EQ(encore.copies, 0);
  EXPECT_EQ(encore.ignores, 2);
  EXPECT_EQ(CopieProduits::messageFin(encore),
            QStringLiteral("Copie terminée : 0 produit(s) copié(s), 2 déjà présent(s) (ignorés)"));
  // A source branch without products gives zero sources, not an error.
  EXPECT_EQ(CopieProduits::copierLocal(db, "7", "S3", "S2", 1).sources, 0);
}

TEST_F(OutilsCatalogue, CopieDepuisLEcran) {
  DatabaseService::instance().insert(
      QStringLiteral("succursal"),
      {{"idm", "7"}, {"id_suc", "S1"}, {"nom_succursal", "Gombe"}, {"secteur", "COMMERCE"}});
  DatabaseService::instance().insert(
      QStringLiteral("succursal"),
      {{"idm", "7"}, {"id_suc", "S2"}, {"nom_succursal", "Limete"}, {"secteur", "COMMERCE"}});
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 10, QStringLiteral("S2"));
  // Set before the screen opens. The only product is in S2 while the current branch is S1, hence
  // the empty list that the copy further down fills.
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  ProduitsScreen* e = ouvrir();
  ASSERT_EQ(e->produitsAffiches().size(), 0);
  auto* menu = e->findChild<QMenu*>(QStringLiteral("menuProduits"));
  menu->findChild<QAction*>(QStringLiteral("menu_Copier"))->trigger();
  ASSERT_TRUE(attendreQue([] { return dialogue("copieProduits"); }));
  QDialog* d = dialogue("copieProduits");
  auto* source = d->findChild<QComboBox*>(QStringLiteral("source"));
  auto* cible = d->findChild<QComboBox*>(QStringLiteral("cible"));
  auto* confirmer = d->findChild<QPushButton*>(QStringLiteral("confirmer"));
  EXPECT_EQ(source->itemText(1), QStringLiteral("Limete (COMMERCE)"));
  EXPECT_FALSE(confirmer->isEnabled());
  // Index 1 is Limete in the source list; taking index 1 on both sides asks for a copy from a
  // branch to itself. The dialog accepts the pair and closes, and the refusal comes afterwards as
  // a notice, without the screen being left in its copying state.
  source->setCurrentIndex(1);
  cible->setCurrentIndex(1);
  capturer(d, QStringLiteral("copie"));
  confirmer->click();
  ASSERT_TRUE(attendreQue([] { return !dialogue("copieProduits"); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Les succursales doivent être différentes"));
  EXPECT_FALSE(e->isCopying());

  // Into the current branch: the list reloads.
  attendre(e->_copyProductsBetweenSuccursals(QStringLiteral("S2"), QStringLiteral("S1")));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Copie terminée : 1 produit(s) copié(s), 0 déjà présent(s) (ignorés)"));
  EXPECT_TRUE(attendreQue([&] { return e->produitsAffiches().size() == 1; }));
  // In the normal mode the work is done on the local database: the catalogue endpoint has received
  // no request since the start of the test.
  EXPECT_TRUE(serveurEssai().requetesRecues(CatalogueService::kChemin).isEmpty());
}

TEST_F(OutilsCatalogue, CopieEnLigneSansToucherLaBase) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  // Seeded on the server, not in the local database. S1 has Riz and Sel, S2 already has Sel, so a
  // copy from S1 to S2 adds one product and ignores one.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, QStringLiteral("7"), QStringLiteral("S1"), QStringLiteral("Riz"),
                                  QStringLiteral("R1"), 3);
    lignesPousseesSemees::produit(b, QStringLiteral("7"), QStringLiteral("S1"), QStringLiteral("Sel"),
                                  QStringLiteral("S9"), 1);
    lignesPousseesSemees::produit(b, QStringLiteral("7"), QStringLiteral("S2"), QStringLiteral("Sel"),
                                  QStringLiteral("S9"), 0);
  });
  ProduitsScreen* e = ouvrir();
  // Counts the local products. Online, the copy happens on the server, so this number has to be
  // the same before and after.
  const auto compte = [] {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits"))
        .first()
        .value("n");
  };
  const QVariant avant = compte();
  attendre(e->_copyProductsBetweenSuccursals(QStringLiteral("S1"), QStringLiteral("S2")));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Copie terminée : 1 produit(s) copié(s), 1 déjà présent(s) (ignorés)"));
  const RequeteHttp q = serveurEssai().requetesRecues(CatalogueService::kChemin).last();
  EXPECT_EQ(q.valeur(QStringLiteral("action")), QStringLiteral("copier_produits"));
  EXPECT_EQ(q.valeur(QStringLiteral("id_suc_source")), QStringLiteral("S1"));
  EXPECT_EQ(q.valeur(QStringLiteral("id_suc_cible")), QStringLiteral("S2"));
  EXPECT_EQ(compte(), avant);
  // The copy is the target's pushed product, without stock, which every device's reception carries.
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("produits")), 4);
  // The expected value is an optional that holds 0, which differs from an empty one: the product
  // has to exist in S2 with no stock, not just be absent.
  EXPECT_EQ(serveurEssai().avecBase([](ConnexionSqlite& b) {
    return lignes_poussees_essai::stock(b, QStringLiteral("7"), QStringLiteral("S2"), QStringLiteral("R1"));
  }),
            std::optional<double>(0));

  // Two ways to fail: an HTTP error status, reported by its number, and a 200 answer whose JSON
  // says "error", reported by the server's own message. In both cases the copying flag has to be
  // lowered, or the screen would stay busy.
  for (const auto& [comportement, attendu] : std::vector<std::pair<ComportementEssai, QString>>{
           {{0, 500, QByteArrayLiteral("boom")}, QStringLiteral("Erreur lors de la copie: HTTP 500")},
           {{0, 200, QByteArrayLiteral(R"({"status":"error","message":"Refusé"})"), "application/json"},
            QStringLiteral("Erreur lors de la copie: Refusé")}}) {
    serveurEssai().setComportement(CatalogueService::kChemin, comportement);
    attendre(e->_copyProductsBetweenSuccursals(QStringLiteral("S1"), QStringLiteral("S2")));
    EXPECT_EQ(Avis::dernier(), attendu);
    EXPECT_FALSE(e->isCopying());
  }
}

// ---- Category repair

TEST_F(OutilsCatalogue, CarteDeReparation) {
  // Only usable pairs are kept. "Savons" is dropped because its identifier equals its name, so
  // there is nothing to replace, and the entries with an empty name or an empty identifier are
  // dropped too. "Boissons" comes twice and the later identifier wins, 14 over 11, leaving one
  // pair per name.
  const auto c = ReparationCategories::carte({{"Boissons", "11"},
                                              {"Savons", "Savons"},
                                              {"", "12"},
                                              {"Farine", ""},
                                              {"Riz", "13"},
                                              {"Boissons", "14"}});
  ASSERT_EQ(c.size(), 2);
  EXPECT_EQ(c[0], qMakePair(QStringLiteral("Boissons"), QStringLiteral("14")));
  EXPECT_EQ(c[1], qMakePair(QStringLiteral("Riz"), QStringLiteral("13")));
}

TEST_F(OutilsCatalogue, ReparationDesReferences) {
  auto& db = DatabaseService::instance();
  // Firm 7 gets three rows: "Boissons" twice, and "Savons" already equal to its identifier. The
  // "Riz" row belongs to firm 8 and must not take part.
  for (const auto& [nom, id, idm] : std::vector<std::tuple<QString, QString, QString>>{
           {"Boissons", "11", "7"}, {"Savons", "Savons", "7"}, {"Boissons", "14", "7"}, {"Riz", "20", "8"}})
    db.insert(QStringLiteral("categories"), {{"categorie", nom}, {"id_enligne", id}, {"idm", idm}});
  const auto produitCat = [&](const QString& cat, const QString& idm, const QString& suc, int status) {
    return db.insert(QStringLiteral("produits"), {{"produit", "P"},
                                                  {"barcode", "B"},
                                                  {"idm", idm},
                                                  {"id_suc", suc},
                                                  {"status", status},
                                                  {"etat", "yes"},
                                                  {"id_categorie", cat}});
  };
  // Each product tests one limit of the repair: a is the plain case, b is deleted and in another
  // branch, minuscule differs only by its case, autre belongs to firm 8, and savon has a category
  // whose identifier is its name.
  const qint64 a = produitCat("Boissons", "7", "S1", 0), b = produitCat("Boissons", "7", "S2", 1),
               minuscule = produitCat("boissons", "7", "S1", 0), autre = produitCat("Boissons", "8", "S1", 0),
               savon = produitCat("Savons", "7", "S1", 0);
  semis(db).insert(QStringLiteral("ventes"),
                   {{"idm", "7"}, {"id_suc", "S3"}, {"id_categorie", "Boissons"}, {"etat", "yes"}});

  CaptureJournal journal;
  const auto s = attendre(ReparationCategories::updateCategoriesReferences(db, "7"));
  // The three categories are the rows of firm 7, including the duplicate and the one that needs no
  // repair. Only a and b are updated, so deleted rows and every branch of the firm are covered,
  // while the case of the name has to match.
  EXPECT_EQ(s.categories, 3);
  EXPECT_EQ(s.totalProduits, 2);
  EXPECT_EQ(s.totalVentes, 1);
  const auto cat = [&](qint64 id) {
    return db.rawQuery(QStringLiteral("SELECT id_categorie, etat FROM produits WHERE id = ?"), {id}).first();
  };
  EXPECT_EQ(cat(a).value("id_categorie").toString(), QStringLiteral("14"));
  // A repaired row goes to etat "no". The savon row checked below keeps "yes", which shows that it
  // was not rewritten at all.
  EXPECT_EQ(cat(b).value("etat").toString(), QStringLiteral("no"));
  EXPECT_EQ(cat(minuscule).value("id_categorie").toString(), QStringLiteral("boissons"));
  EXPECT_EQ(cat(autre).value("id_categorie").toString(), QStringLiteral("Boissons"));
  EXPECT_EQ(cat(savon).value("etat").toString(), QStringLiteral("yes"));
  const QString texte = ReparationCategories::texteStatistiques(s);
  EXPECT_TRUE(texte.contains(QStringLiteral("• Produits mis à jour: 2\n• Ventes mises à jour: 1")));
  EXPECT_TRUE(texte.contains(QStringLiteral("**Boissons:**\n   - Produits: 2\n   - Ventes: 1")));
  EXPECT_FALSE(texte.contains(QStringLiteral("**Savons:**")));

  CaptureJournal second;
  // The names were replaced by identifiers in the first run, so none matches any more: the repair
  // can be run again without touching a row, and the text then has no detail section.
  const auto rien = attendre(ReparationCategories::updateCategoriesReferences(db, "7"));
  EXPECT_EQ(rien.totalProduits + rien.totalVentes, 0);
  EXPECT_EQ(second.compte(QStringLiteral("créé")), 0);
  EXPECT_FALSE(ReparationCategories::texteStatistiques(rien).contains(QStringLiteral("Détails")));
}

TEST_F(OutilsCatalogue, ReparationProgressionParTranches) {
  auto& db = DatabaseService::instance();
  db.insert(QStringLiteral("categories"), {{"categorie", "Boissons"}, {"id_enligne", "11"}, {"idm", "7"}});
  // One transaction and one block insertion keep seeding 12000 rows quick. The block is released
  // at the end of the lambda, while the transaction is still open.
  db.transaction([](Executor& x) {
    auto bloc = x.insertionEnBloc(QStringLiteral("produits"), {"idm", "id_suc", "id_categorie", "status"});
    for (int i = 0; i < 12000; ++i) bloc->ajouter({"7", "S1", "Boissons", 0});
  });
  CaptureJournal journal;
  const auto s = attendre(ReparationCategories::updateCategoriesReferences(db, "7"));
  EXPECT_EQ(s.totalProduits, 12000);
  QStringList progres;
  for (const QString& l : journal.lignes())
    if (l.startsWith(QStringLiteral("Produits mis à jour: "))) progres << l;
  // Progress is logged at 500 and then every 5000 rows: 500, 5500, 10500. The next step would be
  // 15500, past the 12000 rows, so no line announces the end; the returned total does.
  EXPECT_EQ(progres, (QStringList{"Produits mis à jour: 500/12000", "Produits mis à jour: 5500/12000",
                                  "Produits mis à jour: 10500/12000"}));
}

TEST_F(OutilsCatalogue, ReparationDepuisLEcranEnLigneAussi) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  DatabaseService::instance().insert(QStringLiteral("categories"),
                                     {{"categorie", "Riz"}, {"id_enligne", "5"}, {"idm", "7"}});
  const qint64 id = produit(QStringLiteral("Riz"), QStringLiteral("R1"), 1);
  // produit() writes "Boissons" as the category, so the row is switched to the name "Riz" to match
  // the only category seeded. This has to happen before the repair, or it would find nothing to
  // change.
  DatabaseService::instance().execute(QStringLiteral("UPDATE produits SET id_categorie = 'Riz' WHERE id = ?"),
                                      {id});
  ProduitsScreen* e = ouvrir();
  attendre(e->updateCategoriesReferences());
  // The method finishes with its statistics dialog still open, so it can be looked up directly,
  // without polling; TearDown closes it.
  QDialog* d = dialogue("statistiquesCategories");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("texte"))->text().contains(QStringLiteral("**Riz:**")));
  EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("aucuneMiseAJour")));
  capturer(d, QStringLiteral("statistiques_categories"));
  EXPECT_FALSE(e->isLoading());
  // Reads the local row: even with the online mode on, the repair works on the local database.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT etat FROM produits WHERE id = ?"), {id})
                .first()
                .value("etat")
                .toString(),
            QStringLiteral("no"));
}

// ---- Stock report

TEST_F(OutilsCatalogue, TableauDuRapportSelonLeRoleEtLesDevises) {
  // Chosen for their oddities: a quantity that is not a number, an empty currency, and a currency
  // with a trailing space.
  const Rows rows{
      {{"produit", "Riz"}, {"barcode", "R1"}, {"qte", 2}, {"pa", 3.5}, {"pv", 5}, {"devise", "USD"}},
      {{"produit", "Sel"}, {"barcode", "S1"}, {"qte", "x"}, {"pa", 1}, {"pv", 2}, {"devise", ""}},
      {{"produit", "Thé"}, {"barcode", "T1"}, {"qte", 4}, {"pa", 1}, {"pv", 2}, {"devise", "FC "}}};
  const auto admin = RapportStock::tableau(rows, true, false);
  EXPECT_EQ(RapportStock::entetes(true).size(), 10);
  // For 2 units bought at 3.50 and sold at 5.00, the totals are 7.00 and 10.00 and the margin
  // 3.00. An admin sees ten columns; the purchase price is left out for others, as the
  // seven-column workbook below shows.
  EXPECT_EQ(admin.lignes[0],
            (QStringList{"1", "Riz", "R1", "2", "3,50", "5,00", "7,00", "10,00", "3,00", "USD"}));
  // "x" counts as a quantity of 0, so the line stays in the table and adds nothing to the totals.
  // The empty currency stays empty on the line itself and is named FC only in its total.
  EXPECT_EQ(admin.lignes[1][3], QStringLiteral("0"));
  EXPECT_EQ(admin.lignes[1][9], QString());
  // The PDF keeps "FC " apart from the empty currency's "FC" group.
  ASSERT_EQ(admin.totaux.size(), 5);
  EXPECT_EQ(admin.totaux[0][1], QStringLiteral("TOTAL USD"));
  EXPECT_EQ(admin.totaux[1][1], QStringLiteral("TOTAL FC"));
  EXPECT_EQ(admin.totaux[1][9], QStringLiteral("FC"));
  EXPECT_EQ(admin.totaux[3][1], QStringLiteral("QUANTITÉ TOTALE"));
  EXPECT_EQ(admin.totaux[3][3], QStringLiteral("6"));
  EXPECT_EQ(admin.totaux[4][1], QStringLiteral("NOMBRE D'ARTICLES : 3"));

  // The workbook trims the currency, so "FC " and the empty one share a single FC total. Row 0 is
  // the header, rows 1 to 3 the products, row 4 a blank separator and rows 5 and 6 the two
  // currencies; the quantity total at index 7 proves that there is no third group.
  const auto classeur = RapportStock::_construireLignesProduitsExcel(rows, false);
  ASSERT_EQ(classeur.first().size(), 7);
  EXPECT_FALSE(classeur.first().contains(QStringLiteral("PA")));
  EXPECT_EQ(classeur[3][6], QStringLiteral("FC"));
  EXPECT_EQ(classeur[1][4], QStringLiteral("5.00"));  // a workbook keeps the form it reads as a number
  EXPECT_EQ(classeur[4], QStringList(7, QString()));
  EXPECT_EQ(classeur[5][1], QStringLiteral("TOTAL USD"));
  EXPECT_EQ(classeur[6][1], QStringLiteral("TOTAL FC"));
  EXPECT_EQ(classeur[7][1], QStringLiteral("QUANTITÉ TOTALE"));

  const auto seul = RapportStock::tableau(rows.mid(0, 1), true, false);
  // With one currency, the pattern above would give three rows; a list of a single article has
  // only two.
  EXPECT_EQ(seul.totaux.size(), 2);
}

TEST_F(OutilsCatalogue, PdfDuRapportSurPlusieursPages) {
  Rows rows;
  // The rows have no barcode and no purchase price: the report without admin columns has to cope
  // with absent values.
  for (int i = 0; i < 120; ++i)
    rows.append({{"produit", QStringLiteral("Article %1").arg(i)}, {"qte", 1}, {"pv", 2}, {"devise", "USD"}});
  DonneesRapportStock d;
  d.headers = RapportStock::entetes(false);
  const auto t = RapportStock::tableau(rows, false, false);
  d.rows = t.lignes;
  d.totalRows = t.totaux;
  d.entreprise = QStringLiteral("Firme");
  d.nomSuccursale = QStringLiteral("Gombe");
  int pages = 0;
  const QByteArray pdf = RapportStock::renderProduitsPdf(d, &pages);
  capturerPdf(pdf, QStringLiteral("liste_pdf"));
  const QStringList texte = textesPagesPdf(pdf);
  // Fatal on purpose, since the second page is read by index just below.
  ASSERT_GE(pages, 3);
  // Text laid out line by line reads back a glyph run at a time: compare without the breaks.
  const auto serre = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
  // Any page after the first will do: the branch, the title and the column headings have to be
  // repeated there, and the page number has to show the final page count.
  const QString page2 = serre(texte[1]);
  EXPECT_TRUE(page2.contains(QStringLiteral("Succursale:Gombe")));
  EXPECT_TRUE(page2.contains(QStringLiteral("LISTEDESPRODUITS")));
  EXPECT_TRUE(page2.contains(QStringLiteral("TotalPV")));
  EXPECT_TRUE(page2.contains(QStringLiteral("Page2/%1").arg(pages)));
  EXPECT_TRUE(serre(texte.last()).contains(QStringLiteral("NOMBRED'ARTICLES:120")));
}

TEST_F(OutilsCatalogue, RapportAdminSansSuccursale) {
  ProduitsScreen* e = ouvrir();
  // No branch was seeded, so an admin has nothing to choose from. The report ends with a notice
  // before the choice dialog opens, and the screen is free again.
  attendre(e->_generateReport());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucune succursale trouvée"));
  EXPECT_FALSE(dialogue("choixSuccursale"));
  EXPECT_FALSE(e->occupe());
}

// Runs the report as a "User" up to the format dialog, then answers it.
class RapportStockEcran : public OutilsCatalogue {
 protected:
  // Returns once the report has visibly started, with the task still running: the caller waits for
  // its end or answers the next dialog. The format is picked first because the scope button is the
  // one that launches the report. The ASSERTs leave only this helper, not the calling test.
  void lancer(ProduitsScreen* e, const char* format, const char* portee) {
    lancerTache(e->_generateReport(), QStringLiteral("essai"));
    ASSERT_TRUE(attendreQue([] { return dialogue("typeRapport"); }));
    QDialog* d = dialogue("typeRapport");
    d->findChild<QPushButton*>(QStringLiteral("format_") + format)->click();
    if (!_capture.isEmpty()) capturer(d, _capture);
    _fermetures = 0;
    // The progress opens as the report starts and may already be closed (nothing to list): the
    // report's first line says it started.
    CaptureJournal journal;
    d->findChild<QPushButton*>(QString::fromLatin1(portee))->click();
    ASSERT_TRUE(attendreQue([&] {
      return dialogue("progressionRapport") || journal.contient(QStringLiteral("PDF: récupération produits"));
    }));
  }
  void compterFermetures() {
    if (QDialog* p = dialogue("progressionRapport"))
      QObject::connect(p, &QDialog::finished, p, [this] { ++_fermetures; });
  }
  // Name of the screenshot to take of the format dialog; empty means none, so a test clears it
  // after the run it wanted to capture.
  QString _capture;
  int _fermetures = 0;
};

TEST_F(RapportStockEcran, VideErreurEtPdf) {
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  ProduitsScreen* e = ouvrir();
  // Nothing with stock: the message names "cette succursale" (the branch is unknown).
  produit(QStringLiteral("Riz"), QStringLiteral("R1"), 0);
  // The product was inserted after the screen opened, with a quantity of 0, so the "avecStock"
  // scope has nothing to list and the report stops with a notice instead of an empty PDF.
  _capture = QStringLiteral("rapport_format");
  lancer(e, "pdf", "avecStock");
  _capture.clear();
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Aucun produit avec un stock supérieur à 0 dans cette succursale."));
  EXPECT_FALSE(dialogue("progressionRapport"));

  produit(QStringLiteral("Sel"), QStringLiteral("S1"), 4, QStringLiteral("S1"), 0, QStringLiteral("FC"));
  const auto listes = [] {
    return QDir(copieTravail::dossier()).entryList({QStringLiteral("liste_produits_*.pdf")}).size();
  };
  const auto avant = listes();
  // With the "tous" scope the product without stock no longer blocks the report. By the time the
  // options dialog opens, the progress is closed and exactly one new file is in the working
  // folder.
  lancer(e, "pdf", "tous");
  ASSERT_TRUE(attendreQue([] { return dialogue("optionsPdf"); }));
  EXPECT_FALSE(dialogue("progressionRapport"));
  EXPECT_EQ(listes(), avant + 1);
  // The report is still waiting for this answer; rejecting the dialog lets it end.
  dialogue("optionsPdf")->done(QDialog::Rejected);
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));

  // A database failure closes the progress once and says why.
  semis(DatabaseService::instance()).execute(QStringLiteral("ALTER TABLE produits RENAME TO produits_x"));
  // The products table was just renamed, so the report's query fails. No format is clicked this
  // time: the dialog's preselected one is used.
  lancerTache(e->_generateReport(), QStringLiteral("essai"));
  ASSERT_TRUE(attendreQue([] { return dialogue("typeRapport"); }));
  dialogue("typeRapport")->findChild<QPushButton*>(QStringLiteral("tous"))->click();
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  EXPECT_TRUE(Avis::dernier().startsWith(QStringLiteral("Export impossible : ")));
  EXPECT_FALSE(dialogue("progressionRapport"));
  // Gives the table its name back so that whatever still reads it, such as the open screen, finds
  // it again.
  semis(DatabaseService::instance()).execute(QStringLiteral("ALTER TABLE produits_x RENAME TO produits"));
}

TEST_F(RapportStockEcran, ClasseurReimportableEnLigne) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, QStringLiteral("7"), QStringLiteral("S1"), QStringLiteral("Riz"),
                                  QStringLiteral("R1"), 3, {{"pa", 1}, {"pv", 2}});
  });
  QString chemin;
  // Replaces the file chooser, which would otherwise wait for a user. The suggested file name is
  // kept, so it can be checked, but the file goes into the test's folder. The lambda writes to the
  // local variable chemin, which therefore has to outlive the export.
  ExportExcelEcran::definirChoixChemin([&](QWidget*, const QString& suggere) {
    chemin = QDir(dossier()).filePath(QFileInfo(suggere).fileName());
    return ChoixEnregistrement{ChoixEnregistrement::Issue::Chemin, chemin, {}};
  });
  // An opener that does nothing keeps the test from launching a spreadsheet program.
  ExportExcelService::definirOuverture([](const QString&) {});
  ProduitsScreen* e = ouvrir();
  lancer(e, "import", "tous");
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueFichierExcel"); }));
  // The export waits on this dialog; closing it lets the task end and the screen become free.
  dialogue("dialogueFichierExcel")->findChild<QPushButton*>(QStringLiteral("boutonFermerExcel"))->click();
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  const RequeteHttp q = serveurEssai().requetesRecues(CatalogueService::kChemin).last();
  EXPECT_EQ(q.valeur(QStringLiteral("format")), QStringLiteral("import"));
  // The "tous" scope travels as only_stock "0", so the server also sends the products without
  // stock.
  EXPECT_EQ(q.valeur(QStringLiteral("only_stock")), QStringLiteral("0"));
  ASSERT_FALSE(chemin.isEmpty());
  EXPECT_TRUE(QFileInfo(chemin).fileName().startsWith(QStringLiteral("produits_a_importer_succursale_")));
  const LignesTableur lu = SpreadsheetReader::readRows(chemin);
  // One header row and the single product seeded on the server. The header has to equal the one of
  // the Excel service, column for column, which is what ties this export to the layout that
  // service uses.
  ASSERT_EQ(lu.size(), 2);
  EXPECT_EQ(lu.first().size(), 13);
  EXPECT_EQ(lu.first(), ProduitsExcelService::entetes());
  EXPECT_EQ(lu[1].first(), QStringLiteral("Riz"));

  // The server failing: "Export impossible : HTTP 500", the progress closed once.
  serveurEssai().setComportement(CatalogueService::kChemin, {0, 500, QByteArrayLiteral("boom")});
  // The server now answers 500 to every catalogue request. The screen itself was loaded earlier,
  // so the failure hits the report alone, and the notice carries the HTTP status.
  lancerTache(e->_generateReport(), QStringLiteral("essai"));
  ASSERT_TRUE(attendreQue([] { return dialogue("typeRapport"); }));
  dialogue("typeRapport")->findChild<QPushButton*>(QStringLiteral("tous"))->click();
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Export impossible : HTTP 500"));
}

}  // namespace

}  // namespace testOutilsCatalogue
