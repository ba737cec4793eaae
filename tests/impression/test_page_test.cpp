/*
 * Covers the printer test page from its text clean-up to the verdict given by the person at the
 * screen. Pure functions are compared with tables, and the page itself is rendered and its ruler
 * counted pixel by pixel. The screen tests start a coroutine that opens a dialog, let
 * dialogueOuvert() find that dialog by object name, press a button in it, then wait for a flag
 * that the coroutine sets as it ends. Printing goes to an installed test spool instead of a real
 * queue.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include "aide_pdf.h"
#include "impression/bandeau_imprimantes.h"
#include "impression/page_test_pdf.h"
#include "impression/test_document.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"

namespace pageTestTest {
namespace {
// Runs attendreQue() until a visible top-level widget bears the name. The result is null if none
// turns up in time, so callers assert it before use; the dialog is not theirs to delete.
QDialog* dialogueOuvert(const QString& nom) {
  QDialog* trouve = nullptr;
  attendreQue([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (w->objectName() == nom && w->isVisible()) trouve = qobject_cast<QDialog*>(w);
    return trouve != nullptr;
  });
  return trouve;
}

TEST(Latin1Pdf, TableDesRemplacements) {
  // Typographic signs become plain ones, sometimes longer, as € turns into EUR. A character with
  // neither a replacement nor a place in Latin-1 is dropped while the spaces around it stay, hence
  // the double space in "Imprimante  ok". Accented letters up to ÿ pass unchanged.
  const std::pair<QString, QString> cas[] = {
      {"", ""},
      {"Caisse d’en bas — 2€", "Caisse d'en bas - 2EUR"},
      {"\u2013\u2012\u2212\u2022", "----"},
      {"attendre\u2026", "attendre..."},
      {"\u2018a\u2019 \u201Ab\u2032", "'a' 'b'"},
      {"\u201Cx\u201D \u201Ey\u2033", "\"x\" \"y\""},
      {"1\u202F000\u2009\u2007F", "1 000  F"},
      {"a\u2192b\u2190c", "a->b<-c"},
      {"\u2713\u2714\u2717", "vvx"},
      {"Imprimante 打印机 ok", "Imprimante  ok"},
      {"Bureau 🖨 2", "Bureau  2"},
      {"Réception à l'étage ÿ", "Réception à l'étage ÿ"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(latin1Pdf(entree), attendu) << entree.toStdString();
}

TEST(PageTestPdf, GraduationsDesTroisFormats) {
  struct Cas {
    FormatPage::Valeur format;
    double longueur;
    size_t traits;
    QList<double> longs;
  };
  // A tick every 10 mm from 0, the end included when the length is a multiple of 10: 190 mm gives
  // 20 ticks, the last at 190, while 128 mm gives 13, the last at 120.
  const Cas cas[] = {{FormatPage::a4, 190, 20, {0, 50, 100, 150}},
                     {FormatPage::a5, 128, 13, {0, 50, 100}},
                     {FormatPage::a3, 277, 28, {0, 50, 100, 150, 200, 250}}};
  for (const auto& c : cas) {
    const FormatPage f{c.format};
    // The ruler leaves 1 cm free on either side of the page.
    EXPECT_EQ(f.largeurMm() - 20, c.longueur);
    const auto g = PageTestPdf::graduations(f.largeurMm() - 20);
    ASSERT_EQ(g.size(), c.traits) << f.nom().toStdString();
    QList<double> longs;
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_EQ(g[i].positionMm, 10.0 * double(i));
      // Every fifth tick, at multiples of 50 mm, is 4 mm long; the others are 2.5 mm.
      if (g[i].longueurMm == 4)
        longs << g[i].positionMm;
      else
        EXPECT_EQ(g[i].longueurMm, 2.5);
    }
    EXPECT_EQ(longs, c.longs);
  }
}

TEST(PageTestPdf, PiedDePage) {
  // The separator appears only between two parts that are both present, and the em dash of the
  // printer name is replaced as in latin1Pdf().
  EXPECT_EQ(PageTestPdf::piedGauche("Bureau — 2e", "HP Universal"), "Bureau - 2e - pilote : HP Universal");
  EXPECT_EQ(PageTestPdf::piedGauche("Bureau", ""), "Bureau");
  EXPECT_EQ(PageTestPdf::piedGauche("", ""), "");
  EXPECT_EQ(PageTestPdf::piedGauche("", "pcl6"), "pilote : pcl6");
}

// Dark runs along one row of an image, between two x positions.
int traitsSurLaLigne(const QImage& im, int y, int x0, int x1) {
  int n = 0;
  bool dans = false;
  for (int x = x0; x < x1; ++x) {
    const bool noir = qGray(im.pixel(x, y)) < 128;
    if (noir && !dans) ++n;
    dans = noir;
  }
  return n;
}

TEST(PageTestPdf, PagesRendues) {
  struct Cas {
    FormatPage::Valeur format;
    QSizeF taille;  // points, as Qt writes them
    int traits;
    int longs;
    int regleMm;
  };
  const Cas cas[] = {{FormatPage::a4, {595, 842}, 20, 4, 190},
                     {FormatPage::a5, {420, 595}, 13, 3, 128},
                     {FormatPage::a3, {842, 1191}, 28, 6, 277}};
  for (const auto& c : cas) {
    const FormatPage f{c.format};
    SCOPED_TRACE(f.nom().toStdString());
    // The curly apostrophe and the em dash are there to be found again further down as their plain
    // forms.
    const QByteArray pdf = PageTestPdf::construire(f, "Bureau d’accueil — 2e", "Microsoft PCL6 Class Driver");
    ASSERT_EQ(nombrePagesPdf(pdf), 1);
    const auto tailles = taillesPagesPdf(pdf);
    EXPECT_NEAR(tailles[0].width(), c.taille.width(), 1);
    EXPECT_NEAR(tailles[0].height(), c.taille.height(), 1);

    const double dpi = 200;
    // About 7.87 pixels per millimetre.
    const double pxMm = dpi / 25.4;
    const QImage page = rendrePagesPdf(pdf, dpi).front();
    capturer(page, QStringLiteral("page_test_") + f.nom());
    // Ticks hang 2.5 or 4 mm from the top edge at 1 cm; the frame's sides at 1 cm from the edges.
    const int xDebut = int(9.5 * pxMm), xFin = int((f.largeurMm() - 9.5) * pxMm);
    // On A4 the last tick, at 190 mm, falls on the frame's right side and the two count as one
    // line: 20. On A5 the ticks stop at 120 of 128 mm, so the side is counted apart: 13 + 1. The
    // left side always coincides with tick 0.
    const int cadre = (c.regleMm % 10 == 0) ? 0 : 1;  // the right side of the frame between two ticks
    // 12 mm down is 2 mm below the ruler's edge, where short and long ticks are both crossed.
    EXPECT_EQ(traitsSurLaLigne(page, int(12 * pxMm), xDebut, xFin), c.traits + cadre);
    // 3.3 mm below the edge the 2.5 mm ticks have ended. On A4 that leaves 4 long ticks and the
    // frame's right side, 5 lines.
    EXPECT_EQ(traitsSurLaLigne(page, int(13.3 * pxMm), xDebut, xFin), c.longs + 1);  // and the right side

    const QStringList codes = lireCodes(page);
    EXPECT_TRUE(codes.contains(PageTestPdf::kCode)) << codes.join(",").toStdString();

    if (pdftotextDisponible()) {
      const QString texte = texteDuPdf(pdf).simplified();
      EXPECT_TRUE(texte.contains(QStringLiteral("la règle doit mesurer %1 mm").arg(c.regleMm)))
          << texte.toStdString();
      EXPECT_TRUE(texte.contains(QStringLiteral("Page de test %1 (%2 x %3 mm) - MERUVA Printer Services")
                                     .arg(f.nom())
                                     .arg(qRound(f.largeurMm()))
                                     .arg(qRound(f.hauteurMm()))));
      EXPECT_TRUE(texte.contains("Bureau d'accueil - 2e - pilote : Microsoft PCL6 Class Driver"));
      EXPECT_TRUE(texte.contains("Imprimante prête - "));
    }
  }
}

TEST(TestDocument, FormatsProposesEtDiagnostics) {
  auto noms = [](const std::vector<FormatPage>& fs) {
    QStringList r;
    for (const auto& f : fs) r << f.nom();
    return r;
  };
  EXPECT_EQ(noms(TestDocument::formatsProposes()), (QStringList{"A4", "A5", "A3"}));
  // The printer's list acts as a filter and does not set the order. When it has none of the three
  // known formats, all three are offered.
  EXPECT_EQ(noms(TestDocument::formatsProposes({"A3", "A4"})), (QStringList{"A4", "A3"}));
  EXPECT_EQ(noms(TestDocument::formatsProposes({"Letter"})), (QStringList{"A4", "A5", "A3"}));

  struct Cas {
    const char* reponse;
    bool universel;
    const char* debut;
    bool erreur;
  };
  // The last flag of diagnostic() separates the two "faux" answers: with the universal driver the
  // driver is blamed, otherwise the paper and margins.
  const Cas cas[] = {
      {"ok", false, "Parfait : Bureau est prête pour les documents.", false},
      {"faux", true, "Le pilote universel de Windows ne convient pas à ce modèle", true},
      {"faux", false,
       "Page décalée ou coupée : vérifiez le format du papier chargé (A5) et les réglages de marges de "
       "l'imprimante, puis relancez le test.",
       true},
      {"rien", false, "Vérifiez que l'imprimante est allumée", true},
  };
  for (const auto& c : cas) {
    const auto d = TestDocument::diagnostic(c.reponse, {FormatPage::a5}, "Bureau", c.universel);
    EXPECT_TRUE(d.texte.startsWith(QString::fromUtf8(c.debut))) << d.texte.toStdString();
    EXPECT_EQ(d.erreur, c.erreur);
  }
}

class TestDocumentEcran : public TestDonnees {};

TEST_F(TestDocumentEcran, ImpressionEtConclusion) {
  auto spool = SpoolImpression::installer();
  spool->refusent.insert("Refuse");
  spool->echouent.insert("Casse");
  // An empty string means success; any other result is the message to show.
  EXPECT_EQ(attendre(TestDocument::windows("Bureau", {FormatPage::a3}, "pcl6")), "");
  ASSERT_EQ(spool->travaux().size(), 1u);
  const QJsonObject note = spool->travaux()[0];
  EXPECT_EQ(note["imprimante"].toString(), "Bureau");
  EXPECT_EQ(note["tache"].toString(), "BrivexPrinter - page de test A3");
  // 841.89 points are the 297 mm of A3's short side, and 56.69 points are a margin of 20 mm.
  const FormatPdf tache = TestDocument::formatTache({FormatPage::a3});
  EXPECT_NEAR(tache.largeur, 841.89, 0.01);
  EXPECT_NEAR(tache.margeGauche, 56.69, 0.01);
  EXPECT_EQ(attendre(TestDocument::windows("Refuse", {FormatPage::a4})),
            "Windows n'a pas accepté le document pour Refuse.");
  EXPECT_FALSE(attendre(TestDocument::windows("Casse", {FormatPage::a4})).isEmpty());

  QWidget ecran;
  // Owned by ecran as its child, so it needs no delete.
  auto* bandeau = new BandeauImprimantes(&ecran);
  ecran.resize(600, 400);
  ecran.show();
  // Given an error, conclure() shows it in the banner and finishes without asking anything, so it
  // can be awaited directly with nobody to answer a dialog.
  attendre(TestDocument::conclure(&ecran, "Windows n'a pas accepté le document pour Refuse.",
                                  {FormatPage::a4}, "Refuse"));
  EXPECT_EQ(bandeau->texte(), "Windows n'a pas accepté le document pour Refuse.");
  EXPECT_TRUE(bandeau->erreur());
  EXPECT_EQ(BandeauImprimantes::dernier().dureeMs, 9000);

  // The verdict, answered in the dialog.
  for (const auto& [bouton, universel, debut] :
       std::vector<std::tuple<QString, bool, QString>>{{"choix_ok", false, "Parfait : Bureau"},
                                                       {"choix_faux", true, "Le pilote universel"},
                                                       {"choix_rien", false, "Vérifiez que l'imprimante"}}) {
    bool fini = false;
    // The lambda captures nothing and takes all it needs as parameters: the closure is gone at the
    // end of this statement, while the coroutine goes on, suspended, with its parameters kept in
    // its own frame. What they point to, ecran and fini, must outlive it.
    auto tache = [](QWidget* e, bool u, bool& f) -> QCoro::Task<> {
      const FormatPage a4{FormatPage::a4};
      co_await TestDocument::conclure(e, QString(), a4, "Bureau", u);
      f = true;
    }(&ecran, universel, fini);
    QDialog* d = dialogueOuvert("dialogueVerdictTest");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->findChild<QLabel*>("texteQuestion")
                    ->text()
                    .contains("La page de test A4 vient de partir vers « Bureau »"));
    d->findChild<QPushButton*>(bouton)->click();
    // Also keeps fini alive until the coroutine has written to it, before the next turn of the
    // loop.
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_TRUE(bandeau->texte().startsWith(debut)) << bandeau->texte().toStdString();
  }

  // Dismissed: no message.
  bandeau->hide();
  // The banner was hidden just above, so if it is visible at the end, this dismissed question must
  // have shown it.
  bool fini = false;
  auto tacheRejet = [](QWidget* e, bool& f) -> QCoro::Task<> {
    const FormatPage a4{FormatPage::a4};
    co_await TestDocument::conclure(e, QString(), a4, "Bureau");
    f = true;
  }(&ecran, fini);
  QDialog* d = dialogueOuvert("dialogueVerdictTest");
  ASSERT_TRUE(d);
  d->reject();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(bandeau->isVisible());
}

TEST_F(TestDocumentEcran, ChoixDuFormat) {
  QWidget ecran;
  ecran.show();
  std::optional<FormatPage> choisi;
  bool fini = false;
  // Same pattern as for the verdict: parameters instead of captures, with choisi and fini
  // outliving the coroutine.
  auto tache = [](QWidget* e, std::optional<FormatPage>& c, bool& f) -> QCoro::Task<> {
    QStringList proposes{"A4", "A3"};
    c = co_await TestDocument::choisirFormat(e, proposes);
    f = true;
  }(&ecran, choisi, fini);
  QDialog* d = dialogueOuvert("dialogueFormatTest");
  ASSERT_TRUE(d);
  // A5 was not in the list passed in, so it has no button at all.
  EXPECT_FALSE(d->findChild<QPushButton*>("formatA5"));
  EXPECT_EQ(d->findChild<QPushButton*>("formatA4")->text(), "A4 — 210 × 297 mm");
  d->findChild<QPushButton*>("formatA3")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // An empty optional would mean that no format was chosen.
  ASSERT_TRUE(choisi);
  EXPECT_EQ(choisi->nom(), "A3");
}
}  // namespace
}  // namespace pageTestTest
