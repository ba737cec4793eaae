// Times the bulk card PDFs: 1,000 holders with local photos of about 60 KB in a custom template with two
// 1100-px backgrounds and a catalogue font, then 20,000 pupils without photos in a preset style; each run
// with its longest pause of the interface, its peak memory and, beside it, the same pages through a bare
// QPdfWriter.   taskset -c 0,1 ./build-bench/bench/bench_cartes_masse
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "cartes/production_carte.h"
#include "core/chemins.h"
#include "documents/calliva_polices.h"
#include "documents/fichiers_temporaires.h"
#include "outils_bench.h"
#include "pause_bench.h"

namespace {
constexpr double kButPhotosS = 60;
constexpr double kButPhotosMo = 600;
constexpr double kButElevesS = 300;
constexpr double kButElevesMo = 1024;
constexpr double kButPauseMs = 100;

// Turns a line such as "VmHWM:  204800 kB" into 200: the label is cut, the padding trimmed and the
// first word divided by 1024. The figure is the peak of the whole process, pictures made by the
// bench included, and 0 when the file or the line is absent.
double memoireDePointeMo() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

// A noisy picture, so that its JPEG is about the size asked.
QImage imageMasse(int l, int h, int graine) {
  QImage im(l, h, QImage::Format_RGB32);
  // The generator below would stay at zero for ever from a zero state; this base plus the small
  // seeds used here never gives one. The same seed always draws the same picture, and different
  // seeds give different photos.
  quint32 x = 2463534242u + graine;
  for (int y = 0; y < h; ++y) {
    // The row pointer is fetched anew for each line, and a 32-bit format is what allows it to be
    // read as QRgb.
    auto* ligne = reinterpret_cast<QRgb*>(im.scanLine(y));
    for (int i = 0; i < l; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      ligne[i] = qRgb(int(x & 0xff), int((x >> 8) & 0xff), int((x >> 16) & 0xff));
    }
  }
  return im;
}

QString ecrireMasse(const QImage& im, const QString& chemin, int qualite) {
  im.save(chemin, "JPEG", qualite);
  return chemin;
}

struct MesureMasse {
  double secondes = 0;
  double pauseMs = 0;
  QString etape;  // where the longest pause ended: the progress shown, or the options dialog
  // Stays 0 when no PDF is found, which main counts as a failure.
  qint64 octets = 0;
  int cartes = 0;
};

// The run as a screen starts it, the options dialog closed as soon as it opens.
MesureMasse lancerMasse(QWidget* ecran, cartes::DemandeMasse demande) {
  MesureMasse m;
  // The step each gap ends in, told by what the screen shows then, so that the longest is named.
  QElapsedTimer ecart;
  ecart.start();
  // Starting below zero makes the first gap count as the longest so far, so etape is filled from
  // the first tick.
  qint64 pireNs = -1;
  // The order is the priority: a visible options dialog wins over the progress label, and with
  // neither the cards are taken as done. The label is looked up from the top-level window, so it
  // is found even when it is not a descendant of ecran.
  const auto etapeVue = [ecran]() -> QString {
    for (QDialog* d : ecran->findChildren<QDialog*>(QStringLiteral("CarteGeneree")))
      if (d->isVisible()) return QStringLiteral("dialogue des options");
    if (auto* l = ecran->window()->findChild<QLabel*>(QStringLiteral("progression")))
      return QStringLiteral("« ") + l->text() + QStringLiteral(" »");
    return QStringLiteral("après les cartes");
  };
  GuetteurPauseBench veille(5, GuetteurPauseBench::Ecart::Brut, [&] {
    // This clock only names the longest gap; the figure reported comes from veille. The gap is
    // read before the search for its name and the clock restarted after it, so the search is not
    // counted.
    if (const qint64 ns = ecart.nsecsElapsed(); ns > pireNs) {
      pireNs = ns;
      m.etape = etapeVue();
    }
    ecart.start();
    // Comes after the restart, so the time spent closing a dialog falls into the next gap. The
    // visibility test passes over dialogs already closed but not yet deleted.
    for (QDialog* d : ecran->findChildren<QDialog*>(QStringLiteral("CarteGeneree")))
      if (d->isVisible()) d->reject();
  });
  bool fini = false;
  QElapsedTimer t;
  t.start();
  // The lambda captures nothing and takes the run and the flag as parameters: parameters are kept
  // in the coroutine's frame, whereas captures would vanish with the temporary lambda while the
  // coroutine is still suspended. The flag is written through the pointer, so fini must stay alive
  // until the loop below ends.
  auto tache = [](QCoro::Task<> run, bool* f) -> QCoro::Task<> {
    co_await std::move(run);
    *f = true;
  }(cartes::genererMasse(ecran, std::move(demande),
                                              [](const QString& texte, QColor) {
                                                std::printf("message : %s\n", qPrintable(texte));
                                              }),
                                              &fini);
  while (!fini) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  m.secondes = double(t.nsecsElapsed()) / 1e9;
  // Work after the last tick has no later tick to name it. If that stretch beats all the others,
  // the longest pause is put down to the end of the generation; this has to be checked before the
  // watcher is stopped.
  if (ecart.nsecsElapsed() > pireNs) m.etape = QStringLiteral("fin de la génération");
  veille.arreter();
  m.pauseMs = veille.maxMs();
  const QDir d(fichiersTemporaires::dossier());
  // Sorted newest first, so a run picks up its own PDF even if an earlier one is still in the
  // folder.
  const QStringList f = d.entryList({QStringLiteral("cartes_*.pdf")}, QDir::Files, QDir::Time);
  if (!f.isEmpty()) m.octets = QFileInfo(d.filePath(f.first())).size();
  return m;
}

// Floor: the same number of pages from a bare writer, each with its picture and a line of text.
double plancherMasse(int pages, const QStringList& images) {
  QElapsedTimer t;
  t.start();
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  QPdfWriter w(&b);
  // One painter unit is one point at this resolution, so the coordinates below are in the units of
  // the page size. With the margins at zero, the origin is the corner of the card. All three
  // settings must be in place before the painter starts.
  w.setResolution(72);
  w.setPageSize(QPageSize(QSizeF(242.65, 153.01), QPageSize::Point));
  w.setPageMargins({});
  QPainter p(&w);
  for (int i = 0; i < pages; ++i) {
    if (i) w.newPage();
    // Two pages make one card, so both faces use the same picture: pages 0 and 1 take image 0,
    // pages 1998 and 1999 image 999. The file is read and decoded again for each page. The
    // emptiness test also guards the modulo against a zero size.
    if (!images.isEmpty()) p.drawImage(QRectF(10, 30, 66, 66), QImage(images[(i / 2) % images.size()]));
    p.drawText(QPointF(90, 40), QStringLiteral("ELEVE %1").arg(i));
  }
  // Ended before the clock is read, so that completing the PDF is part of the floor.
  p.end();
  return double(t.nsecsElapsed()) / 1e9;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.filePath(QStringLiteral("donnees")).toUtf8());
  chemins::setDossierDocuments(dossier.filePath(QStringLiteral("Documents")));
  // Resolved from the executable's folder, so the working directory does not matter but the layout
  // of the build tree does.
  calliva::polices::setDossierSource(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/../src/app/polices"));
  // Both runs share this widget as their parent screen; lancerMasse searches it for the dialog and
  // its window for the progress label.
  QWidget ecran;
  ecran.resize(800, 600);
  ecran.show();

  // 1,000 holders, each with a local photo of about 60 KB.
  cartes::DemandeMasse photos;
  photos.base.genre = GenreCarte::travailleur;
  photos.base.contexte.entreprise = QStringLiteral("Entreprise Lumière");
  qint64 octetsPhotos = 0;
  QStringList imagesPlancher;
  for (int i = 0; i < 1000; ++i) {
    // The photos are written before the timed run, each from its own seed, so no two holders share
    // a picture and the PDF cannot shrink by storing one image for several cards.
    const QString chemin =
        ecrireMasse(imageMasse(280, 340, i), dossier.filePath(QStringLiteral("p%1.jpg").arg(i)), 75);
    octetsPhotos += QFileInfo(chemin).size();
    imagesPlancher << chemin;
    photos.titulaires << Row{{"iu", QStringLiteral("TR%1").arg(i)},
                             {"nom", QStringLiteral("AGENT %1").arg(i)},
                             {"fonction", "Caissier"},
                             {"telephone", "0990000000"},
                             {"photo", chemin}};
  }
  photos.base.titulaire = photos.titulaires.first();
  CustomTemplate modele;
  modele.font = QStringLiteral("Lato");
  // 1100 / 694 is about 1.585, the proportions of the 242.65 by 153.01 point page used for the
  // floor.
  modele.rectoBg = ecrireMasse(imageMasse(1100, 694, 7), dossier.filePath(QStringLiteral("recto.jpg")), 82);
  modele.versoBg = ecrireMasse(imageMasse(1100, 694, 9), dossier.filePath(QStringLiteral("verso.jpg")), 82);
  const qint64 octetsFonds = QFileInfo(modele.rectoBg).size() + QFileInfo(modele.versoBg).size();
  photos.modele = modele;
  const MesureMasse a = lancerMasse(&ecran, photos);
  // Read before the floor and the second run, because the peak only ever rises and would take in
  // their memory too.
  const double memA = memoireDePointeMo();
  // 1,000 cards have two faces each, hence 2,000 pages; the second floor has 40,000 pages for
  // 20,000 cards in the same way.
  const double plancherA = plancherMasse(2000, imagesPlancher);

  // 20,000 pupils without photos in a preset style.
  cartes::DemandeMasse eleves;
  eleves.base.model = 3;
  eleves.base.palette = 1;
  eleves.base.contexte.entreprise = QStringLiteral("Complexe scolaire");
  eleves.base.contexte.annee = QStringLiteral("2024-2025");
  for (int i = 0; i < 20000; ++i)
    eleves.titulaires << Row{{"code", QStringLiteral("E%1").arg(i)},
                             {"nom", QStringLiteral("ELEVE %1").arg(i)},
                             {"sexe", "F"},
                             {"classe", "C1"},
                             {"section", "S"},
                             {"optiona", "O"}};
  eleves.base.titulaire = eleves.titulaires.first();
  // Supplies the one class that every pupil's "classe" code, C1, refers to. The other lists are
  // left as constructed.
  eleves.listes = []() -> QCoro::Task<cartes::ListesEcole> {
    cartes::ListesEcole l;
    l.classes = {Row{{"code", "C1"}, {"nom", "6e A"}}};
    co_return l;
  };
  const MesureMasse b = lancerMasse(&ecran, eleves);
  // Still the peak of the whole process, so it cannot be lower than memA, and it includes the
  // first floor.
  const double memB = memoireDePointeMo();
  const double plancherB = plancherMasse(40000, {});

  std::printf(
      "1 000 cartes, modele (2 fonds, Lato), photos locales : %.1f s (but < %.0f s), plancher %.1f s\n",
      a.secondes, kButPhotosS, plancherA);
  std::printf("   pause la plus longue %.0f ms (but < %.0f, %s), memoire de pointe %.0f Mo (but < %.0f)\n",
              a.pauseMs, kButPauseMs, qPrintable(a.etape), memA, kButPhotosMo);
  // The last figure is what the PDF holds beyond its pictures, in thousands of bytes, shared over
  // 1,000 cards. A 64 MB file with 60 MB of photos and 1 MB of backgrounds gives 3.0 per card.
  std::printf("   PDF %.1f Mo pour %.1f Mo de photos et %.2f Mo de fonds (%.1f Ko de plus par carte)\n",
              a.octets / 1e6, octetsPhotos / 1e6, octetsFonds / 1e6,
              (a.octets - octetsPhotos - octetsFonds) / 1e3 / 1000);
  std::printf("20 000 cartes d'eleves, style, sans photo : %.1f s (but < %.0f s), plancher %.1f s\n",
              b.secondes, kButElevesS, plancherB);
  std::printf(
      "   pause la plus longue %.0f ms (but < %.0f, %s), memoire de pointe %.0f Mo (but < %.0f), PDF %.1f "
      "Mo\n",
      b.pauseMs, kButPauseMs, qPrintable(b.etape), memB, kButElevesMo, b.octets / 1e6);
  int code = 0;
  // A run that leaves no PDF misses its goal however short it was. The checks follow one another
  // without an early return, so one miss does not keep the next from being tested.
  horsObjectifBench(a.secondes >= kButPhotosS || a.octets <= 0, "1 000 cartes avec photos", code);
  horsObjectifBench(memA >= kButPhotosMo, "mémoire des 1 000 cartes", code);
  horsObjectifBench(a.pauseMs >= kButPauseMs, "pause des 1 000 cartes", kButPauseMs, code);
  horsObjectifBench(b.secondes >= kButElevesS || b.octets <= 0, "20 000 cartes d'élèves", code);
  horsObjectifBench(memB >= kButElevesMo, "mémoire des 20 000 cartes", code);
  horsObjectifBench(b.pauseMs >= kButPauseMs, "pause des 20 000 cartes", kButPauseMs, code);
  return code;
}
