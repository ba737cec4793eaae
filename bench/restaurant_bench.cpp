// The restaurant desk on a large branch: 10,000 products, 100 tables and 200,000 sale lines (1,000 of
// them open on the tables). Times the desk's opening until its products and every tile's amount are
// shown, one keystroke of the product search, and the amounts of all tiles, each beside the same
// statements run bare through sqlite3, and shows the query plans. Exits non-zero when the opening
// takes 500 ms or more, a keystroke 16 ms or more, or the tile amounts 50 ms or more (median).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "restaurant_bench.h"
#include "sql_nu_bench.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "secteurs/restaurant/restaurant_management_screen.h"
#include "ui/navigateur.h"

namespace {
// The first 100 × 10 = 1,000 sale lines are the open ones, and the other 199,000 are closed
// history. Raising the tables or the lines per table takes from that history, since the total is
// fixed.
constexpr int kProduitsResto = 10000;
constexpr int kTablesResto = 100;
constexpr int kLignesResto = 200000;
constexpr int kOuvertesParTable = 10;
constexpr int kPassesResto = 15;
constexpr double kObjectifOuvertureMs = 500;
constexpr double kObjectifFrappeMs = 16;
constexpr double kObjectifTuilesMs = 50;

// The floor for one tile. A null tax or discount counts as zero instead of making the line's
// amount null; on the filled data a table gives 10 × (4500 + 0 - 0) = 45,000. It stays a fair
// floor only while it asks the same as chiffresRestaurant::totalTable.
const char* const kSqlTuileResto =
    "SELECT SUM(COALESCE(tot_pv, 0) + COALESCE(tva, 0) - COALESCE(remise, 0)) AS total FROM ventes "
    "WHERE idm = ? AND id_suc = ? AND status = 3 AND tableid = ?";
// The fill writes 'Produit' as the nature, so the 10,000 products come back. A product with a null
// nature would be left out, since <> is not true on null.
const char* const kSqlProduitsResto =
    "SELECT * FROM produits WHERE status = 0 AND nature <> 'Consommable' AND idm = ? AND id_suc = ?";

// Makes the key that ties a sale line to its table: table 0 gives 20250101121000, the open table
// named in main's preferences. Starting at 1000 keeps the keys at 14 characters for up to 9,000
// tables.
QByteArray iuTableResto(int t) { return "2025010112" + QByteArray::number(1000 + t); }

// Inserts products, tables, then sale lines. The sale lines refer to products by the number p + 1,
// which counts on the products getting ids from 1 in insertion order, so they must go first into
// an empty table.
void remplirResto(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pv, pa, qte, nature, idm, id_suc, devise, status, "
      "etat) VALUES (?, ?, 4500, 3000, 100, 'Produit', 'M1', 'S1', 'FC', 0, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kProduitsResto; ++i) {
    const QByteArray nom = "Plat " + QByteArray::number(i), bc = "BC" + QByteArray::number(100000 + i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO tbl (nom_tbl, idm, id_suc, status, etat, serveur, iu) VALUES (?, 'M1', 'S1', "
      "'0', 'ok', 'no', ?)",
      -1, &st, nullptr);
  for (int t = 0; t < kTablesResto; ++t) {
    const QByteArray nom = "Table " + QByteArray::number(t + 1), iu = iuTableResto(t);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // A fixed seed gives the same sales on every run, so timings can be compared from one run to the
  // next.
  std::mt19937 alea(11);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, barcode, qte, pv, tot_pv, tva, remise, devise, "
      "status, idm, id_suc, facture, tableid, date_operation, etat) VALUES (?, ?, ?, 1, 4500, "
      "4500, 0, 0, 'FC', ?, 'M1', 'S1', ?, ?, '2025-01-01', 'ok')",
      -1, &st, nullptr);
  const int ouvertes = kTablesResto * kOuvertesParTable;
  for (int i = 0; i < kLignesResto; ++i) {
    const int p = int(alea() % kProduitsResto);
    const bool ouverte = i < ouvertes;
    const int t = ouverte ? i / kOuvertesParTable : int(alea() % kTablesResto);
    const QByteArray nom = "Plat " + QByteArray::number(p), id = QByteArray::number(p + 1),
                     bc = "BC" + QByteArray::number(100000 + p), iu = iuTableResto(t),
                     facture = ouverte ? QByteArray("U1") : "FS" + QByteArray::number(i / 4);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, id.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, ouverte ? 3 : 0);
    sqlite3_bind_text(st, 5, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Measures the desk through the real screen and service first, then opens a bare connection for
// the floors and the query plans. The navigator lives for the whole run, so its creation isn't
// charged to the openings.
QCoro::Task<> mesurerResto(int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  Navigateur nav;
  nav.resize(1280, 800);
  nav.show();
  // The background pulls have no server here: the refresh reports nothing new.
  std::vector<double> ouverture, frappe, tuiles;
  for (int i = 0; i < kPassesResto; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto* e = new RestaurantManagementScreen;
    // Replaced before the screen goes to the navigator, so that no pull made once it is on show
    // can put a network wait in the timing.
    e->produits()->delta = [](bool, bool) -> QCoro::Task<bool> { co_return false; };
    nav.replaceAll(e);
    // The opening ends when three things hold together: no reload under way, products received,
    // and an amount known for all 100 tables. Dropping one would stop the clock on a half-filled
    // desk.
    restaurant_bench::attendre(
        [e] { return !e->rechargement() && e->produits()->recu() && e->montantsConnus() >= kTablesResto; });
    ouverture.push_back(msDepuisBench(t0));
    auto* recherche = e->findChild<QLineEdit*>(QStringLiteral("rechercheProduit"));
    // Seven samples a pass, 105 in all. The last one clears the field, which brings the full list
    // back and leaves no filter for what follows.
    for (const char* texte : {"p", "pl", "pla", "plat", "plat 1", "plat 12", ""}) {
      const auto t1 = std::chrono::steady_clock::now();
      recherche->setText(QString::fromLatin1(texte));
      // Counts the work the event loop has ready after the change, such as the redraw. A timer not
      // yet due would fall outside the sample.
      QCoreApplication::processEvents();
      frappe.push_back(msDepuisBench(t1));
    }
    // Asks for the amounts straight from the calculation the desk uses, one table at a time and
    // without the screen, so a sample covers 100 calls.
    const auto t2 = std::chrono::steady_clock::now();
    double somme = 0;
    for (int t = 0; t < kTablesResto; ++t)
      for (const auto& [devise, v] :
           chiffresRestaurant::totalTable(*db, QStringLiteral("M1"), QStringLiteral("S1"),
                                          QString::fromLatin1(iuTableResto(t)), QStringLiteral("FC")))
        somme += v;  // a check that something is open, in whatever currency
    tuiles.push_back(msDepuisBench(t2));
    if (somme <= 0) std::printf("contrôle : aucun montant ouvert\n");
  }

  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);
  std::vector<double> tuilesNu, produitsNu;
  for (int i = 0; i < kPassesResto; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // The result of each call is ignored here because the sample is the time of the whole round of
    // 100 tables, as in the measure it stands beside.
    for (int t = 0; t < kTablesResto; ++t) nuSqlBench(brut, kSqlTuileResto, {"M1", "S1", iuTableResto(t)});
    tuilesNu.push_back(msDepuisBench(t0));
    produitsNu.push_back(nuSqlBench(brut, kSqlProduitsResto, {"M1", "S1"}));
  }
  std::printf(
      "ouverture du bureau (%d produits, %d tuiles et leurs montants, %d lignes) : médiane %.1f ms "
      "(objectif %.0f)\n",
      kProduitsResto, kTablesResto, kLignesResto, medianeBench(ouverture), kObjectifOuvertureMs);
  std::printf("  SQL nu : lecture des produits %.2f ms\n", medianeBench(produitsNu));
  // The worst keystroke is printed for information; the goal is checked against the median alone.
  std::printf("frappe dans la recherche de produits : médiane %.2f ms, pire %.2f ms (objectif %.0f)\n",
              medianeBench(frappe), *std::max_element(frappe.begin(), frappe.end()), kObjectifFrappeMs);
  std::printf("montants des %d tuiles : médiane %.2f ms (objectif %.0f) ; SQL nu %.2f ms\n", kTablesResto,
              medianeBench(tuiles), kObjectifTuilesMs, medianeBench(tuilesNu));
  // The plans are asked of the bare connection, so it is closed after this. A full scan of ventes
  // showing here would explain slow tile amounts.
  std::printf("plan tuile    : %s\nplan produits : %s\n",
              planSqlBench(brut, kSqlTuileResto).toUtf8().constData(),
              planSqlBench(brut, kSqlProduitsResto).toUtf8().constData());
  sqlite3_close(brut);
  // Starts from success, and the three checks then share the same code, so that one missed goal
  // doesn't hide the others.
  code = 0;
  restaurant_bench::verifier(code, medianeBench(ouverture), kObjectifOuvertureMs, "ouverture");
  restaurant_bench::verifier(code, medianeBench(frappe), kObjectifFrappeMs, "frappe");
  restaurant_bench::verifier(code, medianeBench(tuiles), kObjectifTuilesMs, "montants des tuiles");
}
}  // namespace

int main(int argc, char** argv) {
  // These preferences have to match the fill: M1 and S1 select its rows, U1 is the mark on its
  // open lines, and the table key and name are those of its first table.
  return restaurant_bench::lancer(argc, argv,
                                  {{"idm", "M1"},
                                   {"idsuc", "S1"},
                                   {"id", "U1"},
                                   {"nom", "Awa"},
                                   {"role", "Admin"},
                                   {"devise", "FC"},
                                   {"nomsuccursale", "Gombe"},
                                   {"secteur", "RESTAURANT"},
                                   {"iutable", "20250101121000"},
                                   {"nomtab", "Table 1"}},
                                  remplirResto, mesurerResto, QStringLiteral("bench_restaurant"));
}
