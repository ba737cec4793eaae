// Times labels through the raw path: a 200-page 40 x 30 mm label PDF rasterised at 203 dpi and
// turned into ESC/POS bands.   ./build/bench/bench_etiquettes
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "impression/codes_barres_pdf.h"
#include "impression/etiquette_windows.h"
#include "impression/service_impression.h"

namespace {
constexpr int kPages = 200;
constexpr double kButEtiquetteMs = 20;
constexpr double kButEscPosMs = 1;

QByteArray etiquettes() {
  // One document holds all the labels, each on its own page. The counter is padded to five digits,
  // so each code has 13 characters and the barcodes differ in content but not in length.
  DocumentPdf doc(FormatPdf::etiquette(40, 30).avecMarge(2 * kPointsParMm));
  for (int i = 0; i < kPages; ++i)
    doc.ajouter<CodeBarresPdf>(SymboleCode::code128,
                               QStringLiteral("20260901%1").arg(i, 5, 10, QLatin1Char('0')), 100, 60);
  return doc.produire();
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The PDF is produced before the timer starts, so only rasterising and conversion are measured.
  const QByteArray pdf = etiquettes();

  QElapsedTimer chrono;
  chrono.start();
  // At 203 dpi a 40 x 30 mm page comes to about 320 x 240 pixels, the target size given to the
  // conversion below.
  const std::vector<QImage> pages = ServiceImpression::instance().rasteriser(pdf, 203);
  const double rasterMs = double(chrono.nsecsElapsed()) / 1e6;
  // The averages divide by kPages and the floor reads pages[0], so a wrong page count stops the
  // run, with code 2 to tell it from a missed goal.
  if (int(pages.size()) != kPages) {
    std::fprintf(stderr, "%zu pages au lieu de %d\n", pages.size(), kPages);
    return 2;
  }

  chrono.restart();
  qsizetype octets = 0;
  for (const QImage& p : pages)
    octets +=
        EtiquetteWindows::_escPos(p.constBits(), p.sizeInBytes(), p.width(), p.height(), 320, 240).size();
  const double escPosMs = double(chrono.nsecsElapsed()) / 1e6;

  // Floor: one copy of every pixel, the least any conversion must read.
  chrono.restart();
  // One buffer sized on the first page serves for all, which needs pages of equal size; they share
  // a single format.
  QByteArray copie(pages[0].sizeInBytes(), '\0');
  for (const QImage& p : pages) std::memcpy(copie.data(), p.constBits(), size_t(p.sizeInBytes()));
  const double copieMs = double(chrono.nsecsElapsed()) / 1e6;

  const double parEtiquette = (rasterMs + escPosMs) / kPages;
  const double escPosParEtiquette = escPosMs / kPages;
  std::printf("%d etiquettes 40 x 30 mm (%lld octets ESC/POS)\n", kPages, static_cast<long long>(octets));
  std::printf("rasterisation + ESC/POS : %.3f ms par etiquette (but < %.0f ms)\n", parEtiquette,
              kButEtiquetteMs);
  std::printf("ESC/POS seul            : %.4f ms par etiquette (but < %.0f ms)\n", escPosParEtiquette,
              kButEscPosMs);
  std::printf("plancher, copie des pixels : %.4f ms par etiquette\n", copieMs / kPages);
  // Both goals must be met: the whole path per label, and the conversion alone.
  return parEtiquette < kButEtiquetteMs && escPosParEtiquette < kButEscPosMs ? 0 : 1;
}
