// Cost of the stock engine on a large branch: 20,000 products, 1,000,000 journal movements and
// 500,000 sale lines. Times recomputeProduit for one product and recalculerToutDepuisJournal for
// the branch, each beside the bare SQL aggregate over the same rows run through sqlite3.
// Exits non-zero when recomputing one product takes 2 ms or more (median).
#include <sqlite3.h>

#include "base_stock_bench.h"
#include "outils_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/connexion_sqlite.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "stock/stock_service.h"

namespace {
using base_stock_bench::codeProduit;
using base_stock_bench::generer;
using base_stock_bench::kMouvements;
using base_stock_bench::kProduits;
using base_stock_bench::kVentes;
constexpr int kEchantillon = 2000;

double msDepuis(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Stats {
  double mediane, p95, moyenne;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double somme = 0;
  for (double x : v) somme += x;
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], somme / double(v.size())};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  const QString chemin = QDir(dossier.path()).filePath(QStringLiteral("stock_bench.db"));

  {
    ConnexionSqlite schema;
    schema.ouvrir(chemin);
    MigrationService().migrate(schema);
  }
  auto t0 = std::chrono::steady_clock::now();
  generer(chemin);
  std::printf("Base générée en %.1f s : %d produits, %d mouvements, %d lignes de vente\n",
              msDepuis(t0) / 1000, kProduits, kMouvements, kVentes);

  ConnexionSqlite db;
  db.ouvrir(chemin);
  std::mt19937 alea(7);
  std::vector<QString> choix;
  for (int i = 0; i < kEchantillon; ++i) choix.push_back(codeProduit(int(alea() % kProduits)));

  // One product through the engine (read both sums, write the product row).
  std::vector<double> engine;
  for (const QString& bc : choix) {
    t0 = std::chrono::steady_clock::now();
    StockService::recomputeProduit(db, bc, QStringLiteral("S1"), QStringLiteral("M1"));
    engine.push_back(msDepuis(t0));
  }

  // The same two sums, bare, through their own connection.
  sqlite3* brut = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &brut);
  const QByteArray sql =
      QStringLiteral(
          "SELECT (SELECT COALESCE(SUM(%1), 0) FROM entre_sorties WHERE idm = ?1 AND id_suc = ?2 "
          "AND barcode = ?3 AND CAST(status AS TEXT) = '0') - (SELECT COALESCE(SUM(qte), 0) FROM ventes "
          "WHERE idm = ?1 AND id_suc = ?2 AND barcode = ?3 AND %2)")
          .arg(StockService::sqlSigneMouvement(), StockService::sqlLigneVenteComptee())
          .toUtf8();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(brut, sql.constData(), -1, &st, nullptr);
  std::vector<double> nu;
  double controle = 0;
  for (const QString& bc : choix) {
    const QByteArray b = bc.toUtf8();
    t0 = std::chrono::steady_clock::now();
    sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, b.constData(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 0);
    sqlite3_reset(st);
    nu.push_back(msDepuis(t0));
  }
  sqlite3_finalize(st);

  const Stats se = stats(engine), sn = stats(nu);
  std::printf("recomputeProduit (%d produits) : médiane %.3f ms, p95 %.3f ms, moyenne %.3f ms\n",
              kEchantillon, se.mediane, se.p95, se.moyenne);
  std::printf(
      "  agrégat SQL nu, même lignes   : médiane %.3f ms, p95 %.3f ms, moyenne %.3f ms (ratio médianes "
      "%.2f)\n",
      sn.mediane, sn.p95, sn.moyenne, se.mediane / sn.mediane);

  // The whole branch.
  std::vector<double> tout;
  for (int i = 0; i < 3; ++i) {
    t0 = std::chrono::steady_clock::now();
    StockService::recalculerToutDepuisJournal(db, QStringLiteral("S1"), QStringLiteral("M1"));
    tout.push_back(msDepuis(t0));
  }
  const QByteArray agregat =
      QStringLiteral(
          "SELECT (SELECT COUNT(*) FROM (SELECT barcode, SUM(%1) FROM entre_sorties WHERE idm = 'M1' "
          "AND id_suc = 'S1' AND CAST(status AS TEXT) = '0' GROUP BY barcode)) + (SELECT COUNT(*) FROM "
          "(SELECT barcode, SUM(qte) FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND %2 "
          "GROUP BY barcode))")
          .arg(StockService::sqlSigneMouvement(), StockService::sqlLigneVenteComptee())
          .toUtf8();
  std::vector<double> toutNu;
  for (int i = 0; i < 3; ++i) {
    t0 = std::chrono::steady_clock::now();
    sqlite3_prepare_v2(brut, agregat.constData(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    toutNu.push_back(msDepuis(t0));
  }
  sqlite3_close(brut);
  const Stats st1 = stats(tout), st2 = stats(toutNu);
  std::printf("recalculerToutDepuisJournal (%d produits) : médiane %.0f ms sur 3 passes\n", kProduits,
              st1.mediane);
  std::printf("  agrégat SQL nu groupé par produit         : médiane %.0f ms (ratio %.2f)\n", st2.mediane,
              st1.mediane / st2.mediane);
  std::printf("(contrôle %.0f)\n", controle);

  if (se.mediane >= 2.0) {
    std::printf("ÉCHEC : recomputeProduit dépasse 2 ms en médiane\n");
    return 1;
  }
  return 0;
}
