/*
 * Fills an already migrated database with products, stock movements and sale lines, so that
 * several benchmarks work on identical data. The three sets are linked only by the barcode
 * codeProduit builds, which also lets a caller name any product by its index without reading the
 * database. generer writes through its own SQLite connection and closes it before returning. It
 * commits the rows first, then calls indexesRecalculBench, and refreshes the planner's statistics
 * last.
 */
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <random>

#include "outils_bench.h"

// The stock engine's large branch, shared by the benchmarks that work on it: 20,000 products of
// firm M1, branch S1 (one in fifty a service), 1,000,000 journal movements and 500,000 sale lines,
// stored quantities left at 0. The database must already be at the current schema.
namespace base_stock_bench {
constexpr int kProduits = 20000;
constexpr int kMouvements = 1000000;
constexpr int kVentes = 500000;

// Index 0 gives BC600000000 and index 19,999 gives BC600019999. The rows store this text, so a
// change here applies to the fill and to its callers alike.
inline QString codeProduit(int i) { return QStringLiteral("BC%1").arg(600000000 + i); }

// Bulk generation through the bare API: the engine is what is measured, not the filling.
inline void generer(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // The fixed seed gives the same rows at every run. Adding, removing or moving a draw shifts all
  // those that follow.
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status) "
                     "VALUES (?, ?, ?, ?, 0, 'M1', 'S1', ?, 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduits; ++i) {
    const QByteArray bc = codeProduit(i).toUtf8();
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 100 + i % 50);
    sqlite3_bind_double(st, 4, 150 + i % 70);
    // Products 0, 50, 100 and so on are services, 400 in all.
    sqlite3_bind_text(st, 5, i % 50 == 0 ? "Service" : "Produit", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  // A repeated name weighs more in the uniform draw: three movements in ten are Entree, and each
  // other operation has one chance in ten.
  static const char* const ops[] = {"Entree", "Entree", "Entree",    "Retour",     "Sortie",
                                    "Perdu",  "Avarie", "Transfert", "Inventaire", "Report initial"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, operation, qte, date_operation, barcode, status, idm, "
      "id_suc, etat, user) VALUES (?, ?, ?, ?, ?, ?, 'M1', 'S1', 'ok', 'bench')",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvements; ++i) {
    const QByteArray bc = codeProduit(int(alea() % kProduits)).toUtf8();
    // Days stop at 28 so that every month is valid, and both numbers are padded to two digits so
    // that dates compare correctly as text.
    const QByteArray date = QStringLiteral("2024-%1-%2")
                                .arg(1 + alea() % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + alea() % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, ops[alea() % 10], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, double(1 + alea() % 20));
    sqlite3_bind_text(st, 4, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, bc.constData(), -1, SQLITE_TRANSIENT);
    // About one movement in twenty, some 50,000 rows, gets status 1 and the others 0.
    sqlite3_bind_text(st, 6, alea() % 20 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  static const char* const statuts[] = {"0", "0", "0", "5", "3", "1"};
  // Drawn separately for each sale, without regard to the product: a line marked Service may bear
  // the barcode of an ordinary product. Three lines in five are Produit.
  static const char* const natures[] = {"Produit", "Produit", "Produit", "Service", "paiement frais"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, status, nature, vendre_sans_stock, date_operation, barcode, "
      "idm, id_suc, etat) VALUES (?, ?, ?, ?, ?, '2024-06-01', ?, 'M1', 'S1', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kVentes; ++i) {
    const QByteArray bc = codeProduit(int(alea() % kProduits)).toUtf8();
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, double(1 + alea() % 5));
    sqlite3_bind_text(st, 3, statuts[alea() % 6], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, natures[alea() % 5], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, alea() % 10 == 0 ? "oui" : "non", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  // Called after the rows are committed and before ANALYZE, so the statistics take into account
  // whatever it leaves in the database.
  indexesRecalculBench(db);
  exec(db, "ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

}  // namespace base_stock_bench
