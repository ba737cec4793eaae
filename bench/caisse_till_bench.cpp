// The desktop till on a large branch: 100,000 products, 1,000,000 journal movements and 500,000 sale
// lines. Times 1,000 scans from the barcode to the committed basket line (lookup, stock check, then
// one transaction with the opening report, the line and the stock recompute) and the reload of a
// 50-line basket with its count and totals, beside the bare statements through sqlite3.
// Exits non-zero when a scan takes 2 ms or more (median).
#include <sqlite3.h>

#include "boutique_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

#include "caisse/caisse_panier.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"

namespace {
constexpr int kProduitsTill = 100000;
constexpr int kMouvementsTill = 1000000;
constexpr int kVentesTill = 500000;
constexpr int kScans = 1000;
constexpr int kRechargements = 200;

// The cast to 64 bits through the LL suffix matters because the base is far beyond a 32-bit int.
// Index 42 gives "5400000000042". Products, journal movements, sale lines and scans all get their
// barcodes from here, which is what makes them refer to one another.
QByteArray codeTill(int i) { return QByteArray::number(5400000000000LL + i); }

void remplirTill(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // A fixed seed draws the same journal and sales on every run, so timings from two runs compare
  // like with like.
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, devise, idm, id_suc, nature, "
                     "status) VALUES (?, ?, ?, ?, ?, 16, 'FC', 'M1', 'S1', ?, 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsTill; ++i) {
    const QByteArray bc = codeTill(i);
    const QByteArray nom = "Article " + QByteArray::number(i);
    // Bindings survive sqlite3_reset, while nom and bc die at the end of each turn.
    // SQLITE_TRANSIENT makes SQLite keep its own copy, so the statement never holds a pointer to a
    // freed buffer.
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    // Purchase prices run from 100 to 149 and sale prices from 150 to 219, so a product always
    // sells above its cost. Product 69, for instance, costs 119 and sells at 219.
    sqlite3_bind_double(st, 3, 100 + i % 50);
    sqlite3_bind_double(st, 4, 150 + i % 70);
    sqlite3_bind_double(st, 5, 100000);
    // One product in 50 is a service, 2,000 in all. Both literals live as long as the program, so
    // SQLITE_STATIC is enough here.
    sqlite3_bind_text(st, 6, i % 50 == 0 ? "Service" : "Produit", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  boutique_bench::mouvements(db, alea, kMouvementsTill, kProduitsTill, codeTill,
                             {"Entree", "Entree", "Entree", "Retour", "Sortie", "Perdu"}, "2024-05-02");
  boutique_bench::lignesVente(
      db, alea, kVentesTill, kProduitsTill, codeTill,
      "INSERT INTO ventes (produit, id_produit, qte, tot_pv, status, nature, facture, date_operation, "
      "barcode, devise, idm, id_suc, etat) VALUES (?, ?, ?, 10, ?, 'Produit', ?, '2024-06-01', ?, 'FC', "
      "'M1', 'S1', 'ok')");
  exec(db, "COMMIT");
  indexesRecalculBench(db);
  // Has to follow the COMMIT, since a checkpoint cannot run inside the connection's own write
  // transaction. It moves the filled rows from the write-ahead log into the database file and cuts
  // the log to zero length.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The reference must outlive the coroutine. During the run, code takes the value 3 as an internal
// mark for a basket without a positive total; the last statement replaces it with the 0 or 1 given
// to the caller.
QCoro::Task<> mesurerTill(int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  // Gives the query planner statistics on the filled tables before anything is timed.
  db->execute(QStringLiteral("ANALYZE"));
  const ReglagesCaisse r = ReglagesCaisse::depuisPreferences();

  // 1,000 scans over 50 products: the first 50 make the lines, the rest merge into them.
  std::mt19937 alea(7);
  std::vector<QString> codes;
  // Two equal draws would merge into one basket line and break the final test for 50 lines, so
  // changing the seed or the product count can fail the run without any change in the till.
  for (int i = 0; i < 50; ++i) codes.push_back(QString::fromLatin1(codeTill(int(alea() % kProduitsTill))));
  std::vector<double> scans;
  int refus = 0;
  for (int i = 0; i < kScans; ++i) {
    // Inside this loop, code is the barcode and hides the exit-code parameter. Scan 50 comes back
    // to codes[0], so each entry is scanned 20 times.
    const QString& code = codes[size_t(i) % codes.size()];
    const auto t0 = std::chrono::steady_clock::now();
    const auto p = caissePanier::chercherProduit(*db, code, r.idm, r.idSuc);
    // The short circuit keeps a missing product from being dereferenced. Unknown and refused
    // products both count as refusals, and their time is still recorded.
    if (!p ||
        !caissePanier::ajouterProduit(DatabaseService::instance(), r, *p, 1, horloge::maintenant()).fait)
      ++refus;
    scans.push_back(msDepuisBench(t0));
  }
  std::vector<double> rechargements;
  int lignes = 0;
  for (int i = 0; i < kRechargements; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const Rows v = caissePanier::chargerVentes(*db, r);
    const int n = caissePanier::compterVentes(*db, r);
    const TotauxCaisse t = caissePanier::totaux(v, r);
    rechargements.push_back(msDepuisBench(t0));
    lignes = n;
    if (t.totalTTC <= 0) code = 3;
  }

  sqlite3* brut = nullptr;
  // A second connection to the same file, opened once the scans have filled the basket that
  // panierNu reads. The synchronous setting belongs to a connection, so it is set again on this
  // one.
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  exec(brut, "PRAGMA synchronous = NORMAL");
  // Converted once and kept in a named vector because the lookups bind with SQLITE_STATIC: the
  // bytes must stay in place while the statements run.
  const std::vector<QByteArray> codesBruts = [&] {
    std::vector<QByteArray> c;
    for (const QString& s : codes) c.push_back(s.toLatin1());
    return c;
  }();
  const std::vector<double> lookupsNus = executionsNuesBench(
      brut,
      "SELECT * FROM produits WHERE barcode = ? AND idm = 'M1' AND id_suc = 'S1' AND status = 0 LIMIT 1",
      [&](sqlite3_stmt* st, int i) {
        sqlite3_bind_text(st, 1, codesBruts[size_t(i) % codesBruts.size()].constData(), -1, SQLITE_STATIC);
      },
      kScans);
  const std::vector<double> insertionsNues = executionsNuesBench(
      brut,
      "INSERT INTO ventes (produit, id_produit, qte, tot_pv, status, facture, barcode, idm, id_suc) VALUES "
      "('x', "
      "5, 1, 10, '3', 'NU', 'x', 'M1', 'S1')",
      [](sqlite3_stmt*, int) {}, kScans);
  // Takes the 1,000 trial rows out again by their marker invoice, outside the timed work.
  exec(brut, "DELETE FROM ventes WHERE facture = 'NU'");
  const std::vector<double> panierNu = executionsNuesBench(
      brut, "SELECT * FROM ventes WHERE facture = 'U1' AND status = 3 AND idm = 'M1' AND id_suc = 'S1'",
      [](sqlite3_stmt*, int) {}, kRechargements);
  sqlite3_close(brut);

  const StatsBench s = statsBench(scans), sl = statsBench(lookupsNus), si = statsBench(insertionsNues),
                   rc = statsBench(rechargements), rn = statsBench(panierNu);
  std::printf("Scan vers ligne (%d, %d refus)  : médiane %.3f ms, p95 %.3f ms\n", kScans, refus, s.mediane,
              s.p95);
  std::printf("  recherche nue par code-barres  : médiane %.3f ms, p95 %.3f ms\n", sl.mediane, sl.p95);
  std::printf("  insertion nue d'une ligne      : médiane %.3f ms, p95 %.3f ms\n", si.mediane, si.p95);
  std::printf("Rechargement du panier (%d lignes) : médiane %.3f ms, p95 %.3f ms\n", lignes, rc.mediane,
              rc.p95);
  std::printf("  lecture nue du panier          : médiane %.3f ms, p95 %.3f ms\n", rn.mediane, rn.p95);
  if (refus > 0 || code == 3) std::printf("ÉCHEC : scans refusés ou panier vide\n");
  if (s.mediane >= 2.0) std::printf("ÉCHEC : un scan dépasse 2 ms en médiane\n");
  // The whole chain of || is the condition of the ?:, so one miss gives 1. A median of 1.999 ms
  // passes and 2.0 fails.
  code = refus > 0 || code == 3 || s.mediane >= 2.0 || lignes != 50 ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The folder is deleted when this object is destroyed, so it stays in main until the measurement
  // has returned.
  QTemporaryDir dossier;
  // Random journals leave some stocks short: the check is waived, the recompute still runs.
  donneesBench(
      dossier,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"id", "U1"}, {"devise", "FC"}, {"vente_stock_insuffisant", "oui"}});
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirTill(chemin);
  std::printf("Base remplie en %.1f s : %d produits, %d mouvements, %d lignes de vente\n",
              msDepuisBench(t0) / 1000, kProduitsTill, kMouvementsTill, kVentesTill);
  return executerMesureBench(app, mesurerTill, QStringLiteral("bench_caisse_till"));
}
