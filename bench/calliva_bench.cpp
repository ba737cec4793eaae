// Document editor: a 20-page A4 PDF imported (goal under 20 s, peak memory under 300 MB) beside
// rendering the pages bare; 20 pages with 20 mentions and 2 signatures built as a PDF off the UI
// thread (goal under 5 s, no UI-thread stall over 100 ms meanwhile); the background of a 12 MP
// picture removed (goal under 1 s) beside decoding and encoding it bare; the PDF's size beside its
// page JPEGs. Exits non-zero when a goal is missed.
#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <cstdio>

#include "core/chemins.h"
#include "documents/calliva_polices.h"
#include "documents/editeur_modele.h"
#include "outils_bench.h"
#include "pause_bench.h"

namespace {
constexpr double kObjectifImportMs = 20000;
constexpr double kObjectifMemoireMo = 300;
constexpr double kObjectifExportMs = 5000;
constexpr double kObjectifBlocageMs = 100;
constexpr double kObjectifFondMs = 1000;

// Linux reports ru_maxrss in KiB, so 307,200 comes out as 300. It is the peak since the process
// started and never goes down, which is why main reads it right after the import, before the bare
// rendering can raise it.
double memoireMaxMo() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / 1024.0;
}

QByteArray rapportA4Calliva(int pages) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dpi one painter unit is one point. The 60 lines, 12 apart from 40, end at 40 + 59 * 12 =
  // 748, above the bottom of an A4 page 842 points high.
  w.setResolution(72);
  QPainter p(&w);
  QFont f = p.font();
  f.setPointSize(9);
  p.setFont(f);
  for (int page = 0; page < pages; ++page) {
    // The writer already starts on a first page, so 20 pages take 19 calls; calling it for page 0
    // too would leave a blank page in front.
    if (page) w.newPage();
    for (int ligne = 0; ligne < 60; ++ligne)
      p.drawText(40, 40 + ligne * 12,
                 QStringLiteral("Contrat %1, article %2 : le preneur s'engage à payer %3 USD.")
                     .arg(page + 1)
                     .arg(ligne + 1)
                     .arg((page + 1) * (ligne + 7)));
  }
  // Ending the painter completes the PDF. Without it, octets would be returned while the document
  // was still unfinished.
  p.end();
  return octets;
}

// A quality of -1 leaves the choice to Qt's default for the format.
QByteArray encoderBenchCalliva(const QImage& image, const char* format, int qualite = -1) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, format, qualite);
  return octets;
}
}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, which picks its platform plugin when constructed. Offscreen
  // lets the bench run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir donnees;
  qputenv("MERUVA_DONNEES", donnees.path().toUtf8());
  calliva::polices::setDossierSource(
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(MERUVA_POLICES_LIVREES)));
  bool ok = true;

  // Import.
  const QByteArray pdf = rapportA4Calliva(20);
  auto t0 = std::chrono::steady_clock::now();
  const QList<calliva::DocPage> pages = calliva::rasteriserPdf(pdf);
  const double importMs = msDepuisBench(t0);
  const double memoire = memoireMaxMo();
  t0 = std::chrono::steady_clock::now();
  {
    // The buffer is declared before the document that reads from it, so it is destroyed after it.
    // The clock is read once the block is closed, so freeing both is part of the measured time.
    QBuffer tampon;
    tampon.setData(pdf);
    tampon.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&tampon);
    for (int i = 0; i < doc.pageCount(); ++i) doc.render(i, QSize(1555, 2200));
  }
  const double rendusMs = msDepuisBench(t0);
  std::printf("Import de 20 pages A4      : %8.0f ms (objectif < %.0f), rendu seul %8.0f ms\n", importMs,
              kObjectifImportMs, rendusMs);
  std::printf("Mémoire au plus haut       : %8.0f Mo (objectif < %.0f)\n", memoire, kObjectifMemoireMo);
  ok = ok && importMs < kObjectifImportMs && memoire < kObjectifMemoireMo && pages.size() == 20;

  // Export, with the UI thread ticking meanwhile.
  calliva::Document d;
  d.pages = pages;
  QImage signature(1074, 594, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels; the fill leaves only the stroke opaque.
  signature.fill(Qt::transparent);
  {
    QPainter p(&signature);
    p.setPen(QPen(Qt::black, 7));
    p.drawLine(40, 500, 1000, 80);
  }
  const QByteArray png = encoderBenchCalliva(signature, "PNG");
  for (int i = 0; i < 20; ++i) {
    calliva::Elem m = calliva::nouvelleMention(i);
    m.texte = QStringLiteral("Lu et approuvé, page %1").arg(i + 1);
    // Pages 0, 3, 6 and so on up to 18 get bold text, so 7 of the 20 mentions use the bold face
    // and the export has to handle both weights.
    m.gras = i % 3 == 0;
    d.elems << m;
  }
  d.elems << calliva::nouvelleSignature(18, png) << calliva::nouvelleSignature(19, png);
  auto charger = [](const QString& f) {
    // Runs within the export task; a font that cannot be loaded yields an empty string instead of
    // an exception leaving the task.
    try {
      return calliva::polices::charger(f);
    } catch (...) {
      return QString();
    }
  };
  QFutureWatcher<QByteArray> surveille;
  QByteArray sortie;
  double exportMs = 0;
  // Connected before setFuture so that a quick export cannot finish unnoticed. The signal arrives
  // through the UI thread's event loop, so quit() runs inside exec() and sortie is filled by the
  // time exec() returns.
  QObject::connect(&surveille, &QFutureWatcher<QByteArray>::finished, [&] {
    sortie = surveille.result();
    app.quit();
  });
  t0 = std::chrono::steady_clock::now();
  GuetteurPauseBench battement;
  // The task works on its own copies of the document and the loader, sharing no local variable
  // with the UI thread.
  surveille.setFuture(QtConcurrent::run(
      [d, charger] { return calliva::construirePdf(d, QStringLiteral("Arial (Arimo)"), charger); }));
  // Turning the event loop here is what lets the watcher tick during the export; blocking on the
  // future instead would itself count as a stall.
  app.exec();
  exportMs = msDepuisBench(t0);
  battement.arreter();
  const double blocageMax = battement.maxMs();
  // The sum of the stored page images is the yardstick for the PDF: a factor near 1.00 means that
  // the export adds little to them.
  qint64 jpegs = 0;
  for (const auto& p : pages) jpegs += p.image.size();
  std::printf("Export 20 pages, 20 mentions, 2 signatures : %8.0f ms (objectif < %.0f)\n", exportMs,
              kObjectifExportMs);
  std::printf("Plus long blocage de l'interface           : %8.0f ms (objectif < %.0f)\n", blocageMax,
              kObjectifBlocageMs);
  std::printf("Taille du PDF : %.1f Mo, pages JPEG stockées : %.1f Mo (x %.2f)\n", sortie.size() / 1048576.0,
              jpegs / 1048576.0, double(sortie.size()) / double(jpegs));
  ok = ok && exportMs < kObjectifExportMs && blocageMax < kObjectifBlocageMs && !sortie.isEmpty();

  // Background removal of a 12 MP photograph.
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(qRgb(244, 243, 238));
  {
    QPainter p(&photo);
    p.setPen(QPen(QColor(20, 30, 90), 18));
    // Twelve dark strokes on a nearly white ground, the last from x = 3500 to 3580, so all stay
    // within the 4000-pixel width.
    for (int i = 0; i < 12; ++i) p.drawLine(200 + i * 300, 2600, 500 + i * 280, 400);
  }
  const QByteArray jpeg = encoderBenchCalliva(photo, "JPEG", 90);
  t0 = std::chrono::steady_clock::now();
  const auto sansFond = calliva::traiterSignature(jpeg, 200, 1.0);
  const double fondMs = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  {
    QImage brut;
    brut.loadFromData(jpeg);
    encoderBenchCalliva(brut.convertToFormat(QImage::Format_RGBA8888), "PNG");
  }
  const double nuMs = msDepuisBench(t0);
  std::printf("Fond retiré (12 Mpx)       : %8.0f ms (objectif < %.0f), décoder et encoder seuls %8.0f ms\n",
              fondMs, kObjectifFondMs, nuMs);
  // An empty result fails the run however quickly it came.
  ok = ok && sansFond && fondMs < kObjectifFondMs;
  return ok ? 0 : 1;
}
