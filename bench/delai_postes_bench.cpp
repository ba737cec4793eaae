// The delay from a sale written on one device to its row on another device of the branch, both on
// their real timers, the stand-in server on loopback: 20 sales, median and worst, with the part the
// push takes. Device 2 is this program started again with --poste2, in a data folder of its own.
// Real time: about 20 x 16.5 s, each sale bounded by kLimiteMs.
#include <qcoro/qcorotimer.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "core/database_service.h"
#include "core/iu_util.h"
#include "mesure_bench.h"
#include "poste_bench.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/auto_sync_service.h"

namespace {
int kVentes = 20;  // the first argument sets a shorter run
// The engine's own figures (sync/auto_sync_service.cpp): a write is pushed kCourtMs after it, and
// the other devices pull every kReceptionMs.
constexpr int kDebounceMs = 2000;
constexpr int kReceptionMs = 30000;
// Sales 16.5 s apart meet the pull timer at 20 different points of its 30 s period (16.5 s is 11
// steps of 1.5 s, and 11 and 20 share no factor).
constexpr int kEcartMs = 16500;
constexpr int kLimiteMs = 120000;
constexpr int kMiseEnRouteMs = 15000;  // device 2's first tick (10 s) is over

const PreferencesBench kPreferencesPoste{{"idm", "M1"},
                                         {"idsuc", "S1"},
                                         {"secteur", "VENTE EN GROS ET DETAIL"},
                                         {"internet_only", "non"},
                                         {"auto_sync_active", "oui"}};

qint64 maintenantMs() { return QDateTime::currentMSecsSinceEpoch(); }

struct Echantillon {
  qint64 ecrit = 0;
  qint64 recu = 0;  // on the server
  qint64 vu = 0;    // on device 2
};

double mediane(QList<double> v) {
  std::sort(v.begin(), v.end());
  const qsizetype n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QCoro::Task<> mesurer(ServeurEssai& serveur, QString dossier2, int& code) {
  co_await DatabaseService::instance().init();
  AutoSyncService::instance().brancherTick();
  AutoSyncService::instance().start();

  QProcess poste;
  QHash<QString, Echantillon> echantillons;
  bool pret = false;
  QObject::connect(&poste, &QProcess::readyReadStandardOutput, &poste, [&] {
    while (poste.canReadLine()) {
      const QList<QByteArray> mots = poste.readLine().trimmed().split(' ');
      if (mots.value(0) == "PRET") pret = true;
      if (mots.value(0) == "VU" && echantillons.contains(QString::fromUtf8(mots.value(1))))
        echantillons[QString::fromUtf8(mots.value(1))].vu = mots.value(2).toLongLong();
    }
  });
  poste.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  poste.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--poste2"), dossier2});
  co_await attendreBench([&] { return pret; }, QStringLiteral("le poste 2"));
  co_await QCoro::sleepFor(std::chrono::milliseconds(kMiseEnRouteMs));

  QStringList ordre;
  const qint64 debut = maintenantMs();
  const auto suivre = [&] {
    for (auto it = echantillons.begin(); it != echantillons.end(); ++it)
      if (it->recu == 0 && auto_sync_essai::ligne(serveur, QStringLiteral("ventes"), it.key()))
        it->recu = maintenantMs();
  };
  const auto toutVu = [&] {
    return std::all_of(echantillons.cbegin(), echantillons.cend(), [](const Echantillon& e) { return e.vu; });
  };
  for (int i = 0; i < kVentes; ++i) {
    while (maintenantMs() < debut + qint64(i) * kEcartMs) {
      suivre();
      co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    const QString iu = newIu(QStringLiteral("1"));
    ordre << iu;
    echantillons.insert(iu, {maintenantMs(), 0, 0});
    DatabaseService::instance().insert(
        QStringLiteral("ventes"),
        {{"produit", "Savon"},
         {"barcode", "111"},
         {"qte", 1.0},
         {"pa", 600.0},
         {"pv", 1000.0},
         {"tot_pa", 600.0},
         {"tot_pv", 1000.0},
         {"facture", "DELAI"},
         {"client", "Comptoir"},
         {"date_operation", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
         {"user", "caisse1"},
         {"status", "0"},
         {"idm", "M1"},
         {"id_suc", "S1"},
         {"etat", "no"},
         {"devise", "FC"},
         {"nature", "Produit"},
         {"iu", iu}});
  }
  const qint64 limite = maintenantMs() + kLimiteMs;
  while (!toutVu() && maintenantMs() < limite) {
    suivre();
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
  }
  poste.terminate();
  if (!poste.waitForFinished(5000)) poste.kill();

  QList<double> total, envoi;
  int perdus = 0;
  for (const QString& iu : ordre) {
    const Echantillon& e = echantillons.value(iu);
    if (!e.vu) {
      ++perdus;
      continue;
    }
    total << double(e.vu - e.ecrit) / 1000;
    if (e.recu) envoi << double(e.recu - e.ecrit) / 1000;
  }
  if (total.isEmpty()) {
    std::printf("ÉCHEC : aucune vente n'a atteint le poste 2\n");
    co_return;
  }
  const double pire = *std::max_element(total.cbegin(), total.cend());
  const double but = (kDebounceMs + kReceptionMs) / 1000.0 + 3;
  std::printf("Délai d'une vente du poste 1 au poste 2 (%lld ventes, boucle locale)\n",
              qsizetype(total.size()));
  std::printf("  écriture -> ligne sur le poste 2 : médiane %.1f s, pire %.1f s\n", mediane(total), pire);
  if (!envoi.isEmpty())
    std::printf("  écriture -> serveur (envoi)       : médiane %.1f s, pire %.1f s\n", mediane(envoi),
                *std::max_element(envoi.cbegin(), envoi.cend()));
  std::printf(
      "  d'après les constantes : envoi %.0f s après l'écriture, réception toutes les %.0f s ;"
      " but < %.0f s  %s\n",
      kDebounceMs / 1000.0, kReceptionMs / 1000.0, but, pire < but && !perdus ? "OK" : "MANQUÉ");
  if (perdus) std::printf("  %d vente(s) jamais vue(s) sur le poste 2 en %d s\n", perdus, kLimiteMs / 1000);
  code = pire < but && !perdus ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  if (argc > 2 && QByteArray(argv[1]) == "--poste2")
    return posteGuetteurBench(app, QString::fromLocal8Bit(argv[2]), QStringLiteral("2"), kPreferencesPoste,
                              QStringLiteral("SELECT iu FROM ventes WHERE facture = 'DELAI'"));
  if (argc > 1) kVentes = std::max(1, QByteArray(argv[1]).toInt());
  QTemporaryDir dossier2;
  DonneesServeurBench banc(kPreferencesPoste);
  PreferencesStore::instance().setString(QStringLiteral("id"), QStringLiteral("1"));
  baseMigreeBench();
  return executerMesureBench(
      app, [&](int& c) { return mesurer(banc.serveur, dossier2.path(), c); },
      QStringLiteral("bench_delai_postes"));
}
