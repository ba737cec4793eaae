// Eight devices of one branch on their real timers and one stand-in server on loopback: over a window of
// four reception periods, how many reference pulls reached the server against the periods due (each
// device one per period), and the delay from a customer written on device 1 to its row on the seven
// others. Devices 2 to 8 are this program started again with --poste, each in a data folder of its own.
// Real time: about 3 min.
#include <qcoro/qcorotimer.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/database_service.h"
#include "core/iu_util.h"
#include "mesure_bench.h"
#include "poste_bench.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/auto_sync_service.h"

namespace receptionsPostesBench {
namespace {
constexpr int kPostes = 8;
// The engine's own figures (sync/auto_sync_service.cpp): a write is pushed kCourtMs after it, and
// the devices pull every kReceptionMs.
constexpr int kDebounceMs = 2000;
constexpr int kReceptionMs = 30000;
constexpr int kPeriodes = 4;
// Customers 16.5 s apart meet the pull timers at different points of their period.
constexpr int kEcartMs = 16500;
constexpr int kLimiteMs = 90000;
constexpr int kMiseEnRouteMs = 15000;  // the devices' first tick (10 s) is over
const QString kCheminRefs = QStringLiteral("/meruva/mob/api_refs_sync.php");

const PreferencesBench kPreferencesPoste{{"idm", "M1"},
                                         {"idsuc", "S1"},
                                         {"secteur", "VENTE EN GROS ET DETAIL"},
                                         {"internet_only", "non"},
                                         {"auto_sync_active", "oui"}};

qint64 maintenantMs() { return QDateTime::currentMSecsSinceEpoch(); }

struct Poste {
  std::unique_ptr<QTemporaryDir> dossier;
  std::unique_ptr<QProcess> processus;
  bool pret = false;
};

QCoro::Task<> mesurer(ServeurEssai& serveur, int& code) {
  co_await DatabaseService::instance().init();
  AutoSyncService::instance().brancherTick();
  AutoSyncService::instance().start();

  std::vector<Poste> postes(kPostes - 1);
  QHash<QString, qint64> ecrits;      // iu -> written on device 1
  QHash<QString, QList<qint64>> vus;  // iu -> seen on each other device
  for (int i = 0; i < kPostes - 1; ++i) {
    Poste& p = postes[size_t(i)];
    p.dossier = std::make_unique<QTemporaryDir>();
    p.processus = std::make_unique<QProcess>();
    QProcess* proc = p.processus.get();
    QObject::connect(proc, &QProcess::readyReadStandardOutput, proc, [proc, &p, &vus] {
      while (proc->canReadLine()) {
        const QList<QByteArray> mots = proc->readLine().trimmed().split(' ');
        if (mots.value(0) == "PRET") p.pret = true;
        if (mots.value(0) == "VU") vus[QString::fromUtf8(mots.value(1))] << mots.value(2).toLongLong();
      }
    });
    proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--poste"), p.dossier->path(), QString::number(i + 2)});
  }
  co_await attendreBench(
      [&] { return std::all_of(postes.cbegin(), postes.cend(), [](const Poste& p) { return p.pret; }); },
      QStringLiteral("les postes"));
  co_await QCoro::sleepFor(std::chrono::milliseconds(kMiseEnRouteMs));

  // The window: four whole periods, every device's timer firing in it four times.
  const auto requetesRefs = [&] { return serveur.requetesRecues(kCheminRefs).size(); };
  const qint64 debut = maintenantMs();
  const qsizetype avant = requetesRefs();
  const qint64 fin = debut + qint64(kPeriodes) * kReceptionMs;
  QStringList ordre;
  for (int i = 0; maintenantMs() < fin; ++i) {
    while (maintenantMs() < debut + qint64(i) * kEcartMs && maintenantMs() < fin)
      co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (maintenantMs() >= fin) break;
    const QString iu = newIu(QStringLiteral("1"));
    ordre << iu;
    ecrits.insert(iu, maintenantMs());
    DatabaseService::instance().insert(QStringLiteral("clients"),
                                       {{"client", QStringLiteral("Client %1").arg(i)},
                                        {"adresse", "DELAI"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"},
                                        {"etat", "no"},
                                        {"iu", iu}});
  }
  const qsizetype receptions = requetesRefs() - avant;
  const qint64 limite = maintenantMs() + kLimiteMs;
  const auto toutVu = [&] {
    return std::all_of(ordre.cbegin(), ordre.cend(),
                       [&](const QString& iu) { return vus.value(iu).size() == kPostes - 1; });
  };
  while (!toutVu() && maintenantMs() < limite) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
  for (Poste& p : postes) {
    p.processus->terminate();
    if (!p.processus->waitForFinished(5000)) p.processus->kill();
  }

  double pire = 0;
  int manques = 0;
  QList<double> delais;
  for (const QString& iu : std::as_const(ordre)) {
    const QList<qint64> v = vus.value(iu);
    manques += kPostes - 1 - int(v.size());
    for (const qint64 t : v) delais << double(t - ecrits.value(iu)) / 1000;
  }
  std::sort(delais.begin(), delais.end());
  if (!delais.isEmpty()) pire = delais.last();
  const int dues = kPostes * kPeriodes;
  const double but = (kDebounceMs + kReceptionMs) / 1000.0 + 3;
  std::printf("Réceptions de %d postes d'une succursale en %d périodes de %d s (boucle locale)\n", kPostes,
              kPeriodes, kReceptionMs / 1000);
  std::printf("  réceptions des références : %lld pour %d périodes dues (%.2f par période)  %s\n",
              qint64(receptions), dues, double(receptions) / dues, receptions >= dues ? "OK" : "MANQUÉ");
  if (!delais.isEmpty())
    std::printf(
        "  client écrit sur le poste 1 -> ligne sur les %d autres : médiane %.1f s, pire %.1f s ; "
        "but < %.0f s  %s\n",
        kPostes - 1, delais.at(delais.size() / 2), pire, but, pire < but && !manques ? "OK" : "MANQUÉ");
  if (manques) std::printf("  %d arrivée(s) manquée(s) en %d s\n", manques, kLimiteMs / 1000);
  code = receptions >= dues && !delais.isEmpty() && pire < but && !manques ? 0 : 1;
}
}  // namespace
}  // namespace receptionsPostesBench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  if (argc > 3 && QByteArray(argv[1]) == "--poste")
    return posteGuetteurBench(app, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              receptionsPostesBench::kPreferencesPoste,
                              QStringLiteral("SELECT iu FROM clients WHERE adresse = 'DELAI'"));
  DonneesServeurBench banc(receptionsPostesBench::kPreferencesPoste);
  PreferencesStore::instance().setString(QStringLiteral("id"), QStringLiteral("1"));
  baseMigreeBench();
  return executerMesureBench(
      app, [&](int& c) { return receptionsPostesBench::mesurer(banc.serveur, c); },
      QStringLiteral("bench_receptions_postes"));
}
