// Times the two histories and a sale deletion on 1,000,000 sale lines over three years in two
// branches: a month of each history with its grouping (goal < 300 ms), a local deletion with its
// recomputation (goal < 30 ms, sends excluded). The floor is the bare read of the same rows.
//   ./build-bench/bench/bench_historiques
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "recus/historique_factures_service.h"
#include "recus/historique_ventes_service.h"

namespace {
// The rows are written with bare sqlite3 into a temporary database, which the application's own
// services then open and read. main migrates the schema, fills it, starts DatabaseService, then
// times both histories, the bare read and finally the deletions. That order matters, because the
// deletions remove rows which the earlier measures count. The exit code reports whether the three
// goals were met.
constexpr int kProduitsHist = 2000;
constexpr int kLignesHist = 1000000;

void remplirHistoriques(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* p = nullptr;
  sqlite3_stmt* j = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pv, pa, qte, nature, idm, id_suc, status) "
                     "VALUES (?, ?, 10, 6, 0, 'Article', 'M1', ?, 0)",
                     -1, &p, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO entre_sorties (produit, barcode, operation, qte, idm, id_suc, status, "
                     "date_operation) VALUES (?, ?, 'Entree', 100000, 'M1', ?, 0, '2024-01-01')",
                     -1, &j, nullptr);
  // Each product exists once per branch, so this writes 4,000 products and 4,000 stock entries.
  // The entry of 100,000 units dwarfs what is sold: about 500 sale lines per product over both
  // branches, of 3 units at most.
  for (const char* suc : {"S1", "S2"})
    for (int i = 0; i < kProduitsHist; ++i) {
      const QByteArray nom = "Produit " + QByteArray::number(i), bc = "BC" + QByteArray::number(700000 + i);
      // Both statements take the same three parameters in the same order (name, barcode, branch),
      // which is what lets one loop bind them. Changing the placeholders of one means changing the
      // other.
      for (sqlite3_stmt* st : {p, j}) {
        sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, suc, -1, SQLITE_STATIC);
        sqlite3_step(st);
        // A stepped statement must be reset before it can be bound again.
        sqlite3_reset(st);
      }
    }
  sqlite3_finalize(p);
  sqlite3_finalize(j);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, devise, facture, client, idm, id_suc, "
      "status, date_operation, nature, etat) VALUES (?, ?, ?, 10, ?, ?, ?, ?, 'M1', ?, ?, ?, "
      "'Article', 'ok')",
      -1, &st, nullptr);
  // The fixed seed gives the same sales on each run, so timings can be compared from one run to
  // the next.
  std::mt19937 alea(7);
  const QDate debut(2024, 1, 1);
  for (int i = 0; i < kLignesHist; ++i) {
    // Five consecutive lines make one invoice. Its index drives currency, number, customer, branch
    // and status below, so the lines of an invoice agree on all of them.
    const int facture = i / 5;
    const int produit = int(alea() % kProduitsHist);
    const QByteArray date = debut.addDays(qint64(i) * 1096 / kLignesHist).toString("yyyy-MM-dd").toUtf8();
    // Same formula as for the products, so each sale line refers to a barcode that exists in both
    // branches.
    const QByteArray bc = "BC" + QByteArray::number(700000 + produit);
    sqlite3_bind_text(st, 1, ("Produit " + QByteArray::number(produit)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 1 + produit % 3);
    // Quantity times the fixed price of 10: product 5 sells 3 units for 30.
    sqlite3_bind_double(st, 4, 10 * (1 + produit % 3));
    sqlite3_bind_text(st, 5, facture % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    // Halving the index gives each number to two invoices, one per branch: indexes 0 and 1 are
    // both F0, the first in S1 and the second in S2. A read that forgot the branch would merge
    // them.
    sqlite3_bind_text(st, 6, ("F" + QByteArray::number(facture / 2)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, ("Client " + QByteArray::number(facture % 700)).constData(), -1,
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, facture % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    // One invoice in thirteen gets status 5, which the month's reads must leave out.
    sqlite3_bind_text(st, 9, facture % 13 == 0 ? "5" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 10, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  terminerRemplissage(db);
}

// The same month's rows read and stepped on the bare connection, no maps built.
double plancherHist(const QString& chemin, const QDate& d, const QDate& f) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT * FROM ventes WHERE idm = 'M1' AND status IN (0, '0') AND id_suc = 'S1' AND "
                     "date_operation >= ? AND date_operation < ? ORDER BY id DESC",
                     -1, &st, nullptr);
  // The upper bound is the day after the last one, compared with a strict less-than, so a sale
  // dated 2026-11-30 with a time of day would still be counted.
  const QByteArray a = d.toString("yyyy-MM-dd").toUtf8(), b = f.addDays(1).toString("yyyy-MM-dd").toUtf8();
  const double ms = moyenneApresChauffeBench(
      [&] {
        // SQLITE_STATIC makes no copy: a and b must outlive the runs, and they do, being locals of
        // the enclosing function.
        sqlite3_bind_text(st, 1, a.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, b.constData(), -1, SQLITE_STATIC);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
          for (int c = 0; c < n; ++c) sqlite3_column_value(st, c);
        sqlite3_reset(st);
      },
      5);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}
}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is constructed, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  // Set before the preferences and the database service are first used, so that they work in the
  // temporary folder, where the file filled below also lives.
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& prefs = PreferencesStore::instance();
  prefs.ouvrir();
  const QString chemin = QDir(dossier.path()).filePath(QStringLiteral("databases/produits.db"));
  QDir().mkpath(QFileInfo(chemin).path());
  {
    ConnexionSqlite schema;
    schema.ouvrir(chemin);
    MigrationService().migrate(schema);
  }
  remplirHistoriques(chemin);
  Executor* db = QCoro::waitFor(DatabaseService::instance().init());
  prefs.ecrireEnLot([&] {
    prefs.setString("idm", "M1");
    prefs.setString("idsuc", "S1");
  });

  // November 2026 lies near the end of the data. It holds about 27,000 lines, half of them in S1,
  // of which about 12,600 remain once status 5 is left out.
  const QDate d(2026, 11, 1), f(2026, 11, 30);
  int lignes = 0, factures = 0;
  const double ventes = moyenneApresChauffeBench(
      [&] {
        const Rows l = historiqueVentes::chargerLocal(*db, "M1", "S1", d, f);
        lignes = int(l.size());
        historiqueVentes::devises(l);
        historiqueVentes::filtrer(l, QString(), QString());
      },
      5);
  const double facturesMs = moyenneApresChauffeBench(
      [&] {
        factures = int(
            historiqueFactures::grouper(historiqueFactures::sourceLocale(*db, "USD", "M1", "S1", d, f), "USD")
                .size());
      },
      5);
  const double plancher = plancherHist(chemin, d, f);

  // Deletions of paid lines of the month, each with its stock recomputation.
  const Rows cibles =
      db->rawQuery(QStringLiteral("SELECT id FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND "
                                  "status = '0' AND date_operation >= '2026-11-01' LIMIT 21"));
  int i = 0;
  const double suppression = moyenneApresChauffeBench(
      [&] {
        // Each call consumes a new id, since the previous line is already deleted. The LIMIT of 21
        // above therefore caps how many times this body may run, warm-up included.
        historiqueVentes::supprimerLocal(cibles.at(i++).value(QStringLiteral("id")), QStringLiteral("Bench"),
                                         QDateTime::currentDateTime());
      },
      20);
  std::printf(
      "historique des ventes, un mois (%d lignes) : %.1f ms (objectif < 300 ; plancher SQL brut : %.1f ms)\n",
      lignes, ventes, plancher);
  std::printf("historique des factures, un mois (%d factures) : %.1f ms (objectif < 300)\n", factures,
              facturesMs);
  std::printf("suppression locale avec recalcul du stock : %.2f ms (objectif < 30)\n", suppression);
  // The bare read is only printed for comparison and has no part in the verdict.
  return ventes < 300 && facturesMs < 300 && suppression < 30 ? 0 : 1;
}
