/*
 * Sends print jobs to printer programs started on this machine: one suite speaks IPP to the
 * printer directly, the other goes through CUPS queues. Each suite starts one PairsImpression and
 * shares it between its tests, so a test can't assume an empty job list: it notes travaux().size()
 * first, prints, then waits for a job beyond that count. What the printer received is compared
 * byte for byte with what was built, or turned back into pages and barcodes. Nothing here compiles
 * without MERUVA_DOSSIER_PROGRAMME.
 */
#include <gtest/gtest.h>
#include <QFile>

#include <QFileInfo>

#include "aide_pdf.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/impression_routee.h"
#include "impression/imprimantes_choisies.h"
#include "impression/imprimantes_reseau.h"
#include "impression/printer_services.h"
#include "impression/test_document.h"
#include "support/dossier_build.h"
#include "support/fixtures.h"
#include "support/pairs_impression.h"
#include "support/spool_impression.h"

// The Linux printer program and CUPS exist only off Windows.
#ifdef MERUVA_DOSSIER_PROGRAMME
namespace {
// Against a real IPP printer: these run in CI, they do not skip.
class PairsReelsTest : public TestDonnees {
 protected:
  static void SetUpTestSuite() { pairs = new PairsImpression; }
  static void TearDownTestSuite() {
    delete pairs;
    pairs = nullptr;
  }
  void SetUp() override {
    TestDonnees::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a printer
    // that did not start.
    ASSERT_TRUE(pairs->erreur().isEmpty()) << pairs->erreur().toStdString();
    // The port is static in ImprimantesReseau and would outlive the test, so TearDown puts 631,
    // the standard IPP port, back.
    ImprimantesReseau::definirPortIpp(pairs->port());
  }
  void TearDown() override {
    ImprimantesReseau::definirPortIpp(631);
    TestDonnees::TearDown();
  }
  static inline PairsImpression* pairs = nullptr;
};

TEST_F(PairsReelsTest, InterrogerRemplitMarqueModeleEtFormats) {
  const auto r = attendre(ImprimantesReseau::interroger("127.0.0.1"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->chemin, "ipp/print");
  EXPECT_TRUE(r->marqueModele.contains("Essai Laser 3")) << r->marqueModele.toStdString();
  EXPECT_TRUE(r->nom.startsWith("Imprimante Meruva")) << r->nom.toStdString();
  EXPECT_TRUE(r->pdfDirect()) << r->formats.join(",").toStdString();
  EXPECT_FALSE(r->medias.isEmpty());
}

TEST_F(PairsReelsTest, PdfDeTroisPagesSpouleEntier) {
  DocumentPdf doc(FormatPdf::a4());
  for (int i = 1; i <= 3; ++i) {
    doc.ajouter<TextePdf>(QStringLiteral("Page %1").arg(i));
    // Two gaps of 700 points can't share an A4 page, about 842 points high, so three gaps give
    // three pages.
    doc.ajouter<EspacePdf>(700);
  }
  const QByteArray pdf = doc.produire();
  ASSERT_EQ(nombrePagesPdf(pdf), 3);
  const auto avant = pairs->travaux().size();
  ImprimanteReseau imprimante;
  imprimante.hote = "127.0.0.1";
  imprimante.parIpp = true;
  imprimante.chemin = "ipp/print";
  imprimante.formats = {"application/pdf"};
  EXPECT_EQ(attendre(ImprimantesReseau::imprimerPdf(imprimante, pdf, "Trois pages")), std::nullopt);
  // The job arrives on its own time; back() is the new one only once the count has grown.
  ASSERT_TRUE(attendreQue([&] { return pairs->travaux().size() > avant; }));
  QFile spoule(pairs->travaux().back());
  ASSERT_TRUE(spoule.open(QIODevice::ReadOnly));
  const QByteArray recu = spoule.readAll();
  EXPECT_EQ(recu, pdf);
  EXPECT_EQ(nombrePagesPdf(recu), 3);
}
}  // namespace

namespace {
// Through a CUPS queue to the real printer, as the application prints on Linux.
class PairsCupsTest : public TestDonnees {
 protected:
  static void SetUpTestSuite() {
    pairs = new PairsImpression(true);
    // Queues are created under the converted name, while the tests choose printers by the plain
    // one. The first queue that fails stops the later ones, and SetUp reports its error.
    if (pairs->erreur().isEmpty()) erreurFiles = pairs->ajouterFile(fileCupsDe("BrivexPrinter R-58mm"));
    if (erreurFiles.isEmpty()) erreurFiles = pairs->ajouterFile(fileCupsDe("BrivexPrinter E-40x30mm"));
    if (erreurFiles.isEmpty()) erreurFiles = pairs->ajouterFile(fileCupsDe("Bureau d'essai"));
  }
  static void TearDownTestSuite() {
    delete pairs;
    pairs = nullptr;
  }
  void SetUp() override {
    TestDonnees::SetUp();
    ASSERT_TRUE(pairs->erreur().isEmpty()) << pairs->erreur().toStdString();
    ASSERT_TRUE(erreurFiles.isEmpty()) << erreurFiles.toStdString();
    ServiceImpression::definir(nullptr);
  }
  void TearDown() override {
    ImprimantesChoisies::choisirRecu({});
    ImprimantesChoisies::choisirEtiquette({});
    PrinterServices::definirDossierScript({});
    TestDonnees::TearDown();
  }
  // The job the printer received after those it had, once it is there.
  // A PDF job is read once its writer has finished it: a copy taken midway has no page yet.
  static QByteArray nouveauTravail(size_t avant, qsizetype taille, bool pdfEntier = false) {
    // Kept outside the lambda: after a timeout the last bytes read are still returned, and the
    // caller's comparison shows them.
    QByteArray octets;
    attendreQue(
        [&] {
          const auto t = pairs->travaux();
          if (t.size() <= avant) return false;
          QFile f(t.back());
          octets = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
          return octets.size() >= taille && (!pdfEntier || octets.trimmed().endsWith("%%EOF"));
        },
        60000);
    return octets;
  }
  static inline PairsImpression* pairs = nullptr;
  static inline QString erreurFiles;
};

TEST_F(PairsCupsTest, RecuProtegeParLaFileCups) {
  ImprimantesChoisies::choisirRecu("BrivexPrinter R-58mm");
  const auto avant = pairs->travaux().size();
  // Shared with the builder, which fills both while the print runs; the test reads them
  // afterwards.
  auto pdf = std::make_shared<QByteArray>();
  auto poseAuMoment = std::make_shared<bool>(false);
  ConstructeurPdf b = [pdf, poseAuMoment](FormatPdf f) -> QCoro::Task<QByteArray> {
    *poseAuMoment = (co_await ticketEnAttente("F7")).has_value();
    DocumentPdf doc(f);
    doc.ajouter<TextePdf>(QStringLiteral("Reçu FAC-12"));
    const QByteArray octets = doc.produire();
    *pdf = octets;
    co_return octets;
  };
  const TicketAProteger t{"F7", "FAC-12", "Mbuyi", "2024-05-10 09:00"};
  EXPECT_TRUE(attendre(ImpressionRoutee::layoutPdf(
      b, UsageImpression::recu, {.format = FormatPdf::rouleau(58 * kPointsParMm, 4), .proteger = t})));
  // The ticket was already waiting while its PDF was being built, and is gone once the print has
  // succeeded.
  EXPECT_TRUE(*poseAuMoment);
  EXPECT_FALSE(attendre(ticketEnAttente("F7")));
  ASSERT_FALSE(pdf->isEmpty());
  EXPECT_EQ(nouveauTravail(avant, pdf->size()), *pdf);
  EXPECT_TRUE(attendreQue([&] { return pairs->travaux().size() == avant + 1; }));
}

TEST_F(PairsCupsTest, EtiquetteCode128ParLeCheminBrut) {
  PrinterServices::definirDossierScript(dossierDuBuild(MERUVA_DOSSIER_PROGRAMME));
  ImprimantesChoisies::choisirEtiquette("BrivexPrinter E-40x30mm");
  const auto avant = pairs->travaux().size();
  ConstructeurPdf b = [](FormatPdf f) -> QCoro::Task<QByteArray> {
    DocumentPdf doc(f.avecMarge(2 * kPointsParMm));
    doc.ajouter<CodeBarresPdf>(SymboleCode::code128, QStringLiteral("2026090100033"), 100, 60);
    co_return doc.produire();
  };
  EXPECT_TRUE(attendre(ImpressionRoutee::layoutPdf(b, UsageImpression::etiquette)));
  // The stream is 9682 bytes: 2 to start, ten band headers of 8, then 240 rows of 40 bytes, one
  // bit for each of 320 dots.
  const QByteArray flux = nouveauTravail(avant, 2 + 10 * 8 + 40 * 240);
  ASSERT_TRUE(flux.startsWith(QByteArray::fromHex("1b401d76300028001800")))
      << flux.left(16).toHex().toStdString();
  // Bands back to a bitmap.
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(Qt::white);
  qsizetype i = 2;
  int y = 0;
  while (i + 8 <= flux.size() && flux.mid(i, 4) == QByteArray::fromHex("1d763000")) {
    // Only the low byte of the band's height is read, which is enough for bands of 24 rows (0x18).
    const int lignes = uchar(flux[i + 6]);
    i += 8;
    // A set bit is a black dot, highest bit first: x = 9 is byte 1, mask 0x40.
    for (int r = 0; r < lignes && i + 40 <= flux.size(); ++r, ++y, i += 40)
      for (int x = 0; x < 320; ++x)
        if (uchar(flux[i + x / 8]) & (0x80 >> (x % 8))) image.setPixel(x, y, qRgb(0, 0, 0));
  }
  EXPECT_EQ(y, 240);
  EXPECT_EQ(lireCodes(image), QStringList{"2026090100033"});
}
TEST_F(PairsCupsTest, PageDeTestParLaFileCups) {
  // lpadmin refuses quotes, "?" and "\\" in a queue's name.
  EXPECT_EQ(fileCupsDe("Bureau d'essai \"2\" ?\\#/"), "Bureau_d_essai__2______");
  const auto avant = pairs->travaux().size();
  EXPECT_EQ(attendre(TestDocument::windows("Bureau d'essai", {FormatPage::a4}, "pilote d'essai")), "");
  // The size isn't known beforehand, so 1000 bytes is only a floor and the end mark decides.
  const QByteArray recu = nouveauTravail(avant, 1000, true);
  ASSERT_TRUE(recu.startsWith("%PDF")) << recu.left(16).toStdString();
  ASSERT_EQ(nombrePagesPdf(recu), 1);
  EXPECT_TRUE(lireCodes(rendrePagesPdf(recu, 150).front()).contains("2026090100033"));
  if (pdftotextDisponible()) {
    EXPECT_TRUE(texteDuPdf(recu).contains("Bureau d'essai - pilote : pilote d'essai"));
  }
}
}  // namespace
#endif
