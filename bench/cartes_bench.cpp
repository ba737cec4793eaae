// Times the ID-card engine: the preset card PDF of one pupil with a photo and a logo, and both preview faces
// painted as the tweak editor repaints them at each slider step.   ./build-bench/bench/bench_cartes
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cartes/faces_carte.h"
#include "cartes/options_carte.h"
#include "cartes/pdf_carte.h"
#include "cartes/profil_carte.h"
#include "outils_bench.h"

namespace {
constexpr double kButPdfMs = 30;
constexpr double kButApercusMs = 4;
constexpr int kTours = 60;

// A photo as the photo tools store it (JPEG, 600 on its longer side) and a square PNG logo.
QImage imageBench(int l, int h, QColor a, QColor b) {
  QImage im(l, h, QImage::Format_RGB32);
  QPainter p(&im);
  QLinearGradient g(0, 0, l, h);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  p.fillRect(im.rect(), g);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(l * 0.3, h * 0.2, l * 0.4, h * 0.3));
  return im;
}

QByteArray octetsBench(const QImage& im, const char* format) {
  QByteArray o;
  QBuffer b(&o);
  b.open(QIODevice::WriteOnly);
  im.save(&b, format, 70);
  return o;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Row eleve{{"code", "E0123"},
            {"nom", "KABILA"},
            {"postnom", "MUTOMBO"},
            {"prenom", "Jean"},
            {"sexe", "M"},
            {"date_naissance", "2010-05-12"},
            {"lieu_naissance", "Kinshasa"}};
  ContexteCarte c;
  c.entreprise = "Complexe scolaire La Lumière";
  c.annee = "2024-2025";
  c.classeNom = "6e A";
  c.sectionNom = "Scientifique";
  c.optionNom = "Biochimie";
  c.mention = "Valable pour l'année en cours";
  DonneesCarte d = ProfilCarte::de(GenreCarte::eleve).donnees(eleve, c);
  const QByteArray photo = octetsBench(imageBench(450, 600, Qt::darkCyan, Qt::yellow), "JPEG");
  const QByteArray logo = octetsBench(imageBench(512, 512, Qt::darkBlue, Qt::red), "PNG");

  // As a generation does it: both pictures decoded from their bytes, then the two pages written.
  std::vector<double> pdf;
  for (int i = 0; i < kTours; ++i) {
    QElapsedTimer t;
    t.start();
    d.photo = QImage::fromData(photo);
    d.logo = QImage::fromData(logo);
    const QByteArray octets =
        cartes::pdfPreset(d, i % cartes::kNombreStyles, i % cartes::kNombrePalettes, {});
    pdf.push_back(double(t.nsecsElapsed()) / 1e6);
    if (octets.isEmpty()) return 2;
  }
  // Floor: two blank pages of the same size from the same writer.
  std::vector<double> plancher;
  for (int i = 0; i < kTours; ++i) {
    QElapsedTimer t;
    t.start();
    cartes::pdfCartes({[](QPainter&, const QRectF&) {}, [](QPainter&, const QRectF&) {}});
    plancher.push_back(double(t.nsecsElapsed()) / 1e6);
  }

  // The previews at 380 wide on a 2x screen, the photo decoded once as the screen holds it.
  d.photo = QImage::fromData(photo);
  d.logo = QImage::fromData(logo);
  QImage ecran(2 * 420, 2 * 280, QImage::Format_ARGB32_Premultiplied);
  ecran.setDevicePixelRatio(2);
  const QRectF face(0, 0, 380, 380 / cartes::kRatioCarte);
  std::vector<double> apercus;
  PresetTweak tweak;
  for (int i = 0; i < kTours; ++i) {
    tweak.fs = 0.7 + 0.8 * i / kTours;  // a slider step
    QElapsedTimer t;
    t.start();
    QPainter p(&ecran);
    cartes::dessinerRecto(p, face, d, cartes::style(i % 10), cartes::palette(i % 6), tweak,
                          ConstantesFace::ecran());
    cartes::dessinerVerso(p, face, d, tweak, ConstantesFace::ecran());
    p.end();
    apercus.push_back(double(t.nsecsElapsed()) / 1e6);
  }

  const double mPdf = medianeBench(pdf), mApercus = medianeBench(apercus);
  std::printf("carte PDF recto/verso, photo 450x600 et logo : %.2f ms (mediane de %d, but < %.0f ms)\n", mPdf,
              kTours, kButPdfMs);
  std::printf("plancher, deux pages vides du meme format       : %.2f ms\n", medianeBench(plancher));
  std::printf("apercus recto + verso, 380 px, ecran x2          : %.2f ms (mediane de %d, but < %.0f ms)\n",
              mApercus, kTours, kButApercusMs);
  return mPdf < kButPdfMs && mApercus < kButApercusMs ? 0 : 1;
}
