// Times the PDF layout layer: a 40-line 80 mm receipt and a 1,000-line A4 table.
//   ./build/bench/bench_impression   (or the build folder's src/impression/bench_impression)
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "mesure_bench.h"

namespace {
// Builds the whole document anew on each call, so the measured time covers creating the blocks as
// well as producing the PDF bytes.
QByteArray recuBench() {
  DocumentPdf doc(FormatPdf::rouleau(80 * kPointsParMm, 6));
  doc.ajouter<TextePdf>(QStringLiteral("ÉTABLISSEMENTS KIVU"),
                        StylePdf{13, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<FiletPdf>();
  for (int i = 0; i < 40; ++i)
    doc.ajouterBloc(LignePdf::libelleValeur(QStringLiteral("Article n° %1 × 2").arg(i + 1),
                                            montants::formatMontant(1234.5 + i, QStringLiteral("FC")),
                                            StylePdf{9}));
  doc.ajouter<FiletPdf>();
  doc.ajouter<CodeBarresPdf>(SymboleCode::qr, QStringLiteral("FAC-2024-000123"), 90);
  return doc.produire();
}

QByteArray tableauBench() {
  DocumentPdf doc(FormatPdf::a4());
  doc.setPagination(true);
  // Rows are added through this reference to the block just added to doc, so it must stay valid
  // until the loop ends; no other block is added meanwhile.
  auto& t = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("N°"), 40},
                              {QStringLiteral("Désignation"), 0, 3},
                              {QStringLiteral("Qté"), 50, 1, AlignementPdf::droite},
                              {QStringLiteral("Montant"), 90, 1, AlignementPdf::droite}});
  // Varies the cell text from row to row: i = 999 gives number 1000, quantity 999 % 17 = 13 and
  // amount 12487.5.
  for (int i = 0; i < 1000; ++i)
    t.ajouterLigne({QString::number(i + 1), QStringLiteral("Produit de démonstration %1").arg(i),
                    QString::number(i % 17), montants::formatFr(i * 12.5)});
  return doc.produire();
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which picks its platform plugin when constructed; offscreen
  // lets the bench run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::printf("recu 40 lignes 80 mm : %.2f ms\n", moyenneApresChauffeBench(recuBench, 50));
  std::printf("tableau A4 1000 lignes : %.1f ms\n", moyenneApresChauffeBench(tableauBench, 5));
  // Times are only printed: no goal is checked, so a slow run still exits with 0.
  return 0;
}
