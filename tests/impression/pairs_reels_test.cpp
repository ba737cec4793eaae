/*
 * Sends IPP requests to a printer run by PairsImpression, and checks what ImprimantesReseau learns
 * from it and what arrives in its spool. One printer serves the whole suite; each test points the
 * IPP port at it, then puts the port back.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "impression/blocs_pdf.h"
#include "impression/imprimantes_reseau.h"
#include "support/fixtures.h"
#include "support/pairs_impression.h"
#include "support/spool_impression.h"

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
    // A printer that did not start fails the test here with its reason, and the test body is not
    // run.
    ASSERT_TRUE(pairs->erreur().isEmpty()) << pairs->erreur().toStdString();
    ImprimantesReseau::definirPortIpp(pairs->port());
  }
  void TearDown() override {
    // The port is set for the whole process and would outlive the test, so 631, the standard IPP
    // port, is restored.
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
  // The tall spacer pushes the next text to a new page, hence three pages.
  for (int i = 1; i <= 3; ++i) {
    doc.ajouter<TextePdf>(QStringLiteral("Page %1").arg(i));
    doc.ajouter<EspacePdf>(700);
  }
  const QByteArray pdf = doc.produire();
  ASSERT_EQ(nombrePagesPdf(pdf), 3);
  // The shared printer may already hold jobs from another test, so the wait below is for growth,
  // not for a fixed count.
  const auto avant = pairs->travaux().size();
  ImprimanteReseau imprimante;
  imprimante.hote = "127.0.0.1";
  imprimante.parIpp = true;
  imprimante.chemin = "ipp/print";
  imprimante.formats = {"application/pdf"};
  EXPECT_EQ(attendre(ImprimantesReseau::imprimerPdf(imprimante, pdf, "Trois pages")), std::nullopt);
  ASSERT_TRUE(attendreQue([&] { return pairs->travaux().size() > avant; }, 15000));
  QFile spoule(pairs->travaux().back());
  ASSERT_TRUE(spoule.open(QIODevice::ReadOnly));
  const QByteArray recu = spoule.readAll();
  EXPECT_EQ(recu, pdf);
  EXPECT_EQ(nombrePagesPdf(recu), 3);
}
}  // namespace
