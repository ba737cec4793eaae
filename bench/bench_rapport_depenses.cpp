// The expense report and the budget on a large firm: 100,000 expenses of 2024 in two branches, 5,000
// of them branch S1's March. Times the March report of S1 (read, about 120 landscape pages, written)
// beside the bare read in sqlite3, then the budget of the whole year over every branch beside its
// bare grouped query. Exits non-zero when the report takes 5 s or more or the budget 200 ms or more
// (medians).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "depenses/budget_depenses.h"
#include "depenses/rapport_depenses.h"

namespace {
constexpr int kLignesBRD = 100000;
constexpr int kMarsBRD = 5000;  // rows of branch S1 in March 2024
// The report lays out a long PDF on each pass, hence fewer passes than the budget; an odd number
// gives the median a middle value.
constexpr int kPassesRapportBRD = 3;
constexpr int kPassesBudgetBRD = 15;
constexpr double kObjectifRapportMs = 5000;
constexpr double kObjectifBudgetMs = 200;

// The first 5,000 rows are S1's March and all have status '0'. The other 95,000 avoid March
// altogether, so the March report must find exactly kMarsBRD rows.
void remplirBRD(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (motif, categorie, montant, mois, annee, date_operation, beneficiaire, "
      "user, status, id_user, idm, etat, iu, devise, id_suc, type_depense, mode_paiement) VALUES "
      "(?, ?, ?, ?, ?, ?, ?, 'bench', ?, 'b@x', 'M1', 'ok', ?, ?, ?, 'Charge', 'Cash')",
      -1, &st, nullptr);
  // Picked by i % 4 while the branch follows i % 2: after the March rows, S2 has the even ones,
  // which are all 'FC'.
  const char* devises[] = {"FC", "USD", "FC", ""};
  for (int i = 0; i < kLignesBRD; ++i) {
    QByteArray date;
    // Eleven values, shifted by one from 3 upward to skip March. For i = 5000: 714 % 11 = 10 gives
    // 11, stored as month 12, with day 1 + 5000 % 28 = 17, hence "2024-12-17".
    const int mois = 1 + (i / 7) % 11;
    // Both branches pad month and day to two digits, because the queries compare dates as text and
    // "2024-3-9" would sort after "2024-12-01".
    if (i < kMarsBRD)
      date = QByteArray("2024-03-") + QByteArray::number(1 + i % 31).rightJustified(2, '0');
    else  // any month but March, which holds S1's report
      date = QStringLiteral("2024-%1-%2")
                 .arg(mois < 3 ? mois : mois + 1, 2, 10, QLatin1Char('0'))
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .toUtf8();
    const QByteArray motif = "Achat fournitures lot " + QByteArray::number(i % 900);
    // The 24 names set the number of categories that the final check expects of the budget.
    const QByteArray categorie = "Catégorie " + QByteArray::number(i % 24);
    const QByteArray beneficiaire = "Fournisseur " + QByteArray::number(i % 300);
    const QByteArray iu = "20240310120000-" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, motif.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, categorie.constData(), -1, SQLITE_TRANSIENT);
    // Runs from 10 to 6258.75 and starts again every 5,000 rows.
    sqlite3_bind_double(st, 3, 10 + (i % 5000) * 1.25);
    // Month and year are cut from the date itself, so the three columns agree. mid() and left()
    // return temporaries that die with the statement, which is why sqlite must copy them.
    sqlite3_bind_text(st, 4, date.mid(5, 2).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, date.left(4).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, beneficiaire.constData(), -1, SQLITE_TRANSIENT);
    // One row in fifty after March gets status '1', the first at i = 5049. That makes 1,900 rows
    // for the status filter to drop, leaving 98,100 in the year.
    sqlite3_bind_text(st, 8, i % 50 == 49 && i >= kMarsBRD ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 10, devises[i % 4], -1, SQLITE_STATIC);
    // S1 holds its 5,000 March rows plus the odd ones after them, 52,500 in all; S2 has the other
    // 47,500.
    sqlite3_bind_text(st, 11, i < kMarsBRD || i % 2 ? "S1" : "S2", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint has to follow COMMIT, as it cannot run inside the open transaction. It moves
  // the write-ahead log into the base file and empties it, so the timed reads do not have to go
  // through the log.
  exec(db,
       "INSERT INTO succursal (nom_succursal, idm, id_suc) VALUES ('Goma centre', 'M1', 'S1'), "
       "('Bukavu', 'M1', 'S2'); COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The bare query in sqlite3, stepping the rows without reading them.
double nueBRD(sqlite3* db, const char* sql, const std::vector<const char*>& valeurs, int& lignes) {
  // The time covers compiling, binding, stepping and finalizing. The texts in valeurs are bound
  // without a copy and must stay alive until the statement is finalized; parameters count from 1,
  // hence the shift.
  sqlite3_stmt* st = nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (size_t i = 0; i < valeurs.size(); ++i)
    sqlite3_bind_text(st, int(i) + 1, valeurs[i], -1, SQLITE_STATIC);
  lignes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++lignes;
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

// Times the two service paths first, then their bare queries on a second connection to the same
// file, and judges the medians at the end.
QCoro::Task<> mesurerBRD(int& code) {
  // The returned connection is not used here; the call opens the base ahead of the local reads,
  // which are plain calls that await nothing.
  co_await DatabaseService::instance().database();
  const QDate debut(2024, 3, 1), fin(2024, 3, 31);
  std::vector<double> rapport, lecture;
  qsizetype lignes = 0;
  int pages = 0;
  qsizetype octets = 0;
  for (int i = 0; i < kPassesRapportBRD; ++i) {
    // One start serves both series: lecture stops after the read, rapport after the PDF, so the
    // first is a part of the second.
    const auto t0 = std::chrono::steady_clock::now();
    const Rows r = rapportDepenses::lireLocal(debut, fin, QStringLiteral("M1"), QStringLiteral("S1"));
    lecture.push_back(msDepuisBench(t0));
    const QByteArray pdf = rapportDepenses::pdf(
        rapportDepenses::enteteCourante(QStringLiteral("S1"), QStringLiteral("Goma centre"), debut, fin), r,
        false, &pages);
    rapport.push_back(msDepuisBench(t0));
    // Row count, page count and size come from the last pass; the passes ask for the same period
    // and branch.
    lignes = r.size();
    octets = pdf.size();
  }
  std::vector<double> budget;
  budgetDepenses::Budget b;
  for (int i = 0; i < kPassesBudgetBRD; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // b is kept after the loop for its counts of categories and currencies, which feed the printed
    // line and the final check.
    b = budgetDepenses::agreger(
        budgetDepenses::lireLocal(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("M1"), QString()));
    budget.push_back(msDepuisBench(t0));
  }

  sqlite3* brut = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  // A negative cache_size is counted in KiB, so this is 64 MiB rather than a number of pages.
  exec(brut, "PRAGMA cache_size = -65536");  // the service connection's cache, for a like-for-like floor
  std::vector<double> rapportNu, budgetNu;
  int lignesNues = 0, groupesNus = 0;
  for (int i = 0; i < kPassesBudgetBRD; ++i) {
    // substr keeps the ten characters of the day, so a date followed by a time on March 31 still
    // falls within BETWEEN, whose two bounds are included.
    rapportNu.push_back(nueBRD(brut,
                               "SELECT * FROM depenses WHERE status = '0' AND idm = ? AND id_suc = ? AND "
                               "substr(date_operation, 1, 10) BETWEEN ? AND ? ORDER BY devise, id",
                               {"M1", "S1", "2024-03-01", "2024-03-31"}, lignesNues));
    // The upper bound is excluded, so all of December 31 counts, with or without a time after the
    // date.
    budgetNu.push_back(
        nueBRD(brut,
               "SELECT categorie, devise, SUM(montant) FROM depenses WHERE idm = ? AND status = "
               "'0' AND date_operation >= ? AND date_operation < ? GROUP BY categorie, devise",
               {"M1", "2024-01-01", "2025-01-01"}, groupesNus));
  }
  sqlite3_close(brut);

  const double mr = medianeBench(rapport), ml = medianeBench(lecture), mb = medianeBench(budget);
  std::printf(
      "rapport de mars de S1 (%lld lignes, %d pages, %lld Ko) : médiane %.0f ms sur %d passes, dont "
      "lecture %.1f ms\n",
      static_cast<long long>(lignes), pages, static_cast<long long>(octets / 1024), mr, kPassesRapportBRD,
      ml);
  std::printf("  même lecture nue dans sqlite3 (%d lignes, sans lecture des valeurs) : médiane %.1f ms\n",
              lignesNues, medianeBench(rapportNu));
  std::printf(
      "budget de l'année sur %d dépenses (%lld catégories, %lld devises) : médiane %.1f ms sur %d passes\n",
      kLignesBRD, static_cast<long long>(b.categories.size()), static_cast<long long>(b.devises.size()), mb,
      kPassesBudgetBRD);
  std::printf("  même requête groupée nue dans sqlite3 (%d groupes) : médiane %.1f ms (ratio %.1f)\n",
              groupesNus, medianeBench(budgetNu), mb / medianeBench(budgetNu));
  // Starts from success; each check below receives the miss condition along with code.
  code = 0;
  // A wrong row count is a miss whatever the time, so a read that returns too little cannot win by
  // being quick.
  horsObjectifBench(lignes != kMarsBRD || mr >= kObjectifRapportMs, "rapport", kObjectifRapportMs, code);
  horsObjectifBench(b.categories.size() != 24 || mb >= kObjectifBudgetMs, "budget", kObjectifBudgetMs, code);
}
}  // namespace

// The settings name no branch: mesurerBRD passes S1 itself for the report and asks for every
// branch for the budget.
int main(int argc, char** argv) {
  // A GUI application: the PDF lays its text out with the application's fonts.
  return lancerBench<QGuiApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                      {{"idm", "M1"}, {"entreprise", "Kivu Mart"}, {"nom", "Awa"}},
                                      {.remplir = remplirBRD, .sansIndex = true}, mesurerBRD,
                                      QStringLiteral("bench_rapport_depenses"));
}
