// Document tools: a 200-page A4 report shown by the PDF viewer until page 1 is drawn (goal under
// 1 s) beside opening and rendering the page bare; the saved-files list over 2,000 PDFs (goal
// under 1 s) beside a bare folder listing; compressing a 12 MP JPEG (goal under 1.5 s, with no
// stall of the UI thread over 100 ms) beside decoding, scaling and encoding it bare. Exits non-zero
// when a goal is missed.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "core/chemins.h"
#include "documents/lire_pdf.h"
#include "documents/mes_fichiers.h"
#include "documents/photo_service.h"
#include "documents/surface_pdf.h"
#include "mesure_bench.h"
#include "ui/navigateur.h"

namespace {
constexpr double kObjectifPdfMs = 1000;
constexpr double kObjectifListeMs = 1000;
constexpr double kObjectifCompressionMs = 1500;
constexpr double kObjectifBlocageMs = 100;

QString rapportLongDocuments(const QString& dossier) {
  const QString chemin = QDir(dossier).filePath(QStringLiteral("rapport_200_pages.pdf"));
  QPdfWriter w(chemin);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one unit is one point, so the coordinates below are points on a page of
  // 595 by 842. Lines run from y = 40 to 40 + 59 * 12 = 748.
  w.setResolution(72);
  // Declared after the writer and so destroyed before it: painting ends and the file is complete
  // by the time the path is returned.
  QPainter p(&w);
  QFont f = p.font();
  f.setPointSize(9);
  p.setFont(f);
  for (int page = 0; page < 200; ++page) {
    // The writer starts on a first page; calling newPage there too would leave it blank and give
    // 201 pages.
    if (page) w.newPage();
    for (int ligne = 0; ligne < 60; ++ligne) {
      const int y = 40 + ligne * 12;
      p.drawText(40, y,
                 QStringLiteral("Article %1  Catégorie %2  Quantité %3  Montant %4 USD")
                     .arg(page * 60 + ligne)
                     .arg(ligne % 7)
                     .arg(ligne * 3)
                     .arg(ligne * 12.5, 0, 'f', 2));
      p.drawLine(40, y + 3, 555, y + 3);
    }
  }
  return chemin;
}

// Tests the condition before pumping events, so a state already reached returns at once. The limit
// is checked only between pumps, so one long handler can overrun it.
bool attendreBench(const std::function<bool()>& condition, int msMax) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > msMax) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when the application object is built, so this has to come before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir donnees;
  qputenv("MERUVA_DONNEES", donnees.path().toUtf8());
  QApplication app(argc, argv);
  silencerJournalBench();
  // A missed goal sets 1 and the run goes on to the next measurement; a step that fails or gives a
  // wrong result leaves main at once with 2.
  int code = 0;

  // 1. The viewer on a 200-page report.
  const QString rapport = rapportLongDocuments(donnees.path());
  const auto tBrut = std::chrono::steady_clock::now();
  {
    QPdfDocument doc;
    doc.load(rapport);
    const QSizeF taille = doc.pagePointSize(0);
    // Renders the first page at 1.3 times its size in points, about 774 by 1,095 pixels for A4.
    const QImage image = doc.render(0, (taille * 1.3).toSize());
    if (image.isNull()) return 2;
  }
  const double brutPdf = msDepuisBench(tBrut);
  double pdf = 0;
  {
    Navigateur nav;
    nav.resize(1000, 720);
    nav.show();
    // The clock starts once the window is shown, so only building the viewer, loading the file and
    // drawing the page are counted.
    const auto t0 = std::chrono::steady_clock::now();
    auto* l = new LirePDF(rapport);
    nav.push(l);
    SurfacePdf* surface = l->findChild<SurfacePdf*>();
    // Loading alone is not enough: the wait ends when the surface has also rendered its page.
    if (!attendreBench([&] { return l->etat() == LirePDF::Etat::charge && surface->pageRendue(); }, 20000))
      return 2;
    pdf = msDepuisBench(t0);
    std::printf(
        "LirePDF, 200 pages A4, page 1 affichée : %8.1f ms (brut : ouverture + rendu %6.1f ms) objectif < "
        "%.0f ms %s\n",
        pdf, brutPdf, kObjectifPdfMs, l->nombrePages() == 200 ? "" : "(nombre de pages faux)");
  }
  if (pdf >= kObjectifPdfMs) code = 1;

  // 2. The saved-files list over 2,000 PDFs.
  chemins::setDossierDocuments(QDir(donnees.path()).filePath(QStringLiteral("Documents")));
  // Comes after the documents folder has been pointed into the temporary one, so that the 2,000
  // files are not written elsewhere.
  QDir().mkpath(fichiersPdf::dossier());
  for (int i = 0; i < 2000; ++i) {
    QFile f(QDir(fichiersPdf::dossier()).filePath(QStringLiteral("rapport_%1.pdf").arg(i)));
    if (!f.open(QIODevice::WriteOnly)) return 2;
    // The content is plain filler, not a PDF, which is enough for a list of files. Sizes differ,
    // from 1,024 to 3,023 bytes.
    f.write(QByteArray(1024 + i, 'x'));
  }
  const auto tDossier = std::chrono::steady_clock::now();
  const int nombreBrut = int(QDir(fichiersPdf::dossier()).entryInfoList(QDir::Files).size());
  const double brutListe = msDepuisBench(tDossier);
  double liste = 0;
  {
    Navigateur nav;
    nav.resize(1000, 720);
    nav.show();
    const auto t0 = std::chrono::steady_clock::now();
    auto* m = new MesFichiers;
    nav.push(m);
    if (!attendreBench([&] { return !m->enCours(); }, 20000)) return 2;
    // Paints at once instead of waiting for the event loop, so the drawing of the list falls
    // inside the measured time.
    m->repaint();
    liste = msDepuisBench(t0);
    std::printf(
        "MesFichiers, 2 000 PDF listés et affichés : %8.1f ms (brut : lecture du dossier %6.1f ms, %d "
        "fichiers) objectif < %.0f ms\n",
        liste, brutListe, nombreBrut, kObjectifListeMs);
    if (m->fichiersAffiches().size() != 2000) return 2;
  }
  if (liste >= kObjectifListeMs) code = 1;

  // 3. compressFile of a 12 MP JPEG, the UI thread's longest stall meanwhile.
  QImage photo(4000, 3000, QImage::Format_RGB32);
  auto* alea = QRandomGenerator::global();
  for (int y = 0; y < photo.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(photo.scanLine(y));
    // No channel wraps at this size: red and green reach 249, and blue at most 63 + 174 = 237. The
    // random part of blue adds noise, so the JPEG does not shrink as a smooth gradient would.
    for (int x = 0; x < photo.width(); ++x)
      ligne[x] = qRgb((x / 16) % 256, (y / 12) % 256, int(alea->bounded(64)) + ((x + y) / 40) % 192);
  }
  const QString jpeg = QDir(donnees.path()).filePath(QStringLiteral("photo_12mp.jpg"));
  photo.save(jpeg, "JPEG", 92);
  const auto tImage = std::chrono::steady_clock::now();
  {
    QImage lue(jpeg);
    // 4,000 by 3,000 and 600 by 450 are both 4:3, so ignoring the ratio distorts nothing. The fast
    // mode keeps the bare side cheap.
    QImage petite = lue.scaled(600, 450, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QByteArray sortie;
    QBuffer b(&sortie);
    b.open(QIODevice::WriteOnly);
    petite.save(&b, "JPEG", 70);
  }
  const double brutImage = msDepuisBench(tImage);
  double blocage = 0;
  double compression = 0;
  QString resultat;
  // The larger code wins, so a goal missed earlier is not erased by the 0 set inside the task. The
  // times land in variables outside it and are judged after the call.
  code = std::max(code, executerMesureBench(
                            app,
                            [&](int& c) -> QCoro::Task<> {
                              // Created before the compression starts and stopped before its
                              // maximum is read, so the figure covers the compression only.
                              GuetteurPauseBench battement;
                              const auto t0 = std::chrono::steady_clock::now();
                              resultat = co_await PhotoService::compressFile(jpeg);
                              compression = msDepuisBench(t0);
                              battement.arreter();
                              blocage = battement.maxMs();
                              c = 0;
                            },
                            QStringLiteral("Compression")));
  std::printf(
      "compressFile, JPEG 12 MP vers 600 x 450 : %8.1f ms (brut : décodage + réduction + encodage %6.1f ms) "
      "objectif < %.0f ms\n",
      compression, brutImage, kObjectifCompressionMs);
  std::printf(
      "Plus long blocage du fil de l'interface pendant la compression : %6.1f ms objectif < %.0f ms\n",
      blocage, kObjectifBlocageMs);
  // Getting the input path back means nothing was compressed. An unreadable result loads as a null
  // image of size 0 by 0 and fails the size test as well.
  if (resultat == jpeg || QImage(resultat).size() != QSize(600, 450)) return 2;
  if (compression >= kObjectifCompressionMs || blocage >= kObjectifBlocageMs) code = 1;
  return code;
}
