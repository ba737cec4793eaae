// Cost of the stock engine on a large branch: 20,000 products, 1,000,000 journal movements and
// 500,000 sale lines. Times recomputeProduit for one product and recalculerToutDepuisJournal for
// the branch, each beside the bare SQL aggregate over the same rows run through sqlite3, and beside
// the same aggregate with the write the engine makes.
// Exits non-zero when recomputing one product takes 2 ms or more (median), or the whole branch 1.2
// times its bare aggregate or more (medians of seven interleaved passes that find every product right).
#include <sqlite3.h>

#include "base_stock_bench.h"
#include "outils_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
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
constexpr double kRapportSuccursaleMax = 1.2;
constexpr int kToursSuccursale = 7;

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
              msDepuisBench(t0) / 1000, kProduits, kMouvements, kVentes);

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
    engine.push_back(msDepuisBench(t0));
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
    nu.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);

  // The engine also writes the product row and commits; the fair floor does the same bare, on
  // another sample whose rows still hold their first figures, so that each write changes them.
  std::vector<QString> autres;
  {
    const QSet<QString> pris(choix.cbegin(), choix.cend());
    std::mt19937 aleaBis(8);
    while (int(autres.size()) < kEchantillon) {
      const QString bc = codeProduit(int(aleaBis() % kProduits));
      if (!pris.contains(bc)) autres.push_back(bc);
    }
  }
  // Written with the app connection's settings: left at SQLite's default, each commit would wait
  // for the disk, which the engine's connection does not.
  sqlite3_exec(brut, "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
  sqlite3_stmt* ecrit = nullptr;
  sqlite3_prepare_v2(brut, sql.constData(), -1, &st, nullptr);
  sqlite3_prepare_v2(brut,
                     "UPDATE produits SET qte = ?1, tot_pa = pa * ?1, tot_pv = pv * ?1 WHERE barcode = ?2 "
                     "AND idm = 'M1' AND id_suc = 'S1'",
                     -1, &ecrit, nullptr);
  std::vector<double> nuEcrit;
  for (const QString& bc : autres) {
    const QByteArray b = bc.toUtf8();
    t0 = std::chrono::steady_clock::now();
    sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, b.constData(), -1, SQLITE_TRANSIENT);
    const double q = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
    sqlite3_reset(st);
    sqlite3_bind_double(ecrit, 1, q);
    sqlite3_bind_text(ecrit, 2, b.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ecrit);
    sqlite3_reset(ecrit);
    nuEcrit.push_back(msDepuisBench(t0));
    controle += q;
  }
  sqlite3_finalize(ecrit);
  sqlite3_finalize(st);

  const Stats se = stats(engine), sn = stats(nu), sw = stats(nuEcrit);
  std::printf("recomputeProduit (%d produits) : médiane %.3f ms, p95 %.3f ms, moyenne %.3f ms\n",
              kEchantillon, se.mediane, se.p95, se.moyenne);
  std::printf(
      "  agrégat SQL nu, même lignes   : médiane %.3f ms, p95 %.3f ms, moyenne %.3f ms (ratio médianes "
      "%.2f)\n",
      sn.mediane, sn.p95, sn.moyenne, se.mediane / sn.mediane);
  std::printf(
      "  agrégat + écriture nus (autres produits) : médiane %.3f ms, p95 %.3f ms, moyenne %.3f ms (ratio "
      "médianes %.2f)\n",
      sw.mediane, sw.p95, sw.moyenne, se.mediane / sw.mediane);

  // The whole branch. The first pass writes most products and is compared with its own bare floor
  // below; the later passes find every product right. Those are measured interleaved with the bare
  // aggregate, the order turned each round, so that a slower spell of the machine falls on both sides.
  t0 = std::chrono::steady_clock::now();
  StockService::recalculerToutDepuisJournal(db, QStringLiteral("S1"), QStringLiteral("M1"));
  const double premierPassage = msDepuisBench(t0);
  const QByteArray agregat =
      QStringLiteral(
          "SELECT (SELECT COUNT(*) FROM (SELECT barcode, SUM(%1) FROM entre_sorties WHERE idm = 'M1' "
          "AND id_suc = 'S1' AND CAST(status AS TEXT) = '0' GROUP BY barcode)) + (SELECT COUNT(*) FROM "
          "(SELECT barcode, SUM(qte) FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND %2 "
          "GROUP BY barcode))")
          .arg(StockService::sqlSigneMouvement(), StockService::sqlLigneVenteComptee())
          .toUtf8();
  std::vector<double> tout, toutNu;
  for (int tour = 0; tour < kToursSuccursale; ++tour)
    for (int cote = 0; cote < 2; ++cote) {
      t0 = std::chrono::steady_clock::now();
      if ((tour + cote) % 2 == 0) {
        StockService::recalculerToutDepuisJournal(db, QStringLiteral("S1"), QStringLiteral("M1"));
        tout.push_back(msDepuisBench(t0));
      } else {
        sqlite3_prepare_v2(brut, agregat.constData(), -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        toutNu.push_back(msDepuisBench(t0));
      }
    }
  // The same job bare, writing every product of the branch back from its figures at 0 (the reset
  // is not timed): the floor of the first pass.
  const QByteArray ecritureNue =
      QStringLiteral(
          "WITH n AS MATERIALIZED (SELECT barcode, SUM(x) AS q FROM (SELECT barcode, %1 AS x FROM "
          "entre_sorties WHERE idm = 'M1' AND id_suc = 'S1' AND CAST(status AS TEXT) = '0' UNION ALL "
          "SELECT barcode, -qte FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND %2) GROUP BY barcode) "
          "UPDATE produits SET qte = n.q, tot_pa = pa * n.q, tot_pv = pv * n.q FROM n WHERE "
          "produits.idm = 'M1' AND produits.id_suc = 'S1' AND produits.nature <> 'Service' AND "
          "produits.barcode = n.barcode")
          .arg(StockService::sqlSigneMouvement(), StockService::sqlLigneVenteComptee())
          .toUtf8();
  sqlite3_exec(brut, "UPDATE produits SET qte = 0, tot_pa = 0, tot_pv = 0", nullptr, nullptr, nullptr);
  t0 = std::chrono::steady_clock::now();
  sqlite3_exec(brut, ecritureNue.constData(), nullptr, nullptr, nullptr);
  const double ecritNu = msDepuisBench(t0);
  sqlite3_close(brut);
  const Stats st1 = stats(tout), st2 = stats(toutNu);
  std::printf("recalculerToutDepuisJournal (%d produits) : médiane %.0f ms sur %d passes sans écriture\n",
              kProduits, st1.mediane, kToursSuccursale);
  std::printf("  agrégat SQL nu groupé par produit         : médiane %.0f ms (ratio %.2f, but < %.1f)\n",
              st2.mediane, st1.mediane / st2.mediane, kRapportSuccursaleMax);
  std::printf(
      "  premier passage (quantités à écrire)      : %.0f ms ; même travail en SQL nu : %.0f ms (ratio "
      "%.2f)\n",
      premierPassage, ecritNu, premierPassage / ecritNu);
  std::printf("(contrôle %.0f)\n", controle);

  int code = 0;
  if (se.mediane >= 2.0) {
    std::printf("ÉCHEC : recomputeProduit dépasse 2 ms en médiane\n");
    code = 1;
  }
  if (st1.mediane >= kRapportSuccursaleMax * st2.mediane) {
    std::printf("ÉCHEC : recalcul de la succursale au-delà de %.1f fois l'agrégat SQL nu\n",
                kRapportSuccursaleMax);
    code = 1;
  }
  return code;
}
