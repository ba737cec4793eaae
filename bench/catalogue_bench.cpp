// The product catalogue on a large branch: 100,000 live products, one of them with 20,000 movements
// and 50,000 sale lines. Goals: first page under 100 ms, next page under 50 ms, search under 300 ms,
// a deletion under 150 ms, the stock sheet under 1 s, the resident memory the catalogue screen adds
// once open under 50 MB. Each figure is printed beside its floor (the same rows through bare SQL), measured
// in the same run. Exits non-zero when a goal is missed.
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "produits/catalogue_service.h"
#include "produits/produits_screen.h"
#include "produits/releve_stock.h"
#include "produits/suppression_produit.h"
#include "ui/navigateur.h"

namespace {
// The printed labels quote figures derived from these counts: 16 667 is the number of i below
// 100,000 with i % 6 == 0, and 70 000 is 20,000 movements plus 50,000 sales. Those texts are
// literals, so a change here must be carried to them.
constexpr int kProduitsCB = 100000;
constexpr int kMouvementsCB = 20000;
constexpr int kVentesCB = 50000;
constexpr double kObjectifPremierePageMs = 100;
constexpr double kObjectifPageSuivanteMs = 50;
constexpr double kObjectifRechercheMs = 300;
constexpr double kObjectifSuppressionMs = 150;
constexpr double kObjectifReleveMs = 1000;
// What the open screen adds to the process, the fill's memory given back first: the process's own
// figure holds Qt, the fonts and the database's cache, which no screen decides (153 MB before the screen
// on a loaded machine). One page of rows and its cards cost a few megabytes; a screen that held the
// branch's 100,000 products as rows or widgets would add hundreds.
constexpr double kObjectifMemoireMo = 50;

// Loads the whole data set through one bare connection. Product 0 is the loaded one: its barcode,
// 6000000000000, is the one written on every movement and every sale below. There is no BEGIN
// here; the COMMIT at the end closes the transaction the connection is already in.
void remplirCB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status, etat, "
      "devise) VALUES (?1, ?2, 1, 2, ?3, 'M1', 'S1', 'Produit', 0, 'ok', 'USD')",
      -1, &p, nullptr);
  static const char* const noms[] = {"Eau minérale", "Savon", "Riz parfumé", "Huile", "Sucre", "Lait"};
  for (int i = 0; i < kProduitsCB; ++i) {
    const QByteArray nom = QByteArray(noms[i % 6]) + " " + QByteArray::number(i);
    const QByteArray code = QByteArray::number(6000000000000LL + i);
    // SQLITE_TRANSIENT makes SQLite copy the bytes. The QByteArray dies at the end of each turn
    // while the binding outlives sqlite3_reset, so a borrowed pointer would be left dangling.
    sqlite3_bind_text(p, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
    // The other quantities run from 0 to 96, so 30000 places product 0 first when the list is
    // sorted by qte descending. The deletion measure depends on it, since it takes the first row
    // of the first page.
    sqlite3_bind_double(p, 3, i == 0 ? 30000 : i % 97);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, operation, qte, date_operation, barcode, status, idm, "
      "id_suc, etat, iu, num) VALUES ('P', ?1, 5, ?2, '6000000000000', '0', 'M1', 'S1', 'ok', ?3, ?3)",
      -1, &p, nullptr);
  for (int i = 0; i < kMouvementsCB; ++i) {
    // Dates cycle over 1,400 days, from 2022-01-01 to 2025-10-31, so every row falls inside the
    // 2020 to 2026 period the stock sheet asks for.
    const QByteArray date = QDate(2022, 1, 1).addDays(i % 1400).toString(Qt::ISODate).toLatin1();
    const QByteArray iu = QByteArray("B") + QByteArray::number(i);
    // One movement in five is a "Sortie": 4,000 of them against 16,000 "Entree". Literals live as
    // long as the program, so SQLITE_STATIC avoids a copy here.
    sqlite3_bind_text(p, 1, i % 5 ? "Entree" : "Sortie", -1, SQLITE_STATIC);
    sqlite3_bind_text(p, 2, date.constData(), -1, SQLITE_TRANSIENT);
    // Parameter ?3 appears twice in the statement, so this one binding fills both iu and num, with
    // a different value on each row.
    sqlite3_bind_text(p, 3, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, barcode, status, nature, idm, id_suc, etat, "
      "date_operation) VALUES ('P', 1, 2, '6000000000000', '0', 'Produit', 'M1', 'S1', 'ok', ?1)",
      -1, &p, nullptr);
  for (int i = 0; i < kVentesCB; ++i) {
    const QByteArray date = QDate(2022, 1, 1).addDays(i % 1400).toString(Qt::ISODate).toLatin1();
    sqlite3_bind_text(p, 1, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  exec(db, "COMMIT");
  sqlite3_close(db);
  // Memory freed by the fill but still held by the process could be reused by the screen, and the
  // rise measured later would then look smaller than it is.
  rendreMemoireRemplissage();
}

// Resident memory in megabytes, or -1 when it cannot be read. The kernel's line has the form
// "VmRSS: 153600 kB": dropping the six characters of the label, trimming and taking the first word
// leaves 153600, which divided by 1024 gives 150.
double residentMoCB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return -1;
}

// Floor: the statement alone on a bare connection, rows stepped and not kept.
double plancherCB(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  // The clock starts after the prepare, so parsing and planning are left out of the floor; the
  // time covers the stepping alone.
  const auto t0 = std::chrono::steady_clock::now();
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  return ms;
}

// Prints one figure and records a miss. The floor is shown for comparison and plays no part in the
// verdict. A figure equal to its goal passes, and code is raised to 1 but not lowered here, so a
// later success cannot hide an earlier miss.
void ligneCB(const char* quoi, double ms, double plancher, double objectif, int& code) {
  std::printf("%-44s %8.1f ms   plancher %7.1f ms   objectif < %.0f ms%s\n", quoi, ms, plancher, objectif,
              ms > objectif ? "   MANQUÉ" : "");
  if (ms > objectif) code = 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first; with
  // "offscreen" the bench runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  silencerJournalBench();
  // The firm and branch must be the 'M1' and 'S1' that remplirCB writes, or the queries limited to
  // them would find no rows.
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}, {"devise", "USD"}});
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirCB(chemin);
  std::printf("Base générée en %.1f s : %d produits, %d mouvements et %d ventes sur l'un d'eux\n",
              msDepuisBench(t0) / 1000, kProduitsCB, kMouvementsCB, kVentesCB);

  // The path is captured by copy, but a lambda's captures live in the closure and not in the
  // coroutine frame: the closure has to last until the coroutine ends, because chemin is read
  // after the first co_await.
  return executerMesureBench(
      app,
      [chemin](int& code) -> QCoro::Task<> {
        Executor* db = co_await DatabaseService::instance().database();
        code = 0;
        // A second connection to the same file, kept for the floors, so they run without going
        // through the application's Executor.
        sqlite3* nu = nullptr;
        sqlite3_open(chemin.toUtf8().constData(), &nu);
        const ContexteCatalogue ctx = ContexteCatalogue::lire();

        const double avant = residentMoCB();
        // First, as a user opening the catalogue meets it: before the other measures' reads sit in
        // the heap.
        {
          Navigateur nav;
          nav.resize(1100, 800);
          nav.show();
          auto* ecran = new ProduitsScreen;
          nav.push(ecran);
          while (!ecran->ouvert()) co_await attendreTantQueVit(&nav, std::chrono::milliseconds(5));
          // Leaves a little time for layout and painting still pending after the opening, so that
          // their memory is part of the reading.
          co_await attendreTantQueVit(&nav, std::chrono::milliseconds(50));
          const double resident = residentMoCB();
          const double hausse = resident - avant;
          std::printf("%-44s %8.0f Mo   (%.0f Mo ouvert, %.0f Mo avant l'écran)   objectif < %.0f Mo%s\n",
                      "Mémoire ajoutée par le catalogue ouvert", hausse, resident, avant, kObjectifMemoireMo,
                      hausse > kObjectifMemoireMo ? "   MANQUÉ" : "");
          if (hausse > kObjectifMemoireMo) code = 1;
        }

        // What a first page costs: the count and the page.
        auto t = std::chrono::steady_clock::now();
        const int total = CatalogueService::compterLocal(*db, ctx.idm, ctx.idSuc);
        // Kept beyond the timing: its first row later supplies the id of the product to delete.
        const Rows premiere = CatalogueService::pageLocale(*db, ctx.idm, ctx.idSuc, 0);
        CatalogueService::compterLocal(*db, ctx.idm, ctx.idSuc);  // the app bar's count
        const double premiereMs = msDepuisBench(t);
        // The floor counts once, while the measured path above counts twice, so part of the gap
        // between the two figures is that second count.
        const double plancherPremiere =
            plancherCB(nu,
                       "SELECT COUNT(*) FROM produits WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1'") +
            plancherCB(
                nu,
                "SELECT * FROM produits WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1' ORDER BY qte "
                "DESC, produit COLLATE NOCASE, id LIMIT 20");
        ligneCB("Première page (compte et 20 produits)", premiereMs, plancherPremiere,
                kObjectifPremierePageMs, code);

        t = std::chrono::steady_clock::now();
        // Pages are numbered from 0 with 20 products each: page 50 is the 51st and starts after 50
        // x 20 = 1,000 rows, hence OFFSET 1000 in the floor.
        const Rows suivante = CatalogueService::pageLocale(*db, ctx.idm, ctx.idSuc, 50);
        const double suivanteMs = msDepuisBench(t);
        ligneCB(
            "Page suivante (la 51e)", suivanteMs,
            plancherCB(nu,
                       "SELECT * FROM produits WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1' ORDER BY "
                       "qte DESC, produit COLLATE NOCASE, id LIMIT 20 OFFSET 1000"),
            kObjectifPageSuivanteMs, code);

        // The fragment sits inside "Eau minérale", the name given to one product in six, so there
        // are far more matches than the 200 rows of the floor's LIMIT.
        t = std::chrono::steady_clock::now();
        const Rows trouves =
            CatalogueService::rechercheLocale(*db, ctx.idm, ctx.idSuc, QStringLiteral("éral"));
        const double rechercheMs = msDepuisBench(t);
        // The opposite case: the text occurs in product 99999 alone, "Huile 99999" with barcode
        // 6000000099999, so reading cannot stop early on a full set of results.
        t = std::chrono::steady_clock::now();
        const Rows rares =
            CatalogueService::rechercheLocale(*db, ctx.idm, ctx.idSuc, QStringLiteral("99999"));
        const double rareMs = msDepuisBench(t);
        // This one floor, the "éral" statement, is printed beside both searches.
        const double plancherRecherche =
            plancherCB(nu,
                       "SELECT * FROM produits WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1' AND "
                       "(instr(lower(produit), 'éral') > 0 OR instr(lower(barcode), 'éral') > 0) LIMIT 200");
        ligneCB("Recherche « éral » (200 sur 16 667)", rechercheMs, plancherRecherche, kObjectifRechercheMs,
                code);
        ligneCB("Recherche « 99999 » (rare)", rareMs, plancherRecherche, kObjectifRechercheMs, code);

        t = std::chrono::steady_clock::now();
        const QString bc = QStringLiteral("6000000000000");
        const qint64 id = premiere.first().value(QStringLiteral("id")).toLongLong();
        // What is read here is handed to supprimerLocal. The clock is not restarted between the
        // two calls, so the figure judged covers both; with 20 ms for the reading and 60 ms in
        // all, the detail line shows 40 ms for the transaction.
        const InfosSuppression infos = SuppressionProduit::infosLocales(*db, id, bc, ctx.idm, ctx.idSuc);
        const double infosMs = msDepuisBench(t);
        SuppressionProduit::supprimerLocal(DatabaseService::instance(), id, bc, infos, ctx.idm, ctx.idSuc);
        const double suppressionMs = msDepuisBench(t);
        std::printf("  (informations %.1f ms, transaction %.1f ms)\n", infosMs, suppressionMs - infosMs);
        // Two sums over the product's movements and sales: the floor includes reads but no write.
        const double plancherSuppression =
            plancherCB(
                nu,
                "SELECT COALESCE(SUM(qte), 0) FROM entre_sorties WHERE idm = 'M1' AND id_suc = 'S1' AND "
                "barcode = '6000000000000'") +
            plancherCB(
                nu,
                "SELECT COALESCE(SUM(qte), 0) FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND barcode = "
                "'6000000000000'");
        ligneCB("Suppression du produit le plus chargé", suppressionMs, plancherSuppression,
                kObjectifSuppressionMs, code);

        t = std::chrono::steady_clock::now();
        const QList<LigneReleve> lignes = co_await ReleveStock::charger(ctx, bc, QStringLiteral("2020-01-01"),
                                                                        QStringLiteral("2026-12-31"));
        // Taken before ligneCB is called, because the floor's statements run while that call's
        // arguments are evaluated and would otherwise be counted in the figure.
        const double releveMs = msDepuisBench(t);
        ligneCB(
            "Relevé stock (70 000 lignes)", releveMs,
            plancherCB(
                nu,
                "SELECT date_operation, qte FROM ventes WHERE idm = 'M1' AND barcode = '6000000000000' "
                "AND id_suc = 'S1'") +
                plancherCB(
                    nu,
                    "SELECT date_operation, operation, qte, motif FROM entre_sorties WHERE idm = 'M1' AND "
                    "barcode = '6000000000000' AND id_suc = 'S1'"),
            kObjectifReleveMs, code);
        sqlite3_close(nu);

        // An empty result would be quick to produce and would look like a good time. These counts
        // let the reader see that each measure handled rows; they do not change the exit code.
        std::printf(
            "(%d produits, %lld + %lld lignes lues, %lld trouvés, %lld rares, %lld lignes de relevé)\n",
            total, static_cast<long long>(premiere.size()), static_cast<long long>(suivante.size()),
            static_cast<long long>(trouves.size()), static_cast<long long>(rares.size()),
            static_cast<long long>(lignes.size()));
      },
      QStringLiteral("bench_catalogue"));
}
