// Times the card designer screen: opening on 50 stored templates until its body is painted, then a style or
// palette tap until both previews are painted again, beside the bare work of the same steps.
//   ./build-bench/bench/bench_ecrans_carte
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cartes/apercus_carte.h"
#include "cartes/cartes_screen.h"
#include "cartes/faces_carte.h"
#include "core/chemins.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"

namespace {
constexpr double kButOuvertureMs = 300;
constexpr double kButTapeMs = 16;
constexpr int kModelesBEC = 50;
constexpr int kToursBEC = 40;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  chemins::setDossierDocuments(dossier.path() + "/Documents");
  PreferencesStore& prefs = PreferencesStore::instance();
  prefs.ouvrir(dossier.path() + "/preferences.json");
  QStringList modeles;
  for (int i = 0; i < kModelesBEC; ++i)
    modeles << QStringLiteral(R"({"id":"tpl_%1","name":"Modèle %1","paletteIndex":%2,"fontScale":1.1})")
                   .arg(i)
                   .arg(i % 6);
  prefs.setString("service_card_templates", "[" + modeles.join(',') + "]");
  prefs.setString("entreprise", "Transports du Kasaï");
  const Row agent{{"iu", "T0123"},
                  {"civilite", "M."},
                  {"nom", "KABILA Jean"},
                  {"fonction", "Chef"},
                  {"telephone", "0990000000"},
                  {"date_naissance", "1990-02-03"},
                  {"date_entree", "2020-01-06"}};

  // Opening: built, settings read, body laid out and painted once.
  std::vector<double> ouvertures;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer t;
    t.start();
    CarteTravailleurScreen ecran(agent);
    ecran.resize(1366, 768);
    ecran.show();
    while (ecran.chargement()) QApplication::processEvents();
    ecran.repaint();
    ouvertures.push_back(double(t.nsecsElapsed()) / 1e6);
  }

  CarteTravailleurScreen ecran(agent);
  ecran.resize(1366, 768);
  ecran.show();
  while (ecran.chargement()) QApplication::processEvents();
  ecran.repaint();
  // By name: the previews have no meta-object of their own, so findChild<ApercusCarte*> takes any widget.
  auto* apercus = static_cast<ApercusCarte*>(ecran.findChild<QWidget*>(QStringLiteral("apercusCarte")));
  if (!apercus) return 2;
  // The previews in view, as the user sees them while tapping the chips below: off screen, nothing is
  // painted.
  QScrollArea* defile = nullptr;
  for (QWidget* w = apercus; w && !defile; w = w->parentWidget()) defile = qobject_cast<QScrollArea*>(w);
  if (!defile) return 2;
  defile->ensureWidgetVisible(apercus->verso(), 0, 0);
  defile->ensureWidgetVisible(apercus->recto(), 0, 0);
  QApplication::processEvents();
  if (apercus->visibleRegion().isEmpty()) return 2;
  std::vector<double> tapes;
  for (int i = 0; i < kToursBEC; ++i) {
    QElapsedTimer t;
    t.start();
    if (i % 2)
      ecran.choisirPalette(i % 6);
    else
      ecran._selectPreset(i % 10);
    apercus->repaint();
    tapes.push_back(double(t.nsecsElapsed()) / 1e6);
  }

  // Floors: the stored design read alone, and the two faces alone at the previews' width.
  std::vector<double> lectures, faces;
  QImage toile(2 * 800, 2 * 260, QImage::Format_ARGB32_Premultiplied);
  toile.setDevicePixelRatio(2);
  const DonneesCarte d = ecran.donneesActives();
  for (int i = 0; i < kToursBEC; ++i) {
    QElapsedTimer l;
    l.start();
    const EtatCarte e = EtatCarte::charger(GenreCarte::travailleur, prefs);
    lectures.push_back(double(l.nsecsElapsed()) / 1e6);
    QElapsedTimer m;
    m.start();
    QPainter p(&toile);
    p.fillRect(QRectF(0, 0, 800, 260), Qt::white);
    cartes::dessinerRecto(p, QRectF(0, 0, 380, 380 / cartes::kRatioCarte), d, cartes::style(i % 10),
                          cartes::palette(i % 6), {}, ConstantesFace::ecran());
    cartes::dessinerVerso(p, QRectF(404, 0, 380, 380 / cartes::kRatioCarte), d, {}, ConstantesFace::ecran());
    p.end();
    faces.push_back(double(m.nsecsElapsed()) / 1e6);
    if (e.templates.size() != kModelesBEC) return 2;
  }

  const double ouverture = medianeBench(ouvertures);
  const double tape = medianeBench(tapes);
  const double tapePire = *std::max_element(tapes.begin(), tapes.end());
  std::printf("ouverture sur %d modeles, corps peint      : %.1f ms (mediane de 5, but < %.0f ms)\n",
              kModelesBEC, ouverture, kButOuvertureMs);
  std::printf("plancher, dessin enregistre lu seul          : %.2f ms\n", medianeBench(lectures));
  std::printf(
      "tape style ou palette, deux apercus repeints : %.2f ms (mediane de %d, pire %.2f ; but < %.0f ms)\n",
      tape, kToursBEC, tapePire, kButTapeMs);
  std::printf("plancher, les deux faces seules a 380 px     : %.2f ms\n", medianeBench(faces));
  return ouverture < kButOuvertureMs && tape < kButTapeMs ? 0 : 1;
}
