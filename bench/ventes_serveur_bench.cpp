// The local-network serving terminal's sale screen on a large branch: 100,000 products and 500,000
// sale lines, 50 of them open over five users. Times the screen's 3 s list refresh (first page read
// and compared) and its 5 s figures refresh (line count, totals per currency and the grouped figures
// of the 50 tiles, tiles redrawn), each beside the bare statements run through sqlite3.
// Exits non-zero when either refresh takes 50 ms or more (median).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "vente/ventes_serveur_caches.h"
#include "vente/ventes_serveur_screen.h"

namespace {
constexpr int kProduitsServeur = 100000;
constexpr int kVentesServeur = 500000;
constexpr int kOuvertes = 50;
constexpr int kTours = 40;

void remplirServeur(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, remise, qte_par_gros, devise, "
      "idm, id_suc, nature, status) VALUES (?, ?, 100, 150, ?, 16, 0, 12, ?, 'M1', 'S1', ?, 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kProduitsServeur; ++i) {
    const QByteArray nom = QStringLiteral("Produit %1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
    const QByteArray bc = QStringLiteral("SV%1").arg(800000000 + i).toUtf8();
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, double(alea() % 400));
    sqlite3_bind_text(st, 4, i % 3 ? "USD" : "CDF", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, i % 50 == 0 ? "Service" : "Produit", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, qte, pv, tot_pv, tva, remise, status, nature, "
      "facture, date_operation, barcode, devise, idm, id_suc, etat) VALUES ('x', ?, ?, 150, ?, "
      "24, 0, ?, 'Produit', ?, '2024-06-01', 'x', ?, 'M1', 'S1', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kVentesServeur; ++i) {
    // The open lines lie on the first page's products, over users U1 to U5.
    const bool ouverte = i < kOuvertes;
    const int p = ouverte ? i + 1 : int(alea() % kProduitsServeur) + 1;
    const double q = double(1 + alea() % 5);
    const QByteArray facture = ouverte ? QStringLiteral("U%1").arg(1 + i % 5).toUtf8() : QByteArray("FAC");
    sqlite3_bind_text(st, 1, QByteArray::number(p).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, q);
    sqlite3_bind_double(st, 3, q * 150);
    sqlite3_bind_text(st, 4, ouverte ? "3" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, p % 3 ? "USD" : "CDF", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The statements of one refresh through a bare connection, prepared each time as the layer does.
double brutServeur(sqlite3* db, const std::vector<const char*>& sqls) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const char* sql : sqls) parcourirNuBench(db, sql);
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerServeur(int& code) {
  co_await DatabaseService::instance().database();
  const auto t0 = std::chrono::steady_clock::now();
  QPointer<VentesServeurScreen> e = new VentesServeurScreen;
  const double creation = msDepuisBench(t0);
  e->resize(1000, 700);
  e->show();
  // The longest the event loop waits while the opening goes on (index building included).
  double pauseMax = 0;
  auto tic = std::chrono::steady_clock::now();
  while (e && !e->initialise()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    pauseMax = std::max(pauseMax, msDepuisBench(tic));
    tic = std::chrono::steady_clock::now();
    if (msDepuisBench(t0) > 120000) break;
  }
  if (!e || !e->initialise() || e->produits().size() != 50) {
    std::printf("ÉCHEC : l'écran ne s'est pas ouvert sur 50 produits\n");
    code = 3;
    co_return;
  }
  std::printf(
      "Ouverture (index créés une fois) : %.1f ms, dont création de l'écran %.1f ms ; plus longue pause "
      "de la boucle ensuite %.1f ms\n",
      msDepuisBench(t0), creation, pauseMax);

  std::vector<double> listes, figures, listesNues, figuresNues;
  sqlite3* brut = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  QByteArray bulk =
      "SELECT id_produit, SUM(tot_pv + tva) AS totalMontant, SUM(qte) AS totalCount, SUM(remise) AS Remise "
      "FROM ventes WHERE id_produit IN (";
  for (int i = 1; i <= 50; ++i) bulk += QByteArray::number(i) + (i < 50 ? "," : "");
  bulk += ") AND status = 3 AND idm = 'M1' AND id_suc = 'S1' AND facture = 'U1' GROUP BY id_produit";
  for (int i = 0; i < kTours; ++i) {
    auto t = std::chrono::steady_clock::now();
    co_await e->rafraichirEnSilence();
    listes.push_back(msDepuisBench(t));
    // Every tile's figures re-read, as after a checkout.
    VentesServeurCaches::instance()._ventesStatsCache.clear();
    t = std::chrono::steady_clock::now();
    co_await e->rafraichirStatsEnSilence();
    figures.push_back(msDepuisBench(t));
    listesNues.push_back(brutServeur(
        brut,
        {"SELECT * FROM produits WHERE status = '0' AND nature != 'Consommable' AND idm = 'M1' AND id_suc "
         "= 'S1' ORDER BY produit ASC LIMIT 50 OFFSET 0"}));
    figuresNues.push_back(brutServeur(
        brut,
        {"SELECT COUNT(*) as count FROM ventes WHERE status = '3' AND idm = 'M1' AND id_suc = 'S1' AND "
         "qte>0",
         "SELECT devise, SUM(tot_pv + tva)-SUM(remise) AS total FROM ventes WHERE status = '3' AND idm = "
         "'M1' AND id_suc = 'S1' GROUP BY devise",
         bulk.constData()}));
  }
  sqlite3_close(brut);
  const int lignes = e->nombreLignes();
  delete e.data();

  const StatsBench sl = statsBench(listes), sf = statsBench(figures), sln = statsBench(listesNues),
                   sfn = statsBench(figuresNues);
  std::printf("Rafraîchissement 3 s (50 produits)      : médiane %.2f ms, p95 %.2f ms\n", sl.mediane, sl.p95);
  std::printf("  requête nue                           : médiane %.2f ms, p95 %.2f ms\n", sln.mediane,
              sln.p95);
  std::printf("Rafraîchissement 5 s (50 tuiles, %d lignes) : médiane %.2f ms, p95 %.2f ms\n", lignes,
              sf.mediane, sf.p95);
  std::printf("  trois requêtes nues                   : médiane %.2f ms, p95 %.2f ms\n", sfn.mediane,
              sfn.p95);
  if (lignes != kOuvertes)
    std::printf("ÉCHEC : %d lignes ouvertes comptées au lieu de %d\n", lignes, kOuvertes);
  if (sl.mediane >= 50 || sf.mediane >= 50)
    std::printf("ÉCHEC : un rafraîchissement atteint 50 ms en médiane\n");
  code = lignes != kOuvertes || sl.mediane >= 50 || sf.mediane >= 50 ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"id", "U1"}});
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirServeur(chemin);
  std::printf("Base remplie en %.1f s : %d produits, %d lignes de vente dont %d ouvertes\n",
              msDepuisBench(t0) / 1000, kProduitsServeur, kVentesServeur, kOuvertes);
  return executerMesureBench(app, mesurerServeur, QStringLiteral("bench_ventes_serveur"));
}
