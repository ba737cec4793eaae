/*
 * Drives the Calliva screen as a user would, with the file choosers, the opener and the share
 * replaced by lambdas that read or fill the fixture's fields. A test opens the screen, waits for
 * its fonts, hands it a file through prochainPdf or prochaineImage, then checks the state, the
 * notices and the files written. Dialog answers must be armed before the action that opens the
 * dialog, because waiting for that action also waits for the answer. The replaced hooks are shared
 * by the whole process, so the fixture sets them before each test and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "core/chemins.h"
#include "core/taches.h"
#include "documents/calliva_polices.h"
#include "documents/calliva_screen.h"
#include "documents/calliva_vues.h"
#include "documents/editeur_systeme.h"
#include "documents/pages_documents.h"
#include "documents/selecteur_image.h"
#include "outils_calliva.h"
#include "outils_documents.h"
#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

using namespace calliva;

namespace {

// Plays a file chooser that answers at once; an empty path stands for a cancelled choice. The path
// is taken by value so that the coroutine's frame owns it.
QCoro::Task<QString> renvoyerCalliva(QString chemin) { co_return chemin; }

// Returns void because ASSERT_TRUE needs it. A failed open leaves this helper only: the test is
// marked as failed, but its caller goes on.
void ecrireFichierCalliva(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(octets);
}

// A file that can't be opened reads as empty bytes, so the caller's comparison reports the
// failure.
QByteArray lireFichierCalliva(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A well-formed PDF whose page tree is empty.
QByteArray pdfSansPageCalliva() {
  QByteArray pdf = "%PDF-1.4\n";
  QList<int> positions;
  const QList<QByteArray> objets = {"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [] /Count 0 >>"};
  for (int i = 0; i < objets.size(); ++i) {
    // The cross-reference table needs the byte offset of each object, so it is noted before the
    // object is appended. The header takes 9 bytes, which puts object 1 at offset 9.
    positions << int(pdf.size());
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objets[i] + "\nendobj\n";
  }
  const int xref = int(pdf.size());
  // The count of 3 is the free entry 0 plus the two objects. It must change, along with /Size in
  // the trailer, if an object is added to the list.
  pdf += "xref\n0 3\n0000000000 65535 f \n";
  // The format wants entries of exactly 20 bytes: ten digits of offset, the generation, the letter
  // n, and a two-byte line end made of the space and the newline.
  for (int p : positions) pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// Gives each test a navigator, a private font source and document folder, and fake system
// services. The tests write prochainPdf and prochaineImage to decide what the next choice returns,
// and read ouverts and partages to see what the screen asked the system to do.
class Calliva : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    enregistrerPagesDocuments();
    sources = dossier() + QStringLiteral("/polices_livrees");
    dossierPolicesEssai(sources);
    // Drops what an earlier test loaded, so that the fonts are looked for again from the source
    // set on the next line.
    polices::oublier();
    polices::setDossierSource(sources);
    chemins::setDossierDocuments(dossier() + QStringLiteral("/Documents"));
    CallivaScreen::setDelais(30000, 2000);
    editeurSysteme::setChoixPdf([this](QWidget*) { return renvoyerCalliva(prochainPdf); });
    selecteurImage::setChoix([this](QWidget*) { return renvoyerCalliva(prochaineImage); });
    editeurSysteme::setOuverture([this](const QString& c) {
      ouverts << c;
      return true;
    });
    partage::setAction([this](const Partage& p) {
      partages << p.fichier;
      return true;
    });
    nav.resize(1200, 800);
    // An empty page goes underneath, so that nav.back() has a page to return to once the screen is
    // closed.
    nav.push(new QWidget);
    nav.show();
  }
  void TearDown() override {
    // The screen is closed and its deferred deletion run before the hooks are cleared. The hooks
    // capture this fixture, so they must not stay installed once it is destroyed.
    nav.back();
    libererPages();
    editeurSysteme::setChoixPdf({});
    selecteurImage::setChoix({});
    editeurSysteme::setOuverture({});
    partage::setAction({});
    polices::setDossierSource({});
    polices::oublier();
    chemins::setDossierDocuments({});
    // The autosave test shortens these delays for the whole process; the next test must find the
    // usual ones.
    CallivaScreen::setDelais(30000, 2000);
    // The capture test ends on the dark theme, so the light one is put back here.
    theme::appliquer(false);
    TestDonnees::TearDown();
  }

  // Opens the screen by its route name and waits up to 90 seconds for its fonts. The check is an
  // EXPECT because a function that returns a value can't use ASSERT, so on a timeout the test
  // carries on with a screen that isn't ready.
  CallivaScreen* ouvrir() {
    auto* s = qobject_cast<CallivaScreen*>(nav.push(QStringLiteral("CallivaScreen")));
    EXPECT_TRUE(attendreQue([s] { return s->pret(); }, 90000));
    return s;
  }

  QString pdfSource(const QString& nom, const QList<QSizeF>& tailles) {
    const QString chemin = dossier() + QLatin1Char('/') + nom;
    ecrireFichierCalliva(chemin, pdfEssaiCalliva(tailles));
    return chemin;
  }

  // Sets the answer of the chooser first, then waits for the import to end, so the caller can
  // check the result straight away.
  void importerPdf(CallivaScreen* s, const QString& chemin) {
    prochainPdf = chemin;
    attendre(s->_importerPdf());
  }

  // Answers the next dialog of the screen once it is shown.
  void repondre(CallivaScreen* s, std::function<void(QDialog*)> reponse) {
    // The connection serves one dialog and then goes away, so a test arms one answer per dialog.
    // The 30 ms timer lets the code that opened the dialog finish first; with the dialog as its
    // context, it doesn't fire if the dialog is deleted meanwhile. The answer is captured by value
    // because this function returns before it is used.
    QObject::connect(
        s, &CallivaScreen::dialogueOuvert, s,
        [reponse](QDialog* d) { QTimer::singleShot(30, d, [d, reponse] { reponse(d); }); },
        Qt::SingleShotConnection);
  }

  QString sources;
  QString prochainPdf;
  QString prochaineImage;
  QStringList ouverts;
  QStringList partages;
  Navigateur nav;
};

TEST_F(Calliva, PolicesChargeesAvecProgresPuisReprisesDuCache) {
  // Pushed directly and not through ouvrir(), which would return only after the preparation view
  // had gone.
  auto* s = qobject_cast<CallivaScreen*>(nav.push(QStringLiteral("CallivaScreen")));
  EXPECT_EQ(s->vueCourante()->objectName(), QStringLiteral("preparationCalliva"));
  QList<double> vus;
  // The condition also records: each poll notes the progress when it differs from the last value,
  // so the list holds the distinct steps the bar went through.
  ASSERT_TRUE(attendreQue(
      [&] {
        if (vus.isEmpty() || vus.last() != s->progres()) vus << s->progres();
        return s->pret();
      },
      90000));
  EXPECT_GT(vus.size(), 10);  // the bar moved file by file
  EXPECT_TRUE(std::is_sorted(vus.begin(), vus.end()));
  EXPECT_DOUBLE_EQ(s->progres(), 1.0);
  EXPECT_FALSE(s->horsLigne());
  EXPECT_EQ(polices::lectures(), 76);
  EXPECT_EQ(QDir(polices::dossierCache()).entryList(QDir::Files).size(), 76);
  EXPECT_EQ(s->vueCourante()->objectName(), QStringLiteral("accueilCalliva"));
  nav.back();
  libererPages();

  // Later openings need nothing of the shipped copy.
  polices::oublier();
  // With the source folder deleted, the second opening can succeed only from the cache filled by
  // the first.
  QDir(sources).removeRecursively();
  s = ouvrir();
  EXPECT_FALSE(s->horsLigne());
  EXPECT_EQ(polices::lectures(), 76);
}

TEST_F(Calliva, PoliceManquanteDonneLeMessageHorsLigneUneFois) {
  QDir(sources).removeRecursively();
  dossierPolicesEssai(sources, {QStringLiteral("Oswald-Bold.woff")});
  // The file still exists but is cut short, so one run covers both a missing font and one that
  // can't be read.
  QFile(sources + QStringLiteral("/Lora-Italic.woff")).resize(100);  // unreadable
  int messages = 0;
  auto* s = qobject_cast<CallivaScreen*>(nav.push(QStringLiteral("CallivaScreen")));
  ASSERT_TRUE(attendreQue(
      [&] {
        // Counted at each poll that sees the notice, and polling stops once the screen is ready. A
        // notice shown earlier, while fonts were still loading, would be counted again by the
        // following polls and break the expected 1.
        if (Avis::dernier().startsWith(QStringLiteral("Hors ligne"))) ++messages;
        return s->pret();
      },
      90000));
  EXPECT_TRUE(s->horsLigne());
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Hors ligne : certaines polices seront disponibles à la prochaine connexion."));
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(s->vueCourante()->objectName(), QStringLiteral("accueilCalliva"));
}

TEST_F(Calliva, ImportPdfRemplaceLeDocumentEtChoisitLaSortie) {
  auto* s = ouvrir();
  const QString contrat = pdfSource(QStringLiteral("contrat.pdf"), {{595, 842}, {200, 300}, {2000, 3000}});
  importerPdf(s, contrat);
  ASSERT_EQ(s->pages().size(), 3);
  QImage p0;
  p0.loadFromData(s->pages()[0].image);
  EXPECT_EQ(p0.size(), QSize(1555, 2200));
  // The export goes beside the source, under the source's name with "_calliva" added.
  EXPECT_EQ(s->sortie(), dossier() + QStringLiteral("/contrat_calliva.pdf"));
  EXPECT_EQ(s->dossier(), dossier());
  EXPECT_TRUE(s->autosaveActive());
  EXPECT_FALSE(s->occupe());
  EXPECT_EQ(s->vueCourante()->objectName(), QStringLiteral("editeurCalliva"));

  // Put there so that the second import has an element to remove.
  s->_ajouterMention();
  ASSERT_EQ(s->elems().size(), 1);
  // An earlier export beside the second source is kept: the next free name is taken.
  const QString rapport = pdfSource(QStringLiteral("rapport.pdf"), {{595, 842}});
  ecrireFichierCalliva(dossier() + QStringLiteral("/rapport_calliva.pdf"), "signé");
  ecrireFichierCalliva(dossier() + QStringLiteral("/rapport_calliva (2).pdf"), "signé");
  importerPdf(s, rapport);
  EXPECT_EQ(s->pages().size(), 1);
  EXPECT_TRUE(s->elems().isEmpty());
  EXPECT_EQ(s->pageCourante(), 0);
  // Both "rapport_calliva.pdf" and its "(2)" are taken, so the number goes up to 3.
  EXPECT_EQ(s->sortie(), dossier() + QStringLiteral("/rapport_calliva (3).pdf"));

  // Failures and a cancelled dialog leave the document as it was.
  const auto avant = s->sortie();
  struct Cas {
    QByteArray octets;
    QString message;
  };
  // Qt Pdf gives a page box to every page it opens, and refuses a document without pages.
  for (const Cas& c : {Cas{"%PDF-1.4 abîmé", QStringLiteral("Import PDF impossible.")},
                       Cas{pdfSansPageCalliva(), QStringLiteral("Import PDF impossible.")}}) {
    const QString chemin = dossier() + QStringLiteral("/mauvais.pdf");
    ecrireFichierCalliva(chemin, c.octets);
    importerPdf(s, chemin);
    EXPECT_EQ(Avis::dernier(), c.message);
    EXPECT_EQ(s->pages().size(), 1);
    EXPECT_EQ(s->sortie(), avant);
    // The busy flag must fall after a failure too, since the autosave doesn't write while it is
    // up.
    EXPECT_FALSE(s->occupe());
  }
  importerPdf(s, QString());
  EXPECT_EQ(s->pages().size(), 1);
  EXPECT_FALSE(s->occupe());
}

TEST_F(Calliva, ImportImageSansSortieJusquAuPremierExport) {
  auto* s = ouvrir();
  prochaineImage = dossier() + QStringLiteral("/photo.jpg");
  QImage paysage(3000, 2000, QImage::Format_RGB32);
  paysage.fill(Qt::white);
  ecrireFichierCalliva(prochaineImage, encoderCalliva(paysage, "JPEG", 80));
  attendre(s->_importerImage());
  ASSERT_EQ(s->pages().size(), 1);
  // 3000 / 2000 gives 1.5, width over height; the same value further down shows that the
  // unreadable file left this page in place.
  EXPECT_DOUBLE_EQ(s->pages()[0].ratio, 1.5);
  EXPECT_EQ(s->pages()[0].image, lireFichierCalliva(prochaineImage));  // kept as read
  EXPECT_FALSE(s->sortie());
  EXPECT_FALSE(s->dossier());
  // An imported picture sets no output and no folder, so this gives a notice and the opener isn't
  // called.
  s->_ouvrirDossier();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucun dossier : exportez d'abord le document."));
  EXPECT_TRUE(ouverts.isEmpty());

  prochaineImage = dossier() + QStringLiteral("/texte.jpg");
  ecrireFichierCalliva(prochaineImage, "pas une image");
  attendre(s->_importerImage());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Image illisible."));
  EXPECT_DOUBLE_EQ(s->pages()[0].ratio, 1.5);

  s->_nouveauDocument();
  EXPECT_EQ(s->vueCourante()->objectName(), QStringLiteral("accueilCalliva"));
  EXPECT_TRUE(s->autosaveActive());
}

TEST_F(Calliva, ExportConstruitLesPagesEtEcritLeFichier) {
  auto* s = ouvrir();
  importerPdf(s, pdfSource(QStringLiteral("rapport.pdf"), {{595, 842}}));
  s->_ajouterMention();
  s->_changerTexte(0, QStringLiteral("Bon pour accord"));
  s->_ajouterMasque();
  QString titre;
  // Capturing titre by reference is sound here, because attendre returns only after the sheet has
  // been answered.
  repondre(s, [&](QDialog* d) {
    titre = d->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text();
    d->findChild<QPushButton*>(QStringLiteral("ouvrirDossierExport"))->click();
  });
  attendre(s->_exporter());
  EXPECT_EQ(titre, QStringLiteral("Enregistré : rapport_calliva.pdf"));
  EXPECT_EQ(ouverts, QStringList{dossier()});
  EXPECT_FALSE(s->occupe());

  QPdfDocument doc;
  ASSERT_EQ(doc.load(dossier() + QStringLiteral("/rapport_calliva.pdf")), QPdfDocument::Error::None);
  ASSERT_EQ(doc.pageCount(), 1);
  // Qt writes page boxes in whole points.
  EXPECT_NEAR(doc.pagePointSize(0).width(), kLargeurPdf, 0.5);
  EXPECT_NEAR(doc.pagePointSize(0).height(), kLargeurPdf * 842 / 595, 0.5);
  const QPdfSelection texte = doc.getAllText(0);
  EXPECT_TRUE(texte.text().contains(QStringLiteral("Bon pour accord"))) << texte.text().toStdString();
  // From the top of "B" to the bottom of "p": about the font size.
  const double h = texte.boundingRectangle().height();
  // A new mention has a size of 0.03 of the page height, and 0.03 × 842.3 points is 25.27. The 20
  // % margin allows for the shape of the letters.
  EXPECT_GT(h, 25.27 * 0.8);
  EXPECT_LT(h, 25.27 * 1.2);
  // The font name in the file's bytes shows that the PDF uses the catalogue's font and not a
  // substitute.
  EXPECT_TRUE(lireFichierCalliva(dossier() + QStringLiteral("/rapport_calliva.pdf")).contains("Arimo"));

  // The share gets its own copy named calliva.pdf.
  repondre(s, [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("partagerExport"))->click(); });
  attendre(s->_exporter());
  ASSERT_EQ(partages.size(), 1);
  EXPECT_TRUE(partages[0].endsWith(QStringLiteral("/calliva.pdf")));
  EXPECT_EQ(lireFichierCalliva(partages[0]).left(5), QByteArray("%PDF-"));
  // A share that does not open shows the screen's own failure.
  partage::setAction([](const Partage&) { return false; });
  repondre(s, [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("partagerExport"))->click(); });
  attendre(s->_exporter());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Partage impossible."));
}

TEST_F(Calliva, ExportDUneImageNommeLeFichierUneFoisPuisLeReecrit) {
  auto* s = ouvrir();
  prochaineImage = dossier() + QStringLiteral("/photo.png");
  QImage paysage(3000, 2000, QImage::Format_RGB32);
  paysage.fill(Qt::lightGray);
  ecrireFichierCalliva(prochaineImage, pngCalliva(paysage));
  attendre(s->_importerImage());
  s->_ajouterMention();
  s->_changerTexte(0, QStringLiteral("Bon pour accord"));
  auto fermer = [](QDialog* d) { d->reject(); };
  repondre(s, fermer);
  attendre(s->_exporter());
  ASSERT_TRUE(s->sortie());
  const QFileInfo premier(*s->sortie());
  EXPECT_EQ(premier.absolutePath(), chemins::dossierDocuments());
  // The digits can't be known ahead, so the name is checked by its shape.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^calliva_\\d{13}\\.pdf$")).match(premier.fileName()).hasMatch());
  QPdfDocument doc;
  ASSERT_EQ(doc.load(premier.filePath()), QPdfDocument::Error::None);
  // The page width is the same for every source, so a ratio of 1.5 gives a height of kLargeurPdf /
  // 1.5.
  EXPECT_NEAR(doc.pagePointSize(0).height(), 396.85, 0.5);
  // From the top of "B" to the bottom of "p": about the font size.
  const double h = doc.getAllText(0).boundingRectangle().height();
  // Again 0.03 of the height, now 0.03 × 396.85 = 11.9 points: the text shrinks with a lower page.
  EXPECT_GT(h, 11.9 * 0.8);
  EXPECT_LT(h, 11.9 * 1.2);
  // Lets go of the file before the next export writes to it.
  doc.close();

  s->_changerTexte(0, QStringLiteral("Seconde"));
  repondre(s, fermer);
  attendre(s->_exporter());
  EXPECT_EQ(*s->sortie(), premier.filePath());
  // A single PDF in the folder shows that the second export replaced the first and took no new
  // name.
  EXPECT_EQ(QDir(chemins::dossierDocuments()).entryList({QStringLiteral("*.pdf")}).size(), 1);
  ASSERT_EQ(doc.load(premier.filePath()), QPdfDocument::Error::None);
  EXPECT_TRUE(doc.getAllText(0).text().contains(QStringLiteral("Seconde")));
}

TEST(CallivaPdf, PolicesChargeesSelonLesStylesEmployes) {
  Document d;
  d.pages = {{pngCalliva(QImage(QSize(10, 14), QImage::Format_RGB32)), 10.0 / 14}};
  QStringList charges;
  // Records the files in the order they are asked for and answers with a family name, so the test
  // sees which styles the builder wants without loading a font file.
  auto charger = [&charges](const QString& f) {
    charges << f;
    return QStringLiteral("Liberation Sans");
  };
  Elem m = nouvelleMention(0);
  d.elems = {m};
  construirePdf(d, QStringLiteral("Arial (Arimo)"), charger);
  EXPECT_EQ(charges, QStringList{QStringLiteral("Arimo-Regular.ttf")});

  charges.clear();
  // The list holds a copy of m, so each change to m must be followed by a new assignment to
  // d.elems.
  m.police = QStringLiteral("Oswald");
  m.italique = true;
  d.elems = {m};
  construirePdf(d, QStringLiteral("Arial (Arimo)"), charger);
  // Oswald has no italic: its regular serves.
  EXPECT_EQ(charges, (QStringList{QStringLiteral("Arimo-Regular.ttf"), QStringLiteral("Arimo-Italic.ttf"),
                                  QStringLiteral("Oswald-Regular.woff")}));

  charges.clear();
  m.gras = true;
  d.elems = {m};
  // An unknown default family falls back on Arimo. With a mention in bold italic, its four styles
  // are asked for, while Oswald gives only the two files it has.
  construirePdf(d, QStringLiteral("Pas au catalogue"), charger);
  EXPECT_EQ(charges,
            (QStringList{QStringLiteral("Arimo-Regular.ttf"), QStringLiteral("Arimo-Bold.ttf"),
                         QStringLiteral("Arimo-Italic.ttf"), QStringLiteral("Arimo-BoldItalic.ttf"),
                         QStringLiteral("Oswald-Regular.woff"), QStringLiteral("Oswald-Bold.woff")}));

  // Every font missing: the text still goes out in the embedded fallback.
  const QByteArray pdf =
      construirePdf(d, QStringLiteral("Arial (Arimo)"), [](const QString&) { return QString(); });
  EXPECT_TRUE(pdf.contains("LiberationSans")) << "fallback not embedded";
  EXPECT_FALSE(pdf.contains("Helvetica"));
}

TEST_F(Calliva, AutosaveEcritLaSortieSaufOccupeSansPageOuSansSortie) {
  // Set before the screen opens so that it starts with them. At 150 ms a period, the waits of 600
  // ms below cover four autosaves.
  CallivaScreen::setDelais(150, 100);
  auto* s = ouvrir();
  importerPdf(s, pdfSource(QStringLiteral("contrat.pdf"), {{595, 842}}));
  const QString sortie = *s->sortie();
  ASSERT_TRUE(attendreQue([&] { return QFile::exists(sortie) && s->sauve(); }, 60000));
  // The saved mark goes out by itself, with no action from the test.
  EXPECT_TRUE(attendreQue([&] { return !s->sauve(); }, 30000));

  // Busy: the export sheet stays open while the file is gone.
  QPointer<QDialog> feuille;
  // This handler only keeps the dialog and gives no answer, so the export stays pending and the
  // screen busy. The QPointer becomes null if the dialog is deleted.
  QObject::connect(
      s, &CallivaScreen::dialogueOuvert, s, [&](QDialog* d) { feuille = d; }, Qt::SingleShotConnection);
  // Started without waiting: attendre would block here until the sheet was closed.
  lancerTache(s->_exporter(), QStringLiteral("test"));
  ASSERT_TRUE(attendreQue([&] { return !feuille.isNull(); }, 60000));
  EXPECT_TRUE(s->occupe());
  laisserPasserTempsReel(300);  // a save begun before the sheet opened ends meanwhile (a real timer's work)
  QFile::remove(sortie);
  // Past several periods of the autosave, a real timer that no event marks: a save would have written it.
  laisserPasserTempsReel(600);
  EXPECT_FALSE(QFile::exists(sortie));
  feuille->reject();
  ASSERT_TRUE(attendreQue([&] { return !s->occupe(); }, 30000));
  // The autosave wasn't cancelled by the busy time, only held back: the file returns without
  // another export.
  ASSERT_TRUE(attendreQue([&] { return QFile::exists(sortie); }, 60000));

  // No page (a save already under way is let finish first).
  s->_nouveauDocument();
  laisserPasserTempsReel(500);  // as above, the save under way ends
  QFile::remove(sortie);
  laisserPasserTempsReel(600);  // past several autosave periods
  EXPECT_FALSE(QFile::exists(sortie));

  // A picture before its first export has no file to write.
  prochaineImage = dossier() + QStringLiteral("/photo.png");
  ecrireFichierCalliva(prochaineImage, pngCalliva(signatureEssai()));
  attendre(s->_importerImage());
  laisserPasserTempsReel(600);  // past several autosave periods
  EXPECT_FALSE(QDir(chemins::dossierDocuments()).exists() &&
               !QDir(chemins::dossierDocuments()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

TEST_F(Calliva, OperationsDePagesEtBarre) {
  auto* s = ouvrir();
  importerPdf(s, pdfSource(QStringLiteral("p.pdf"), {{595, 842}}));
  auto bouton = [s](const char* nom) { return s->findChild<QToolButton*>(QString::fromLatin1(nom)); };
  // With a single page there is no neighbour to go to or swap with, and the page can't be deleted.
  for (const char* nom :
       {"pagePrecedente", "pageSuivante", "deplacerAvant", "deplacerApres", "supprimerPage"})
    EXPECT_FALSE(bouton(nom)->isEnabled()) << nom;
  EXPECT_TRUE(bouton("pivoterPage")->isEnabled());
  // Called directly, since the disabled button would ignore a click: the method has its own guard
  // and says why it refuses.
  s->_supprimerPage();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Le document doit garder au moins une page."));

  // Rotation of a portrait page: landscape, elements follow their corner.
  s->_ajouterMention();
  // elems() gives access to the screen's own list, so the element is moved in place. The quarter
  // turn then takes (0.1, 0.8) to (1 - 0.8, 0.1).
  s->elems()[0].x = 0.1;
  s->elems()[0].y = 0.8;
  attendre(s->_pivoterPage());
  EXPECT_NEAR(s->pages()[0].ratio, 2200.0 / 1555, 1e-9);
  EXPECT_NEAR(s->elems()[0].x, 0.2, 1e-9);
  EXPECT_NEAR(s->elems()[0].y, 0.1, 1e-9);
  EXPECT_FALSE(s->occupe());

  importerPdf(s, pdfSource(QStringLiteral("trois.pdf"), {{595, 842}, {595, 842}, {595, 842}}));
  EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("libellePage"))->text(), QStringLiteral("Page 1/3"));
  bouton("pageSuivante")->click();
  bouton("pageSuivante")->click();
  EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("libellePage"))->text(), QStringLiteral("Page 3/3"));
  bouton("supprimerPage")->click();
  EXPECT_EQ(s->pages().size(), 2);
  // The last page, index 2, was deleted, so the current page falls back to index 1.
  EXPECT_EQ(s->pageCourante(), 1);

  // Adding from the tool row selects the element; its panel shows and its bin removes it.
  s->findChild<QPushButton*>(QStringLiteral("outilMasquer"))->click();
  EXPECT_EQ(s->selection(), 0);
  EXPECT_EQ(s->elems()[0].page, 1);
  // The panel may appear only after some events have run, so the bin is waited for before it is
  // clicked.
  ASSERT_TRUE(attendreQue([&] { return s->findChild<QToolButton*>(QStringLiteral("supprimerElement")); }));
  s->findChild<QToolButton*>(QStringLiteral("supprimerElement"))->click();
  EXPECT_TRUE(s->elems().isEmpty());
  EXPECT_FALSE(s->selection());
}

TEST_F(Calliva, MentionTailleStylePoliceParLeDialogueEtLesFeuilles) {
  auto* s = ouvrir();
  importerPdf(s, pdfSource(QStringLiteral("p.pdf"), {{595, 842}}));
  s->_ajouterMention();
  // Lets the panel of the new mention be built before its chip is looked up.
  epuiserEvenements();
  auto* chip = s->findChild<QPushButton*>(QStringLiteral("chipTaille"));
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->text(), QStringLiteral("25 pt"));
  struct Cas {
    const char* saisie;
    double attendu;
  };
  const double depart = s->elems()[0].taille;
  // The refused entries come first, while the size is still the starting one; after 12 they would
  // have to leave 12 / 842 instead. 500 points would be 0.59 of the page and is held at 0.3.
  for (const Cas& c : {Cas{"abc", depart}, Cas{"0", depart}, Cas{"12", 12.0 / 842}, Cas{"500", 0.3}}) {
    repondre(s, [c](QDialog* d) {
      d->findChild<QLineEdit*>(QStringLiteral("champTaille"))->setText(QString::fromLatin1(c.saisie));
      d->findChild<QPushButton*>(QStringLiteral("okTaille"))->click();
    });
    attendre(s->_saisirTaille(0));
    EXPECT_DOUBLE_EQ(s->elems()[0].taille, c.attendu) << c.saisie;
  }
  // The chip is looked up again, so that the check doesn't rely on the panel keeping the old
  // button. 0.3 × 842 = 252.6 is shown as 253.
  EXPECT_EQ(s->findChild<QPushButton*>(QStringLiteral("chipTaille"))->text(), QStringLiteral("253 pt"));

  s->findChild<QToolButton*>(QStringLiteral("styleGras"))->click();
  EXPECT_TRUE(s->elems()[0].gras);
  s->findChild<QAbstractButton*>(QStringLiteral("pastilleFFC62828"))->click();
  EXPECT_EQ(s->elems()[0].couleur, 0xFFC62828u);
  auto* texte = s->findChild<QPlainTextEdit*>(QStringLiteral("texteMention"));
  texte->setPlainText(QStringLiteral("Lu et\napprouvé"));
  EXPECT_EQ(s->elems()[0].texte, QStringLiteral("Lu et\napprouvé"));

  // With a mention selected, a font goes to this one only, or to every mention.
  s->_ajouterMention();
  // Choosing a font here opens two dialogs, the font list and then the scope. The second answer is
  // armed inside the first: armed together, both would fire on the font list.
  auto choisir = [&](const QString& police, const char* portee) {
    repondre(s, [this, s, police, portee](QDialog* d) {
      d->findChild<QPushButton*>(QStringLiteral("police_") + police)->click();
      repondre(s,
               [portee](QDialog* d2) { d2->findChild<QPushButton*>(QString::fromLatin1(portee))->click(); });
    });
    attendre(s->_choisirPolice());
  };
  choisir(QStringLiteral("Lora"), "appliquerElement");
  EXPECT_EQ(s->elems()[1].police, QStringLiteral("Lora"));
  EXPECT_EQ(s->police(), QStringLiteral("Arial (Arimo)"));
  choisir(QStringLiteral("Oswald"), "appliquerToutes");
  EXPECT_EQ(s->police(), QStringLiteral("Oswald"));
  // Applying to every mention clears the mention's own font, so it follows the document's default
  // again.
  EXPECT_FALSE(s->elems()[1].police);

  // With a mask selected only the default changes.
  s->elems()[0].police = QStringLiteral("Lato");
  s->_ajouterMasque();
  // One answer is enough, because no scope is asked for when a mask is selected.
  repondre(s, [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("police_Ubuntu"))->click(); });
  attendre(s->_choisirPolice());
  EXPECT_EQ(s->police(), QStringLiteral("Ubuntu"));
  EXPECT_EQ(s->elems()[0].police, QStringLiteral("Lato"));
}

TEST_F(Calliva, GlisserDeplaceEtRedimensionneDansLaPage) {
  auto* s = ouvrir();
  importerPdf(s, pdfSource(QStringLiteral("p.pdf"), {{595, 842}}));
  s->_ajouterMasque();
  epuiserEvenements();
  CallivaPageCanvas* vue = s->pageEdition();
  const QSizeF page = vue->taillePage();
  // Press on the mask, drag by a tenth of the page.
  QPoint depart = vue->versEcran({0.2, 0.33}).toPoint();
  // A new mask covers x from 0.1 to 0.5 and y from 0.3 to 0.36, so the point (0.2, 0.33) is inside
  // it and away from the corner that resizes.
  QTest::mousePress(vue, Qt::LeftButton, {}, depart);
  QTest::mouseMove(vue, depart + QPoint(qRound(page.width() / 10), qRound(page.height() / 10)));
  QTest::mouseRelease(vue, Qt::LeftButton, {},
                      depart + QPoint(qRound(page.width() / 10), qRound(page.height() / 10)));
  // A tenth of the page takes 0.1 to 0.2 and 0.3 to 0.4; the tolerance absorbs the rounding to
  // whole pixels.
  EXPECT_NEAR(s->elems()[0].x, 0.2, 0.01);
  EXPECT_NEAR(s->elems()[0].y, 0.4, 0.01);
  // The corner disc resizes.
  depart = vue->versEcran({0.2 + 0.4, 0.4 + 0.06}).toPoint() - QPoint(2, 2);
  // The corner is at (0.6, 0.46), and the press lands two pixels inside it. The drag then gives
  // 0.4 - 0.2 = 0.2 for the width and 0.06 + 0.1 = 0.16 for the height.
  QTest::mousePress(vue, Qt::LeftButton, {}, depart);
  QTest::mouseMove(vue, depart + QPoint(qRound(-page.width() / 5), qRound(page.height() / 10)));
  // The release is sent at the starting point, yet the size holds: it is set by the moves and not
  // by the release.
  QTest::mouseRelease(vue, Qt::LeftButton, {}, depart);
  EXPECT_NEAR(s->elems()[0].largeur, 0.2, 0.01);
  EXPECT_NEAR(s->elems()[0].hauteur, 0.16, 0.01);
  EXPECT_NEAR(s->elems()[0].x, 0.2, 0.01);

  vue->_zoom(1.25);
  EXPECT_DOUBLE_EQ(vue->zoom(), 1.25);
  // The button multiplies by 0.8, which undoes 1.25 exactly.
  s->findChild<QToolButton*>(QStringLiteral("zoomMoins"))->click();
  EXPECT_DOUBLE_EQ(vue->zoom(), 1.0);

  // Two panes from 900 pixels, the switch below.
  for (int largeur : {900, 899}) {
    nav.resize(largeur, 800);
    epuiserEvenements();
    // The threshold is compared with the width of this body, so the test first makes sure that it
    // fills the window to the pixel.
    ASSERT_EQ(s->findChild<QWidget*>(QStringLiteral("corpsCalliva"))->width(), largeur);
    const bool deux = largeur >= 900;
    EXPECT_EQ(s->findChild<QWidget*>(QStringLiteral("basculeApercu"))->isVisible(), !deux);
    EXPECT_EQ(s->pageApercu()->isVisible(), deux);
  }
  s->findChild<QPushButton*>(QStringLiteral("segmentApercu"))->click();
  EXPECT_TRUE(s->apercu());
  EXPECT_TRUE(s->pageApercu()->isVisible());
  EXPECT_FALSE(s->pageEdition()->isVisible());
  // Adding an element leaves the preview for the editing view.
  s->_ajouterMention();
  EXPECT_FALSE(s->apercu());
}

TEST_F(Calliva, SignatureDessineeImporteeEtZone) {
  auto* s = ouvrir();
  importerPdf(s, pdfSource(QStringLiteral("p.pdf"), {{595, 842}}));

  repondre(s, [](QDialog* d) {
    // The base type is all the signal gives; the cast holds because this answer is armed for the
    // signature pad alone.
    auto* pad = static_cast<CallivaSignaturePad*>(d);
    EXPECT_FALSE(pad->valider()->isEnabled());
    QTest::mousePress(pad->zone(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(pad->zone(), QPoint(200, 120));
    QTest::mouseRelease(pad->zone(), Qt::LeftButton, {}, QPoint(200, 120));
    EXPECT_TRUE(pad->valider()->isEnabled());
    pad->effacer()->click();
    EXPECT_FALSE(pad->valider()->isEnabled());
    // This stroke is never released: an unfinished stroke must still count when the drawing is
    // accepted.
    QTest::mousePress(pad->zone(), Qt::LeftButton, {}, QPoint(30, 150));
    QTest::mouseMove(pad->zone(), QPoint(300, 40));
    pad->valider()->click();
  });
  attendre(s->_dessinerSignature());
  ASSERT_EQ(s->elems().size(), 1);
  // Refers to an entry of the screen's list, so it must not be used after the next signature is
  // added.
  const Elem& dessinee = s->elems()[0];
  EXPECT_EQ(std::tuple(dessinee.type, dessinee.x, dessinee.y, dessinee.largeur),
            std::tuple(QStringLiteral("sign"), 0.55, 0.72, 0.3));
  QImage trait;
  ASSERT_TRUE(trait.loadFromData(dessinee.image, "PNG"));
  EXPECT_EQ(trait.size(), QSize(358 * 3, 198 * 3));
  EXPECT_EQ(qAlpha(trait.pixel(2, 2)), 0);
  // A drawn signature keeps no raw file, unlike an imported one.
  EXPECT_TRUE(dessinee.brut.isNull());

  // A signature photographed on paper: the paper goes, the ink stays; the switch gives the file back.
  prochaineImage = dossier() + QStringLiteral("/signature.jpg");
  ecrireFichierCalliva(prochaineImage, encoderCalliva(signatureEssai(), "JPEG", 90));
  attendre(s->_importerSignature());
  ASSERT_EQ(s->elems().size(), 2);
  EXPECT_EQ(s->selection(), 1);
  EXPECT_TRUE(s->elems()[1].sansFond);
  EXPECT_EQ(s->elems()[1].brut, lireFichierCalliva(prochaineImage));
  QImage sansFond;
  sansFond.loadFromData(s->elems()[1].image);
  EXPECT_EQ(qAlpha(sansFond.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(sansFond.pixel(150, 60)), 255);  // the ellipse's ink
  attendre(s->_basculerFond(1));
  EXPECT_FALSE(s->elems()[1].sansFond);
  EXPECT_EQ(s->elems()[1].image, s->elems()[1].brut);
  // Changing the threshold alone reworks nothing; the picture follows at the next toggle.
  s->elems()[1].seuil = 120;
  attendre(s->_basculerFond(1));
  EXPECT_TRUE(s->elems()[1].sansFond);
  EXPECT_EQ(s->elems()[1].image, *traiterSignature(s->elems()[1].brut, 120, 1.0));
  s->elems()[1].seuil = 250;
  attendre(s->_retraiterSignature(1));
  // The rework starts from the raw file and not from the current picture: pixels made transparent
  // at 120 couldn't come back at 250 otherwise.
  EXPECT_EQ(s->elems()[1].image, *traiterSignature(s->elems()[1].brut, 250, 1.0));
  EXPECT_FALSE(s->occupe());

  // Zone: no drag gives nothing; a drag gives a copy of the page's pixels.
  repondre(s, [](QDialog* d) { static_cast<CallivaZoneSelector*>(d)->_valider(); });
  attendre(s->_dupliquerZone());
  EXPECT_EQ(s->elems().size(), 2);
  repondre(s, [](QDialog* d) {
    auto* z = static_cast<CallivaZoneSelector*>(d);
    const QSize t = z->zone()->size();
    // Dragged from the lower right to the upper left, from 90 % to 5 % of the width, so the zone
    // must be put the right way round.
    QTest::mousePress(z->zone(), Qt::LeftButton, {}, QPoint(t.width() * 9 / 10, t.height() / 2));
    QTest::mouseMove(z->zone(), QPoint(t.width() / 20, t.height() / 20));
    QTest::mouseRelease(z->zone(), Qt::LeftButton, {}, QPoint(t.width() / 20, t.height() / 20));
    z->_valider();
  });
  attendre(s->_dupliquerZone());
  ASSERT_EQ(s->elems().size(), 3);
  // The zone is 0.85 of the page wide. The element is held at 0.8, while the copied picture keeps
  // the full 0.85 × 1555 pixels.
  EXPECT_DOUBLE_EQ(s->elems()[2].largeur, 0.8);
  EXPECT_EQ(std::pair(s->elems()[2].x, s->elems()[2].y), std::pair(0.2, 0.2));
  QImage copie;
  copie.loadFromData(s->elems()[2].image);
  EXPECT_NEAR(copie.width(), 1555 * 0.85, 1555 * 0.01);
  EXPECT_FALSE(s->occupe());

  s->_nouveauDocument();
  // No answer is armed: without a document the method gives its notice and returns with no dialog.
  attendre(s->_dessinerSignature());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Importez d'abord un document."));
}

TEST_F(Calliva, Captures) {
  // Only useful for looking at the screens, so it is skipped unless a folder for the pictures is
  // named.
  if (!qEnvironmentVariableIsSet("MERUVA_CAPTURES")) GTEST_SKIP();
  const QString pdf = pdfSource(QStringLiteral("contrat.pdf"), {{595, 842}, {595, 842}});
  prochaineImage = dossier() + QStringLiteral("/signature.jpg");
  ecrireFichierCalliva(prochaineImage, encoderCalliva(signatureEssai(), "JPEG", 90));
  for (bool sombre : {false, true}) {
    // Applied before the screen is pushed, so that its widgets are built under this theme.
    theme::appliquer(sombre);
    nav.resize(1200, 800);
    auto* s = qobject_cast<CallivaScreen*>(nav.push(QStringLiteral("CallivaScreen")));
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("calliva_preparation"));
    ASSERT_TRUE(attendreQue([s] { return s->pret(); }, 90000));
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("calliva_accueil"));
    importerPdf(s, pdf);
    s->_ajouterMasque();
    s->_ajouterMention();
    s->_changerTexte(1, QStringLiteral("Bon pour accord\nKinshasa, le 17/12/2026"));
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("calliva_deux_volets_mention"));
    // Index 0 is the mask, which was added before the mention.
    s->_selectionner(0);
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("calliva_masque"));
    attendre(s->_importerSignature());
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("calliva_signature"));
    // Below 900 pixels the two panes give way to the switch.
    nav.resize(860, 760);
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("calliva_bascule"));
    nav.resize(1200, 800);
    epuiserEvenements();
    // Arms the next dialog: prepares it if asked, lets it draw, saves its picture and rejects it,
    // so the document stays as it was for the next capture.
    auto capturerDialogue = [this, s](const QString& nom, std::function<void(QDialog*)> avant) {
      repondre(s, [nom, avant](QDialog* d) {
        if (avant) avant(d);
        epuiserEvenements();
        capturerDocuments(*d, nom);
        d->reject();
      });
    };
    capturerDialogue(QStringLiteral("calliva_pad"), [](QDialog* d) {
      auto* pad = static_cast<CallivaSignaturePad*>(d);
      // The stroke isn't released, so the picture shows the pad in the middle of a drawing.
      QTest::mousePress(pad->zone(), Qt::LeftButton, {}, QPoint(30, 150));
      QTest::mouseMove(pad->zone(), QPoint(120, 60));
      QTest::mouseMove(pad->zone(), QPoint(220, 140));
      QTest::mouseMove(pad->zone(), QPoint(320, 50));
    });
    attendre(s->_dessinerSignature());
    capturerDialogue(QStringLiteral("calliva_zone"), [](QDialog* d) {
      auto* z = static_cast<CallivaZoneSelector*>(d);
      QTest::mousePress(z->zone(), Qt::LeftButton, {}, QPoint(20, 20));
      QTest::mouseMove(z->zone(), QPoint(200, 90));
    });
    attendre(s->_dupliquerZone());
    capturerDialogue(QStringLiteral("calliva_polices"), {});
    attendre(s->_choisirPolice());
    // The mention has to be selected for the scope dialog to follow the font list.
    s->_selectionner(1);
    repondre(s, [this, s](QDialog* d) {
      d->findChild<QPushButton*>(QStringLiteral("police_Lora"))->click();
      repondre(s, [](QDialog* d2) {
        epuiserEvenements();
        capturerDocuments(*d2, QStringLiteral("calliva_appliquer_police"));
        d2->reject();
      });
    });
    attendre(s->_choisirPolice());
    capturerDialogue(QStringLiteral("calliva_taille"), {});
    attendre(s->_saisirTaille(1));
    capturerDialogue(QStringLiteral("calliva_export"), {});
    // Rejecting the sheet doesn't undo the export, so the second round finds contrat_calliva.pdf
    // taken and its import picks the next free name.
    attendre(s->_exporter());
    nav.back();
    libererPages();
  }
}

}  // namespace
