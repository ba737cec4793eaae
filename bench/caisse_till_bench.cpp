// The desktop till on a large branch: 100,000 products, 1,000,000 journal movements and 500,000 sale
// lines. Times 1,000 scans from the barcode to the committed basket line (lookup, stock check, then
// one transaction with the opening report, the line and the stock recompute) and the reload of a
// 50-line basket with its count and totals, beside the bare statements through sqlite3.
// Exits non-zero when a scan takes 2 ms or more (median).
#include <sqlite3.h>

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
#include "core/preferences_store.h"

namespace {
constexpr int kProduitsTill = 100000;
constexpr int kMouvementsTill = 1000000;
constexpr int kVentesTill = 500000;
constexpr int kScans = 1000;
constexpr int kRechargements = 200;

QByteArray codeTill(int i) { return QByteArray::number(5400000000000LL + i); }

void remplirTill(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, devise, idm, id_suc, nature, "
                     "status) VALUES (?, ?, ?, ?, ?, 16, 'FC', 'M1', 'S1', ?, 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsTill; ++i) {
    const QByteArray bc = codeTill(i);
    const QByteArray nom = "Article " + QByteArray::number(i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 100 + i % 50);
    sqlite3_bind_double(st, 4, 150 + i % 70);
    sqlite3_bind_double(st, 5, 100000);
    sqlite3_bind_text(st, 6, i % 50 == 0 ? "Service" : "Produit", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  static const char* const ops[] = {"Entree", "Entree", "Entree", "Retour", "Sortie", "Perdu"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, operation, qte, date_operation, barcode, status, idm, "
      "id_suc, etat, user) VALUES (?, ?, ?, '2024-05-02', ?, '0', 'M1', 'S1', 'ok', 'bench')",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvementsTill; ++i) {
    const QByteArray bc = codeTill(int(alea() % kProduitsTill));
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, ops[alea() % 6], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, double(1 + alea() % 20));
    sqlite3_bind_text(st, 4, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  static const char* const statuts[] = {"0", "0", "0", "5", "3", "1"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, qte, tot_pv, status, nature, facture, "
      "date_operation, barcode, devise, idm, id_suc, etat) VALUES (?, ?, ?, 10, ?, 'Produit', ?, "
      "'2024-06-01', ?, 'FC', 'M1', 'S1', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kVentesTill; ++i) {
    const int p = int(alea() % kProduitsTill);
    const QByteArray bc = codeTill(p);
    const char* statut = statuts[alea() % 6];
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, p + 1);
    sqlite3_bind_double(st, 3, double(1 + alea() % 5));
    sqlite3_bind_text(st, 4, statut, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, statut[0] == '3' ? "U9" : "FAC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "CREATE INDEX IF NOT EXISTS idx_es_recalc ON entre_sorties(idm, id_suc, barcode, status)");
  exec(db, "CREATE INDEX IF NOT EXISTS idx_v_recalc ON ventes(idm, id_suc, barcode, status)");
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

struct StatsTill {
  double mediane, p95;
};

StatsTill statsTill(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)]};
}

std::vector<double> brutTill(sqlite3* db, const char* sql,
                             const std::function<void(sqlite3_stmt*, int)>& lier, int n) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    lier(st, i);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    t.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  return t;
}

QCoro::Task<> mesurerTill(int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  caissePanier::ajouterColonneDevise(*db);
  caissePanier::indexCaisse(*db);
  db->execute(QStringLiteral("ANALYZE"));
  const ReglagesCaisse r = ReglagesCaisse::depuisPreferences();

  // 1,000 scans over 50 products: the first 50 make the lines, the rest merge into them.
  std::mt19937 alea(7);
  std::vector<QString> codes;
  for (int i = 0; i < 50; ++i) codes.push_back(QString::fromLatin1(codeTill(int(alea() % kProduitsTill))));
  std::vector<double> scans;
  int refus = 0;
  for (int i = 0; i < kScans; ++i) {
    const QString& code = codes[size_t(i) % codes.size()];
    const auto t0 = std::chrono::steady_clock::now();
    const auto p = caissePanier::chercherProduit(*db, code, r.idm, r.idSuc);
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
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  exec(brut, "PRAGMA synchronous = NORMAL");
  const std::vector<QByteArray> codesBruts = [&] {
    std::vector<QByteArray> c;
    for (const QString& s : codes) c.push_back(s.toLatin1());
    return c;
  }();
  const std::vector<double> lookupsNus = brutTill(
      brut,
      "SELECT * FROM produits WHERE barcode = ? AND idm = 'M1' AND id_suc = 'S1' AND status = 0 LIMIT 1",
      [&](sqlite3_stmt* st, int i) {
        sqlite3_bind_text(st, 1, codesBruts[size_t(i) % codesBruts.size()].constData(), -1, SQLITE_STATIC);
      },
      kScans);
  const std::vector<double> insertionsNues = brutTill(
      brut,
      "INSERT INTO ventes (produit, id_produit, qte, tot_pv, status, facture, barcode, idm, id_suc) VALUES "
      "('x', "
      "5, 1, 10, '3', 'NU', 'x', 'M1', 'S1')",
      [](sqlite3_stmt*, int) {}, kScans);
  exec(brut, "DELETE FROM ventes WHERE facture = 'NU'");
  const std::vector<double> panierNu = brutTill(
      brut, "SELECT * FROM ventes WHERE facture = 'U1' AND status = 3 AND idm = 'M1' AND id_suc = 'S1'",
      [](sqlite3_stmt*, int) {}, kRechargements);
  sqlite3_close(brut);

  const StatsTill s = statsTill(scans), sl = statsTill(lookupsNus), si = statsTill(insertionsNues),
                  rc = statsTill(rechargements), rn = statsTill(panierNu);
  std::printf("Scan vers ligne (%d, %d refus)  : médiane %.3f ms, p95 %.3f ms\n", kScans, refus, s.mediane,
              s.p95);
  std::printf("  recherche nue par code-barres  : médiane %.3f ms, p95 %.3f ms\n", sl.mediane, sl.p95);
  std::printf("  insertion nue d'une ligne      : médiane %.3f ms, p95 %.3f ms\n", si.mediane, si.p95);
  std::printf("Rechargement du panier (%d lignes) : médiane %.3f ms, p95 %.3f ms\n", lignes, rc.mediane,
              rc.p95);
  std::printf("  lecture nue du panier          : médiane %.3f ms, p95 %.3f ms\n", rn.mediane, rn.p95);
  if (refus > 0 || code == 3) std::printf("ÉCHEC : scans refusés ou panier vide\n");
  if (s.mediane >= 2.0) std::printf("ÉCHEC : un scan dépasse 2 ms en médiane\n");
  code = refus > 0 || code == 3 || s.mediane >= 2.0 || lignes != 50 ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
    p.setString(QStringLiteral("id"), QStringLiteral("U1"));
    p.setString(QStringLiteral("devise"), QStringLiteral("FC"));
    // Random journals leave some stocks short: the check is waived, the recompute still runs.
    p.setString(QStringLiteral("vente_stock_insuffisant"), QStringLiteral("oui"));
  });
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirTill(chemin);
  std::printf("Base remplie en %.1f s : %d produits, %d mouvements, %d lignes de vente\n",
              msDepuisBench(t0) / 1000, kProduitsTill, kMouvementsTill, kVentesTill);
  return executerMesureBench(app, mesurerTill, QStringLiteral("bench_caisse_till"));
}
