/*
 * Seeds five rooms, one stay and one reservation, opens the room report and checks what it shows
 * and exports. The same loaded rows feed the table, the narrow cards, the PDF and the Excel lines,
 * so the cases compare those outputs against one small set of data. Dialogs and file choices are
 * driven through hooks that tests set and the fixture clears. Loading and exporting are
 * asynchronous, so a case waits for the screen before it reads widgets or files.
 */
#include <QDir>
#include <QTableWidget>

#include "core/chemins.h"
#include "hotel_fixture.h"
#include "impression/aide_pdf.h"
#include "secteurs/hotel/hotel_rapport_chambres_screen.h"
#include "support/page_pdf.h"
#include "support/partages_essai.h"
#include "tableur/export_excel_ecran.h"
#include "tableur/export_excel_service.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/partage.h"

// The room status report over rooms of firm M1, branch S1 (the clock stands at 07/03/2025 11:00).
class HotelRapportChambres : public HotelDocuments {
 protected:
  // The base fixture may stop on a fatal failure, which returns from its own SetUp alone, hence
  // the check before seeding. Rooms go in unsorted so that ordering is tested. The stay's planned
  // exit, 10:59, lies one minute before the clock, just enough to count as late.
  void SetUp() override {
    HotelDocuments::SetUp();
    if (HasFatalFailure()) return;
    for (const char* n : {"10", "2", "A2", "Suite"}) chambre(QString::fromLatin1(n));
    chambre("1", "maintenance");
    semis().insert("hotel_sejours", {{"iu", "HSE1"},
                                     {"chambre_numero", "2"},
                                     {"client_nom", "Kabila"},
                                     {"societe", "Bralima"},
                                     {"client_tel", "0990"},
                                     {"statut", "en_cours"},
                                     {"prix_unitaire", 40.0},
                                     {"devise", "USD"},
                                     {"mode_tarif", "nuitee"},
                                     {"date_entree", "2025-03-05T14:00:00"},
                                     {"date_sortie_prevue", "2025-03-07T10:59:00"},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"}});
    semis().insert("hotel_reservations", {{"iu", "HRE1"},
                                          {"chambre_numero", "A2"},
                                          {"client_nom", "Eve"},
                                          {"statut", "reservee"},
                                          {"date_debut", "2025-03-08T12:00:00"},
                                          {"date_fin", "2025-03-10T10:00:00"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"}});
  }
  // Both hooks outlive a test, and the path chooser set below captures a local variable by
  // reference, so they are emptied before the base fixture goes down.
  void TearDown() override {
    ExportExcelEcran::definirChoixChemin({});
    ExportExcelService::definirOuverture({});
    HotelDocuments::TearDown();
  }
  // Cards repeat the same label names, so the first label not hidden within the widget is taken.
  // The placeholder text makes a missing label fail as a readable mismatch rather than a null
  // access.
  static QString texte(QWidget* w, const char* nom) {
    for (QLabel* l : w->findChildren<QLabel*>(QString::fromLatin1(nom)))
      if (l->isVisibleTo(w)) return l->text();
    return QStringLiteral("<absent>");
  }
  // Returns once loading is over and pending events have run, so that callers can read the table
  // or cards at once.
  HotelRapportChambresScreen* ouvrir() {
    auto* e = montrer(new HotelRapportChambresScreen);
    attendreQue([&] { return !e->enChargement(); });
    epuiserEvenements();
    return e;
  }
};

TEST_F(HotelRapportChambres, VuesCompteursEtRetard) {
  HotelRapportChambresScreen* e = ouvrir();
  QStringList numeros;
  for (const Row& r : e->etats()) numeros << r.value("numero").toString();
  // Plain numbers sort by value, 2 before 10, and names holding letters come after them.
  EXPECT_EQ(numeros, QStringList({"1", "2", "10", "A2", "Suite"}));
  // Room 2 counts as occupied because of its stay. A2 stays among the free rooms although
  // reserved, giving 3 with 10 and Suite.
  EXPECT_EQ(e->_compte("occupee"), 1);
  EXPECT_EQ(e->_compte("libre"), 3);
  EXPECT_EQ(e->_compte("maintenance"), 1);
  EXPECT_EQ(e->_enRetard(), 1);
  EXPECT_TRUE(e->enTableau());
  auto* table = enfant<QTableWidget>(e, "tableChambres");
  EXPECT_EQ(table->rowCount(), 5);
  // Row 1 is room 2, after room 1 in the sorted order; the company follows the client in brackets.
  EXPECT_EQ(table->item(1, 4)->text(), "Kabila (Bralima)");
  EXPECT_EQ(table->item(1, 7)->text(), "07/03/2025 10:59");
  EXPECT_EQ(table->item(0, 4)->text(), "-");
  capturer("etat_chambres");
  cliquer(e, "vue_retard");
  EXPECT_EQ(e->_vue().size(), 1);
  cliquer(e, "vue_libres");
  EXPECT_EQ(e->_vue().size(), 3);
  // Narrow: cards, the late departure said on its own.
  cliquer(e, "vue_toutes");
  // The width of the navigator decides between table and cards; it is set back to 900 at the end
  // of the case.
  nav->resize(700, 700);
  epuiserEvenements();
  EXPECT_FALSE(e->enTableau());
  EXPECT_EQ(texte(e, "retardCarte"), QString::fromUtf8("Départ dépassé"));
  EXPECT_EQ(texte(e, "resaCarte"), QString::fromUtf8("Réservée : Eve dès le 08/03/2025 12:00"));
  capturer("etat_chambres_cartes");
  nav->resize(900, 700);
}

TEST_F(HotelRapportChambres, PdfEtClasseur) {
  pref("entreprise", "Hôtel du Lac");
  HotelRapportChambresScreen* e = ouvrir();
  e->choisirVue("libres");
  const QByteArray pdf = e->_construirePdf();
  EXPECT_GT(taillesPagesPdf(pdf).at(0).width(), taillesPagesPdf(pdf).at(0).height());
  // Blanks are stripped from the extracted text, so the expected strings below are written without
  // them. The view is "libres", yet the totals still count the whole house: 5 rooms, 1 occupied, 1
  // late.
  const QString t = textePdf(pdf, BlancsPdf::Otes);
  for (const char* attendu : {"HÔTELDULAC", "ETATDESCHAMBRES", "Arreteau07/03/2025a11:00", "Goma", "Total:5",
                              "Occupees:1", "Departsenretard:1", "Page1/1", "PROCHAINESRESERVATIONS",
                              "Ch.A2:Evedu08/03/202512:00au10/03/202510:00"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
  EXPECT_FALSE(t.contains("Kabila"));  // only the free rooms in this view
  e->choisirVue("toutes");
  EXPECT_TRUE(textePdf(e->_construirePdf(), BlancsPdf::Otes).contains("07/03/202510:59(depasse)"));
  if (!qEnvironmentVariable("MERUVA_CAPTURES").isEmpty())
    ::capturer(rendrePagesPdf(e->_construirePdf(), 90).at(0), "hotel_etat_chambres_pdf");

  const QList<QStringList> lignes = e->lignesExcel();
  // One heading line plus five rooms, so room 2 sits at index 2 and A2 at index 4.
  ASSERT_EQ(lignes.size(), 6);
  EXPECT_EQ(lignes[0].size(), 15);
  EXPECT_EQ(lignes[2], QStringList({"2", "chambre", "", "1", QString::fromUtf8("Occupée"), "Kabila", "0990",
                                    "Bralima", "05/03/2025 14:00", "07/03/2025 10:59", "OUI", "40.00", "USD",
                                    QString::fromUtf8("nuit(s)"), ""}));
  // A2 has no stay, so its entry date is a dash, while the last column carries its next
  // reservation.
  EXPECT_EQ(lignes[4].value(8), "-");
  EXPECT_EQ(lignes[4].value(14), "Eve (08/03/2025 12:00)");
  const QString chemin = QDir(chemins::dossierDonnees()).filePath("etat.xlsx");
  ExportExcelEcran::definirChoixChemin([&](QWidget*, const QString&) {
    ChoixEnregistrement c;
    c.issue = ChoixEnregistrement::Issue::Chemin;
    c.chemin = chemin;
    return c;
  });
  ExportExcelService::definirOuverture([](const QString&) {});
  // The task is held, not awaited: it stays suspended while its dialog is open, and awaiting it
  // here would block before the dialog could be answered.
  QCoro::Task<> tache = e->_excel();
  QDialog* proposition = attendreDialogue("dialogueFichierExcel");
  ASSERT_TRUE(proposition);
  // One export at a time: the PDF asked meanwhile is not made.
  EXPECT_TRUE(e->enExport());
  attendre(e->_pdf());
  epuiserEvenements();
  EXPECT_FALSE(dialogue("dialogueRapportGenere"));
  // Rejecting the dialog lets the task end. The workbook is already on disk by then, as the
  // reading below shows.
  proposition->reject();
  attendre(std::move(tache));
  const LignesTableur relues = SpreadsheetReader::readRows(chemin);
  ASSERT_EQ(relues.size(), 6);
  EXPECT_EQ(relues[0].size(), 15);
  EXPECT_EQ(relues[2].value(10), "OUI");
}

// The generated report's sheet: the share carries the report's text, the saved copy its own prefix.
TEST_F(HotelRapportChambres, FeuilleDuRapportGenere) {
  pref("entreprise", "Hôtel du Lac");
  HotelRapportChambresScreen* e = ouvrir();
  QList<Partage> partages;
  garderPartages(partages);
  attendre(e->_pdf());
  QDialog* d = attendreDialogue("dialogueRapportGenere");
  ASSERT_TRUE(d);
  capturer("etat_chambres_genere", d);
  cliquer(d, "boutonPartager");
  partage::setAction({});
  ASSERT_EQ(partages.size(), 1);
  EXPECT_TRUE(partages[0].sujet.isEmpty());
  EXPECT_EQ(partages[0].texte, QString::fromUtf8("Etat des chambres - Hôtel du Lac"));
  EXPECT_TRUE(QFile::exists(partages[0].fichier));

  attendre(e->_pdf());
  cliquer(attendreDialogue("dialogueRapportGenere"), "boutonSauvegarder");
  // The file name ends with the clock's date and time, 07/03/2025 11:00:00 giving 250307_110000.
  const QString copie = QDir(chemins::dossierDocuments("Quovane")).filePath("chambres_250307_110000.pdf");
  ASSERT_TRUE(attendreQue([&] { return QFile::exists(copie); }));
  ASSERT_TRUE(attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "LirePDF"; }));
}

// The server answers 500, so the case waits for the error text instead of rows, then checks that
// the reload button can still be pressed.
TEST_F(HotelRapportChambres, EchecAvecReessayer) {
  enLigne(true);
  comportement(500, "{}");
  auto* e = montrer(new HotelRapportChambresScreen);
  ASSERT_TRUE(attendreQue([&] { return !enfant<QLabel>(e, "texteErreurChargement")->text().isEmpty(); }));
  EXPECT_TRUE(enfant<QWidget>(e, "boutonActualiser")->isEnabled());
}
