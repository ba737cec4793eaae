/*
 * These tests drive the PDF viewer as a user would: a fixture shows a navigator, a page is pushed
 * by name with a file path, and the tests then click its buttons and press keys. Loading and
 * rendering finish later than the call that starts them, so the tests wait on the viewer's state,
 * or on the surface, before checking anything that depends on them. Printing and sharing are
 * caught by test doubles, so their content can be compared with the file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/lire_pdf.h"
#include "documents/pages_documents.h"
#include "documents/surface_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "outils_documents.h"
#include "support/partages_essai.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {

class LirePdf : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    enregistrerPagesDocuments();
    nav.resize(900, 640);
    // A base page lies under the viewer: opening gives depth 2, and leaving the viewer must bring
    // it back to 1.
    nav.push(new QWidget);
    nav.show();
  }
  // Tests replace the share action and switch the theme through free functions, outside the
  // fixture, so both are put back here for the next test.
  void TearDown() override {
    partage::setAction({});
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  // Returns once loading has ended, in success or in error, so callers check which one they got.
  // The wait uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  LirePDF* ouvrir(const QString& chemin) {
    auto* l =
        qobject_cast<LirePDF*>(nav.push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}}));
    EXPECT_TRUE(attendreQue([&] { return l->etat() != LirePDF::Etat::chargement; }));
    return l;
  }
  // Searches all descendants by object name and type. The default type suits the tool buttons; a
  // label or push button needs its own type given, or the result is null.
  template <typename T = QToolButton>
  T* w(LirePDF* l, const char* nom) {
    return l->findChild<T*>(QString::fromLatin1(nom));
  }
  QString fichier(const char* nom) const { return QDir(dossier()).filePath(QString::fromLatin1(nom)); }
  Navigateur nav;
};

TEST_F(LirePdf, TitreDernierSegmentDuChemin) {
  const struct {
    const char* chemin;
    const char* nom;
  } cas[] = {{"C:\\Users\\Kasongo\\Documents\\Quovane\\rapport_ventes.pdf", "rapport_ventes.pdf"},
             {"/home/kasongo/Quovane/stock.pdf", "stock.pdf"},
             {"D:/mixte\\sous/fiche.pdf", "fiche.pdf"},
             {"seul.pdf", "seul.pdf"}};
  // Both separators count, even mixed in one path: "D:/mixte\\sous/fiche.pdf" is cut after the
  // last slash, and a name without a separator comes back whole.
  for (const auto& c : cas)
    EXPECT_EQ(LirePDF::nomFichier(QString::fromUtf8(c.chemin)), QString::fromUtf8(c.nom));
}

// Escape leaves the viewer wherever it sits: a page of the navigator, or a window of its own.
TEST_F(LirePdf, EchapFermeLeLecteur) {
  const QString chemin = ecrirePdfEssai(fichier("echap.pdf"), 1);
  auto* l = ouvrir(chemin);
  ASSERT_EQ(nav.profondeur(), 2);
  // The key goes where the keyboard focus is, as a real key does: somewhere in the viewer.
  epuiserEvenements();
  QWidget* focusPage = QApplication::focusWidget();
  ASSERT_TRUE(focusPage && l->isAncestorOf(focusPage));
  QTest::keyClick(focusPage, Qt::Key_Escape);
  EXPECT_EQ(nav.profondeur(), 1);

  auto* fenetre = new QDialog(&nav);
  fenetre->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog deletes itself on close, so a plain pointer could dangle; QPointer turns null
  // instead.
  QPointer<QDialog> garde(fenetre);
  auto* dedans = new LirePDF(chemin, fenetre);
  (new QVBoxLayout(fenetre))->addWidget(dedans);
  fenetre->resize(700, 500);
  // open() returns at once, where exec() would block the test in its own event loop.
  fenetre->open();
  ASSERT_TRUE(attendreQue([&] { return dedans->etat() != LirePDF::Etat::chargement; }));
  epuiserEvenements();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && dedans->isAncestorOf(focus));
  QTest::keyClick(focus, Qt::Key_Escape);
  epuiserEvenements();
  // Ordinary event processing can leave deferred deletions pending, so they are delivered
  // explicitly before the check, which accepts a dialog either destroyed or hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(garde.isNull() || !garde->isVisible());
  // Escape in the separate window must not also pop a page of the navigator behind it.
  EXPECT_EQ(nav.profondeur(), 1);
}

TEST_F(LirePdf, UnePageBoutonsInactifsEtZoomParPas) {
  auto* l = ouvrir(ecrirePdfEssai(fichier("une.pdf"), 1));
  ASSERT_EQ(l->etat(), LirePDF::Etat::charge);
  EXPECT_EQ(w<QLabel>(l, "titrePdf")->property("texteComplet").toString(), QStringLiteral("une.pdf"));
  EXPECT_EQ(w<QLabel>(l, "compteurPdf")->text(), QStringLiteral("1/1"));
  EXPECT_EQ(w<QLabel>(l, "numeroPage")->text(), QStringLiteral("Page 1 / 1"));
  for (const char* b : {"premierePage", "pagePrecedente", "pageSuivante", "dernierePage"})
    EXPECT_FALSE(w(l, b)->isEnabled()) << b;
  auto* surface = w<SurfacePdf>(l, "surfacePdf");
  ASSERT_TRUE(attendreQue([&] { return surface->pageRendue(); }));

  EXPECT_FALSE(w(l, "zoomArriere")->isEnabled());
  EXPECT_FALSE(surface->deplacable());
  w(l, "zoomArriere")->click();  // stays at 1.0
  EXPECT_EQ(l->echelle(), 1.0);
  // Eight clicks from 1.0 must reach the upper limit of 5.0, as steps of 0.5 do: 1.0 + 8 × 0.5.
  for (int i = 0; i < 8; ++i) w(l, "zoomAvant")->click();
  EXPECT_EQ(l->echelle(), 5.0);
  EXPECT_EQ(w<QLabel>(l, "pourcentageZoom")->text(), QStringLiteral("500%"));
  EXPECT_FALSE(w(l, "zoomAvant")->isEnabled());
  EXPECT_TRUE(surface->deplacable());
  // The enlarged page is five times the fitted one.
  const QSize grand = surface->taillePage();
  w(l, "reinitialiserZoom")->click();
  EXPECT_EQ(w<QLabel>(l, "pourcentageZoom")->text(), QStringLiteral("100%"));
  // Sizes are whole pixels, hence the tolerance: a fitted width of 432.6 rounds to 433 and its
  // enlargement to 2163, a ratio of about 4.995.
  EXPECT_NEAR(grand.width() / double(surface->taillePage().width()), 5.0, 0.05);
}

TEST_F(LirePdf, PagesSuivantesEtCaptures) {
  const QString chemin = ecrirePdfEssai(fichier("rapportCategorie_mars.pdf"), 3);
  // Each theme gets a new viewer, walked through pages 1, 2, 3, 2, 1, then popped so that the next
  // pass starts from the base page.
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* l = ouvrir(chemin);
    auto* surface = w<SurfacePdf>(l, "surfacePdf");
    ASSERT_TRUE(attendreQue([&] { return surface->pageRendue(); }));
    EXPECT_FALSE(w(l, "premierePage")->isEnabled());
    w(l, "pageSuivante")->click();
    EXPECT_EQ(l->pageCourante(), 2);
    EXPECT_EQ(w<QLabel>(l, "compteurPdf")->text(), QStringLiteral("2/3"));
    // Turning the page needs a new render; without this wait the capture could be taken before
    // page 2 is drawn.
    ASSERT_TRUE(attendreQue([&] { return surface->pageRendue(); }));
    capturerDocuments(nav, QStringLiteral("lire_pdf"));
    w(l, "dernierePage")->click();
    EXPECT_EQ(w<QLabel>(l, "numeroPage")->text(), QStringLiteral("Page 3 / 3"));
    EXPECT_FALSE(w(l, "pageSuivante")->isEnabled());
    // The keyboard turns pages as the sideways swipe does.
    QTest::keyClick(surface, Qt::Key_Left);
    EXPECT_EQ(l->pageCourante(), 2);
    w(l, "premierePage")->click();
    EXPECT_EQ(l->pageCourante(), 1);
    nav.back();
    libererPages();
  }
}

TEST_F(LirePdf, FichierAbsentPuisReessayerGardeLeZoom) {
  const QString chemin = fichier("plus_tard.pdf");
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* l = ouvrir(chemin);
    ASSERT_EQ(l->etat(), LirePDF::Etat::erreur);
    EXPECT_EQ(w<QLabel>(l, "detailErreurPdf")->text(), QStringLiteral("Exception: Fichier introuvable"));
    EXPECT_FALSE(w(l, "partagerPdf")->isEnabled());
    EXPECT_FALSE(w(l, "imprimerPdf")->isEnabled());
    // isVisibleTo tells whether the widget would show if the viewer were shown, so the answer does
    // not depend on the window being on screen.
    EXPECT_FALSE(w<QLabel>(l, "compteurPdf")->isVisibleTo(l));
    EXPECT_FALSE(w(l, "zoomAvant")->isVisibleTo(l));
    EXPECT_FALSE(w<QWidget>(l, "piedPdf")->isVisibleTo(l));
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("lire_pdf_erreur"));
    // The file is created only in the last pass; written in the light one, it would exist when the
    // dark pass opens it and the expected error would not occur.
    if (sombre) {
      // The zoom buttons are hidden in the error state, so the methods are called directly. The
      // resulting 200% must survive the reload.
      l->zoomAvant();
      l->zoomAvant();
      ecrirePdfEssai(chemin, 2);
      w<QPushButton>(l, "reessayerPdf")->click();
      // Waits for success itself: the state is an error before the click, so waiting only for
      // loading to end could pass at once.
      ASSERT_TRUE(attendreQue([&] { return l->etat() == LirePDF::Etat::charge; }));
      EXPECT_EQ(l->nombrePages(), 2);
      EXPECT_EQ(w<QLabel>(l, "pourcentageZoom")->text(), QStringLiteral("200%"));
      EXPECT_TRUE(w(l, "partagerPdf")->isEnabled());
    }
    nav.back();
    libererPages();
  }
}

// Opened with no path at all, as a page without its argument.
TEST_F(LirePdf, SansCheminDitFichierIntrouvable) {
  auto* l = qobject_cast<LirePDF*>(nav.push(QStringLiteral("LirePDF")));
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(attendreQue([&] { return l->etat() != LirePDF::Etat::chargement; }));
  EXPECT_EQ(l->etat(), LirePDF::Etat::erreur);
  EXPECT_EQ(l->texteErreur(), QStringLiteral("Exception: Fichier introuvable"));
  nav.back();
  libererPages();
}

TEST_F(LirePdf, FichierIllisibleDonneLeTexteDuComposant) {
  QFile f(fichier("faux.pdf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<html>pas un pdf</html>");
  // Closing flushes the bytes to disk before the viewer reads them.
  f.close();
  auto* l = ouvrir(f.fileName());
  ASSERT_EQ(l->etat(), LirePDF::Etat::erreur);
  EXPECT_EQ(l->texteErreur(), QStringLiteral("Format de fichier non valide"));
}

TEST_F(LirePdf, ImprimerDonneLesOctetsDuFichierEtPartager) {
  auto spool = SpoolImpression::installer();
  const QString chemin = ecrirePdfEssai(fichier("facture.pdf"), 2, QPageSize(QPageSize::A5));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Reference bytes for both print routes: the file must arrive unchanged, not rendered again.
  const QByteArray octets = f.readAll();
  QList<Partage> partages;
  garderPartages(partages);
  auto* l = ouvrir(chemin);
  // No document printer: the system dialog gets the file.
  w(l, "imprimerPdf")->click();
  ASSERT_TRUE(attendreQue([&] { return spool->dialogues.size() == 1; }));
  EXPECT_EQ(spool->dialogues[0].pdf, octets);
  EXPECT_EQ(spool->dialogues[0].nomTache, QStringLiteral("Document"));
  // The chosen one gets the same bytes, whatever its page format.
  ImprimantesChoisies::choisirDocument(QStringLiteral("Bureau A3 couleur"));
  // The same viewer is still open, so the newly chosen printer must be taken into account at the
  // time of printing.
  w(l, "imprimerPdf")->click();
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
  const QFileInfoList pdfs = QDir(spool->dossier()).entryInfoList({QStringLiteral("*.pdf")});
  ASSERT_EQ(pdfs.size(), 1);
  QFile recu(pdfs[0].absoluteFilePath());
  ASSERT_TRUE(recu.open(QIODevice::ReadOnly));
  EXPECT_EQ(recu.readAll(), octets);

  w(l, "partagerPdf")->click();
  // Checked without waiting: the share action has to run within the click.
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0].fichier, chemin);
  EXPECT_EQ(partages[0].texte, QStringLiteral("Partager le document PDF"));
  // An action returning false stands for a failed share, which must reach the user as a message;
  // only its prefix is compared.
  partage::setAction([](const Partage&) { return false; });
  w(l, "partagerPdf")->click();
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Erreur lors du partage : ")));
}

}  // namespace
