#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include "captures_produits.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "produits/import_produits_screen.h"
#include "produits/produits_excel_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "tableur/archive_zip.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/barre_message.h"

namespace {

class ImportProduitsEcran : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    AutoSyncService::instance().reinitialiser();
    horloge::setFacteurDelais(0.01);
    reglerPreferences({"idm=F1", "idsuc=S1", "devise=FC"});
    _e = std::make_unique<ImportProduitsScreen>();
    _e->resize(760, 900);
    _e->show();
    epuiserEvenements();
  }
  void TearDown() override {
    ImportProduitsScreen::definirChoixFichier({});
    ImportProduitsScreen::definirChoixEnregistrement({});
    _e.reset();
    AutoSyncService::instance().reinitialiser();
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }

  QString classeur(const QString& nom, const LignesTableur& lignes) {
    const QString chemin = _dossier.filePath(nom);
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(nom.endsWith(QLatin1String(".csv"))
                ? QByteArray("a;b\n")
                : SpreadsheetReader::buildXlsxBytes(lignes, QStringLiteral("Produits")));
    return chemin;
  }
  void choisir(const QString& chemin) {
    ImportProduitsScreen::definirChoixFichier([chemin](QWidget*) { return chemin; });
    _e->findChild<QToolButton*>(QStringLiteral("choisirFichier"))->click();
    EXPECT_TRUE(attendreQue([&] { return !_e->lectureEnCours(); }, 30000));
    epuiserEvenements();
  }
  static LignesTableur produits(int n, const QString& prefixe = QStringLiteral("P")) {
    LignesTableur l{ProduitsExcelService::entetes()};
    for (int i = 0; i < n; ++i)
      l << QStringList{
          prefixe + QString::number(i + 1),         "10", "15", "2", "Vivres", "1", "", "Produit", "",
          i % 2 ? QString() : QStringLiteral("USD")};
    return l;
  }
  QDialog* importerEtAttendre() {
    QSignalSpy fin(_e.get(), &ImportProduitsScreen::importTermine);
    _e->findChild<QPushButton*>(QStringLiteral("importerProduits"))->click();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 60000));
    epuiserEvenements();
    return _e->dialogueResultat();
  }
  static QStringList lignesDialogue(QDialog* d) {
    QStringList t;
    for (QLabel* l : d->findChild<QWidget*>(QStringLiteral("lignesResultatImport"))->findChildren<QLabel*>())
      if (l->text().size() > 2) t << l->text();
    return t;
  }
  void capturer(QWidget* w, const QString& nom) {
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      capturerProduits(w, nom);
    }
    theme::appliquer(false);
  }

  QTemporaryDir _dossier;
  std::unique_ptr<ImportProduitsScreen> _e;
};

TEST_F(ImportProduitsEcran, ModeleEnregistre) {
  capturer(_e.get(), QStringLiteral("import_vide"));
  EXPECT_TRUE(_e->findChild<QLabel*>(QStringLiteral("apercuVide"))->isVisible());
  EXPECT_FALSE(_e->findChild<QPushButton*>(QStringLiteral("importerProduits"))->isVisible());
  ImportProduitsScreen::definirChoixEnregistrement([](QWidget*, const QString&) { return QString(); });
  _e->_telechargerModele();
  EXPECT_EQ(BarreMessage::courante(_e.get()), nullptr) << "cancelled: nothing";
  const QString sans = _dossier.filePath(QStringLiteral("mon_modele"));
  ImportProduitsScreen::definirChoixEnregistrement([sans](QWidget*, const QString& propose) {
    EXPECT_EQ(propose, QStringLiteral("modele_produits.xlsx"));
    return sans;
  });
  _e->_telechargerModele();
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Modèle enregistré : ") + sans + QStringLiteral(".xlsx"));
  EXPECT_EQ(SpreadsheetReader::readRows(sans + QStringLiteral(".xlsx")), ProduitsExcelService::modeleRows());
  ImportProduitsScreen::definirChoixEnregistrement(
      [this](QWidget*, const QString&) { return _dossier.filePath(QStringLiteral("absent/x.xlsx")); });
  _e->_telechargerModele();
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Erreur modèle : ")));
}

TEST_F(ImportProduitsEcran, ApercuParPagesEtFichiersRefuses) {
  LignesTableur catalogue = produits(41);
  catalogue[1][6] = QStringLiteral("46387");  // a date cell, as a spreadsheet program writes it
  catalogue[2][6] = QStringLiteral("15/01/2027");
  choisir(classeur(QStringLiteral("catalogue.xlsx"), catalogue));
  ASSERT_EQ(_e->apercu().size(), 41);
  // The preview shows each expiry as it will be stored, read back in French.
  QStringList details;
  for (QLabel* l : _e->findChild<QWidget*>(QStringLiteral("apercuImport"))->findChildren<QLabel*>())
    if (l->text().contains(QLatin1String("expire le"))) details << l->text();
  EXPECT_EQ(
      details,
      (QStringList{QStringLiteral("PA 10 • PV 15 • Qté 2 • Vivres • Produit • USD • expire le 31/12/2026"),
                   QStringLiteral("PA 10 • PV 15 • Qté 2 • Vivres • Produit • expire le 15/01/2027")}));
  EXPECT_EQ(_e->apercu().at(1).value(QStringLiteral("dateexp")), QStringLiteral("2027-01-15"));
  EXPECT_EQ(_e->pages(), 3);
  EXPECT_EQ(_e->findChild<QLabel*>(QStringLiteral("fichierImport"))->text(),
            QStringLiteral("Fichier : catalogue.xlsx — 41 produit(s) détecté(s)"));
  EXPECT_EQ(_e->findChild<QPushButton*>(QStringLiteral("importerProduits"))->text(),
            QStringLiteral("✔  Importer 41 produit(s)"));
  EXPECT_FALSE(_e->findChild<QToolButton*>(QStringLiteral("pagePrecedente"))->isEnabled());
  capturer(_e.get(), QStringLiteral("import_apercu"));
  auto* suivant = _e->findChild<QToolButton*>(QStringLiteral("pageSuivante"));
  suivant->click();
  suivant->click();
  EXPECT_EQ(_e->findChild<QLabel*>(QStringLiteral("numeroPage"))->text(), QStringLiteral("Page 3 / 3"));
  EXPECT_FALSE(suivant->isEnabled());
  QStringList noms;
  for (QLabel* l : _e->findChild<QWidget*>(QStringLiteral("apercuImport"))->findChildren<QLabel*>())
    if (l->text().startsWith(QLatin1Char('P')) && !l->text().startsWith(QLatin1String("PA")))
      noms << l->text();
  EXPECT_EQ(noms, QStringList{"P41"}) << "the last page holds one row";

  // Refused files keep the preview.
  choisir(classeur(QStringLiteral("vide.xlsx"), {ProduitsExcelService::entetes()}));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Aucun produit exploitable dans le fichier."));
  choisir(_dossier.filePath(QStringLiteral("ancien.xls")));
  EXPECT_FALSE(BarreMessage::dernier().startsWith(QStringLiteral("Erreur lecture")));
  EXPECT_EQ(_e->apercu().size(), 41);
  choisir(_dossier.filePath(QStringLiteral("absent.xlsx")));
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Erreur lecture : ")));
  EXPECT_EQ(_e->apercu().size(), 41);
}

// A small file can name the sheet's last column on every row: it is read off the UI thread under the
// busy veil, keeping the import's 13 columns only. A number that is none is refused with its line.
TEST_F(ImportProduitsEcran, LectureHorsDuFilEtValeursRefusees) {
  QString lignes = QStringLiteral("<row><c r=\"A1\" t=\"inlineStr\"><is><t>Produit</t></is></c></row>");
  for (int i = 2; i <= 2001; ++i)
    lignes += QStringLiteral(
                  "<row><c r=\"A%1\" t=\"inlineStr\"><is><t>P%1</t></is></c><c r=\"D%1\"><v>2</v></c>"
                  "<c r=\"XFD%1\"><v>9</v></c></row>")
                  .arg(i);
  const QString chemin = _dossier.filePath(QStringLiteral("xfd.xlsx"));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ecrireArchiveZip(
      {{QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral("<worksheet><sheetData>%1</sheetData></worksheet>").arg(lignes).toUtf8()}}));
  f.close();
  ImportProduitsScreen::definirChoixFichier([chemin](QWidget*) { return chemin; });
  auto* bouton = _e->findChild<QToolButton*>(QStringLiteral("choisirFichier"));
  bouton->click();
  EXPECT_TRUE(_e->lectureEnCours());
  EXPECT_TRUE(_e->findChild<QWidget*>(QStringLiteral("voileOccupe"))->isVisible());
  EXPECT_FALSE(bouton->isEnabled());
  ASSERT_TRUE(attendreQue([&] { return !_e->lectureEnCours(); }, 30000));
  ASSERT_EQ(_e->apercu().size(), 2000);
  EXPECT_EQ(_e->apercu().last().value(QStringLiteral("qte")), QStringLiteral("2"));
  EXPECT_FALSE(_e->findChild<QWidget*>(QStringLiteral("voileOccupe"))->isVisible());
  EXPECT_TRUE(bouton->isEnabled());

  LignesTableur negatif = produits(3);
  negatif[2][3] = QStringLiteral("-5");
  choisir(classeur(QStringLiteral("negatif.xlsx"), negatif));
  EXPECT_EQ(BarreMessage::dernier(),
            QStringLiteral("Ligne 3 : « Qté » doit être un nombre positif ou nul (« -5 »)."));
  EXPECT_EQ(_e->apercu().size(), 2000) << "the preview stays";
}

TEST_F(ImportProduitsEcran, ImportLocalEtSesDialogues) {
  LignesTableur l = produits(700);
  l << QStringList{"P1", "1", "2"};
  choisir(classeur(QStringLiteral("grand.xlsx"), l));
  _e->findChild<QPushButton*>(QStringLiteral("importerProduits"))->click();
  ASSERT_TRUE(attendreQue(
      [&] {
        return _e->importEnCours() && _e->findChild<QLabel*>("progressionImport")->text().contains("300 /");
      },
      30000));
  EXPECT_FALSE(_e->findChild<QToolButton*>(QStringLiteral("choisirFichier"))->isEnabled());
  EXPECT_FALSE(_e->findChild<QPushButton*>(QStringLiteral("importerProduits"))->isVisible());
  capturer(_e.get(), QStringLiteral("import_en_cours"));
  ASSERT_TRUE(attendreQue([&] { return _e->dialogueResultat() != nullptr; }, 60000));
  QDialog* d = _e->dialogueResultat();
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titreResultatImport"))->text(),
            QStringLiteral("Import terminé"));
  EXPECT_EQ(
      lignesDialogue(d),
      (QStringList{"700 produit(s) importé(s) sur 701", "1 ignoré(s) — déjà existant(s), non ré-insérés",
                   "Enregistrées en local — seront synchronisées en ligne automatiquement",
                   "351 ligne(s) sans devise → devise par défaut « FC » appliquée",
                   "Astuce : à la prochaine connexion, la synchro pousse ces produits vers le serveur."}));
  capturer(d, QStringLiteral("import_termine"));
  EXPECT_TRUE(_e->apercu().isEmpty());
  d->findChild<QPushButton*>(QStringLiteral("okResultatImport"))->click();
  epuiserEvenements();

  // A failing batch: the batches before it stay and are counted.
  semis(DatabaseService::instance())
      .execute(QStringLiteral(
          "CREATE TEMP TRIGGER panne_ecran BEFORE INSERT ON produits WHEN NEW.produit = 'Q320' BEGIN "
          "SELECT RAISE(ABORT, 'disque plein'); END"));
  choisir(classeur(QStringLiteral("second.xlsx"), produits(400, QStringLiteral("Q"))));
  d = importerEtAttendre();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titreResultatImport"))->text(),
            QStringLiteral("Import échoué"));
  const QStringList lignes = lignesDialogue(d);
  EXPECT_EQ(lignes.value(0), QStringLiteral("300 produit(s) importé(s) sur 400"));
  EXPECT_TRUE(lignes.last().startsWith(QStringLiteral("Erreur : disque plein")));
  capturer(d, QStringLiteral("import_erreur_locale"));
}

TEST_F(ImportProduitsEcran, EnLigneServeurAbsent) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_import_produits.php"), {.delaiMs = 2000});
  choisir(classeur(QStringLiteral("enligne.xlsx"), produits(3)));
  QDialog* d = importerEtAttendre();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titreResultatImport"))->text(),
            QStringLiteral("Import échoué"));
  EXPECT_EQ(lignesDialogue(d),
            (QStringList{"0 produit(s) importé(s) sur 3", "Données envoyées en ligne (MySQL)",
                         "1 ligne(s) sans devise → devise par défaut « FC » appliquée"}));
  capturer(d, QStringLiteral("import_echoue_en_ligne"));
}

}  // namespace
