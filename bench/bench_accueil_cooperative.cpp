// The co-operative's home tick and a member's history on a large branch: 1,000,000 operations over 1,000
// days, 100,000 expenses, 20,000 members. Goals: one local tick of the home (members count and the day's
// three sums) under 30 ms, as it runs every 3 s on the interface thread; a member's 20,000-row history
// loaded into its list under 100 ms; each beside the bare SQL of the same reads.
//   ./build-bench/bench/bench_accueil_cooperative
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/cooperative/dashboard_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "ui/modele_lignes_brutes.h"

namespace {
// Spread over 1,000 days, this makes 1,000 operations a day, including the last day, which the
// tick reads.
constexpr int kOperationsAC = 1000000;
constexpr int kJoursAC = 1000;
constexpr int kMembresAC = 20000;
constexpr int kDepensesAC = 100000;
constexpr int kHistoriqueAC = 20000;  // the rows of member "M0"
const QDate kPremierJourAC(2024, 1, 1);
constexpr double kButTicMs = 30;
constexpr double kButHistoriqueMs = 100;

// Writes the operations, the expenses and the members before one COMMIT. The counts checked at the
// end of mesurerAC rest on this distribution.
void remplirAC(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* op = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations (iu, iu_membre, type, operation, montant, devise, id_user, "
      "date_operation, idm, id_suc, status, numero_compte, nom_produit) VALUES (?, ?, 'Epargne', "
      "?, ?, ?, ?, ?, 'M1', 'S1', '0', ?, 'Epargne 2%')",
      -1, &op, nullptr);
  // Taken in turn, so each operation is a fifth of the rows. The day's sums group depot with
  // rembours and retrait with octroi; frais is in neither.
  const char* ops[] = {"depot", "retrait", "rembours", "octroi", "frais"};
  // Operations 0 to 19,999 go to M0 and fill the first 20 days. Afterwards 1 + i % 19,999 runs
  // from M1 to M19999 and never gives M0, whose history therefore keeps exactly 20,000 rows.
  for (int i = 0; i < kOperationsAC; ++i) {
    // The history's member holds its 20,000 rows; the others share the rest.
    // QByteArray: GCC 12 at -O3 warns falsely on std::string's operator+ here.
    const QByteArray membre =
        i < kHistoriqueAC ? QByteArray("M0") : "M" + QByteArray::number(1 + i % (kMembresAC - 1));
    const QByteArray iu = "C" + QByteArray::number(i);
    const std::string date =
        kPremierJourAC.addDays(i / (kOperationsAC / kJoursAC)).toString(Qt::ISODate).toStdString();
    sqlite3_bind_text(op, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(op, 2, membre.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(op, 3, ops[i % 5], -1, SQLITE_STATIC);
    sqlite3_bind_double(op, 4, 1 + (i % 99991) / 100.0);
    sqlite3_bind_text(op, 5, i % 3 == 0 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(op, 6, i % 4 == 0 ? "autre@c.cd" : "caisse@c.cd", -1, SQLITE_STATIC);
    sqlite3_bind_text(op, 7, date.c_str(), -1, SQLITE_TRANSIENT);
    // The text is a temporary that disappears at the end of this statement, before the step runs,
    // so SQLite has to take its own copy: SQLITE_TRANSIENT is required here.
    sqlite3_bind_text(op, 8, ("22" + QByteArray::number(i % 500)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(op);
    sqlite3_reset(op);
  }
  sqlite3_finalize(op);
  sqlite3_stmt* dep = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (montant, devise, date_operation, idm, id_suc, status) VALUES (?, ?, ?, "
      "'M1', 'S1', '0')",
      -1, &dep, nullptr);
  for (int i = 0; i < kDepensesAC; ++i) {
    const std::string date =
        kPremierJourAC.addDays(i / (kDepensesAC / kJoursAC)).toString(Qt::ISODate).toStdString();
    sqlite3_bind_double(dep, 1, 5 + i % 50);
    sqlite3_bind_text(dep, 2, i % 2 ? "FC" : "EURO", -1, SQLITE_STATIC);
    sqlite3_bind_text(dep, 3, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(dep);
    sqlite3_reset(dep);
  }
  sqlite3_finalize(dep);
  sqlite3_stmt* m = nullptr;
  sqlite3_prepare_v2(
      db, "INSERT INTO membres_epargne (iu, nom, idm, id_suc, status) VALUES (?, 'Membre', 'M1', 'S1', '0')",
      -1, &m, nullptr);
  // Members M0 to M19999, all of them active in the same branch, so the count read by the tick
  // must be 20,000.
  for (int i = 0; i < kMembresAC; ++i) {
    const QByteArray iu = "M" + QByteArray::number(i);
    sqlite3_bind_text(m, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(m);
    sqlite3_reset(m);
  }
  sqlite3_finalize(m);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The same four reads on the bare connection.
double ticNuAC(const QString& chemin, const std::string& jour) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // The day is written into the text of the queries, which are built once, outside the clock. They
  // repeat the filters of the tick so that both read the same rows.
  const std::string requetes[] = {
      "SELECT COUNT(*) FROM membres_epargne WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1'",
      "SELECT devise, SUM(montant) FROM operations WHERE idm = 'M1' AND id_suc = 'S1' AND operation IN "
      "('depot', "
      "'rembours') AND status = '0' AND date_operation = '" +
          jour + "' AND id_user = 'caisse@c.cd' GROUP BY devise",
      "SELECT devise, SUM(montant) FROM operations WHERE idm = 'M1' AND id_suc = 'S1' AND operation IN "
      "('retrait', "
      "'octroi') AND status = '0' AND date_operation = '" +
          jour + "' AND id_user = 'caisse@c.cd' GROUP BY devise",
      "SELECT devise, SUM(montant) FROM depenses WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
      "date_operation = '" +
          jour + "' GROUP BY devise"};
  std::vector<double> ms;
  for (int f = 0; f < 20; ++f) {
    const auto t0 = std::chrono::steady_clock::now();
    // One pass runs the four queries and prepares each of them again, so preparation is part of
    // this floor.
    for (const std::string& q : requetes) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      sqlite3_finalize(st);
    }
    ms.push_back(msDepuisBench(t0));
  }
  sqlite3_close(db);
  return medianeBench(ms);
}

double historiqueNuAC(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  std::vector<double> ms;
  for (int f = 0; f < 5; ++f) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM operations WHERE iu_membre = 'M0' AND status = '0' ORDER BY id DESC",
                       -1, &st, nullptr);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Stepping alone does not hand over the values. Asking for every column as text makes SQLite
      // read and convert the whole row, as a real load of the history has to.
      for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
      ++n;
    }
    sqlite3_finalize(st);
    ms.push_back(msDepuisBench(t0));
  }
  sqlite3_close(db);
  return medianeBench(ms);
}

QCoro::Task<> mesurerAC(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  // The last generated day, number 999, so the sums find 1,000 operations and 100 expenses to
  // filter. A day outside the data would time empty reads.
  const QString jour = kPremierJourAC.addDays(kJoursAC - 1).toString(Qt::ISODate);
  std::vector<double> tics;
  int membres = 0;
  // A pass is one whole tick, the members count followed by the day's totals, run one after the
  // other on this thread as at the home.
  for (int f = 0; f < 20; ++f) {
    const auto t0 = std::chrono::steady_clock::now();
    const Rows n = DatabaseService::instance().rawQuery(
        QStringLiteral(
            "SELECT COUNT(*) AS n FROM membres_epargne WHERE status = '0' AND idm = ? AND id_suc = ?"),
        {QStringLiteral("M1"), QStringLiteral("S1")});
    const DashboardController::Totaux t = DashboardController::totauxJour(
        QStringLiteral("M1"), QStringLiteral("S1"), QStringLiteral("caisse@c.cd"), jour);
    tics.push_back(msDepuisBench(t0));
    membres = n.first().value(QStringLiteral("n")).toInt();
    // No member count can equal -1, so empty takings on the last pass make the final check fail
    // even if the times are good.
    if (t.entrees.isEmpty()) membres = -1;
  }
  std::vector<double> historiques;
  qsizetype lignes = 0;
  // The cell function returns an empty value: the measure is about loading and filtering rows, not
  // about formatting what a view would show. The same model serves all five passes, so from the
  // second one on the time includes replacing 20,000 earlier rows.
  ModeleLignesBrutes modele([](const QVariantList&, int) { return QVariant(); });
  for (int f = 0; f < 5; ++f) {
    const auto t0 = std::chrono::steady_clock::now();
    // As the history sheet loads: the member's rows, kept under the (empty) search.
    modele.remplacer(suiviOperations::historiqueLocal(QStringLiteral("M0")),
                     [](const QVariantList& v) { return suiviOperations::correspond(v, {}); });
    historiques.push_back(msDepuisBench(t0));
    // Read after the clock has stopped. Since the search is empty, every row should be kept, which
    // the final check compares with 20,000.
    lignes = modele.rowCount();
  }
  const double tic = medianeBench(tics);
  const double historique = medianeBench(historiques);
  std::printf(
      "tic local de l'accueil (membres et trois sommes du jour) : %.2f ms (mediane de 20, but < %.0f ms)\n",
      tic, kButTicMs);
  // The floors are measured only now, after all the timed passes, and do not influence the exit
  // code.
  std::printf("plancher, memes lectures en sqlite3 nu                    : %.2f ms\n",
              ticNuAC(chemin, jour.toStdString()));
  std::printf(
      "historique d'un membre, %lld lignes dans sa liste        : %.1f ms (mediane de 5, but < %.0f ms)\n",
      static_cast<long long>(lignes), historique, kButHistoriqueMs);
  std::printf("plancher, meme lecture en sqlite3 nu                      : %.1f ms\n",
              historiqueNuAC(chemin));
  // Success needs the right data as well as the speed: 20,000 members, 20,000 history rows, and
  // both medians strictly under their goals.
  code = membres == kMembresAC && lignes == kHistoriqueAC && tic < kButTicMs && historique < kButHistoriqueMs
             ? 0
             : 1;
}
}  // namespace

// The offscreen platform lets QApplication start on a machine without a display. The firm and
// branch are those remplirAC writes.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                   {.remplir = remplirAC, .sansIndex = true, .dureeDite = false}, mesurerAC,
                                   QStringLiteral("bench_accueil_cooperative"));
}
