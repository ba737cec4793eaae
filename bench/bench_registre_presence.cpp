// The attendance register of a firm of 300 workers: a month of 6,600 rows among a year of them.
// Goals: the register opened on the month to its drawn list under 300 ms, beside the same read in bare
// SQL; an import of 20,000 server rows merged under 3 s with no pause of the interface thread over
// 100 ms, beside the same rows written in bare SQL; the
// report of the month's 6,600 rows (some 150 pages) under 5 s with no pause of the interface thread
// over 100 ms, beside the same lines written by a bare QPdfWriter.
//   ./build-bench/bench/bench_registre_presence
#include <qcoro/qcorofuture.h>
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <string>

#include "core/database_service.h"
#include "core/horloge.h"
#include "impression/polices_pdf.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/personnel/presences_travailleur_screen.h"
#include "secteurs/personnel/rapport_presence_travailleur.h"
#include "secteurs/personnel/registre_presence.h"

namespace {
// 300 workers over the 22 days kept in March give the 6,600 rows of the measured month.
constexpr int kTravailleursBRP = 300;
constexpr int kImportBRP = 20000;

// Writes one pointing per worker and per day through a raw connection and returns the number of
// rows. From 1 April 2024 to 31 March 2025 there are 313 days other than Sundays; four of them are
// skipped at the end of March, which leaves 309 days of 300 rows, 92,700 in total.
int remplirBRP(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO presences_travailleur (iu_travailleur, nom_travailleur, date_presence, "
      "jour_semaine, heure_arrivee, heure_retour, statut_arrivee, minutes_ecart_arrivee, "
      "statut_depart, minutes_ecart_depart, source, idm, id_suc, status, iu, etat) VALUES (?, ?, ?, "
      "'Lundi', '08:04', '17:10', 'retard', 4, 'supplementaire', 10, 'qr_app', 'M1', 'S1', '0', ?, "
      "'ok')",
      -1, &st, nullptr);
  int lignes = 0, joursMars = 0;
  for (QDate d(2024, 4, 1); d <= QDate(2025, 3, 31); d = d.addDays(1)) {
    // dayOfWeek() counts from Monday as 1, so 7 is Sunday. March 2025 then has 26 days left and
    // reaches its 22nd on the 26th; the 27th, 28th, 29th and 31st get no rows.
    if (d.dayOfWeek() == 7) continue;
    // March 2025 holds 22 days of 300 pointings: the month measured.
    if (d.year() == 2025 && d.month() == 3 && ++joursMars > 22) continue;
    const std::string date = d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    for (int i = 0; i < kTravailleursBRP; ++i) {
      // lignes runs on across the days, so it makes each key unique: worker 0 of the second day
      // gets PTZM1300, while his iu is the same 240101000000 every day.
      const std::string iu = std::to_string(240101000000LL + i), nom = "Mukendi " + std::to_string(i),
                        cle = "PTZM1" + std::to_string(lignes);
      sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, nom.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, cle.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
      ++lignes;
    }
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
  return lignes;
}

// The prefix keeps two batches apart: WEB0 to WEB19999 for the merge, NU0 to NU19999 for the bare
// write, so the second adds rows next to the first instead of repeating its keys. The dates run
// from 2025-02-01 to 2025-02-28 and start over, index 28 falling on the 1st again, and thus stay
// out of the March figures.
QJsonArray recusBRP(const QString& prefixe) {
  QJsonArray a;
  for (int i = 0; i < kImportBRP; ++i)
    a.append(QJsonObject{
        {QStringLiteral("id"), i + 1},
        {QStringLiteral("iu"), prefixe + QString::number(i)},
        {QStringLiteral("iu_travailleur"), QString::number(240101000000LL + i % kTravailleursBRP)},
        {QStringLiteral("nom_travailleur"), QStringLiteral("Mukendi")},
        {QStringLiteral("date_presence"),
         QStringLiteral("2025-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("heure_arrivee"), QStringLiteral("08:02")},
        {QStringLiteral("statut_arrivee"), QStringLiteral("retard")},
        {QStringLiteral("minutes_ecart_arrivee"), 2},
        {QStringLiteral("source"), QStringLiteral("web")},
        {QStringLiteral("idm"), QStringLiteral("M1")},
        {QStringLiteral("id_suc"), QStringLiteral("S1")},
        {QStringLiteral("status"), QStringLiteral("0")},
        {QStringLiteral("etat"), QStringLiteral("ok")},
        {QStringLiteral("verifie_par"), QStringLiteral("serveur")}});
  return a;
}

QByteArray pdfNuBRP(const Rows& lignes) {
  QByteArray sortie;
  QBuffer tampon(&sortie);
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch a unit is one point, so y can be compared with the A4 height of about 842.
  w.setResolution(72);
  QPainter p(&w);
  int y = 30;
  for (const Row& l : lignes) {
    // Tested before drawing, so a page that has just been filled doesn't call for an empty one
    // after it. Lines stand at 30, 46 and so on to 798, 49 a page, and 6,600 lines take 135 pages.
    if (y > 800) {
      w.newPage();
      y = 30;
    }
    p.drawText(24, y,
               l.value(QStringLiteral("date_presence")).toString() + QLatin1Char(' ') +
                   l.value(QStringLiteral("nom_travailleur")).toString() + QLatin1Char(' ') +
                   l.value(QStringLiteral("heure_arrivee")).toString() + QLatin1Char(' ') +
                   l.value(QStringLiteral("heure_retour")).toString() + QStringLiteral(" Retard 4 min"));
    y += 16;
  }
  // Ending the painter finishes the PDF in the buffer; sortie must not be returned before that.
  p.end();
  return sortie;
}

QCoro::Task<> mesurerBRP(int& code, int total) {
  co_await DatabaseService::instance().init();
  Executor* base = co_await DatabaseService::instance().database();
  // Fixed before the screen is built, since its rows are compared later with a read of March 2025.
  horloge::fixer(QDateTime(QDate(2025, 3, 31), QTime(18, 0)));

  auto t0 = std::chrono::steady_clock::now();
  // The dates are stored as yyyy-MM-dd text, which sorts like the calendar, so BETWEEN on strings
  // selects the month with both ends included.
  const Rows nues =
      base->rawQuery(QStringLiteral("SELECT * FROM presences_travailleur WHERE idm=? AND id_suc=? AND "
                                    "status='0' AND date_presence BETWEEN ? AND ? ORDER BY "
                                    "date_presence DESC, heure_arrivee DESC"),
                     {QStringLiteral("M1"), QStringLiteral("S1"), QStringLiteral("2025-03-01"),
                      QStringLiteral("2025-03-31")});
  const double nuOuverture = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  auto* ecran = new PresencesTravailleurScreen(QStringLiteral("S1"), QStringLiteral("Gombe"));
  ecran->resize(1000, 700);
  ecran->show();
  while (ecran->chargement()) QCoreApplication::processEvents();
  // repaint() draws at once, where update() would just post a request, so the timed span includes
  // the drawn list.
  ecran->repaint();
  const double ouverture = msDepuisBench(t0);
  // Taken by value before the screen is deleted: the report and its floor work on these rows.
  const Rows mois = ecran->lignes();
  delete ecran;

  // Built ahead of the timer, so the making of the JSON isn't charged to the merge.
  const QJsonArray recus = recusBRP(QStringLiteral("WEB"));
  t0 = std::chrono::steady_clock::now();
  qint64 pauseImport = 0;
  registrePresence::CompteImport n;
  {
    GuetteurPauseBench guetteur;
    n = co_await registrePresence::fusionner(QStringLiteral("M1"), recus);
    pauseImport = guetteur.max();
  }
  const double import = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  DatabaseService::instance().transaction([&](Executor& x) {
    for (const QJsonValue& v : recusBRP(QStringLiteral("NU"))) {
      const QJsonObject o = v.toObject();
      x.rawInsert(
          QStringLiteral("INSERT INTO presences_travailleur (iu, iu_travailleur, nom_travailleur, "
                         "date_presence, heure_arrivee, statut_arrivee, minutes_ecart_arrivee, source, idm, "
                         "id_suc, status, etat) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
          {o.value(QStringLiteral("iu")).toString(), o.value(QStringLiteral("iu_travailleur")).toString(),
           o.value(QStringLiteral("nom_travailleur")).toString(),
           o.value(QStringLiteral("date_presence")).toString(),
           o.value(QStringLiteral("heure_arrivee")).toString(),
           o.value(QStringLiteral("statut_arrivee")).toString(), 2,
           o.value(QStringLiteral("source")).toString(), QStringLiteral("M1"), QStringLiteral("S1"),
           QStringLiteral("0"), QStringLiteral("ok")});
    }
    return 0;
  });
  const double nuImport = msDepuisBench(t0);

  // The report on its worker thread while the interface thread turns; its longest pause is kept.
  rapportPresence::Entete e;
  e.debut = QDate(2025, 3, 1);
  e.fin = QDate(2025, 3, 31);
  e.succursale = QStringLiteral("Gombe");
  e.entreprise = QStringLiteral("Bralima");
  e.nom = QStringLiteral("Mbuyi");
  e.moment = horloge::maintenant();
  polices_pdf::famille();
  t0 = std::chrono::steady_clock::now();
  GuetteurPauseBench tic;
  // mois and e are captured by value, giving the worker its own objects. Awaiting the future lets
  // the event loop turn meanwhile; a blocking wait would make the pause as long as the report
  // itself.
  QFuture<QByteArray> travail = QtConcurrent::run([mois, e] { return rapportPresence::pdf(mois, e); });
  const QByteArray pdf = co_await travail;
  const double rapport = msDepuisBench(t0);
  // Stopped before pdfNuBRP runs on this thread, whose blocking would otherwise count as a pause.
  tic.arreter();
  const qint64 pause = tic.max();
  t0 = std::chrono::steady_clock::now();
  const QByteArray nu = pdfNuBRP(mois);
  const double nuRapport = msDepuisBench(t0);

  std::printf("Registre de présence : %d lignes, %lld dans le mois\n", total,
              static_cast<long long>(mois.size()));
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (SQL nu)   but < 300 ms  %s\n",
              "registre ouvert sur le mois", ouverture, nuOuverture,
              ouverture < 300 && mois.size() == nues.size() ? "OK" : "MANQUÉ");
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (SQL nu)   but < 3000 ms  %s (%d ajouts)\n",
              "import de 20 000 lignes", import, nuImport,
              import < 3000 && n.ajouts == kImportBRP ? "OK" : "MANQUÉ", n.ajouts);
  std::printf("   plus longue pause du fil de l'interface pendant l'import : %lld ms (but < 100 ms) %s\n",
              static_cast<long long>(pauseImport), pauseImport < 100 ? "OK" : "MANQUÉ");
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (QPdfWriter nu)   but < 5000 ms  %s\n",
              "rapport du mois en PDF", rapport, nuRapport, rapport < 5000 ? "OK" : "MANQUÉ");
  std::printf(
      "   %lld octets (nu %lld) ; plus longue pause du fil de l'interface : %lld ms (but < 100 ms) %s\n",
      static_cast<long long>(pdf.size()), static_cast<long long>(nu.size()), static_cast<long long>(pause),
      pause < 100 ? "OK" : "MANQUÉ");
  // Both counts guard the times: a register that shows fewer rows than the bare read, or a merge
  // that adds fewer than 20,000, fails however fast it is.
  code = ouverture < 300 && mois.size() == nues.size() && import < 3000 && n.ajouts == kImportBRP &&
                 pauseImport < 100 && rapport < 5000 && pause < 100
             ? 0
             : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  // A platform already set by the caller is kept, so the same program can be run on a real
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The register's window is closed before the report is awaited.
  app.setQuitOnLastWindowClosed(false);
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}});
  const QString chemin = baseMigreeSansIndexBench();
  // The rows are written before mesurerBRP opens the service for the measure; the count is passed
  // on just to be printed.
  const int total = remplirBRP(chemin);
  return executerMesureBench(
      app, [total](int& code) { return mesurerBRP(code, total); }, QStringLiteral("bench_registre_presence"));
}
