// The basket's loyalty points at the checkout, as every loyalty refresh computes them: a 50-line
// basket among 100,000 products present in two branches. Times both local rules (the amount rule's
// totals per currency; the per-product rule's points and roles) through the service, beside the
// same product look-ups done line by line on bare sqlite3. Exits non-zero when either rule's
// median reaches 5 ms.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "caisse/points_panier.h"
#include "core/connexion_sqlite.h"
#include "core/preferences_store.h"

namespace {
// Fills a migrated base through bare sqlite3, then reads one basket again and again over two
// connections to the same file: the application's, for the two points rules, and a raw one, for
// the floor. Each pass runs the three measures in turn, so a change in the machine's load touches
// them all. The amounts and points of the last pass are printed beside the medians, which lets a
// reader check that the rules and the floor agree on the work done.
constexpr int kProduitsPts = 100000;
constexpr int kPanierPts = 50;
constexpr int kPassesPts = 50;
constexpr double kObjectifPtsMs = 5;

void remplirPts(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, idm, id_suc, point, point_acheteur, point_parrain1, "
      "point_parrain2, etat) VALUES (?, ?, 'M1', ?, ?, 1, 0.5, 0.25, 'ok')",
      -1, &st, nullptr);
  // Every barcode exists in both branches, with 3 points in S2 and 2 in S1. A look-up that forgot
  // the branch could therefore show in the total: 300 points instead of 200 for this basket.
  for (const char* suc : {"S2", "S1"})
    for (int i = 0; i < kProduitsPts; ++i) {
      const QByteArray nom = "Produit " + QByteArray::number(i), bc = "BC" + QByteArray::number(100000 + i);
      // Bindings outlive sqlite3_reset, so SQLite takes its own copy of these two local strings;
      // the branch names are literals and need none.
      sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, suc, -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 4, suc[1] == '1' ? 2 : 3);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, tva, remise, devise, status, idm, "
      "id_suc, facture, etat) VALUES ('P', ?, 2, 10, 20, 0, 0, ?, 3, 'M1', 'S1', 'U1', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kPanierPts; ++i) {
    // The step of 1,999 scatters the basket over the catalogue: the last line takes product
    // 97,951, still below 100,000, so each line finds its product.
    const QByteArray bc = "BC" + QByteArray::number(100000 + i * 1999);
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 3 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The floor: the basket read, then each line's product looked up by its own prepared statement.
double plancherPts(sqlite3* db) {
  sqlite3_stmt* lignes = nullptr;
  sqlite3_stmt* produit = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT barcode, qte FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND status = 3 AND "
                     "facture = 'U1'",
                     -1, &lignes, nullptr);
  sqlite3_prepare_v2(
      db,
      "SELECT point, point_acheteur, point_parrain1, point_parrain2 FROM produits WHERE idm = 'M1' "
      "AND barcode = ? AND id_suc = 'S1' LIMIT 1",
      -1, &produit, nullptr);
  double total = 0;
  while (sqlite3_step(lignes) == SQLITE_ROW) {
    sqlite3_bind_text(produit, 1, reinterpret_cast<const char*>(sqlite3_column_text(lignes, 0)), -1,
                      SQLITE_TRANSIENT);
    if (sqlite3_step(produit) == SQLITE_ROW)
      total += sqlite3_column_double(produit, 0) * sqlite3_column_double(lignes, 1);
    // Without this reset the next line's barcode could not be bound, because the statement would
    // still be in progress.
    sqlite3_reset(produit);
  }
  sqlite3_finalize(produit);
  sqlite3_finalize(lignes);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  remplirPts(chemin);

  ConnexionSqlite base;
  base.ouvrir(chemin);
  // Runs after the fill so that the planner's statistics describe the full tables, and before the
  // raw connection opens, so both can plan with them.
  base.execute(QStringLiteral("ANALYZE"));
  // Must name the same idm, branch and invoice as the sale lines written by remplirPts, or the
  // basket would be empty.
  const PanierPoints panier{QStringLiteral("M1"), QStringLiteral("S1"), QStringLiteral("U1"), false, {}};

  sqlite3* brut = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &brut);
  std::vector<double> montant, produit, plancher;
  double total = 0, points = 0, acheteur = 0, bare = 0;
  for (int i = 0; i < kPassesPts; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    // Started again at zero on each pass, so the printed base is that of one basket and not of
    // fifty.
    total = 0;
    for (const auto& [devise, t] : pointsPanier::totauxParDevise(base, panier))
      total += pointsPanier::convertirPourPoints(t, devise, QStringLiteral("USD"), 2500);
    montant.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    // The points and the roles are two separate calls timed as one figure, and the goal applies to
    // their sum.
    points = pointsPanier::sommePointsProduits(base, panier);
    acheteur = pointsPanier::pointsParRole(base, panier).acheteur;
    produit.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    bare = plancherPts(brut);
    plancher.push_back(msDepuisBench(t0));
  }
  sqlite3_close(brut);
  const double mm = medianeBench(montant), mp = medianeBench(produit), mb = medianeBench(plancher);
  std::printf("Panier de %d lignes, %d produits dans 2 succursales\n", kPanierPts, kProduitsPts);
  std::printf("  règle du montant   : %7.3f ms médiane (base %.2f)\n", mm, total);
  std::printf("  règle par produit  : %7.3f ms médiane, points et rôles (%.0f points, %.0f à l'acheteur)\n",
              mp, points, acheteur);
  std::printf("  plancher sqlite3   : %7.3f ms médiane, ligne par ligne (%.0f points)\n", mb, bare);
  std::printf("  objectif           : < %.0f ms\n", kObjectifPtsMs);
  // The floor has no part in the verdict; a median of exactly 5 ms already fails.
  return mm < kObjectifPtsMs && mp < kObjectifPtsMs ? 0 : 1;
}
