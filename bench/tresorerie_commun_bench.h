#pragma once

#include <sqlite3.h>

#include <QByteArray>

// The accounts the treasury benchmarks' ledgers move money through.
namespace tresorerie_commun_bench {
inline QByteArray compte(int i) { return QByteArray("CT2024010100000000") + QByteArray::number(1000 + i); }

// `n` vaults of firm M1, branch S1: codes CPT100 on, names "Compte 0" on.
inline void remplirComptes(sqlite3* db, int n) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO comptes_tresorerie (iu, code, nom, genre, idm, id_suc, status, etat) "
                     "VALUES (?, ?, ?, 'Coffre', 'M1', 'S1', '0', 'ok')",
                     -1, &st, nullptr);
  for (int i = 0; i < n; ++i) {
    const QByteArray iu = compte(i), code = "CPT" + QByteArray::number(100 + i),
                     nom = "Compte " + QByteArray::number(i);
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
}  // namespace tresorerie_commun_bench
