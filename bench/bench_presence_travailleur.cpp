// Staff attendance on a firm of 300 workers with a year of attendance rows (about 80,000). Goals: a
// local card scan from the code to its message shown under 50 ms (worst of 20), beside the same reads
// and write in bare SQL; a one-second tick of the check-in terminal under 2 ms (worst of 200), the
// QR code never encoded again within the day, beside the same three labels set and drawn alone.
//   ./build-bench/bench/bench_presence_travailleur
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/personnel/presence_qr.h"
#include "secteurs/personnel/presence_qr_screen.h"
#include "secteurs/personnel/presence_scan_travailleur_screen.h"

namespace {
// Scans take workers 0 to 19 and the bare run takes 299 down to 280, so this must stay at least
// twice kScansBPT for the two groups not to meet.
constexpr int kTravailleursBPT = 300;
constexpr int kScansBPT = 20;
constexpr int kTicsBPT = 200;

// The filling and the scans both build the code here, so a scanned code matches a stored iu:
// worker 7 gives "240101000007".
std::string matriculeBPT(int i) { return std::to_string(240101000000LL + i); }

// Fills workers, weekly schedule and attendance, then returns the number of attendance rows. It
// issues no BEGIN of its own, so the final COMMIT relies on a transaction already open on the
// handle from ouvrirPourRemplir.
int remplirBPT(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO travailleurs (nom, telephone, iu, idm, status, etat, id_suc, photo) VALUES "
                     "(?, '0990000000', ?, 'M1', '0', 'ok', 'S1', 'no')",
                     -1, &st, nullptr);
  for (int i = 0; i < kTravailleursBPT; ++i) {
    const std::string nom = "Mukendi " + std::to_string(i), iu = matriculeBPT(i);
    // SQLITE_TRANSIENT makes sqlite keep its own copy: bindings survive sqlite3_reset, while these
    // strings die at the end of each pass.
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // A stepped statement must be reset before it takes new values; without this the next bind is
    // refused as misuse.
    sqlite3_reset(st);
  }
  // Released before st is reused for the attendance insert, since a statement left unfinalized
  // would keep sqlite3_close from closing the connection.
  sqlite3_finalize(st);
  // All seven days get the same hours, so the weekday a query asks for does not change the amount
  // of work.
  for (const char* jour : {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"}) {
    const std::string sql = std::string(
                                "INSERT INTO horaires_service (jour, heure_debut, heure_fin, actif, "
                                "minutes_tolere, idm, id_suc, status) VALUES ('") +
                            jour + "', '08:00', '17:00', 'oui', 1, 'M1', 'S1', '0')";
    exec(db, sql.c_str());
  }
  sqlite3_prepare_v2(
      db,
      "INSERT INTO presences_travailleur (iu_travailleur, nom_travailleur, telephone, date_presence, "
      "jour_semaine, heure_arrivee, heure_arrivee_reelle, heure_retour, heure_debut_prevue, "
      "heure_fin_prevue, minutes_tolere, statut_arrivee, minutes_ecart_arrivee, statut_depart, "
      "minutes_ecart_depart, source, idm, id_suc, status, iu, etat) VALUES (?, 'Mukendi', "
      "'0990000000', ?, 'Lundi', '08:04', '08:05', '17:10', '08:00', '17:00', 1, 'retard', 4, "
      "'supplementaire', 10, 'qr_app', 'M1', 'S1', '0', ?, 'ok')",
      -1, &st, nullptr);
  int lignes = 0;
  // 2024 has 262 weekdays, so 262 x 300 gives 78,600 rows. The loop stops when addDays reaches
  // 2025, which leaves that year free for the scans.
  for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
    // Qt numbers days from Monday = 1, so 6 and 7 are the weekend.
    if (d.dayOfWeek() >= 6) continue;
    const std::string date = d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    for (int i = 0; i < kTravailleursBPT; ++i) {
      // The running row count makes each key distinct, from "PTZM10" for the first row to
      // "PTZM178599" for the last.
      const std::string iu = matriculeBPT(i), cle = "PTZM1" + std::to_string(lignes);
      sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, cle.c_str(), -1, SQLITE_TRANSIENT);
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

// The vector must hold at least one value: on an empty one max_element returns end(), which cannot
// be dereferenced.
double pireBPT(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
// Runs four timed series in turn: scans with their bare SQL interleaved, then terminal ticks, then
// bare label ticks. The verdict leaves through code, a reference that must outlive the coroutine's
// suspensions.
QCoro::Task<> mesurerBPT(int& code, int lignes) {
  co_await DatabaseService::instance().init();
  Executor* base = co_await DatabaseService::instance().database();
  // The day of the scans: a Monday of 2025 that holds no row yet.
  horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 5)));

  auto* scan = new PresenceScanTravailleurScreen;
  scan->resize(1000, 700);
  scan->show();
  // Lets the first show and layout happen now, so that their cost does not land in the first scan.
  QCoreApplication::processEvents();
  std::vector<double> scans, nus;
  bool messagesJustes = true;
  for (int i = 0; i < kScansBPT; ++i) {
    const QString iu = QString::fromStdString(matriculeBPT(i));
    auto t0 = std::chrono::steady_clock::now();
    co_await scan->traiter(iu);
    // repaint() draws at once, where update() would only queue the drawing and leave it out of the
    // measured time.
    scan->repaint();
    scans.push_back(msDepuisBench(t0));
    // Checked after the time is taken. One scan that fails or shows another message keeps this
    // false to the end, so a fast refusal cannot pass for a fast scan.
    messagesJustes =
        messagesJustes && scan->succes() && scan->message().startsWith(QStringLiteral("Arrivée de"));
    // The same reads and write, bare, for a worker of the other half.
    const QString autre = QString::fromStdString(matriculeBPT(kTravailleursBPT - 1 - i));
    t0 = std::chrono::steady_clock::now();
    const Rows t = base->rawQuery(
        QStringLiteral(
            "SELECT iu, nom, telephone FROM travailleurs WHERE iu=? AND idm=? AND status='0' LIMIT 1"),
        {autre, QStringLiteral("M1")});
    // The comparison id_suc=? yields 1 or 0, so a schedule of the branch sorts ahead of the
    // others, and the newest id wins among equals.
    base->rawQuery(
        QStringLiteral("SELECT heure_debut, heure_fin, minutes_tolere, actif FROM horaires_service "
                       "WHERE idm=? AND jour=? AND status='0' ORDER BY (id_suc=?) DESC, id DESC LIMIT 1"),
        {QStringLiteral("M1"), QStringLiteral("Lundi"), QStringLiteral("S1")});
    // Finds no row, as for a first arrival: the filling stops at 2024 and each pass takes another
    // worker. The date is one day after the scans' day, which keeps bare rows apart from the
    // screen's.
    base->rawQuery(QStringLiteral("SELECT * FROM presences_travailleur WHERE idm=? AND iu_travailleur=? AND "
                                  "date_presence=? AND status='0' LIMIT 1"),
                   {QStringLiteral("M1"), autre, QStringLiteral("2025-03-11")});
    // Keys "NU0" to "NU19" cannot collide with the "PTZM1" keys of the filling.
    base->rawInsert(
        QStringLiteral("INSERT INTO presences_travailleur (iu_travailleur, nom_travailleur, "
                       "date_presence, heure_arrivee, idm, id_suc, iu) VALUES (?, ?, '2025-03-11', "
                       "'08:04', 'M1', 'S1', ?)"),
        {autre, t.value(0).value(QStringLiteral("nom")), QStringLiteral("NU") + QString::number(i)});
    nus.push_back(msDepuisBench(t0));
  }
  // Destroyed before the ticks, otherwise its pending events could be handled inside the
  // processEvents calls timed below.
  delete scan;

  auto* terminal = new PresenceQrScreen;
  terminal->resize(1000, 700);
  terminal->show();
  QCoreApplication::processEvents();
  terminal->repaint();
  // Read after the first full drawing, so an encoding made to show the screen belongs to the
  // starting count and only later ones show up as a difference.
  const int encodages = terminal->qr()->encodages();
  std::vector<double> tics;
  for (int i = 0; i < kTicsBPT; ++i) {
    // The clock moves outside the timed part. 200 steps of one second make 3 min 20 s from about
    // 08:05, so the day does not change and the same QR code must hold.
    horloge::avancer(1000);
    auto t0 = std::chrono::steady_clock::now();
    terminal->actualiser();
    // What the tick leaves to draw: the labels it changed, not the code nor its shadow.
    QCoreApplication::processEvents();
    tics.push_back(msDepuisBench(t0));
  }
  const bool sansEncodage = terminal->qr()->encodages() == encodages;
  delete terminal;
  // Floor: the three changing labels of a tick set and drawn on their own.
  QWidget nu;
  auto* v = new QVBoxLayout(&nu);
  QLabel* labels[3];
  // The reference to the pointer lets the loop fill the array itself. The labels belong to nu,
  // which deletes them when it goes out of scope.
  for (QLabel*& l : labels) v->addWidget(l = new QLabel(&nu));
  nu.resize(480, 200);
  nu.show();
  QCoreApplication::processEvents();
  std::vector<double> ticsNus;
  for (int i = 0; i < kTicsBPT; ++i) {
    // The time must differ on each pass, because a QLabel given the text it already shows has
    // nothing to redraw.
    horloge::avancer(1000);
    auto t0 = std::chrono::steady_clock::now();
    const QDateTime m = horloge::maintenant();
    labels[0]->setText(m.toString(QStringLiteral("HH:mm:ss")));
    labels[1]->setText(formatsDate::jourNomme(m.date()));
    labels[2]->setText(m.date().toString(QStringLiteral("dd/MM/yyyy")));
    QCoreApplication::processEvents();
    ticsNus.push_back(msDepuisBench(t0));
  }

  // The goals bear on the worst pass, so a single slow one is enough to miss.
  const double pireScan = pireBPT(scans), pireTic = pireBPT(tics);
  std::printf("Présence : %d travailleurs, %d lignes de présence\n", kTravailleursBPT, lignes);
  std::printf("%-44s %8.2f ms   plancher %7.2f ms (SQL nu)   but < 50 ms  %s\n",
              "scan local, du code au message (pire)", pireScan, pireBPT(nus),
              pireScan < 50 && messagesJustes ? "OK" : "MANQUÉ");
  std::printf("%-44s %8.2f ms   plancher %7.2f ms (trois libellés nus)   but < 2 ms  %s\n",
              "tic d'une seconde du terminal (pire)", pireTic, pireBPT(ticsNus),
              pireTic < 2 && sansEncodage ? "OK" : "MANQUÉ");
  QStringList detail;
  for (double s : scans) detail << QString::number(s, 'f', 1);
  std::printf("   scans : %s ms\n", detail.join(QLatin1Char(' ')).toUtf8().constData());
  std::printf("   médianes : scan %.2f ms, tic %.2f ms ; QR encodé à nouveau pendant les tics : %s\n",
              medianeBench(scans), medianeBench(tics), sansEncodage ? "non" : "oui");
  // 0 needs both times under their goals, the right message on all scans and no new encoding
  // during the ticks; anything else gives 1.
  code = pireScan < 50 && messagesJustes && pireTic < 2 && sansEncodage ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  // Must come before QApplication, which picks its platform on construction. A platform already
  // set in the environment is kept, so the bench can also run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  // idm and idsuc repeat the 'M1' and 'S1' written by remplirBPT; with other values the screens
  // would look for workers that the base does not hold.
  donneesBench(
      dossier,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"entreprise", "Bralima Kinshasa"}, {"auto_sync_active", "non"}});
  const QString chemin = baseMigreeSansIndexBench();
  const int lignes = remplirBPT(chemin);
  // The lambda carries the row count into a measure that receives only the code. dossier lives in
  // main and removes its directory when destroyed, so it outlasts this call.
  return executerMesureBench(
      app, [lignes](int& code) { return mesurerBPT(code, lignes); },
      QStringLiteral("bench_presence_travailleur"));
}
