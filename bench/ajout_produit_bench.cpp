// Local save of a new product with its opening stock entry, on a branch of 100,000 products and
// 1,000,000 movements: median and p95 over 200 saves (goal: median under 30 ms), beside the bare
// SQL floor (the two inserts in one transaction) and the duplicate checks alone.
// Exits non-zero when the goal is missed.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "produits/creation_produit.h"

namespace {
constexpr int kProduitsAP = 100000;
constexpr int kMouvementsAP = 1000000;
constexpr int kSauvegardesAP = 200;
constexpr double kObjectifMedianeMs = 30;

// Fills one branch, M1/S1, with the products and then their movements, all before the single
// COMMIT at the end. The movements refer to products by row number, so the products have to go in
// first.
void remplirAP(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status, etat) "
      "VALUES (?1, ?2, 1, 2, 10, 'M1', 'S1', 'Produit', 0, 'ok')",
      -1, &p, nullptr);
  for (int i = 0; i < kProduitsAP; ++i) {
    const QByteArray nom = QByteArray("Produit ") + QByteArray::number(i);
    // Thirteen-digit codes, from 1000000000000 for product 0 to 1000000099999 for the last. The LL
    // suffix is needed because the base does not fit in 32 bits.
    const QByteArray code = QByteArray::number(1000000000000LL + i);
    sqlite3_bind_text(p, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, id_produit, operation, qte, date_operation, barcode, "
      "status, idm, id_suc, etat, iu) VALUES ('P', ?1, 'Entree', 1, '2024-01-01', ?2, '0', 'M1', "
      "'S1', 'ok', ?3)",
      -1, &p, nullptr);
  for (int i = 0; i < kMouvementsAP; ++i) {
    // The movements go round the products in turn, so each product gets exactly 10: product 0 has
    // movements 0, 100,000, 200,000 and so on.
    const int produit = i % kProduitsAP;
    const QByteArray code = QByteArray::number(1000000000000LL + produit);
    const QByteArray iu = QByteArray("B") + QByteArray::number(i);
    // In an empty table the first inserted row gets number 1, so product index i is row i + 1.
    // This relies on produits holding no row before the fill.
    sqlite3_bind_int(p, 1, produit + 1);
    sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 3, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Times the two inserts alone, with no check and no application code, and returns their median.
// Its 200 products and 200 movements stay in the database; their PL codes and PLIU identifiers
// keep them apart from the generated rows.
double plancherAP(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // In WAL mode with synchronous at NORMAL, a commit does not wait for the disk to sync; with
  // FULL, each one would, and the floor would mostly measure the disk.
  exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
  std::vector<double> t;
  for (int i = 0; i < kSauvegardesAP; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    exec(db, "BEGIN");
    const QByteArray sql =
        "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status, etat) "
        "VALUES ('Plancher " +
        QByteArray::number(i) + "', 'PL" + QByteArray::number(i) +
        "', 1, 2, 24, 'M1', 'S1', 'Produit', 0, 'no')";
    exec(db, sql.constData());
    // last_insert_rowid() still gives the product's row here, as this insert has not happened yet.
    // The two statements must stay in this order and on the same connection.
    const QByteArray sql2 =
        "INSERT INTO entre_sorties (produit, id_produit, operation, qte, barcode, status, idm, "
        "id_suc, etat, iu) VALUES ('P', last_insert_rowid(), 'Entree', 24, 'PL" +
        QByteArray::number(i) + "', '0', 'M1', 'S1', 'no', 'PLIU" + QByteArray::number(i) + "')";
    exec(db, sql2.constData());
    exec(db, "COMMIT");
    t.push_back(msDepuisBench(t0));
  }
  sqlite3_close(db);
  return statsBench(t).mediane;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  silencerJournalBench();
  // The firm and branch match those written by remplirAP, so the saves land on the filled branch.
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"id", "7"}});
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirAP(chemin);
  std::printf("Base générée en %.1f s : %d produits, %d mouvements\n", msDepuisBench(t0) / 1000, kProduitsAP,
              kMouvementsAP);
  const double plancher = plancherAP(chemin);

  // plancher is captured by the closure, not copied into the coroutine's frame, and it is read
  // after a co_await. The closure must therefore stay alive until the task has finished.
  return executerMesureBench(
      app,
      [plancher](int& code) -> QCoro::Task<> {
        // Opens the database before any clock starts, so that the first save does not bear the
        // cost of opening it.
        co_await DatabaseService::instance().database();
        const ContexteCreation c = ContexteCreation::courant();
        std::vector<double> total, controles;
        for (int i = 0; i < kSauvegardesAP; ++i) {
          SaisieProduit s;
          s.produit = QStringLiteral("Nouveau %1").arg(i);
          s.pa = 1.5;
          s.pv = 2;
          s.qte = 24;
          // The time covers the whole local path: making the barcode, building the row, new
          // identifiers for the stock entry, and the write itself.
          const auto t1 = std::chrono::steady_clock::now();
          const QString bc = CreationProduit::_generateValidEAN13(c.idm);
          const Row ligne = CreationProduit::ligneCreation(s, bc, QStringLiteral("A1L"), c);
          CreationProduit::creerLocal(ligne, c, IdentifiantsEntree::nouveaux(c, horloge::maintenant()), {});
          total.push_back(msDepuisBench(t1));
          // The name lookup is run again on its own clock once the save is over, so its time is
          // not added to total.
          const auto t2 = std::chrono::steady_clock::now();
          DatabaseService::instance().rawQuery(
              QStringLiteral(
                  "SELECT 1 FROM produits WHERE idm = ? AND id_suc = ? AND status = 0 AND lower(produit) "
                  "= lower(?) LIMIT 1"),
              {c.idm, c.idsuc, s.produit});
          controles.push_back(msDepuisBench(t2));
        }
        const StatsBench st = statsBench(total);
        std::printf(
            "Enregistrement local avec entrée (%d fois) : médiane %.2f ms, p95 %.2f ms (objectif médiane < "
            "%.0f ms)\n",
            kSauvegardesAP, st.mediane, st.p95, kObjectifMedianeMs);
        std::printf("  dont contrôle du nom (index sans casse) : médiane %.2f ms\n",
                    statsBench(controles).mediane);
        std::printf("  plancher SQL nu (deux insertions, une transaction) : médiane %.2f ms\n", plancher);
        // Only the median decides, and exactly 30 ms is a failure. The p95, the lookup and the
        // floor are there to be read.
        code = st.mediane < kObjectifMedianeMs ? 0 : 1;
      },
      QStringLiteral("bench_ajout_produit"));
}
