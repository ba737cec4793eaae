// The purchase-order history on a large branch: 5,000 validated orders of 10 lines each (50,000
// lines), plus as many lines of another branch and open baskets. Times the history screen's
// opening to its painted list and a deletion with its reload, beside the bare grouped read
// through sqlite3. Exits non-zero when the opening or the deletion takes 500 ms or more.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/database_service.h"
#include "core/executor.h"
#include "proforma/bon_commandes.h"
#include "proforma/bon_historique_screen.h"

namespace {
constexpr int kBonsHB = 5000;
constexpr int kLignesParBonHB = 10;
constexpr double kObjectifMsHB = 500;

// The COMMIT further down needs a transaction already open when ouvrirPourRemplir returns, since
// none is begun here; the inserts of both branches and of the baskets all belong to it.
void remplirHB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO bons_commandes (produit, id_produit, operation, qte, user, date_operation, pa, "
      "pv, status, idm, id_suc, num, etat, iu, fournisseur) VALUES (?, '1', 'Entree', ?, 'U', ?, ?, "
      "?, '0', 'M1', ?, ?, 'no', ?, ?)",
      -1, &st, nullptr);
  for (const char* suc : {"S1", "S2"})
    for (int b = 0; b < kBonsHB; ++b) {
      // Both branches get the same numbers (b = 7 gives 20240101000007 in S1 and in S2), so a read
      // that left out id_suc would merge their orders.
      const QByteArray num = QByteArray::number(20240101000000LL + b);
      const QByteArray fournisseur = "Fournisseur " + QByteArray::number(b % 300);
      // The day below stays between 1 and 28, which exists in every month. For b = 50 the month is
      // 1 + 50 % 12 = 3 and the day 1 + 50 % 28 = 23, or 24 on the odd lines.
      for (int l = 0; l < kLignesParBonHB; ++l) {
        const QByteArray produit = "Produit " + QByteArray::number((b * 7 + l) % 2000);
        // A few orders have their lines on two days.
        const QByteArray date = QStringLiteral("2024-%1-%2")
                                    .arg(1 + b % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + (b + (b % 50 == 0 ? l % 2 : 0)) % 28, 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray iu = num + QByteArray::number(l);
        // Texts built in this iteration are bound with SQLITE_TRANSIENT, so SQLite copies them;
        // suc points to a literal that outlives the statement and needs no copy.
        sqlite3_bind_text(st, 1, produit.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1 + l);
        sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, 2.5 + l);
        sqlite3_bind_double(st, 5, 5 + l);
        sqlite3_bind_text(st, 6, suc, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, num.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, iu.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 9, fournisseur.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    }
  // The open baskets: 2,000 lines over the numbers U0 to U19, 100 each. Their fournisseur stays
  // NULL, which is what keeps them out of the read in lectureNueHB.
  exec(db,
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
       "INSERT INTO bons_commandes (produit, qte, pa, status, idm, id_suc, num) "
       "SELECT 'ouverte', 1, 1, '0', 'M1', 'S1', 'U' || (i % 20) FROM n");
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  // Comes after the COMMIT because a checkpoint cannot run inside a write transaction. It moves
  // the rows into the main file and empties the log, so the timed reads do not go through a large
  // WAL.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The window SUM returns a row per order line, not per order, so this steps through about 50,000
// rows. Opening and preparing stay outside the clock.
double lectureNueHB(const QString& chemin) {
  sqlite3* brut = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &brut);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(brut,
                     "SELECT fournisseur, num, date_operation, SUM(pa * qte) OVER (PARTITION BY num) FROM "
                     "bons_commandes WHERE idm = 'M1' AND id_suc = 'S1' AND fournisseur IS NOT NULL",
                     -1, &st, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < 4; ++c) sqlite3_column_text(st, c);
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  sqlite3_close(brut);
  return ms;
}

QCoro::Task<> mesurerHB(int& code) {
  co_await DatabaseService::instance().database();

  // The database has been awaited by now, so its opening is not part of the screen's time.
  auto t0 = std::chrono::steady_clock::now();
  auto* ecran = new HistoriqueBonScreen;
  ecran->resize(900, 700);
  ecran->show();
  while (ecran->entrees().isEmpty()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  // repaint() paints before it returns, where update() would only queue the painting and leave it
  // out of the measure.
  ecran->repaint();
  const double ouverture = msDepuisBench(t0);
  const qsizetype entrees = ecran->entrees().size();

  t0 = std::chrono::steady_clock::now();
  co_await ecran->_deleteBon(ecran->entrees().at(entrees / 2).num);
  ecran->repaint();
  const double suppression = msDepuisBench(t0);
  const double nu = lectureNueHB(chemins::cheminBase());

  std::printf("%d bons de %d lignes (et autant dans une autre succursale)\n", kBonsHB, kLignesParBonHB);
  std::printf("  Ouverture jusqu'à la liste  : %.1f ms pour %lld entrées (lecture groupée nue %.1f ms)\n",
              ouverture, static_cast<long long>(entrees), nu);
  std::printf("  Suppression et rechargement : %.1f ms\n", suppression);
  delete ecran;
  code = 0;
  // The comma operator puts both the message and the exit code under the if. Exactly 500 ms
  // already counts as missed.
  if (ouverture >= kObjectifMsHB) std::printf("ÉCHEC : ouverture au-delà de 500 ms\n"), code = 1;
  if (suppression >= kObjectifMsHB) std::printf("ÉCHEC : suppression au-delà de 500 ms\n"), code = 1;
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"id", "U1"}},
      {.remplir = remplirHB, .dureeDite = false}, mesurerHB, QStringLiteral("bench_historique_bons"));
}
