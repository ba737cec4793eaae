#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "outils_bench.h"

// The journal of a shop branch (firm M1, branch S1) as the till, sale entry and restaurant benchmarks
// fill it: movements and sale lines of random products, drawn from the caller's generator in order.
namespace boutique_bench {
using Code = std::function<QByteArray(int)>;

// `n` movements on `date`, each of a product among the `produits` first, an operation of `ops` and 1 to
// 20 units.
inline void mouvements(sqlite3* db, std::mt19937& alea, int n, int produits, const Code& code,
                       const std::vector<const char*>& ops, const char* date) {
  std::string sql(
      "INSERT INTO entre_sorties (produit, operation, qte, date_operation, barcode, status, idm, id_suc, "
      "etat, "
      "user) VALUES (?, ?, ?, '");
  sql.append(date).append("', ?, '0', 'M1', 'S1', 'ok', 'bench')");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  for (int i = 0; i < n; ++i) {
    const QByteArray bc = code(int(alea() % produits));
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, ops[alea() % ops.size()], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, double(1 + alea() % 20));
    sqlite3_bind_text(st, 4, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// `n` sale lines of products among the `produits` first, through `sql`'s (produit, id_produit, qte,
// status, facture, barcode).
inline void lignesVente(sqlite3* db, std::mt19937& alea, int n, int produits, const Code& code,
                        const char* sql) {
  static const char* const statuts[] = {"0", "0", "0", "5", "3", "1"};
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 0; i < n; ++i) {
    const int p = int(alea() % produits);
    const QByteArray bc = code(p);
    const char* statut = statuts[alea() % 6];
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, p + 1);
    sqlite3_bind_double(st, 3, double(1 + alea() % 5));
    sqlite3_bind_text(st, 4, statut, -1, SQLITE_STATIC);
    // Other users' open baskets: the bench user's own starts empty.
    sqlite3_bind_text(st, 5, statut[0] == '3' ? "U9" : "FAC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// 100,000 takings of 5 through `sql`'s (devise, date_operation, id_suc), over the three years up to
// `aujourdhui`, in branches S1 and S2 in turn.
inline void journaliers(sqlite3* db, std::mt19937& alea, const QDate& aujourdhui, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 0; i < 100000; ++i) {
    const QByteArray date = aujourdhui.addDays(-int(alea() % 1095)).toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(st, 1, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
}  // namespace boutique_bench
