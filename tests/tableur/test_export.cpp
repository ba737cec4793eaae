/*
 * Checks the export to Excel from the naming rules up to the whole flow seen by the user. The
 * first tests call the pure helpers of ExportExcelService; the others use the FluxExport fixture,
 * which replaces the documents folder, the save chooser and the opening of files by functions the
 * test controls. A test sets _reponse, starts the export, waits for the dialog if one is due,
 * clicks a button and then awaits the task. Results are read from the recorded calls, the last
 * notice and the files on disk.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/fixtures.h"
#include "tableur/export_excel_ecran.h"
#include "tableur/export_excel_service.h"
#include "ui/avis.h"

// Names are lowercased, accents are removed, a run of spaces becomes one underscore, and other
// signs are dropped except hyphens and underscores. " Prix/Coût " loses its slash but keeps its
// outer spaces as underscores: "_prixcout_". A ligature yields one letter, Œ giving o. A title
// with nothing usable leaves the bare extension.
TEST(ExportExcel, NomDeFichier) {
  const QList<QPair<QString, QString>> cas{
      {QStringLiteral("Rapport Trésorerie"), QStringLiteral("rapport_tresorerie.xlsx")},
      {QStringLiteral("Relevé de Stock (Janvier)"), QStringLiteral("releve_de_stock_janvier.xlsx")},
      {QStringLiteral("rapport_ventes_2024-01-01_2024-01-31"),
       QStringLiteral("rapport_ventes_2024-01-01_2024-01-31.xlsx")},
      {QStringLiteral("ŒUVRE Æther  à   voir"), QStringLiteral("ouvre_ather_a_voir.xlsx")},
      {QStringLiteral(" Prix/Coût "), QStringLiteral("_prixcout_.xlsx")},
      {QStringLiteral("«»/\\:*"), QStringLiteral(".xlsx")},
      {QString(), QStringLiteral(".xlsx")},
  };
  for (const auto& [stem, nom] : cas)
    EXPECT_EQ(ExportExcelService::nomFichier(stem), nom) << stem.toStdString();
}

// Each sign Excel forbids in a sheet name becomes a space, then the ends are trimmed. In "Rapport:
// 2024/01" the colon's space joins the one already there, hence two. The length stops at Excel's
// limit of 31 characters, and an empty result falls back to "Rapport".
TEST(ExportExcel, NomDeFeuille) {
  const QList<QPair<QString, QString>> cas{
      {QStringLiteral("Ventes"), QStringLiteral("Ventes")},
      {QStringLiteral("Rapport: 2024/01"), QStringLiteral("Rapport  2024 01")},
      {QStringLiteral("Licence RC"), QStringLiteral("Licence RC")},
      {QStringLiteral("[Stock] ?*"), QStringLiteral("Stock")},
      {QString(40, u'x'), QString(31, u'x')},
      {QStringLiteral(" :\\/?*[] "), QStringLiteral("Rapport")},
      {QString(), QStringLiteral("Rapport")},
  };
  for (const auto& [titre, feuille] : cas)
    EXPECT_EQ(ExportExcelService::_feuilleSure(titre), feuille) << titre.toStdString();
}

// An absent value gives an empty text and not a zero. The point is the decimal sign whatever the
// locale, and thousands are not grouped.
TEST(ExportExcel, Nombre) {
  EXPECT_EQ(ExportExcelService::nombre(std::nullopt), QString());
  EXPECT_EQ(ExportExcelService::nombre(3.0, 0), QStringLiteral("3"));
  EXPECT_EQ(ExportExcelService::nombre(2.5), QStringLiteral("2.50"));
  EXPECT_EQ(ExportExcelService::nombre(-1234.5), QStringLiteral("-1234.50"));
  EXPECT_EQ(ExportExcelService::nombre(1234567.891, 2), QStringLiteral("1234567.89"));
  EXPECT_EQ(ExportExcelService::nombre(0.125, 3), QStringLiteral("0.125"));
  // The text must pass the writer's own number test, or the amount would land in the sheet as
  // text. That rules out an exponent: 1e9 has to come out with all its digits.
  for (double v : {0.0, 2.5, -1234.5, 1e9, 0.004})
    EXPECT_TRUE(SpreadsheetReader::estCelluleNombre(ExportExcelService::nombre(v))) << v;
}

// A shown screen, a documents folder of its own, and the save chooser answering what the test says.
class FluxExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_docs.isValid());
    ExportExcelService::definirDossierDocuments([this] { return _docs.path(); });
    // Reads _reponse when the chooser is called, so a test may set it at any time before the
    // export starts.
    ExportExcelEcran::definirChoixChemin([this](QWidget*, const QString& suggere) {
      _suggere = suggere;
      ++_choixOuverts;
      return _reponse;
    });
    ExportExcelService::definirOuverture([this](const QString& chemin) { _ouverts << chemin; });
    _ecran.resize(800, 500);
    _ecran.show();
    // An empty notice replaces whatever an earlier test left, so Avis::dernier() starts from a
    // known value.
    Avis::info(QString(), 1, &_ecran);
  }
  // The replacements capture the fixture, which is destroyed after each test: left in place, they
  // would point at a dead object in the next one.
  void TearDown() override {
    ExportExcelService::definirDossierDocuments({});
    ExportExcelEcran::definirChoixChemin({});
    ExportExcelService::definirOuverture({});
    // A test that stopped at a failed assertion may leave its dialog open, and the next test would
    // take it for its own.
    if (QWidget* d = dialogue()) delete d;
  }

  // Finds the dialog by object name among the top-level windows. A hidden one counts as closed, so
  // null means that the user sees no dialog.
  static QWidget* dialogue() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("dialogueFichierExcel") && w->isVisible()) return w;
    return nullptr;
  }
  // Needs an open dialog: wait for dialogue() to be non-null before calling it.
  static QString texteDialogue() {
    return dialogue()->findChild<QLabel*>(QStringLiteral("texteFichierExcel"))->text();
  }
  // Returns once the dialog has gone, so a test can go straight on to await the export. The
  // buttons are found by object name, not by caption.
  static void cliquer(const char* nom) {
    auto* b = dialogue()->findChild<QPushButton*>(QLatin1String(nom));
    ASSERT_TRUE(b);
    b->click();
    ASSERT_TRUE(attendreQue([] { return dialogue() == nullptr; }));
  }
  // Saves a picture only when the environment variable names a folder; otherwise nothing is
  // written.
  static void capturer(QWidget* w, const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (!dossier.isEmpty()) w->grab().save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
  }

  QTemporaryDir _docs;
  QWidget _ecran;
  ChoixEnregistrement _reponse;
  QString _suggere;
  int _choixOuverts = 0;
  QStringList _ouverts;
  const LignesTableur _lignes{{QStringLiteral("Produit"), QStringLiteral("Prix")},
                              {QStringLiteral("Savon"), QStringLiteral("1500.00")}};
};

TEST_F(FluxExport, SansLignesRienNEstEcrit) {
  // Empty rows end the export before the chooser is called, as the count of zero below shows.
  attendre(ExportExcelEcran::exporter(&_ecran, {}, QStringLiteral("vide"), QStringLiteral("Ventes")));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucune donnée à exporter."));
  EXPECT_EQ(_choixOuverts, 0);
  EXPECT_TRUE(QDir(_docs.path()).isEmpty());
}

TEST_F(FluxExport, CheminChoisiPuisOuverture) {
  // The chosen name has no extension on purpose: the export must add .xlsx, and the dialog, the
  // opened path and the file must all agree on the completed name.
  const QString choisi = QDir(_docs.path()).filePath(QStringLiteral("rapport"));
  _reponse = {ChoixEnregistrement::Issue::Chemin, choisi, {}};
  // The task is kept while the test answers the dialog, and awaited only afterwards; the opened
  // path and the file are checked once it has finished.
  auto tache = ExportExcelEcran::exporter(&_ecran, _lignes, QStringLiteral("Rapport Trésorerie"),
                                          QStringLiteral("Trésorerie"));
  ASSERT_TRUE(attendreQue([] { return dialogue() != nullptr; }));
  // The suggestion joins the documents folder to the cleaned title, not the raw one.
  EXPECT_EQ(_suggere, QDir(_docs.path()).filePath(QStringLiteral("rapport_tresorerie.xlsx")));
  EXPECT_EQ(dialogue()->windowTitle(), QStringLiteral("Fichier Excel enregistré"));
  EXPECT_EQ(texteDialogue(), choisi + QStringLiteral(".xlsx"));
  capturer(dialogue(), QStringLiteral("export_excel_enregistre"));
  cliquer("boutonOuvrirExcel");
  attendre(std::move(tache));
  EXPECT_EQ(_ouverts, QStringList{choisi + QStringLiteral(".xlsx")});
  EXPECT_EQ(SpreadsheetReader::readRows(choisi + QStringLiteral(".xlsx")), _lignes);
}

TEST_F(FluxExport, ExtensionEnCapitalesGardeeEtFichierRemplace) {
  // The extension is recognised whatever its case; otherwise the file would become Stock.XLSX.xlsx
  // beside the old one.
  const QString choisi = QDir(_docs.path()).filePath(QStringLiteral("Stock.XLSX"));
  QFile ancien(choisi);
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.write("ancien contenu bien plus long que rien");
  ancien.close();
  _reponse = {ChoixEnregistrement::Issue::Chemin, choisi, {}};
  auto tache = ExportExcelEcran::exporter(&_ecran, _lignes, QStringLiteral("stock"), QStringLiteral("Stock"));
  ASSERT_TRUE(attendreQue([] { return dialogue() != nullptr; }));
  cliquer("boutonFermerExcel");
  attendre(std::move(tache));
  EXPECT_TRUE(_ouverts.isEmpty());
  // One single entry proves that the old file was replaced under its own name and that nothing was
  // left beside it.
  EXPECT_EQ(QDir(_docs.path()).entryList(QDir::Files), QStringList{QStringLiteral("Stock.XLSX")});
  EXPECT_EQ(SpreadsheetReader::readRows(choisi), _lignes);
}

TEST_F(FluxExport, AnnulationSilencieuse) {
  _reponse = {ChoixEnregistrement::Issue::Annule, {}, {}};
  // A known notice is set first, so the check below can tell that cancelling showed nothing new.
  Avis::info(QStringLiteral("avant"), 1, &_ecran);
  attendre(ExportExcelEcran::exporter(&_ecran, _lignes, QStringLiteral("x"), QStringLiteral("X")));
  EXPECT_EQ(_choixOuverts, 1);
  EXPECT_EQ(Avis::dernier(), QStringLiteral("avant"));
  EXPECT_EQ(dialogue(), nullptr);
  EXPECT_TRUE(QDir(_docs.path()).isEmpty());
}

TEST_F(FluxExport, DialogueIndisponibleDossierDeSecours) {
  _reponse = {ChoixEnregistrement::Issue::Echec, {}, QStringLiteral("portail absent")};
  // The capture has to exist before the export starts, or the logged line would be missed.
  CaptureJournal journal;
  auto tache = ExportExcelEcran::exporter(&_ecran, _lignes, QStringLiteral("Relevé de Stock (Janvier)"),
                                          QStringLiteral("Stock"));
  ASSERT_TRUE(attendreQue([] { return dialogue() != nullptr; }));
  EXPECT_TRUE(
      journal.contient(QStringLiteral("Export Excel : « Enregistrer sous » indisponible (portail absent)")));
  // When the chooser fails, the file goes to a subfolder of the documents folder, created if
  // needed, under the cleaned title. The dialog gives the full path because the user did not
  // choose it.
  const QString chemin = QDir(_docs.path()).filePath(QStringLiteral("Quovane/releve_de_stock_janvier.xlsx"));
  EXPECT_EQ(texteDialogue(),
            QStringLiteral(
                "La fenêtre « Enregistrer sous » n'a pas pu s'ouvrir. Le fichier a été écrit ici :\n\n") +
                chemin);
  capturer(dialogue(), QStringLiteral("export_excel_secours"));
  cliquer("boutonFermerExcel");
  attendre(std::move(tache));
  EXPECT_EQ(SpreadsheetReader::readRows(chemin), _lignes);
}

TEST_F(FluxExport, EcritureImpossibleMessageRouge) {
  // The folder "absent" does not exist, and a path picked by the user is not completed by creating
  // folders, so the write fails.
  _reponse = {
      ChoixEnregistrement::Issue::Chemin, QDir(_docs.path()).filePath(QStringLiteral("absent/x.xlsx")), {}};
  attendre(ExportExcelEcran::exporter(&_ecran, _lignes, QStringLiteral("x"), QStringLiteral("X")));
  EXPECT_TRUE(Avis::dernier().startsWith(QStringLiteral("Export Excel impossible : ")))
      << Avis::dernier().toStdString();
  EXPECT_EQ(dialogue(), nullptr);

  // The fallback folder cannot be made where a file stands in its way.
  QFile bouchon(QDir(_docs.path()).filePath(QStringLiteral("Quovane")));
  ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
  bouchon.close();
  _reponse = {ChoixEnregistrement::Issue::Echec, {}, QStringLiteral("x")};
  // Clears the first failure's notice; without this the second check would pass on the old
  // message.
  Avis::info(QString(), 1, &_ecran);
  attendre(ExportExcelEcran::exporter(&_ecran, _lignes, QStringLiteral("x"), QStringLiteral("X")));
  EXPECT_TRUE(Avis::dernier().startsWith(QStringLiteral("Export Excel impossible : ")))
      << Avis::dernier().toStdString();
}

TEST_F(FluxExport, EcranFermeEntreTempsFichierGardeSansMessage) {
  const QString choisi = QDir(_docs.path()).filePath(QStringLiteral("ferme.xlsx"));
  // Replaces the fixture's chooser to hide the screen in the middle of the export, after it began
  // on a visible one. The choice is still valid, so the file must be written, but no dialog may
  // appear.
  ExportExcelEcran::definirChoixChemin([this, choisi](QWidget*, const QString&) {
    _ecran.hide();  // the user left the screen while choosing
    return ChoixEnregistrement{ChoixEnregistrement::Issue::Chemin, choisi, {}};
  });
  attendre(ExportExcelEcran::exporter(&_ecran, _lignes, QStringLiteral("x"), QStringLiteral("X")));
  EXPECT_EQ(dialogue(), nullptr);
  EXPECT_TRUE(QFile::exists(choisi));

  // Nor is the empty-rows message shown to a screen no longer there.
  Avis::info(QStringLiteral("avant"), 1, &_ecran);
  // The screen is still hidden from the step above, so the notice must remain "avant".
  attendre(ExportExcelEcran::exporter(&_ecran, {}, QStringLiteral("x"), QStringLiteral("X")));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("avant"));
}
