/*
 * Tests the PDF layout by producing real documents and reading them back by independent means:
 * page sizes from the bytes, pixels from rendered pages, text through pdftotext and codes through
 * a barcode reader. Two builders supply the larger samples, a till receipt for a given roll width
 * and a long report made of two tables. Page counts and sizes are asked of a DocumentPdf after
 * produire(), which does the layout. Where pdftotext is missing, a test skips its text checks once
 * the others have run.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "aide_pdf.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/largeur_ticket.h"
#include "impression/polices_pdf.h"
#include "impression/service_impression.h"
#include "impression/tableau_rapide_pdf.h"
#include "support/page_pdf.h"

namespace {
const QChar kEspaceFine(0x202F);

// Lets expected amounts be written legibly: "1_234,50" stands for the same text with U+202F
// between the groups.
QString avecEspaceFine(QString s) { return s.replace(QLatin1Char('_'), kEspaceFine); }

// A receipt like the ones the till prints: accents, French amounts, a long client name, codes.
QByteArray recuExemple(double largeurPt) {
  DocumentPdf doc(FormatPdf::rouleau(largeurPt, 6));
  doc.setTitre(QStringLiteral("Reçu"));
  // Sizes as a receipt builder picks them for its roll.
  const bool etroit = largeurPt < 150;
  const double corps = etroit ? 8 : 9;
  const StylePdf centre{corps, false, false, Qt::black, AlignementPdf::centre};
  doc.ajouter<TextePdf>(QStringLiteral("ÉTABLISSEMENTS KIVU & FRÈRES"),
                        StylePdf{etroit ? 10.0 : 13.0, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<TextePdf>(QStringLiteral("Avenue de la Libération, Goma"), centre);
  doc.ajouter<FiletPdf>(0.6, Qt::black, true);
  doc.ajouter<TextePdf>(QStringLiteral("Reçu n° FAC-000123 — Client : Ngalula Kabeya Łukasz"),
                        StylePdf{corps});
  // Row i is worth i × 1234.5, so the sixth shows 7 407,00 FC, one of the texts searched for in
  // the finished receipt.
  for (int i = 1; i <= 6; ++i)
    doc.ajouterBloc(LignePdf::libelleValeur(QStringLiteral("Opération %1 × 3").arg(i),
                                            montants::formatMontant(1234.5 * i, QStringLiteral("FC")),
                                            StylePdf{corps}));
  doc.ajouter<FiletPdf>();
  // A fixed figure, not a sum of the rows; the receipt test looks for it as 25 926,00 $.
  doc.ajouterBloc(LignePdf::libelleValeur(QStringLiteral("TOTAL"),
                                          montants::formatMontant(25926.0, QStringLiteral("$")),
                                          StylePdf{corps + 2, true}));
  doc.ajouter<EspacePdf>(6);
  // Bar codes take a share of the roll's width, so that they shrink with it and stay readable on
  // both rolls.
  doc.ajouter<CodeBarresPdf>(SymboleCode::code128, QStringLiteral("FAC-000123"), largeurPt * 0.8, 36)
      .avecTexte();
  doc.ajouter<EspacePdf>(6);
  // Twelve digits; the thirteenth is worked out by the encoder. Odd places add up to 17 and even
  // ones to 22, 17 + 3 × 22 = 83, and 7 more reach 90, hence 5901234123457 when the code is read
  // back.
  doc.ajouter<CodeBarresPdf>(SymboleCode::ean13, QStringLiteral("590123412345"), largeurPt * 0.7, 36);
  doc.ajouter<EspacePdf>(6);
  doc.ajouter<CodeBarresPdf>(SymboleCode::qr, QStringLiteral("https://exemple.cd/r?f=FAC-000123&m=25926"),
                             90);
  doc.ajouter<TextePdf>(QStringLiteral("Merci de votre fidélité !"), centre);
  return doc.produire();
}
}  // namespace

// "Imprimer dans un fichier" of the print dialog: the file holds the document's own pages, a roll
// receipt at its paper width, with its text to search, as small as the saved PDF; never a 1,200 dpi
// picture of an A4 page.
TEST(ImpressionDialogue, DansUnFichierLesPagesDuDocumentTellesQuelles) {
  QTemporaryDir dossier;
  const QByteArray recu = recuExemple(227);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dossier.filePath(QStringLiteral("recu.pdf")));
  // Set to A4 on purpose: the file must take its page size from the document, not from the
  // printer's settings.
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  ASSERT_TRUE(peindrePdfSurImprimante(printer, recu));
  QFile f(printer.outputFileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray imprime = f.readAll();
  // Equal length shows that the document's bytes are passed on rather than painted again.
  EXPECT_EQ(imprime.size(), recu.size());
  const PdfLu lu(imprime);
  ASSERT_EQ(lu.pages(), 1);
  // An A4 page would be 595 points wide here.
  EXPECT_NEAR(lu.taille(0).width(), 227, 1);
  EXPECT_TRUE(lu.texte(0).contains(QStringLiteral("Merci de votre fidélité")));

  // An unreadable document is a failure, and no file is left behind.
  printer.setOutputFileName(dossier.filePath(QStringLiteral("illisible.pdf")));
  // The same printer is used again with another file name, so the failure cannot be confused with
  // the first file.
  EXPECT_FALSE(peindrePdfSurImprimante(printer, QByteArray("pas un pdf")));
  EXPECT_FALSE(QFile::exists(printer.outputFileName()));
}

TEST(MontantsFr, FormatsDuFrancais) {
  struct Cas {
    double valeur;
    QString attendu;
  };
  // Edge cases of rounding to two decimals: half a cent goes up, a tiny negative amount loses its
  // minus sign along with its digits, and 999.999 carries over into a new group of thousands.
  const Cas cas[] = {
      {1234.5, avecEspaceFine("1_234,50")},
      {0, "0,00"},
      {-1234567.891, avecEspaceFine("-1_234_567,89")},
      {0.005, "0,01"},
      {-0.001, "0,00"},
      {999.999, avecEspaceFine("1_000,00")},
      {123456, avecEspaceFine("123_456,00")},
  };
  for (const auto& c : cas) EXPECT_EQ(montants::formatFr(c.valeur), c.attendu) << c.valeur;
  // The document form drops the decimals of a whole amount and shows both as soon as there is a
  // fraction: 2300.5 ends in ",50", not ",5".
  EXPECT_EQ(montants::formatMontantDocument(2300), avecEspaceFine("2_300"));
  EXPECT_EQ(montants::formatMontantDocument(2300.5), avecEspaceFine("2_300,50"));
  // U+00A0 joins the amount to its currency so that a line break cannot part them; the groups
  // inside the number use the narrower U+202F.
  EXPECT_EQ(montants::formatMontant(1234.5, "FC"), avecEspaceFine("1_234,50") + QChar(0x00A0) + "FC");
  EXPECT_EQ(montants::formatMontant(3, "$"), QStringLiteral("3,00\u00a0$"));
  // Spaces around the code and its letter case are ignored.
  EXPECT_EQ(montants::suffixeDevise(" usd"), "$");
  EXPECT_EQ(montants::suffixeDevise("CDF"), "FC");
}

// Qt writes whole points: a page is laid out on the width it really gets, and a roll is as tall
// as its content.
TEST(MiseEnPagePdf, TaillesDePages) {
  for (const auto& l : LargeurTicket::largeurs()) {
    DocumentPdf doc(FormatPdf::rouleau(l.imprimableMm * kPointsParMm, 4));
    doc.ajouter<TextePdf>(
        QStringLiteral("Une ligne assez longue pour passer à la ligne sur les petits rouleaux"));
    const QByteArray pdf = doc.produire();
    const auto tailles = taillesPagesPdf(pdf);
    ASSERT_EQ(tailles.size(), 1u) << l.rouleauMm;
    EXPECT_EQ(tailles[0].width(), qRound(l.imprimableMm * kPointsParMm)) << l.rouleauMm;
    // taillePage() must agree with the written file, since blocks are placed on that width.
    EXPECT_EQ(doc.taillePage().width(), tailles[0].width());
    // Loose bounds in points: the page holds at least a line of text, yet stays far from the
    // height of a sheet.
    EXPECT_GT(tailles[0].height(), 8 + 11) << l.rouleauMm;
    EXPECT_LT(tailles[0].height(), 120) << l.rouleauMm;
  }
  struct Cas {
    FormatPdf format;
    QSizeF attendu;
  };
  // Millimetres turned into points and rounded: A4 is 595.28 × 841.89, written 595 × 842, and the
  // 40 × 30 mm label is 113.39 × 85.04, written 113 × 85.
  const Cas cas[] = {{FormatPdf::a4(), {595, 842}},
                     {FormatPdf::a5(), {420, 595}},
                     {FormatPdf::a3(), {842, 1191}},
                     {FormatPdf::etiquette(40, 30), {113, 85}}};
  for (const auto& c : cas) {
    DocumentPdf doc(c.format);
    doc.ajouter<TextePdf>(QStringLiteral("x"));
    const auto tailles = taillesPagesPdf(doc.produire());
    ASSERT_EQ(tailles.size(), 1u);
    EXPECT_EQ(tailles[0], c.attendu);
  }
  const FormatPdf etiquette = FormatPdf::etiquette(40, 30);
  EXPECT_EQ(etiquette.margeGauche + etiquette.margeHaut + etiquette.margeDroite + etiquette.margeBas, 0);
}

TEST(MiseEnPagePdf, TableauSurPlusieursPagesAvecEnteteEtPied) {
  DocumentPdf doc(FormatPdf::a4());
  doc.setPagination(true);
  // The document takes ownership of the header block through the unique_ptr.
  doc.setEntete(
      std::make_unique<TextePdf>(QStringLiteral("Rapport des ventes — Kinshasa"), StylePdf{12, true}));
  // A reference to the block held by the document: rows can be added through it as long as doc
  // lives, and have to be there before produire().
  auto& t = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("N°"), 40},
                              {QStringLiteral("Désignation"), 0, 3},
                              {QStringLiteral("Montant"), 90, 1, AlignementPdf::droite}});
  const int n = 150;
  // Numbers padded to three digits, L001 to L150, give each row a mark of fixed shape to look for
  // in the extracted text.
  for (int i = 1; i <= n; ++i)
    t.ajouterLigne({QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("Article élégant %1").arg(i), montants::formatFr(i * 1000.25)});
  const QByteArray pdf = doc.produire();
  ASSERT_GE(doc.nombrePages(), 3);
  EXPECT_EQ(int(taillesPagesPdf(pdf).size()), doc.nombrePages());

  const auto pages = rendrePagesPdf(pdf, 72);
  ASSERT_EQ(int(pages.size()), doc.nombrePages());
  capturer(rendrePagesPdf(pdf, 110).front(), QStringLiteral("tableau_a4_page1"));
  capturerPdf(pdf, QStringLiteral("tableau_a4"));
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
  // page, which is dropped.
  const QStringList textes = texteDuPdf(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(textes.size(), doc.nombrePages());
  // Every page: the page header, the table header again, its own footer; every row exactly once, in order.
  QStringList rangs;
  // An L and exactly three digits between word boundaries: neither the amounts nor the page
  // numbers can match.
  static const QRegularExpression motif(QStringLiteral("\\bL(\\d{3})\\b"));
  for (int p = 0; p < textes.size(); ++p) {
    EXPECT_TRUE(textes[p].contains(QStringLiteral("Rapport des ventes — Kinshasa"))) << p;
    EXPECT_TRUE(textes[p].contains(QStringLiteral("Désignation"))) << p;
    EXPECT_TRUE(textes[p].contains(QStringLiteral("Page %1 / %2").arg(p + 1).arg(textes.size()))) << p;
    for (auto it = motif.globalMatch(textes[p]); it.hasNext();) rangs << it.next().captured(1);
  }
  // The count together with the order below shows that no row is lost or drawn twice where a page
  // ends.
  ASSERT_EQ(rangs.size(), n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(rangs[i].toInt(), i + 1);
  // The last row, 150 × 1000.25 = 150 037,50, must be on the last page.
  EXPECT_TRUE(textes.last().contains(QStringLiteral("150 037,50")));
}

namespace {
// A long report table: a header repeated on every page, per-currency sub-headings spanning two
// columns, grey totals, a cell that wraps; then a second table straight after it and a closing line.
QByteArray rapportEnTableaux(bool reglesParPage) {
  DocumentPdf doc(FormatPdf::a5().avecMarge(20));
  // Builds one table of the given number of rows. decalage shifts only the product numbers, so the
  // second table starts at "Produit 501" and its rows can be told from the first table's.
  const auto tableau = [reglesParPage](int lignes, int decalage) {
    QList<LigneTableauRapidePdf> l;
    LigneTableauRapidePdf entete;
    entete.cellules = {QStringLiteral("#"), QStringLiteral("Produit"), QStringLiteral("Montant")};
    // Index into s.polices, set further down; 0 is the regular font.
    entete.police = 1;
    entete.fond = QColor(0x19, 0x76, 0xD2);
    entete.texte = Qt::white;
    entete.lieeALaSuivante = true;
    l << entete;
    for (int i = 1; i <= lignes; ++i) {
      LigneTableauRapidePdf r;
      r.cellules = {QString::number(i), QStringLiteral("Produit %1").arg(i + decalage),
                    montants::formatFr(i * 12.5)};
      // In the 70-row table this gives sub-headings at rows 17, 34, 51 and 68 and wrapped cells at
      // 23, 46 and 69. A row meeting both conditions would be number 391, so the order of the
      // tests does not matter here. The 12-row table has neither kind.
      if (i % 17 == 0) {
        // The label spans two columns, but the covered cell stays in the list as an empty string
        // to keep the amount at index 2, under its own column.
        r.cellules = {QStringLiteral("USD — sous-total"), QString(), montants::formatFr(i * 100.0)};
        r.etendue = 2;
        r.fond = QColor(0xE0, 0xE0, 0xE0);
      } else if (i % 23 == 0) {
        r.cellules[1] = QStringLiteral("Un libellé de produit assez long pour passer sur deux lignes");
        r.police = 1;
        r.fond = QColor(0xEE, 0xEE, 0xEE);
      }
      l << r;
    }
    StyleTableauRapidePdf s;
    s.polices = {polices_pdf::police(9), polices_pdf::police(9, true)};
    s.alignements = {AlignementPdf::gauche, AlignementPdf::gauche, AlignementPdf::droite};
    s.bordure = QColor(0x9E, 0x9E, 0x9E);
    s.repeterPremiereLigne = true;
    s.reglesParPage = reglesParPage;
    // Fixed shares of the total width, adding up to 1. The second argument is ignored, so both
    // ways of drawing the rules get identical columns.
    s.largeurs = [](double total, const std::vector<double>&) {
      return std::vector<double>{total * 0.15, total * 0.55, total * 0.30};
    };
    return tableauRapidePdf(l, s);
  };
  doc.ajouterBloc(tableau(70, 0));
  // Follows the first table with no space between them, to cover the join where the bottom rule of
  // one meets the top of the other.
  doc.ajouterBloc(tableau(12, 500));
  doc.ajouter<TextePdf>(QStringLiteral("Fin du rapport"));
  return doc.produire();
}
}  // namespace

// Rules drawn once per page, their runs joined, show the very same pages as a frame and rules per
// row: on every page, across a spanning sub-heading, a wrapped cell and from one table to the next.
TEST(MiseEnPagePdf, ReglesParPageMemesPagesQueParLigne) {
  const auto attendues = rendrePagesPdf(rapportEnTableaux(false), 144);
  const auto pages = rendrePagesPdf(rapportEnTableaux(true), 144);
  // Three pages at least, so that the long table really is cut and its header repeated.
  ASSERT_GE(attendues.size(), 3u);
  ASSERT_EQ(pages.size(), attendues.size());
  for (size_t n = 0; n < pages.size(); ++n) {
    const QImage a = attendues[n].convertToFormat(QImage::Format_Grayscale8);
    const QImage b = pages[n].convertToFormat(QImage::Format_Grayscale8);
    // The loops read both images at the same coordinates, which needs equal sizes.
    ASSERT_EQ(a.size(), b.size());
    // Counts the pixels whose grey level differs by more than 24 out of 255. Smaller differences,
    // such as those at smoothed edges, are let through; beyond that not one pixel may differ.
    int ecarts = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (std::abs(a.pixelColor(x, y).value() - b.pixelColor(x, y).value()) > 24) ++ecarts;
    EXPECT_EQ(ecarts, 0) << "page " << n + 1;
  }
}

TEST(MiseEnPagePdf, ParagrapheCoupeEntreDeuxPages) {
  // A single paragraph of 120 words on a 60 × 40 mm page: the block itself has to be divided, as
  // there is no second block to move to the next page.
  DocumentPdf doc(FormatPdf::etiquette(60, 40).avecMarge(4));
  QStringList mots;
  for (int i = 0; i < 120; ++i) mots << QStringLiteral("mot%1").arg(i);
  doc.ajouter<TextePdf>(mots.join(' '), StylePdf{9});
  const QByteArray pdf = doc.produire();
  EXPECT_GT(doc.nombrePages(), 1);
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  // simplified() turns line breaks and page breaks into single spaces, so words can be searched
  // for wherever the lines were cut.
  const QString texte = texteDuPdf(pdf).simplified();
  EXPECT_TRUE(texte.startsWith(QStringLiteral("mot0 mot1")));
  EXPECT_TRUE(texte.contains(QStringLiteral("mot119")));
}

TEST(MiseEnPagePdf, PremierPlanSurChaquePage) {
  DocumentPdf doc(FormatPdf::a5());
  for (int i = 0; i < 80; ++i) doc.ajouter<TextePdf>(QStringLiteral("Ligne %1").arg(i));
  // The callback gets the page rectangle and paints a red square of 30 points in its top right
  // corner.
  doc.setPremierPlan([](QPainter& p, const QRectF& page) {
    p.fillRect(QRectF(page.right() - 30, page.top(), 30, 30), QColor(220, 0, 0));
  });
  // At 72 dpi one pixel is one point, so the probe 10 pixels in from the right and the top falls
  // well inside the square.
  const auto pages = rendrePagesPdf(doc.produire(), 72);
  ASSERT_GE(pages.size(), 2u);
  for (const auto& im : pages) {
    const QColor c = im.pixelColor(im.width() - 10, 10);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 40);
  }
}

TEST(CodesPdf, DonneesRefusees) {
  // EAN-13 holds digits only, and a Code 128 without content has nothing to encode; both are
  // refused with an exception.
  EXPECT_THROW(encoderCode(SymboleCode::ean13, QStringLiteral("ABC")), ErreurMeruva);
  EXPECT_THROW(encoderCode(SymboleCode::code128, QString()), ErreurMeruva);
  // A QR code takes text beyond Latin-1, here the Polish Ł and an en dash.
  EXPECT_NO_THROW(encoderCode(SymboleCode::qr, QStringLiteral("Mbuyi Łukasz – 1 234,50 FC")));
}

TEST(RecuThermique, CodesLusEtTextesFrancaisTrouves) {
  for (const int mm : {80, 58}) {
    SCOPED_TRACE(mm);
    const double largeur = LargeurTicket::de(mm).imprimableMm * kPointsParMm;
    const QByteArray pdf = recuExemple(largeur);
    // 300 dpi gives the barcode reader enough pixels per bar; the 144 dpi rendering further down
    // serves just for the captured picture.
    const auto pages = rendrePagesPdf(pdf, 300);
    ASSERT_EQ(pages.size(), 1u);
    capturer(rendrePagesPdf(pdf, 144).front(), QStringLiteral("recu_%1mm").arg(mm));
    capturerPdf(pdf, QStringLiteral("recu_%1mm").arg(mm));
    const QStringList codes = lireCodes(pages.front());
    EXPECT_TRUE(codes.contains(QStringLiteral("FAC-000123"))) << codes.join(" | ").toStdString();
    // Thirteen digits although the receipt was given twelve: the last is the check digit.
    EXPECT_TRUE(codes.contains(QStringLiteral("5901234123457"))) << codes.join(" | ").toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("https://exemple.cd/r?f=FAC-000123&m=25926")))
        << codes.join(" | ").toStdString();

    // The amounts' narrow no-break space is in the PDF as such: a copy gives U+202F back.
    EXPECT_TRUE(caracteresCopiables(pdf).contains(kEspaceFine));
    if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
    const QString texte = texteDuPdf(pdf);
    for (const QString& attendu :
         {QStringLiteral("ÉTABLISSEMENTS"), QStringLiteral("Libération"), QStringLiteral("Łukasz"),
          QStringLiteral("fidélité"), QStringLiteral("25 926,00 $"), QStringLiteral("7 407,00 FC")})
      EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();
  }
}
