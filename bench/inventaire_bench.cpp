// Physical inventory and the stock report reads on the stock engine's large branch (20,000 products,
// 1,000,000 movements, 500,000 sale lines, a tenth of movements and sale lines in lots). Times the
// validation of 2,000 counted lines with 1,000 gaps, one counting page, one stock-by-lot page with
// the lots of its 50 products, the out-of-stock list, the 90-day expiring list and the 2,000-line
// inventory report PDF. Floors, measured in the same run on a bare connection: the 1,000 product
// recomputations the validation includes, and the bare page query. Exits non-zero when a goal is
// missed: validation under 3 s, each page or list under 300 ms, expiring list under 1 s, PDF under 2 s.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "base_stock_bench.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "stock/inventaire_service.h"
#include "stock/listes_stock_service.h"
#include "stock/rapports_stock_pdf.h"
#include "stock/stock_service.h"

namespace {

constexpr int kLignesInv = 2000;
constexpr double kValidationMaxMs = 3000;
constexpr double kPageMaxMs = 300;
constexpr double kExpirantsMaxMs = 1000;
constexpr double kPdfMaxMs = 2000;

// A tenth of the journal and of the sale lines in lots, expiring from two months ago to next year;
// every product gets an alert level and one in five an expiry date.
void ajouterLotsInv(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db,
       "UPDATE entre_sorties SET numero_lot = 'L' || (id % 7), date_expiration = date('now', ((id % 420) - "
       "60) || ' "
       "day') WHERE id % 10 = 0");
  exec(db, "UPDATE ventes SET numero_lot = 'L' || (id % 7) WHERE id % 10 = 0");
  exec(db,
       "UPDATE produits SET qte = id % 40, stoc_risque = id % 6, dateexp = CASE WHEN id % 5 = 0 THEN "
       "date('now', (id % 200) "
       "|| ' day') END");
  exec(db, "COMMIT");
  exec(db, "ANALYZE");
  sqlite3_close(db);
}

bool mesureInv(const char* nom, double ms, double maxMs, const QString& detail = {}) {
  std::printf("%s : %.0f ms (but < %.0f ms)%s\n", nom, ms, maxMs,
              detail.isEmpty() ? "" : (QStringLiteral(" ; ") + detail).toUtf8().constData());
  return ms < maxMs;
}

QCoro::Task<> mesurerInventaire(int& code) {
  auto& db = DatabaseService::instance();
  co_await db.init();
  db.close();
  const QString chemin = chemins::cheminBase();
  QElapsedTimer t;
  t.start();
  base_stock_bench::generer(chemin);
  ajouterLotsInv(chemin);
  std::printf("Base générée en %.1f s\n", t.elapsed() / 1000.0);
  Executor* ex = co_await db.init();
  bool ok = true;

  InventaireService svc;
  const QString session = co_await svc.creer(QStringLiteral("2024-06-30"), QStringLiteral("S1"), QString());
  QStringList ecarts;
  db.transaction([&](Executor& tx) {
    for (int i = 0; i < kLignesInv; ++i) {
      const QString bc = base_stock_bench::codeProduit(i * 7 % base_stock_bench::kProduits);
      const bool ecart = i % 2 == 0;
      if (ecart) ecarts << bc;
      tx.insert(QStringLiteral("inventaire_lignes"), {{QStringLiteral("code"), session},
                                                      {QStringLiteral("idm"), QStringLiteral("M1")},
                                                      {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                      {QStringLiteral("barcode"), bc},
                                                      {QStringLiteral("produit"), bc},
                                                      {QStringLiteral("stock_theorique"), 10.0},
                                                      {QStringLiteral("stock_compte"), ecart ? 7.0 : 10.0},
                                                      {QStringLiteral("pa"), 100.0}});
    }
  });
  t.restart();
  const QVariantMap r = co_await svc.valider(session, QStringLiteral("S1"));
  const double msValidation = t.elapsed();
  {
    ConnexionSqlite nu;
    nu.ouvrir(chemin);
    const auto t0 = std::chrono::steady_clock::now();
    nu.commencer();
    for (const QString& bc : ecarts)
      StockService::recomputeProduit(nu, bc, QStringLiteral("S1"), QStringLiteral("M1"));
    nu.annuler();
    const double plancher = msDepuisBench(t0);
    ok &= mesureInv("valider (2 000 lignes, 1 000 écarts)", msValidation, kValidationMaxMs,
                    QStringLiteral("%1 écart(s) écrits ; plancher, 1 000 recomputeProduit seuls : %2 ms")
                        .arg(r.value(QStringLiteral("nb_ecarts")).toInt())
                        .arg(plancher, 0, 'f', 0));
    ok &= r.value(QStringLiteral("nb_ecarts")).toInt() == ecarts.size();
  }

  t.restart();
  const Rows page = co_await svc.produitsPage(3, QString(), QStringLiteral("S1"));
  const double msPage = t.elapsed();
  const auto t0 = std::chrono::steady_clock::now();
  ex->rawQuery(
      QStringLiteral("SELECT id, produit, barcode, qte, pa FROM produits WHERE idm = 'M1' AND id_suc = 'S1' "
                     "AND CAST(status AS TEXT) = '0' AND nature <> 'Service' AND barcode <> '' ORDER BY "
                     "produit LIMIT 50 OFFSET 150"));
  ok &= mesureInv("produitsPage (50 produits recalculés)", msPage, kPageMaxMs,
                  QStringLiteral("plancher, la requête seule : %1 ms").arg(msDepuisBench(t0), 0, 'f', 1));
  ok &= page.size() == 50;

  PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("M1"));
  t.restart();
  const auto lots = co_await ListesStockService::produits(2, QString());
  int nbLots = 0;
  for (const Row& p : lots.rows) nbLots += static_cast<int>((co_await ListesStockService::lots(p)).size());
  ok &= mesureInv("page du stock par lots et ses lots", t.elapsed(), kPageMaxMs,
                  QStringLiteral("%1 produits, %2 lignes de lot").arg(lots.rows.size()).arg(nbLots));

  t.restart();
  const Rows ruptures = co_await ListesStockService::ruptures();
  ok &= mesureInv("produits en rupture", t.elapsed(), kPageMaxMs,
                  QStringLiteral("%1 produits").arg(ruptures.size()));

  t.restart();
  const Rows expirants = co_await ListesStockService::expirants(90);
  ok &= mesureInv("lots expirant sous 90 jours", t.elapsed(), kExpirantsMaxMs,
                  QStringLiteral("%1 lignes").arg(expirants.size()));

  const Rows lignes = co_await svc.detail(session, QStringLiteral("S1"));
  t.restart();
  const QByteArray pdf = rapportsStock::inventaire({{{QStringLiteral("code"), session}},
                                                    lignes,
                                                    QStringLiteral("FC"),
                                                    QStringLiteral("Bench"),
                                                    QStringLiteral("S1"),
                                                    QDateTime::currentDateTime()});
  ok &= mesureInv("rapport PDF de 2 000 lignes", t.elapsed(), kPdfMaxMs,
                  QStringLiteral("%1 Kio").arg(pdf.size() / 1024));

  db.close();
  code = ok ? 0 : 1;
  std::printf("%s\n", ok ? "Objectifs atteints" : "Objectif manqué");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir donnees;
  donneesBench(donnees, {{"idm", "M1"}, {"idsuc", "S1"}, {"nom", "bench"}});
  silencerJournalBench();
  return executerMesureBench(app, &mesurerInventaire, QStringLiteral("bench_inventaire"));
}
