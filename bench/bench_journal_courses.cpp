// The trip log of a busy month: 300 trips among 3,000 of the branch, 500,000 branch sale lines (150,000
// of them on the month's trips) and 20,000 expenses. Goal: the month's trips with their receipts and
// expenses per currency read by the service under 1 s, and the screen opened to its drawn cards under
// 1 s. Floor: the same three statements by bare sqlite3.
//   ./build-bench/bench/bench_journal_courses
#include <sqlite3.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/transport/journal_course_screen.h"
#include "secteurs/transport/journal_courses_service.h"

namespace {
constexpr int kCoursesBJC = 3000;   // ten months of 300
constexpr int kVentesBJC = 500000;  // 500,000 lines: 350,000 off the trips, 150,000 on them
// Shared out by i % 3000: 20,000 is 6 x 3,000 + 2,000, so trips 0 to 1999 get seven expenses and
// the others six. A December trip thus totals 7 x 250 = 1,750 FC.
constexpr int kDepensesBJC = 20000;

// The offset keeps the numeric part at nine digits, from 100000000 to 100002999. Sale lines and
// expenses are tied to a trip by this same text, so the three inserts must build it here.
std::string numeroBJC(int i) { return texteNumeroBench("2026", 100000000 + i); }
// Trip i runs in month 12 - i / 300 of 2026.
std::string jourBJC(int i) {
  // Trip 0 gives 12 and trip 2999 gives 12 - 9 = 3, so the months run from March to December.
  const int mois = 12 - i / 300;
  // Ten trips a day on days 1 to 30, which exist in each month from March on: trip 299 gives 1 +
  // 299 / 10 = 30.
  const int jour = 1 + (i % 300) / 10;
  char t[32];
  std::snprintf(t, sizeof t, "2026-%02d-%02d", mois, jour);
  return t;
}

void remplirBJC(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO courses_transport (iu, numero_course, destination, chauffeur, devise, km_depart, "
      "km_retour, date_depart, date_operation, statut, idm, id_suc, status) VALUES (?, ?, 'Kananga', "
      "'Kabeya', 'FC', 1000, 1350, ?, ?, 'cloturee', 'M1', 'S1', '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kCoursesBJC; ++i) {
    const std::string iu = texteNumeroBench("C", i), numero = numeroBJC(i), jour = jourBJC(i);
    const std::string depart = jour + " 08:00:00";
    // The strings die at the end of the turn while a binding survives sqlite3_reset, so SQLite
    // takes its own copy.
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, numero.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, depart.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, tot_pv, remise, tva, devise, idm, id_suc, status, "
      "date_operation, iu, tableid, etat) VALUES ('Kananga', 1, 15, 15, 0, 0, ?, 'M1', 'S1', ?, "
      "'2026-12-01', ?, ?, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kVentesBJC; ++i) {
    // Each December trip gets 150,000 / 300 = 500 lines. Past those, even i gives an empty tableid
    // and odd i an older trip; as 2700 is even, i % 2700 stays odd there, so the 175,000 lines
    // fall on 1,350 of the 2,700 older trips.
    const std::string iu = texteNumeroBench("V", i);
    // 150,000 lines on December's 300 trips, the others on the shop's counter or older trips.
    const std::string table = i < 150000 ? numeroBJC(i % 300) : i % 2 ? numeroBJC(300 + i % 2700) : "";
    // 300 is a multiple of 3, so the lines of one December trip share a currency: trip 0 is all
    // USD, trip 1 all FC. The grouping therefore yields at most one receipt row per December trip.
    sqlite3_bind_text(st, 1, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, i % 50 == 0 ? "1" : i % 40 == 0 ? "5" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (montant, devise, idm, id_suc, status, date_operation, numero_course, iu) "
      "VALUES (250, 'FC', 'M1', 'S1', '0', '2026-12-01', ?, ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kDepensesBJC; ++i) {
    const std::string iu = texteNumeroBench("D", i), numero = numeroBJC(i % kCoursesBJC);
    sqlite3_bind_text(st, 1, numero.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // No BEGIN appears here: the transaction has to be open already when ouvrirPourRemplir returns,
  // and this ends it for the three tables at once.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The service's three statements: trips, grouped receipts, grouped expenses.
std::vector<std::string> sqlsBJC() {
  // The dates compare as text, and remplirBJC stores the day without a time. A value such as
  // 2026-12-31 08:00:00 would sort after the upper bound and be left out.
  const char* filtre =
      " WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND date_operation BETWEEN '2026-12-01' AND "
      "'2026-12-31'";
  // Empty numbers are dropped because counter sales carry an empty tableid: a trip without a
  // number would otherwise collect them all.
  const std::string numeros = std::string("(SELECT numero_course FROM courses_transport") + filtre +
                              " AND numero_course IS NOT NULL AND numero_course <> '')";
  // The recursive part of the receipts walks the distinct statuses, each step taking the smallest
  // one above the last: 0, 1, 5, then NULL, which stops it. With 1 and 3 removed, the sum filters
  // on the list 0, 5, a set of equalities that an index can search, unlike NOT IN.
  return {
      std::string("SELECT * FROM courses_transport") + filtre + " ORDER BY date_depart DESC, id DESC",
      "WITH RECURSIVE etats(v) AS (SELECT (SELECT MIN(status) FROM ventes WHERE idm = 'M1' AND id_suc = "
      "'S1') "
      "UNION ALL SELECT (SELECT MIN(status) FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND status > "
      "etats.v) "
      "FROM etats WHERE etats.v IS NOT NULL) SELECT tableid, devise, COALESCE(SUM(COALESCE(tot_pv,0) - "
      "COALESCE(remise,0) + COALESCE(tva,0)),0) FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND status IN "
      "(SELECT v FROM etats WHERE v IS NOT NULL AND CAST(v AS TEXT) NOT IN ('1','3')) AND tableid IN " +
          numeros + " GROUP BY tableid, devise",
      "SELECT numero_course, devise, COALESCE(SUM(montant),0) FROM depenses WHERE idm = 'M1' AND id_suc = "
      "'S1' "
      "AND numero_course IN " +
          numeros + " AND CAST(status AS TEXT) = '0' GROUP BY numero_course, devise"};
}

// The same statements by bare sqlite3.
double plancherBJC(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // The page cache the application's connection uses.
  exec(db, "PRAGMA cache_size = -65536");
  const std::vector<std::string> sqls = sqlsBJC();
  double ms = 1e9;
  for (int essai = 0; essai < 3; ++essai) {
    const auto t0 = std::chrono::steady_clock::now();
    // A try covers the three statements together, and the shortest of the three tries is kept, as
    // for the service.
    for (const std::string& sql : sqls) lignesTexteBench(db, sql.c_str(), {});
    ms = std::min(ms, msDepuisBench(t0));
  }
  sqlite3_close(db);
  return ms;
}

// The verdict leaves through code, held by reference across the suspensions, so the caller's int
// must outlive the task.
QCoro::Task<> mesurerBJC(int& code) {
  const QString chemin = DatabaseService::instance().cheminFichier();
  Executor* db = co_await DatabaseService::instance().database();
  // Untimed: this prints the plan of a shorter receipts query, with a plain NOT IN and no
  // grouping, so it can differ from the plan of the statement in sqlsBJC.
  for (const Row& r : db->rawQuery(
           "EXPLAIN QUERY PLAN SELECT tableid FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND tableid IN "
           "(SELECT "
           "numero_course FROM courses_transport WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
           "date_operation BETWEEN '2026-12-01' AND '2026-12-31') AND CAST(status AS TEXT) NOT IN ('1','3')"))
    std::printf("plan des recettes : %s\n", r.value("detail").toString().toUtf8().constData());
  double service = 1e9;
  int n = 0;
  for (int essai = 0; essai < 3; ++essai) {
    const auto t0 = std::chrono::steady_clock::now();
    const QList<CourseJournal> c =
        co_await JournalCoursesService::charger(false, "M1", "S1", QDate(2026, 12, 1), QDate(2026, 12, 31));
    service = std::min(service, msDepuisBench(t0));
    n = int(c.size());
  }
  std::printf(
      "service : %d courses du mois lues avec leurs montants en %.1f ms (meilleur de 3, objectif 1000 ms)\n",
      n, service);

  // The clock starts before the constructor, so building the screen and whatever it loads on
  // opening count too.
  const auto t0 = std::chrono::steady_clock::now();
  auto* ecran = new JournalCourseScreen;
  ecran->resize(430, 820);
  ecran->show();
  // Once the choice of the month is awaited, pending events are handled and repaint draws at once,
  // without waiting for a later paint event. The time is read only after that.
  co_await ecran->_choisir(QStringLiteral("mois"));
  QCoreApplication::processEvents();
  ecran->repaint();
  const double ouverture = msDepuisBench(t0);
  // Cards are found by object names starting with course_, after the clock has stopped and before
  // the delete that takes them away.
  const int cartes = int(ecran->findChildren<QWidget*>(QRegularExpression("^course_")).size());
  delete ecran;
  std::printf(
      "écran ouvert sur le mois jusqu'à ses %d cartes dessinées : %.1f ms (objectif 1000 ms, jour "
      "d'ouverture "
      "compris)\n",
      cartes, ouverture);
  const double plancher = plancherBJC(chemin);
  std::printf("plancher sqlite3 nu, les trois requêtes (meilleur de 3) : %.1f ms\n", plancher);
  // Both counts must be exactly 300, so a fast but incomplete read fails. The floor is printed and
  // has no part in the verdict.
  code = n == 300 && cartes == 300 && service < 1000 && ouverture < 1000 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // The clock is pinned to 19 December 2026 so that the screen's current month is the one holding
  // trips 0 to 299; on another month the card count would not be 300.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"internet_only", "non"}},
                                   {.remplir = remplirBJC, .sansIndex = true, .dureeDite = false}, mesurerBJC,
                                   QStringLiteral("bench_journal_courses"),
                                   [] { horloge::fixer(QDateTime(QDate(2026, 12, 19), QTime(10, 0))); });
}
