// The branches screen's product copy: 10,000 products of one branch copied into an empty one, in one
// transaction, as the screen runs it. Goal: under 3 s. The floor is the same copy as one bare
// INSERT ... SELECT (no per-row merge key), measured in the same run on another target branch.
// Exits non-zero when the goal is missed.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "core/database_service.h"
#include "core/executor.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "succursales/succursal_page_service.h"

namespace {
// Fills branch A with products, has the service copy them to branch B, then runs one plain INSERT
// ... SELECT from A to C as the floor. Each copy has its own target because both need an empty
// one: the floor skips barcodes its target already holds, so a second run into the same branch
// would insert nothing.
constexpr int kProduitsCPS = 10000;
constexpr double kObjectifCopieMs = 3000;

void remplirCPS(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, prix_gros, qte, tot_pa, tot_pv, idm, id_suc, "
      "nature, status, etat, devise, iu) VALUES (?1, ?2, 1.5, 2.25, 2, 40, 60, 90, 'M1', 'A', "
      "'Produit', ?3, 'ok', 'USD', ?2)",
      -1, &p, nullptr);
  for (int i = 0; i < kProduitsCPS; ++i) {
    const QByteArray nom = "Article " + QByteArray::number(i);
    const QByteArray code = QByteArray::number(7000000000000LL + i);
    sqlite3_bind_text(p, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
    // One product in 50, 200 in all, gets status 1. The final check expects all 10,000 copied, so
    // these count as well.
    sqlite3_bind_int(p, 3, i % 50 == 0 ? 1 : 0);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> mesurerCPS(int& code) {
  // The pointer is not used. This is the only co_await in the function, and it is what makes the
  // body a coroutine, as its return type needs.
  Executor* ex = co_await DatabaseService::instance().database();
  (void)ex;
  auto& db = DatabaseService::instance();

  auto t0 = std::chrono::steady_clock::now();
  const auto r = db.transaction([](Executor& e) { return succursalPage::copierProduits(e, "A", "B", "42"); });
  const double copie = msDepuisBench(t0);

  t0 = std::chrono::steady_clock::now();
  // Quantity and totals restart at 0 in the target, and the key is a fixed prefix joined to the
  // barcode, such as 'ZEV427000000000000' for the first product.
  db.transaction([](Executor& e) {
    e.execute(
        QStringLiteral("INSERT INTO produits (produit, barcode, pa, pv, prix_gros, qte, tot_pa, tot_pv, idm, "
                       "id_suc, nature, "
                       "status, etat, devise, iu) SELECT produit, barcode, pa, pv, prix_gros, 0, 0, 0, idm, "
                       "'C', nature, status, "
                       "'no', devise, 'ZEV42' || barcode FROM produits WHERE id_suc = 'A' AND barcode IS NOT "
                       "NULL AND barcode <> '' "
                       "AND barcode NOT IN (SELECT barcode FROM produits WHERE id_suc = 'C')"));
  });
  const double plancher = msDepuisBench(t0);

  // Counts the rows really present in B, so that success does not rest on the number the service
  // reports about itself.
  const int n = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits WHERE id_suc = 'B'"))
                    .first()
                    .value(QStringLiteral("n"))
                    .toInt();
  std::printf("copie de %d produits : %.1f ms (objectif < %.0f ms) ; plancher INSERT ... SELECT : %.1f ms\n",
              r.copies, copie, kObjectifCopieMs, plancher);
  code = (r.copies == kProduitsCPS && n == kProduitsCPS && copie < kObjectifCopieMs) ? 0 : 1;
  if (code) std::printf("ÉCHEC : %d copiés, %d lignes dans la cible\n", r.copies, n);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  // Must outlive the measurement: the directory is deleted with this object.
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  remplirCPS(baseMigreeSansIndexBench());
  return executerMesureBench(app, mesurerCPS, QStringLiteral("bench_copie_produits_succursales"));
}
