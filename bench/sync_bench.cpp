// Pushes 100,000 sale lines to the stand-in server on loopback and reports rows per second.
// Peak memory: /usr/bin/time -v ./bench_sync (the program also prints its own VmHWM).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

#include "core/database_service.h"
#include "core/journal.h"
#include "mesure_bench.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/auto_sync_service.h"

namespace {
int kLignesBench = 100000;  // the first argument sets a smaller run (profiling)

QByteArray pointeMemoireBench() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return "?";
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed();
  return "?";
}

QCoro::Task<> mesurerBench(ServeurEssai& serveur, int& code) {
  auto& db = DatabaseService::instance();
  co_await db.init();
  db.transaction([](Executor& e) {
    for (int i = 0; i < kLignesBench; ++i)
      e.rawInsert(QStringLiteral(
                      "INSERT INTO ventes (produit, barcode, qte, pa, pv, tot_pa, tot_pv, facture, client, "
                      "date_operation, user, status, idm, id_suc, etat, devise, iu) VALUES ('Savon de "
                      "ménage 400 g', ?, 2, 350, 500, 700, 1000, ?, 'Client comptoir', "
                      "'2024-03-10 10:00:00', 'caisse1', '0', 'M1', 'S1', 'no', 'FC', ?)"),
                  {QString::number(6000000 + i % 500), QStringLiteral("FAC%1").arg(i / 4),
                   QStringLiteral("B%1").arg(i)});
  });
  auto& moteur = AutoSyncService::instance();
  QElapsedTimer t;
  t.start();
  int passes = 0;
  do {
    co_await moteur.syncNow({.force = true});
    serveur.oublierRequetes();
    ++passes;
  } while (moteur.status().pendingTotal > 0 && passes < 100);
  const double secondes = double(t.nsecsElapsed()) / 1e9;
  const int recues = auto_sync_essai::lignes(serveur, QStringLiteral("ventes"));
  std::printf(
      "%d lignes envoyées en %.2f s (%d passes) : %.0f lignes/s ; sur le serveur : %d ; pic mémoire %s\n",
      kLignesBench - moteur.status().pendingTotal, secondes, passes, kLignesBench / secondes, recues,
      pointeMemoireBench().constData());
  code = recues == kLignesBench ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1) kLignesBench = std::max(1, QByteArray(argv[1]).toInt());
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  // Keep the console for the results: the migration and engine lines are not printed.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type >= QtWarningMsg) std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
  });
  return executerMesureBench(
      app, [&banc](int& c) { return mesurerBench(banc.serveur, c); }, QStringLiteral("bench_sync"));
}
