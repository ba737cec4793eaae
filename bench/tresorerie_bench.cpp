// Treasury balances over a large ledger: 100,000 movements on 20 accounts in two currencies, 5 %
// of them cancelled. Times soldesParCompte (the whole firm) and disponible (one account in one
// currency) through the service, each beside the same aggregate run bare through sqlite3, and
// shows the query plans. Exits non-zero when the balances take 1.2 times the bare aggregate or more,
// or one account's 50 ms or more (medians), or when the balance index is not used.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "sql_nu_bench.h"
#include "tresorerie_commun_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/migration_service.h"
#include "core/taches.h"
#include "tresorerie/tresorerie_service.h"

namespace {
// The fill draws account, currency, direction, amount, date and status at random for each of these
// movements, so an account holds about 5,000 of them, roughly 2,500 per currency.
constexpr int kMouvementsTreso = 100000;
constexpr int kComptesTreso = 20;
constexpr int kPassesSoldes = 30;
// With 20 accounts taken in turn, 300 passes visit each account 15 times.
constexpr int kPassesDispo = 300;
// Applies to the median of disponible alone; the balances of the whole firm are held to the ratio
// below.
constexpr double kObjectifMs = 50;
// The whole firm's balances sum every live movement from the balance index: no read of them runs
// under that scan, which takes about 50 ms on this ledger by itself. Their goal is a ratio to it.
constexpr double kRatioSoldesMax = 1.2;

// A CASE without ELSE gives NULL, which SUM skips. COALESCE then turns the sum of a side with no
// movement into 0, since subtracting NULL would make the whole balance NULL: entries of 10 and 5
// with no exit give 15 - 0 = 15. The balance must stay the third column, the one agregatNuTreso
// reads.
const char* const kSqlSoldesTreso =
    "SELECT compte_iu, devise, COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant END), 0) - "
    "COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant END), 0) AS solde FROM mouvements_tresorerie "
    "WHERE status = '0' AND idm = ?1 GROUP BY compte_iu, devise";
// Keeps ?1 for the firm and the balance in third place, so one function can run both statements.
const char* const kSqlDispoTreso =
    "SELECT compte_iu, devise, COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant END), 0) - "
    "COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant END), 0) AS solde FROM mouvements_tresorerie "
    "WHERE status = '0' AND idm = ?1 AND compte_iu = ?2 AND devise = ?3 GROUP BY compte_iu, devise";

// The fixed seed gives the same draws at every run, so timings are taken on the same ledger.
// Adding, removing or moving a draw in the loop changes all the values that follow it.
void remplirTreso(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  tresorerie_commun_bench::remplirComptes(db, kComptesTreso);
  sqlite3_stmt* st = nullptr;
  std::mt19937 alea(42);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO mouvements_tresorerie (iu, compte_iu, compte_nom, devise, sens, montant, type, "
      "reference, libelle, date_operation, heure, user, idm, id_suc, status, etat) VALUES (?, ?, "
      "'Compte', ?, ?, ?, ?, '', 'Mouvement', ?, '10:00:00', 'bench', 'M1', 'S1', ?, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvementsTreso; ++i) {
    const QByteArray iu = "MT20240101000000000B" + QByteArray::number(i);
    const QByteArray compte = tresorerie_commun_bench::compte(int(alea() % kComptesTreso));
    // Six draws in ten are entries, so balances tend to be positive.
    const bool entree = alea() % 10 < 6;
    // Days stop at 28 so that the date exists in every month. Month and day are padded to two
    // digits, which makes the order of the text the order of the dates.
    const QByteArray date = QStringLiteral("2024-%1-%2")
                                .arg(1 + alea() % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + alea() % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    // Local byte arrays are copied by SQLite (TRANSIENT) because they die with each turn; string
    // literals outlive the statement and are bound without a copy (STATIC).
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, compte.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, alea() % 2 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, entree ? "entree" : "sortie", -1, SQLITE_STATIC);
    // Whole cents from 1 to 50,000, hence amounts from 0.01 to 500.00.
    sqlite3_bind_double(st, 5, double(1 + alea() % 50000) / 100);
    sqlite3_bind_text(st, 6, entree ? "APPORT" : "RETRAIT", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, date.constData(), -1, SQLITE_TRANSIENT);
    // About one movement in twenty gets status '1', which the balance queries leave out by asking
    // for '0'.
    sqlite3_bind_text(st, 8, alea() % 20 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint comes after the COMMIT because it cannot run inside the write transaction. It
  // moves the write-ahead log into the database file and empties it, so the measures do not start
  // with the fill still in the log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The bare aggregate: prepared once, bound and stepped to the end at each pass.
double agregatNuTreso(sqlite3* db, sqlite3_stmt* st, int compte, bool unCompte, double& controle) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
  // Declared outside the block on purpose: it is bound without a copy, so it must stay alive until
  // the last step of this pass.
  QByteArray iu;
  if (unCompte) {
    iu = tresorerie_commun_bench::compte(compte);
    sqlite3_bind_text(st, 2, iu.constData(), -1, SQLITE_STATIC);
    // Odd accounts are asked in USD and even ones in FC, the same pairs that mesurerTreso gives to
    // the service. Both sides must keep this rule for the ratio to compare equal work.
    sqlite3_bind_text(st, 3, compte % 2 ? "USD" : "FC", -1, SQLITE_STATIC);
  }
  while (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 2);
  // Makes the statement ready for the next pass. Bindings survive a reset, but each pass sets its
  // own again before stepping.
  sqlite3_reset(st);
  return msDepuisBench(t0);
}

// The order matters: the service and the bare queries are timed and their plans read on the normal
// indexes first, and only then is the extra index added. controle gathers something from every
// result and is printed, so none of them goes unused.
QCoro::Task<> mesurerTreso(int& code) {
  std::vector<double> soldes, dispo;
  double controle = 0;
  for (int i = 0; i < kPassesSoldes; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const SoldesTresorerie s = co_await TresorerieService::soldesParCompte();
    soldes.push_back(msDepuisBench(t0));
    controle += double(s.size());
  }
  for (int i = 0; i < kPassesDispo; ++i) {
    // Pass 23, for example, asks for account 3, which is odd, hence in USD. The arguments are
    // built before the clock starts.
    const QString iu = QString::fromLatin1(tresorerie_commun_bench::compte(i % kComptesTreso));
    const QString devise = (i % kComptesTreso) % 2 ? QStringLiteral("USD") : QStringLiteral("FC");
    const auto t0 = std::chrono::steady_clock::now();
    controle += co_await TresorerieService::disponible(iu, devise);
    dispo.push_back(msDepuisBench(t0));
  }

  // A separate connection to the same database file. The statements are compiled here, outside the
  // timed passes, so the bare times hold only binding, stepping and reset.
  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);
  sqlite3_stmt* stSoldes = nullptr;
  sqlite3_stmt* stDispo = nullptr;
  sqlite3_prepare_v2(brut, kSqlSoldesTreso, -1, &stSoldes, nullptr);
  sqlite3_prepare_v2(brut, kSqlDispoTreso, -1, &stDispo, nullptr);
  std::vector<double> soldesNu, dispoNu;
  for (int i = 0; i < kPassesSoldes; ++i)
    soldesNu.push_back(agregatNuTreso(brut, stSoldes, 0, false, controle));
  for (int i = 0; i < kPassesDispo; ++i)
    dispoNu.push_back(agregatNuTreso(brut, stDispo, i % kComptesTreso, true, controle));
  sqlite3_finalize(stSoldes);
  sqlite3_finalize(stDispo);
  // Read before the covering index exists: the planner could choose that index instead, and the
  // check on idx_mt_solde below would then fail.
  const QString planSoldes = planSqlBench(brut, kSqlSoldesTreso);
  const QString planDispo = planSqlBench(brut, kSqlDispoTreso);

  // For comparison only: the balance index leaves one table row to fetch per movement; an index
  // holding the summed columns would not.
  exec(brut,
       "CREATE INDEX idx_bench_mt_couvrant ON mouvements_tresorerie (idm, status, compte_iu, devise, sens, "
       "montant)");
  // These times are only printed and play no part in the exit code. SQLite recompiles prepared
  // statements once the schema has changed, so the service can use the new index without being
  // reopened.
  std::vector<double> soldesCouvrant;
  for (int i = 0; i < kPassesSoldes; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const SoldesTresorerie s = co_await TresorerieService::soldesParCompte();
    soldesCouvrant.push_back(msDepuisBench(t0));
    controle += double(s.size());
  }
  // Must come before the DROP, as it shows the plan in force during the passes just timed.
  const QString planCouvrant = planSqlBench(brut, kSqlSoldesTreso);
  exec(brut, "DROP INDEX idx_bench_mt_couvrant");
  sqlite3_close(brut);

  // Medians keep one slow pass, such as the first on a cold cache, from deciding the result.
  const double ms = medianeBench(soldes), msNu = medianeBench(soldesNu);
  const double md = medianeBench(dispo), mdNu = medianeBench(dispoNu);
  std::printf("soldesParCompte (%d mouvements, %d comptes, 2 devises) : médiane %.2f ms sur %d passes\n",
              kMouvementsTreso, kComptesTreso, ms, kPassesSoldes);
  std::printf("  agrégat SQL nu, même requête                        : médiane %.2f ms (ratio %.2f)\n", msNu,
              ms / msNu);
  std::printf("disponible (un compte, une devise)                     : médiane %.3f ms sur %d passes\n", md,
              kPassesDispo);
  std::printf("  agrégat SQL nu, même requête                        : médiane %.3f ms (ratio %.2f)\n", mdNu,
              md / mdNu);
  std::printf("plan soldesParCompte : %s\nplan disponible      : %s\n", planSoldes.toUtf8().constData(),
              planDispo.toUtf8().constData());
  std::printf(
      "pour comparaison, soldesParCompte avec un index couvrant (idm, status, compte_iu, devise, sens, "
      "montant) : médiane %.2f ms (plan : %s)\n(contrôle %.0f)\n",
      medianeBench(soldesCouvrant), planCouvrant.toUtf8().constData(), controle);

  std::printf("objectifs : soldesParCompte sous %.1f fois l'agrégat nu, disponible sous %.0f ms\n",
              kRatioSoldesMax, kObjectifMs);
  code = 0;
  // With a bare median of 40 ms, the service fails from 48 ms on. The ratio is meaningful only
  // while the SQL constants above state the same query as the service.
  if (ms >= kRatioSoldesMax * msNu || md >= kObjectifMs) {
    std::printf("ÉCHEC : objectif manqué\n");
    code = 1;
  }
  // Both plans are checked even if the first fails, and one miss is enough for a non-zero exit
  // whatever the times were.
  for (const QString& plan : {planSoldes, planDispo})
    if (!plan.contains(QLatin1String("idx_mt_solde"))) {
      std::printf("ÉCHEC : un plan n'utilise pas idx_mt_solde\n");
      code = 1;
    }
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune, {{"idm", "M1"}, {"idsuc", "S1"}},
                                       {.remplir = remplirTreso}, mesurerTreso,
                                       QStringLiteral("bench_tresorerie"));
}
