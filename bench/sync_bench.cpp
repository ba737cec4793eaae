// Pushes 100,000 sale lines to the stand-in server on loopback and reports rows per second, with
// the processor time of each side: the stand-in's serving threads and the device's own threads.
// Peak memory: /usr/bin/time -v ./bench_sync (the program also prints its own VmHWM).
// Against an earlier build: ./bench_sync --avant <its bench_sync> [--paires N] [lignes] runs both as
// child processes in turns (the first of each pair alternating, so that the machine's load falls on
// both alike) and fails when the median push takes over 1.2 times the earlier one's.
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <vector>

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

// Processor time of each of the process's threads so far, in seconds.
QHash<qint64, double> tempsParFil() {
  QHash<qint64, double> temps;
  const double parTic = 1.0 / double(sysconf(_SC_CLK_TCK));
  for (const QString& fil :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(fil));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray stat = f.readAll();
    // After the name in parentheses (which may hold spaces): state is field 3, utime 14, stime 15.
    const QList<QByteArray> champs = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (champs.size() > 12)
      temps.insert(fil.toLongLong(), (champs[11].toDouble() + champs[12].toDouble()) * parTic);
  }
  return temps;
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
  // The threads that serve a request are the stand-in's; all the others are the device's.
  QMutex verrouFils;
  QSet<qint64> filsServeur;
  serveur.setIntercepteur([&](const RequeteHttp&) -> std::optional<ReponseHttp> {
    const QMutexLocker verrou(&verrouFils);
    filsServeur.insert(qint64(gettid()));
    return std::nullopt;
  });
  const QHash<qint64, double> avant = tempsParFil();
  QElapsedTimer t;
  t.start();
  int passes = 0;
  do {
    co_await moteur.syncNow({.force = true});
    serveur.oublierRequetes();
    ++passes;
  } while (moteur.status().pendingTotal > 0 && passes < 100);
  const double secondes = double(t.nsecsElapsed()) / 1e9;
  const QHash<qint64, double> apres = tempsParFil();
  serveur.setIntercepteur({});
  double partServeur = 0, partAppareil = 0;
  for (auto it = apres.cbegin(); it != apres.cend(); ++it) {
    const double d = it.value() - avant.value(it.key());
    (filsServeur.contains(it.key()) ? partServeur : partAppareil) += d;
  }
  const int recues = auto_sync_essai::lignes(serveur, QStringLiteral("ventes"));
  std::printf(
      "%d lignes envoyées en %.2f s (%d passes) : %.0f lignes/s ; sur le serveur : %d ; pic mémoire %s\n",
      kLignesBench - moteur.status().pendingTotal, secondes, passes, kLignesBench / secondes, recues,
      pointeMemoireBench().constData());
  std::printf("processeur pendant l'envoi : appareil %.2f s, serveur d'essai %.2f s (%.0f %% du total)\n",
              partAppareil, partServeur, 100.0 * partServeur / std::max(1e-9, partAppareil + partServeur));
  code = recues == kLignesBench ? 0 : 1;
}

constexpr double kRapportAvant = 1.2;

// The push's seconds as a run of `programme` prints them, -1 when it failed or sent less; `parts`
// receives its line of each side's processor time, when it prints one.
double secondesEnvoi(const QString& programme, const QStringList& arguments, QString& parts) {
  QProcess p;
  // An earlier build prints its engine's lines there.
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(programme, arguments);
  if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
  const QString sortie = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression envoi(QStringLiteral("envoyées en ([0-9.]+) s"));
  static const QRegularExpression processeur(QStringLiteral("processeur pendant l'envoi : ([^\n]*)"));
  const QRegularExpressionMatch m = envoi.match(sortie);
  const QRegularExpressionMatch mp = processeur.match(sortie);
  parts = mp.hasMatch() ? mp.captured(1) : QString();
  return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

int comparerAvant(const QString& avant, int paires, const QStringList& arguments) {
  const QString moi = QCoreApplication::applicationFilePath();
  std::vector<double> tAvant, tMoi;
  for (int i = 0; i < paires; ++i) {
    double a = 0, m = 0;
    QString partsAvant, parts;
    if (i % 2 == 0) {
      a = secondesEnvoi(avant, arguments, partsAvant);
      m = secondesEnvoi(moi, arguments, parts);
    } else {
      m = secondesEnvoi(moi, arguments, parts);
      a = secondesEnvoi(avant, arguments, partsAvant);
    }
    std::printf("paire %d : avant %.2f s, ce build %.2f s (%s)\n", i + 1, a, m, qUtf8Printable(parts));
    if (a <= 0 || m <= 0) {
      std::printf("ÉCHEC : un envoi n'a pas abouti\n");
      return 1;
    }
    tAvant.push_back(a);
    tMoi.push_back(m);
  }
  const double ma = medianeBench(tAvant), mm = medianeBench(tMoi);
  std::printf(
      "médianes de %d paires alternées : avant %.2f s, ce build %.2f s ; rapport %.2f (objectif <= %.1f)\n",
      paires, ma, mm, mm / ma, kRapportAvant);
  int code = 0;
  horsObjectifBench(mm > kRapportAvant * ma, "envoi, rapport au build d'avant", code);
  return code;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = app.arguments().mid(1);
  if (const qsizetype i = arguments.indexOf(QStringLiteral("--avant")); i >= 0 && i + 1 < arguments.size()) {
    const QString avant = arguments.at(i + 1);
    arguments.remove(i, 2);
    int paires = 7;
    if (const qsizetype j = arguments.indexOf(QStringLiteral("--paires"));
        j >= 0 && j + 1 < arguments.size()) {
      paires = std::max(1, arguments.at(j + 1).toInt());
      arguments.remove(j, 2);
    }
    return comparerAvant(avant, paires, arguments);
  }
  if (!arguments.isEmpty()) kLignesBench = std::max(1, arguments.first().toInt());
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  // Keep the console for the results: the migration and engine lines are not printed.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type >= QtWarningMsg) std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
  });
  return executerMesureBench(
      app, [&banc](int& c) { return mesurerBench(banc.serveur, c); }, QStringLiteral("bench_sync"));
}
