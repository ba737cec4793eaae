// Expenses on a large firm: 100,000 rows over two years in two branches. Times the month list of
// the expenses screen (3,000 rows) through the service beside the same query bare in sqlite3, then
// the upload of 10,000 waiting rows to the loopback stand-in in slices of 500 with their marking.
// Exits non-zero when the list takes 300 ms or more (median) or the upload 3 s or more.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "depenses/depenses_service.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kLignesDep = 100000;
constexpr int kMoisDep = 3000;  // rows of branch S1 in March 2024
constexpr int kAttenteDep = 10000;
constexpr int kPassesDep = 15;
constexpr double kObjectifListeMs = 300;
constexpr double kObjectifEnvoiMs = 3000;

// Takes a copy because it sorts. With 15 passes it returns index 7, the true middle; an even count
// would give the upper of the two middle values, and an empty vector is not allowed.
double medianeDep(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The first 3,000 rows are S1's March; the first 10,000 wait to be sent, the rest are sent.
void remplirDep(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (motif, categorie, montant, mois, annee, date_operation, beneficiaire, "
      "user, status, id_user, idm, etat, iu, devise, id_suc, type_depense, mode_paiement, journee, "
      "heure) VALUES ('Carburant groupe électrogène', 'Energie - Courant', ?, ?, ?, ?, 'Station', "
      "'bench', ?, 'b@x', 'M1', ?, ?, 'USD', ?, 'Charge', 'Cash', ?, '10:00')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesDep; ++i) {
    // Rows from 3,000 on fall in 2022 or 2023, so none can slip into March 2024 and the list must
    // hold exactly 3,000. Row 3,000 gets 2022-09-05: even number, 428 % 12 = 8 and 3,000 % 28 = 4.
    QByteArray date;
    if (i < kMoisDep)
      date = QByteArray("2024-03-") + QByteArray::number(1 + i % 28).rightJustified(2, '0');
    else
      date = QStringLiteral("%1-%2-%3")
                 .arg(2022 + i % 2)
                 .arg(1 + (i / 7) % 12, 2, 10, QLatin1Char('0'))
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .toUtf8();
    // Fixed prefix plus row number, so each row has its own iu.
    const QByteArray iu = "2024031012000" + QByteArray::number(i);
    sqlite3_bind_double(st, 1, 10 + i % 500);
    // Month and year are cut from the same date, "09" and "2022" for 2022-09-05. The pieces are
    // temporaries that die with the statement, so sqlite has to copy them.
    sqlite3_bind_text(st, 2, date.mid(5, 2).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, date.left(4).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, date.constData(), -1, SQLITE_TRANSIENT);
    // Status 1 starts at row 3,049, after the March rows, so the list's filter on status 0 drops
    // none of them. It does fall on 140 of the rows waiting to be sent, and these count towards
    // the 10,000 expected.
    sqlite3_bind_text(st, 5, i % 50 == 49 && i >= kMoisDep ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, i < kAttenteDep ? "no" : "ok", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, iu.constData(), -1, SQLITE_TRANSIENT);
    // All waiting rows belong to S1, the branch set in main. After them odd rows are S1 and even
    // rows S2.
    sqlite3_bind_text(st, 8, i < kAttenteDep || i % 2 ? "S1" : "S2", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint has to follow the COMMIT, as it cannot run inside the open transaction. It
  // moves the WAL into the database file and empties it, so the timed reads do not go through a
  // large log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The time covers preparing, stepping and finalizing. Values are not read, only rows counted. As
// date() wraps the column, a plain index on date_operation cannot serve the range.
double listeNueDep(sqlite3* db, int& lignes) {
  sqlite3_stmt* st = nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_prepare_v2(db,
                     "SELECT * FROM depenses WHERE status = ? AND idm = ? AND id_suc = ? AND "
                     "date(date_operation) BETWEEN date(?) AND date(?) ORDER BY id DESC",
                     -1, &st, nullptr);
  const char* valeurs[] = {"0", "M1", "S1", "2024-03-01", "2024-03-31"};
  for (int i = 0; i < 5; ++i) sqlite3_bind_text(st, i + 1, valeurs[i], -1, SQLITE_STATIC);
  lignes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++lignes;
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerDep(int& code) {
  // Waits for the database first, so that opening it is not charged to the first pass.
  co_await DatabaseService::instance().database();
  std::vector<double> liste, nue;
  qsizetype lues = 0;
  for (int i = 0; i < kPassesDep; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const Rows r =
        co_await depensesService::fetchDepenses(QStringLiteral("S1"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    liste.push_back(msDepuisBench(t0));
    lues = r.size();
  }
  sqlite3* brut = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  exec(brut, "PRAGMA cache_size = -65536");  // the service connection's cache, for a like-for-like floor
  int lignesNues = 0;
  for (int i = 0; i < kPassesDep; ++i) nue.push_back(listeNueDep(brut, lignesNues));
  // The bare connection is gone before the upload starts writing. The upload runs last because it
  // marks rows, the March ones included.
  sqlite3_close(brut);

  const auto t0 = std::chrono::steady_clock::now();
  const ResultatEnvoiManuel envoi = co_await depensesService::envoiDepenses();
  const double envoiMs = msDepuisBench(t0);

  const double ml = medianeDep(liste), mn = medianeDep(nue);
  std::printf("liste du mois (%lld lignes sur %d) : médiane %.1f ms sur %d passes\n",
              static_cast<long long>(lues), kLignesDep, ml, kPassesDep);
  std::printf(
      "  même requête nue dans sqlite3 (%d lignes, sans lecture des valeurs) : médiane %.1f ms (ratio "
      "%.1f)\n",
      lignesNues, mn, ml / mn);
  std::printf("envoi de %d lignes en attente (tranches de 500) et marquage : %.0f ms, %d marquées\n",
              envoi.lignes, envoiMs, envoi.marquees);
  code = 0;
  // Both checks run even if the first fails, so one run reports every missed goal. The row count
  // matters as much as the time.
  if (lues != kMoisDep || ml >= kObjectifListeMs) {
    std::printf("ÉCHEC : liste du mois hors objectif (%.0f ms)\n", kObjectifListeMs);
    code = 1;
  }
  if (!envoi.envoye() || envoi.marquees != kAttenteDep || envoiMs >= kObjectifEnvoiMs) {
    std::printf("ÉCHEC : envoi hors objectif (%.0f ms)\n", kObjectifEnvoiMs);
    code = 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The idm and idsuc here must match the values that remplirDep writes. The bench data is
  // declared before the fill and lives until the measurement has returned.
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  silencerJournalBench();
  remplirBench(baseMigreeBench(), remplirDep);
  return executerMesureBench(app, mesurerDep, QStringLiteral("bench_depenses"));
}
