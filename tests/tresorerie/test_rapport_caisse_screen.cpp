/*
 * Drives the cash report screen on seeded data, from the choice of dates, user and branch to the
 * PDF and the workbook made from them. A test opens the screen, makes its choices, gathers the
 * data with rassembler() and hands the result to pdf() or lignesClasseur(), or runs a complete
 * export flow. A flow that stops at a dialog is started as a task, its dialog is closed by
 * cliquerDans, and then the task is awaited. Process-wide hooks replace sharing, the choice of a
 * save path, the opening of files and the permission platform, so TearDown has to clear them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "support/autorisations_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "tableur/export_excel_ecran.h"
#include "tableur/export_excel_service.h"
#include "tresorerie/gestion_compte_screen.h"
#include "tresorerie/rapport_caisse_screen.h"
#include "tresorerie_fixture.h"
#include "ui/avis.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace {

// Waits for a dialog of that name, then clicks its button of that name.
bool cliquerDans(const QString& dialogue, const QString& bouton) {
  // The dialog only appears once the event loop has carried the flow that far, so the windows are
  // searched again at each poll. False means either that the wait ran out or that the dialog has
  // no such button.
  QDialog* d = nullptr;
  const bool vu = attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == dialogue && w->isVisible()) d = qobject_cast<QDialog*>(w);
    return d != nullptr;
  });
  if (!vu) return false;
  auto* b = d->findChild<QPushButton*>(bouton);
  if (!b) return false;
  b->click();
  return true;
}

class RapportCaisseScreenTest : public TresoTest {
 protected:
  void SetUp() override {
    TresoTest::SetUp();
    // An empty idsuc leaves the user without a home branch, which the tests see as "Toutes les
    // succursales". The company name is the text later looked for in the PDF and the workbook.
    reglerPreferences({"idsuc=", "devise=FC", "entreprise=Ets Lumière", "adresse=Av. du Port 4"});
    // This row ties the e-mail a@x to the name Awa: a cashier is chosen by e-mail but shown by
    // name in the report.
    base().insert("login", {{"nom", "Awa"}, {"email", "a@x"}, {"idm", "M1"}});
    partage::setAction([](const Partage&) { return true; });
  }
  void TearDown() override {
    // Empty functions clear the hooks. They outlive the fixture object, so a replacement left in
    // place would act on the tests that follow.
    partage::setAction({});
    ExportExcelEcran::definirChoixChemin({});
    ExportExcelService::definirOuverture({});
    Autorisations::setPlateforme({});
    TresoTest::TearDown();
  }
  std::unique_ptr<RapportCaisseScreen> ouvrir() {
    // The screen is returned only after its loading task has ended, so its fields can be read at
    // once. It is not shown yet; a test that needs it visible calls show() itself.
    auto e = std::make_unique<RapportCaisseScreen>();
    e->resize(900, 700);
    attendre(e->chargement());
    return e;
  }
  static QLineEdit* champ(QWidget* e, const char* nom) { return e->findChild<QLineEdit*>(nom); }
  // 40 days of one FC entry and one USD expense, and 100 FC recorded on the first day.
  static void mois() {
    const proprietaires::PorteeEssai essai;
    // The caisse column holds the cashier's e-mail, which is how this balance is found when "a@x"
    // is chosen. No payment mode is given here; the workbook test adds one before filtering by
    // account.
    base().insert("solde_caisse", {{"montant", 100},
                                   {"devise", "FC"},
                                   {"date_operation", "2024-03-01"},
                                   {"idm", "M1"},
                                   {"status", "0"},
                                   {"caisse", "a@x"}});
    const QDate d0(2024, 3, 1);
    for (int i = 0; i < 20; ++i) {
      // Dates are ISO text from 2024-03-01 to 2024-03-20, inside the 1 to 31 March range that the
      // export tests choose.
      const QString jour = d0.addDays(i).toString("yyyy-MM-dd");
      base().insert("approvisionner_caisse", {{"montant", 50},
                                              {"devise", "FC"},
                                              {"date_operation", jour},
                                              {"idm", "M1"},
                                              {"status", "0"},
                                              {"libelle", "Apport"}});
      // The expenses add up to 20 × 1234.5 = 24690 USD with no USD entry to offset them, so the
      // USD balance ends below zero.
      base().insert("depenses", {{"montant", 1234.5},
                                 {"devise", "USD"},
                                 {"date_operation", jour},
                                 {"idm", "M1"},
                                 {"status", "0"},
                                 {"motif", "Carburant"}});
    }
  }
};

TEST_F(RapportCaisseScreenTest, EndDateNeverBeforeStart) {
  auto e = ouvrir();
  e->choisirDebut(QDate(2024, 3, 10));
  // The refusal shows in three places: the false result, the notice, and the end field, which
  // stays empty.
  EXPECT_FALSE(e->choisirFin(QDate(2024, 3, 9)));
  EXPECT_EQ(Avis::dernier(), "La date de fin ne peut pas être avant la date de début");
  EXPECT_TRUE(champ(e.get(), "champFin")->text().isEmpty());
  EXPECT_TRUE(e->choisirFin(QDate(2024, 3, 10)));  // the same day is accepted
  EXPECT_EQ(champ(e.get(), "champFin")->text(), "2024-03-10");
  // Replaces the last notice, so that the next check cannot pass on the message left by the first
  // refusal.
  Avis::info("autre");
  // Moving the start to the 12th overtakes the end already set to the 10th. The new start is kept
  // and the end is cleared.
  e->choisirDebut(QDate(2024, 3, 12));
  EXPECT_EQ(Avis::dernier(), "La date de fin ne peut pas être avant la date de début");
  EXPECT_TRUE(champ(e.get(), "champFin")->text().isEmpty());
  EXPECT_EQ(champ(e.get(), "champDebut")->text(), "2024-03-12");
}

// The calendar icon inside a date field opens the picker, as the field does.
TEST_F(RapportCaisseScreenTest, DateIconOpensThePicker) {
  auto e = ouvrir();
  // Searches afresh at each call and gives null when no picker is visible, so the same lambda
  // serves to wait for the opening and for the closing.
  const auto picker = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "selecteurDateCaisse" && w->isVisible()) return qobject_cast<QDialog*>(w);
    // Both returns must have the same type for the lambda's return type to be deduced, hence the
    // cast of the null pointer.
    return static_cast<QDialog*>(nullptr);
  };
  for (const char* nom : {"champDebut", "champFin"}) {
    QAction* icone = champ(e.get(), nom)->findChild<QAction*>(QString(nom) + "Icone");
    ASSERT_TRUE(icone) << nom;
    icone->trigger();
    ASSERT_TRUE(attendreQue([&] { return picker() != nullptr; })) << nom;
    // Both fields open a dialog of the same name. The first must be gone before the second icon is
    // triggered, or it would be taken for the second one.
    picker()->reject();
    ASSERT_TRUE(attendreQue([&] { return picker() == nullptr; })) << nom;
  }
}

TEST_F(RapportCaisseScreenTest, BranchOnlyForAdminInAnyCase) {
  struct Cas {
    const char* role;
    bool admin;
  };
  for (const Cas& c :
       {Cas{"User", false}, Cas{"admin", true}, Cas{"Admin", true}, Cas{"ADMIN", true}, Cas{"", false}}) {
    // The role is stored before the screen is built, and a new screen is opened for each case.
    PreferencesStore::instance().setString("role", c.role);
    auto e = ouvrir();
    EXPECT_EQ(e->etat()._isAdmin(), c.admin) << c.role;
    // No home branch is set at this point, so even a plain user sees all the branches.
    EXPECT_EQ(champ(e.get(), "champSuccursale")->text(), "Toutes les succursales");
    EXPECT_EQ(champ(e.get(), "champCompte")->text(), "Tous");
  }
  // A plain user stays on the home branch; a click opens nothing.
  reglerPreferences({"role=User", "idsuc=S1", "nomsuccursale=Gombe"});
  auto e = ouvrir();
  EXPECT_EQ(champ(e.get(), "champSuccursale")->text(), "Gombe");
  EXPECT_EQ(e->etat().succursale, "S1");
  // A dialog would raise the number of top-level windows. The count is compared only after the
  // pending events have run, since an opening may be queued by the click.
  const int avant = QApplication::topLevelWidgets().size();
  QTest::mouseClick(champ(e.get(), "champSuccursale"), Qt::LeftButton);
  epuiserEvenements();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), avant);
}

TEST_F(RapportCaisseScreenTest, PdfHasTenColumnsOpeningRowFirstAndHeaderOnEveryPage) {
  mois();
  auto e = ouvrir();
  // Nothing is gathered before the dates and the user are chosen. The savings-credit report writes the
  // same temporary file, so an earlier test's copy is removed first.
  const QString copie = QDir(copieTravail::dossier()).filePath("rapport_caisse.pdf");
  QFile::remove(copie);
  attendre(e->_generateAndShowPdf());
  EXPECT_EQ(Avis::dernier(), "Veuillez sélectionner les dates et un utilisateur");
  EXPECT_FALSE(QFile::exists(copie));

  e->choisirDebut(QDate(2024, 3, 1));
  e->choisirFin(QDate(2024, 3, 31));
  e->choisirUtilisateur("Tous");
  // Each currency brings an entry, an exit and a balance column after the four fixed ones, so two
  // currencies make 4 + 2 × 3 = 10 columns.
  const auto r = attendre(e->rassembler());
  EXPECT_EQ(r.donnees.devises, QStringList({"FC", "USD"}));
  EXPECT_EQ(r.donnees.lignes.first().value("libelle").toString(), "SOLDE INITIAL");
  EXPECT_EQ(r.caissier, "Tous les utilisateurs");
  // Filled in by pdf(), then compared with the number of pages read back from the bytes.
  int pages = 0;
  const QByteArray pdf = e->pdf(r, &pages);
  ASSERT_GE(pages, 2);
  const QStringList textes = textesPagesPdf(pdf);
  ASSERT_EQ(textes.size(), pages);
  for (const QString& t : textes) {
    EXPECT_TRUE(t.contains("Ets Lumière")) << t.left(200).toStdString();
    EXPECT_TRUE(t.contains("Caissier: Tous les utilisateurs"));
    EXPECT_TRUE(t.contains("Succursale: Toutes les succursales"));
    EXPECT_FALSE(t.contains("Compte :"));
  }
  const QString p1 = QString(textes.first()).remove('\n').remove('\r');  // a heading may wrap in its cell
  for (const char* entete : {"N°", "Date", "Libellé", "Client/Bénéficiaire", "Entrée FC", "Sortie FC",
                             "Solde FC", "Entrée USD", "Sortie USD", "Solde USD"})
    EXPECT_TRUE(p1.contains(QString::fromUtf8(entete))) << entete << p1.left(600).toStdString();
  EXPECT_FALSE(textes[1].contains("Client/Bénéficiaire"));  // headings stand once
  EXPECT_LT(p1.indexOf("SOLDE INITIAL"), p1.indexOf("Apport"));
  // The total is accepted with a plain, a narrow no-break or a no-break space between the
  // thousands, because the text read from a PDF may hold any of them.
  EXPECT_TRUE(textes.last().contains("TOTAUX")) << textes.last().toStdString();
  // 100 + 20 × 50 FC in; 20 × 1 234,50 USD out, in French grouping.
  EXPECT_TRUE(textes.last().contains(QString::fromUtf8("1 100,00")) ||
              textes.last().contains("1\u202f100,00") || textes.last().contains("1\u00a0100,00"))
      << textes.last().right(300).toStdString();

  // The whole flow writes the temporary file and ends when the options dialog closes.
  auto tache = e->_generateAndShowPdf();
  // The task ends only when this dialog closes, so awaiting it before the click would block the
  // test.
  ASSERT_TRUE(cliquerDans("optionsRapportCaisse", "annuler"));
  attendre(std::move(tache));
  EXPECT_FALSE(e->occupe());
  QFile f(copie);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(textesPagesPdf(f.readAll()).size(), pages);
}

TEST_F(RapportCaisseScreenTest, WorkbookRowsAreTenCellsWideAndReadBack) {
  mois();
  const QString chemin = QDir(dossier()).filePath("tresorerie.xlsx");
  // The chosen path is returned directly, so no file dialog opens and the test knows which file to
  // read back.
  ExportExcelEcran::definirChoixChemin([chemin](QWidget*, const QString&) {
    return ChoixEnregistrement{ChoixEnregistrement::Issue::Chemin, chemin, {}};
  });
  ExportExcelService::definirOuverture([](const QString&) {});
  auto e = ouvrir();
  e->show();
  e->choisirDebut(QDate(2024, 3, 1));
  e->choisirFin(QDate(2024, 3, 31));
  // A chosen cashier on one account: her opening balance alone, in the working currency.
  e->choisirUtilisateur("a@x");
  e->choisirCompte("Cash");
  // The seeded balance has no payment mode and would not match the "Cash" account. Only this table
  // is updated, so the entries and expenses stay out of the filtered report.
  semis(base()).execute("UPDATE solde_caisse SET mode_paiement = 'Cash'");
  const LignesTableur seule = e->lignesClasseur(attendre(e->rassembler()));
  // One currency gives 4 + 3 = 7 cells, in the heading lines as well as in the data rows.
  for (const QStringList& l : seule) EXPECT_EQ(l.size(), 7);
  EXPECT_EQ(seule[3].first(), "Caissier : Awa");
  EXPECT_EQ(seule[5].first(), "Compte : Cash");
  // The account line at index 5 pushes the column headings to index 7 and the opening balance to
  // index 8.
  EXPECT_EQ(seule[8], QStringList({"1", "", "SOLDE INITIAL", "", "100.00", "0.00", "100.00"}));

  e->choisirUtilisateur("Tous");
  e->choisirCompte("Tous");
  // With all accounts chosen there is no account line: the headings move up to index 6, the
  // opening balance to 7 and the first entry to 8.
  const LignesTableur rows = e->lignesClasseur(attendre(e->rassembler()));
  for (const QStringList& l : rows) EXPECT_EQ(l.size(), 10);
  EXPECT_EQ(rows[3].first(), "Caissier : Tous les utilisateurs");
  EXPECT_EQ(rows[4].first(), "Succursale : Toutes les succursales");
  EXPECT_EQ(rows[6].mid(4, 3), QStringList({"Entrée FC", "Sortie FC", "Solde FC"}));
  // The opening balance is row 1, so this entry is row 2 and its running balance is 100 + 50 =
  // 150. Amounts here use a dot and no grouping, unlike those in the PDF.
  EXPECT_EQ(rows[8], QStringList({"2", "2024-03-01", "Apport", "", "50.00", "0.00", "150.00", "0.00", "0.00",
                                  "0.00"}));
  // The opening 100 counts as an entry: 100 + 20 × 50 = 1100 FC. In USD, 0 - 24690 gives -24690.
  EXPECT_EQ(rows.last(), QStringList({"TOTAUX", "", "", "", "1100.00", "0.00", "1100.00", "0.00", "24690.00",
                                      "-24690.00"}));

  auto tache = e->_generateAndShowExcel();
  ASSERT_TRUE(cliquerDans("dialogueFichierExcel", "boutonFermerExcel")) << Avis::dernier().toStdString();
  attendre(std::move(tache));
  // Read back: every cell the writer stored, numbers as the writer keeps them.
  const LignesTableur lus = SpreadsheetReader::readRows(chemin);
  ASSERT_EQ(lus.size(), rows.size());
  EXPECT_EQ(lus[0].first(), "Ets Lumière");
  EXPECT_EQ(lus[2].first(), "Période : 2024-03-01 au 2024-03-31");
  EXPECT_EQ(lus[6], rows[6]);
  EXPECT_EQ(lus.last().first(), "TOTAUX");
  EXPECT_EQ(lus.last().size(), 10);
}

TEST_F(RapportCaisseScreenTest, RefusedStoragePermissionSavesNothing) {
  refuserAutorisations();
  // A failed ASSERT inside a helper only leaves the helper. This wrapper also stops the test, so
  // it does not go on with an empty src.
  QString src;
  ASSERT_NO_FATAL_FAILURE(rapportASauver(src));
  auto e = ouvrir();
  attendre(e->_savePdfToAppDirectory(src));
  EXPECT_EQ(Avis::dernier(), "Permission de stockage refusée");
  // Holds whether the folder was never created or was created and left empty: what matters is that
  // no file was saved in it.
  EXPECT_FALSE(QDir(QDir(dossier()).filePath("docs/Quovane")).exists() &&
               !QDir(QDir(dossier()).filePath("docs/Quovane")).isEmpty());

  // Clearing the platform lifts the refusal, and the same source is saved again. Exactly one copy
  // must result, so the refused attempt left none behind.
  Autorisations::setPlateforme({});
  attendre(e->_savePdfToAppDirectory(src));
  const QStringList copies =
      QDir(QDir(dossier()).filePath("docs/Quovane")).entryList({"rapport_caisse_*.pdf"});
  EXPECT_EQ(copies.size(), 1);
}

}  // namespace

namespace {

// The screens in both themes and the first PDF page, under MERUVA_CAPTURES.
TEST_F(RapportCaisseScreenTest, Captures) {
  const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossierCaptures.isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES unset";
  mois();
  base().insert("compte_tresorerie", {{"compte", "Caisse 2"}, {"idm", "M1"}, {"status", 0}});
  for (const bool sombre : {false, true}) {
    // The theme is applied before the screens are built, and both are built anew for each theme.
    theme::appliquer(sombre);
    const QString suffixe = sombre ? "_sombre.png" : "_clair.png";
    auto e = ouvrir();
    e->choisirDebut(QDate(2024, 3, 1));
    e->choisirFin(QDate(2024, 3, 31));
    e->choisirUtilisateur("Tous");
    // The events are run after show() so that layout and painting are done before the picture is
    // taken.
    e->show();
    epuiserEvenements();
    EXPECT_TRUE(e->grab().save(dossierCaptures + "/RapportCaisseScreen" + suffixe));
    auto g = std::make_unique<GestionCompteScreen>();
    g->resize(800, 600);
    attendre(g->demarrage());
    g->show();
    epuiserEvenements();
    EXPECT_TRUE(g->grab().save(dossierCaptures + "/GestionCompteScreen" + suffixe));
  }
  // The theme belongs to the whole application, so the light one is put back before the PDF is
  // made and for the tests that follow.
  theme::appliquer(false);
  auto e = ouvrir();
  e->choisirDebut(QDate(2024, 3, 1));
  e->choisirFin(QDate(2024, 3, 31));
  e->choisirUtilisateur("Tous");
  const QByteArray pdf = e->pdf(attendre(e->rassembler()));
  const PdfLu lu(pdf);
  // Pages are read from 0 but their files are numbered from 1, so page 0 goes to
  // rapport_caisse_page1.png.
  for (int i = 0; i < lu.pages(); ++i) {
    EXPECT_TRUE(lu.image(i, 1.5).save(dossierCaptures + QString("/rapport_caisse_page%1.png").arg(i + 1)));
  }
}

}  // namespace
