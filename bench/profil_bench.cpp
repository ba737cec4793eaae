// Profile screen: opening with a 300-key preference store until the loading panel goes (goal under
// 150 ms) beside the bare settings read, and the logo crop of a 4000 x 3000 photo to 800 x 800
// (goal under 500 ms) beside a plain scaling of the photo. Exits non-zero when a goal is missed.
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/fin_processus.h"
#include "core/preferences_store.h"
#include "documents/image_crop_screen.h"
#include "mesure_bench.h"
#include "profil/profile_screen.h"
#include "profil/reglages_profil.h"
#include "ui/navigateur.h"

namespace {
// Times two unrelated parts of the profile screen in one process, without a visible window. The
// preferences are written once to a temporary folder, then each round opens a new screen on them
// and reads the same settings directly, which shows how much of the opening is due to the
// interface. The crop works on a generated photo held in memory, so no file decoding enters its
// time. Medians of five rounds decide the exit code; the two floors are only printed.
constexpr double kObjectifOuvertureMs = 150;
constexpr double kObjectifRecadrageMs = 500;
constexpr int kEssaisProfil = 5;

void remplirPreferencesProfil() {
  auto& p = PreferencesStore::instance();
  p.ecrireEnLot([&] {
    // 284 filler keys and the 16 real ones below make the 300 of the scenario; adding a profile
    // key means lowering this bound.
    for (int i = 0; i < 284; ++i)
      p.setString(QStringLiteral("cle_bench_") + QString::number(i),
                  QStringLiteral("valeur ") + QString::number(i));
    const QList<QPair<QString, QString>> profil{{"email", "chef@meruva.cd"},
                                                {"role", "Admin"},
                                                {"idm", "7"},
                                                {"nom", "Mukendi"},
                                                {"civilite", "Mr."},
                                                {"entreprise", "Boutique"},
                                                {"secteur", "SUPERMARCHE"},
                                                {"taux", "2800"},
                                                {"devise", "USD"},
                                                {"adresse", "Gombe"},
                                                {"nomsuccursale", "Centre"},
                                                {"info", "RCCM"},
                                                {"telephone", "243990000001"},
                                                {"jc_heure", "7"},
                                                {"tot_ca", "oui"},
                                                {"quantite_vente", "one"}};
    for (const auto& [c, v] : profil) p.setString(c, v);
  });
}

double ouvrirProfil() {
  Navigateur nav;
  nav.resize(1000, 720);
  nav.show();
  // The window is already shown, so the time covers building the screen, pushing it and waiting
  // for its load.
  const auto t0 = std::chrono::steady_clock::now();
  auto* e = new ProfileScreen;
  nav.push(e);
  QEventLoop boucle;
  QObject::connect(e, &ProfileScreen::charge, &boucle, &QEventLoop::quit);
  // Loading may already be over when push returns, and the signal would then have gone before the
  // connection was made: entering the loop without this test could wait forever.
  if (e->enChargement()) boucle.exec();
  return msDepuisBench(t0);
}

double lectureSeule() {
  const auto t0 = std::chrono::steady_clock::now();
  const ReglagesProfil r = ReglagesProfil::lire(PreferencesStore::instance());
  const double ms = msDepuisBench(t0);
  // jc_heure was stored as the text 7, so this comparison proves that the settings were really
  // read and converted; -1 marks a reading that gave something else.
  return r.jcHeure == 7 ? ms : -1;
}
}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is built, so this must come before
  // it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9");  // no server: the e-mail status fails at once
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  silencerJournalBench();
  remplirPreferencesProfil();
  std::printf("Préférences : %d clés\n", static_cast<int>(PreferencesStore::instance().getKeys().size()));

  std::vector<double> ouvertures, lectures;
  for (int i = 0; i < kEssaisProfil; ++i) {
    ouvertures.push_back(ouvrirProfil());
    lectures.push_back(lectureSeule());
  }
  const double ouverture = medianeBench(ouvertures);
  std::printf(
      "Ouverture du profil jusqu'au retrait du panneau : %.1f ms (médiane de %d, objectif < %.0f ms)\n",
      ouverture, kEssaisProfil, kObjectifOuvertureMs);
  std::printf("  plancher, lecture seule des réglages : %.3f ms\n", medianeBench(lectures));

  // The constructor leaves the pixels uninitialised; the gradient covers them all and gives the
  // scaling varied colours to work on.
  QImage photo(4000, 3000, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the photo is read, since an image should not be used
    // while a painter is still active on it.
    QPainter p(&photo);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(photo.rect(), g);
  }
  std::vector<double> recadrages, plancher;
  for (int i = 0; i < kEssaisProfil; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    const QImage r = ImageCropScreen::rendre(photo, 420, 1.6, QPointF(30, -20));
    // A result of the wrong size counts as 1e9 ms. Three such rounds out of five carry the median
    // past the goal, so a fast but wrong crop cannot pass.
    recadrages.push_back(r.size() == QSize(800, 800) ? msDepuisBench(t0) : 1e9);
    t0 = std::chrono::steady_clock::now();
    // 800 x 600 is the photo divided by five on both sides, so ignoring the aspect ratio distorts
    // nothing.
    const QImage s = photo.scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    plancher.push_back(s.isNull() ? 1e9 : msDepuisBench(t0));
  }
  const double recadrage = medianeBench(recadrages);
  std::printf("Recadrage 4000 × 3000 en 800 × 800 : %.1f ms (médiane de %d, objectif < %.0f ms)\n", recadrage,
              kEssaisProfil, kObjectifRecadrageMs);
  std::printf("  plancher, réduction lisse de la photo entière : %.1f ms\n", medianeBench(plancher));

  const bool ok = ouverture < kObjectifOuvertureMs && recadrage < kObjectifRecadrageMs;
  std::printf("%s\n", ok ? "Objectifs atteints." : "Objectif manqué.");
  finProcessus::terminer();  // the last profile's e-mail status request ends here
  return ok ? 0 : 1;
}
