// Network printer search over two /24 networks whose hosts all stay silent: every probe waits its
// full 700 ms. The probing must end within its 8 batches (under 6 s) and the event loop must
// never wait more than 50 ms meanwhile.
#include <qcoro/qcorotimer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "impression/imprimantes_reseau.h"
#include "mesure_bench.h"

namespace {
constexpr int kSondeMs = 700;

QElapsedTimer& horlogeSondesBench() {
  static QElapsedTimer h;
  return h;
}
// When each probe started, in microseconds.
std::vector<qint64>& departsSondesBench() {
  static std::vector<qint64> d;
  return d;
}

// A host that never answers: the probe ends on its time-out.
QCoro::Task<bool> sondeMuetteBench(QString, int) {
  departsSondesBench().push_back(horlogeSondesBench().nsecsElapsed() / 1000);
  QTimer t;
  t.setSingleShot(true);
  t.start(kSondeMs);
  co_await t;
  co_return false;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  ImprimantesReseau::definirAdresses([] { return QStringList{"192.168.1.35", "10.0.0.5"}; });
  ImprimantesReseau::definirSonde([](QString h, int p) { return sondeMuetteBench(h, p); });

  int lots = 0;
  double sondageMs = 0;
  auto t0 = std::chrono::steady_clock::now();
  const ImprimantesReseau::Progression suivi = [&](double v) {
    if (v < 1) ++lots;
    if (v >= 0.85 && v < 1) sondageMs = msDepuisBench(t0);
  };
  return executerMesureBench(
      app,
      [&](int& code) -> QCoro::Task<> {
        // The event loop's longest wait, seen by a 5 ms ticker; the floor, the same ticker on an idle
        // loop for as long as the probing lasts.
        GuetteurPauseBench auRepos;
        QTimer repos;
        repos.setSingleShot(true);
        repos.start(8 * kSondeMs);
        co_await repos;
        auRepos.arreter();
        const qint64 attenteRepos = auRepos.max();

        horlogeSondesBench().start();
        t0 = std::chrono::steady_clock::now();
        GuetteurPauseBench pendant;
        const auto trouvees = co_await ImprimantesReseau::rechercher(suivi);
        const double totalMs = msDepuisBench(t0);
        pendant.arreter();
        const qint64 pireAttente = pendant.max();
        const double plancherMs = 8.0 * kSondeMs;
        // How long the loop is held while a batch of 128 probes is started.
        qint64 pireDepartUs = 0;
        const auto& departs = departsSondesBench();
        for (size_t i = 0; i < departs.size(); i += 128)
          pireDepartUs = std::max(pireDepartUs, departs[std::min(departs.size(), i + 128) - 1] - departs[i]);
        std::printf("recherche réseau, 2 × 253 hôtes muets, sonde %d ms\n", kSondeMs);
        std::printf("  lots de sondage     : %d (objectif 8)\n", lots);
        std::printf("  sondage             : %.0f ms (plancher 8 × %d = %.0f ms, objectif < 6000 ms)\n",
                    sondageMs, kSondeMs, plancherMs);
        std::printf("  recherche complète  : %.0f ms, %lld imprimante(s)\n", totalMs,
                    static_cast<long long>(trouvees.size()));
        std::printf("  départ d'un lot     : %.2f ms au plus (%zu sondes)\n", pireDepartUs / 1000.0,
                    departs.size());
        std::printf("  pire attente boucle : %lld ms (boucle au repos : %lld ms, objectif <= 50 ms)\n",
                    static_cast<long long>(pireAttente), static_cast<long long>(attenteRepos));
        const bool ok =
            lots == 8 && sondageMs > 0 && sondageMs < 6000 && pireAttente <= 50 && trouvees.isEmpty();
        std::printf("%s\n", ok ? "OK" : "OBJECTIF MANQUÉ");
        code = ok ? 0 : 1;
      },
      QStringLiteral("bench recherche réseau"));
}
