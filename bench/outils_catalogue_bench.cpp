// The catalogue's tools on a large firm: the product list of 10,000 products as PDF (laid out off
// the UI thread) and as the "Excel" workbook, and the category repair of 12,000 products and
// 100,000 sale lines, one autocommit statement per row. Goals: PDF under 10 s with no UI-thread
// stall over 100 ms, workbook under 5 s, repair under 30 s. Each figure is printed beside its floor
// measured in the same run. Exits non-zero when a goal is missed.
#include <sqlite3.h>

#include <qcoro/qcorofuture.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <cstdio>

#include "core/database_service.h"
#include "core/executor.h"
#include "impression/polices_pdf.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "produits/rapport_stock.h"
#include "produits/reparation_categories.h"
#include "tableur/spreadsheet_reader.h"

namespace {
// The first 10,000 of the 12,000 products go to branch S1 and form the timed list; the remaining
// 2,000 go to S2 and count for the repair alone. Keep this at or below kReparesOCB, or the list
// holds fewer products than announced.
constexpr int kListeOCB = 10000;
constexpr int kReparesOCB = 12000;
constexpr int kVentesOCB = 100000;
constexpr double kObjectifPdfMs = 10000;
constexpr double kObjectifBlocageMs = 100;
constexpr double kObjectifClasseurMs = 5000;
constexpr double kObjectifReparationMs = 30000;

// Fills the migrated base in one transaction. No BEGIN appears here, so the COMMIT at the end
// relies on ouvrirPourRemplir handing over a connection with a transaction already open. Products
// and sales get the category's name in id_categorie rather than its id, which is what leaves the
// repair something to rewrite.
void remplirOCB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status, etat, devise, "
      "id_categorie) VALUES (?1, ?2, 1.5, 2.25, ?3, 'M1', ?4, 'Produit', 0, 'ok', ?5, ?6)",
      -1, &p, nullptr);
  static const char* const noms[] = {"Eau minérale", "Savon", "Riz parfumé", "Huile", "Sucre", "Lait"};
  for (int i = 0; i < kReparesOCB; ++i) {
    const QByteArray nom = QByteArray(noms[i % 6]) + " " + QByteArray::number(i);
    const QByteArray code = QByteArray::number(6000000000000LL + i);
    // The name and barcode die at the end of each turn, so SQLite must copy them
    // (SQLITE_TRANSIENT). The literals and the static table outlive the statement and can be bound
    // without a copy.
    sqlite3_bind_text(p, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(p, 3, i % 50);
    sqlite3_bind_text(p, 4, i < kListeOCB ? "S1" : "S2", -1, SQLITE_STATIC);
    sqlite3_bind_text(p, 5, i % 3 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(p, 6, noms[i % 6], -1, SQLITE_STATIC);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, barcode, status, nature, idm, id_suc, etat, "
      "date_operation, id_categorie) VALUES ('P', 1, 2, 'B', '0', 'Produit', 'M1', 'S1', 'ok', "
      "'2026-01-02', ?1)",
      -1, &p, nullptr);
  for (int i = 0; i < kVentesOCB; ++i) {
    sqlite3_bind_text(p, 1, noms[i % 6], -1, SQLITE_STATIC);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  // Category i gets id_enligne 100 + i, so "Savon" (i = 1) is 101. The names are spliced into the
  // SQL text: one holding an apostrophe would break the statement.
  for (int i = 0; i < 6; ++i) {
    const QByteArray sql = QByteArray("INSERT INTO categories (categorie, id_enligne, idm) VALUES ('") +
                           noms[i] + "', '" + QByteArray::number(100 + i) + "', 'M1')";
    exec(db, sql.constData());
  }
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The floor is printed for comparison and has no part in the verdict. A time equal to the goal
// passes.
bool verdictOCB(const char* nom, double ms, double objectif, double plancher) {
  const bool ok = ms <= objectif;
  std::printf("%-46s %9.0f ms  (plancher %7.0f ms, objectif < %.0f ms) %s\n", nom, ms, plancher, objectif,
              ok ? "OK" : "MANQUÉ");
  return ok;
}

// chemin is taken by value so that the coroutine keeps its own copy across suspensions, while code
// refers to an int that must outlive the task. It is cleared once the database is open; after that
// a missed goal sets it to 1 and no later success clears it.
QCoro::Task<> mesurerOCB(int& code, QString chemin) {
  Executor* db = co_await DatabaseService::instance().database();
  code = 0;
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  // Floor shared by the PDF and the workbook: the same kind of filter and sort, stepped through
  // without building rows. The count n, 10,000 with this data, is the number printed on the PDF
  // line.
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(
      nu,
      "SELECT produit, barcode, qte, pa, pv, devise FROM produits WHERE status = '0' AND idm = 'M1' "
      "AND id_suc = 'S1' ORDER BY produit COLLATE NOCASE",
      -1, &s, nullptr);
  int n = 0;
  while (sqlite3_step(s) == SQLITE_ROW) ++n;
  sqlite3_finalize(s);
  const double plancherLecture = msDepuisBench(t0);

  // The PDF: fetch, rows, layout off the UI thread.
  polices_pdf::famille();
  // Started after the call to the PDF fonts, so whatever that first call costs stays out of the
  // PDF figure.
  auto t = std::chrono::steady_clock::now();
  double pireBlocage = 0;
  int pages = 0;
  QByteArray pdf;
  {
    GuetteurPauseBench guetteur;
    // The fetch and the table are built on the calling thread, before the first suspension of this
    // block; the layout alone is sent elsewhere.
    const Rows rows = RapportStock::produitsLocaux(*db, "M1", "S1", false, false);
    const auto tableau = RapportStock::tableau(rows, true, false);
    DonneesRapportStock d;
    d.headers = RapportStock::entetes(true);
    d.rows = tableau.lignes;
    d.totalRows = tableau.totaux;
    d.entreprise = QStringLiteral("Boutique Lumière");
    d.nomSuccursale = QStringLiteral("Gombe");
    // Awaiting the future gives the event loop back its thread while the pool lays out the pages.
    // The task gets its own copy of d, but writes the page count through a pointer: pages lives in
    // the coroutine frame and is read after the await.
    pdf = co_await QtConcurrent::run(&RapportStock::renderProduitsPdf, d, &pages);
    // Must be read inside the block, while the watcher still exists.
    pireBlocage = guetteur.maxMs();
  }
  const double msPdf = msDepuisBench(t);
  std::printf("PDF : %d produits, %d pages, %lld Ko\n", n, pages, static_cast<long long>(pdf.size() / 1024));
  if (!verdictOCB("Liste des produits en PDF", msPdf, kObjectifPdfMs, plancherLecture)) code = 1;
  if (!verdictOCB("  plus long blocage du fil de l'interface", pireBlocage, kObjectifBlocageMs, 5)) code = 1;

  // The "Excel" workbook: rows then the file's bytes.
  t = std::chrono::steady_clock::now();
  // Fetched again rather than reused, so that the workbook's time carries its own read as the
  // PDF's does.
  const Rows rows = RapportStock::produitsLocaux(*db, "M1", "S1", false, false);
  const QByteArray xlsx = SpreadsheetReader::buildXlsxBytes(
      RapportStock::_construireLignesProduitsExcel(rows, true), QStringLiteral("Stock"));
  const double msClasseur = msDepuisBench(t);
  std::printf("Classeur : %lld Ko\n", static_cast<long long>(xlsx.size() / 1024));
  if (!verdictOCB("Classeur « Excel »", msClasseur, kObjectifClasseurMs, plancherLecture)) code = 1;

  // The floor of the repair: the same rewrites as two bare statements on a copy of the tables.
  exec(nu,
       "CREATE TEMP TABLE p2 AS SELECT id, id_categorie, etat, idm FROM produits; CREATE TEMP TABLE v2 AS "
       "SELECT id, "
       "id_categorie, etat, idm FROM ventes");
  // The clock starts once the copies are made, so the floor counts the rewrites alone.
  t = std::chrono::steady_clock::now();
  // The IN filter leaves out rows whose category is unknown; without it the subquery would give
  // them NULL.
  exec(nu,
       "UPDATE p2 SET id_categorie = (SELECT id_enligne FROM categories c WHERE c.categorie = "
       "p2.id_categorie), "
       "etat = 'no' WHERE idm = 'M1' AND id_categorie IN (SELECT categorie FROM categories); UPDATE v2 SET "
       "id_categorie = (SELECT id_enligne FROM categories c WHERE c.categorie = v2.id_categorie), etat = "
       "'no' WHERE "
       "idm = 'M1' AND id_categorie IN (SELECT categorie FROM categories)");
  const double plancherReparation = msDepuisBench(t);
  // Closing the connection drops the TEMP copies before the real repair is timed.
  sqlite3_close(nu);

  t = std::chrono::steady_clock::now();
  const auto stats =
      co_await ReparationCategories::updateCategoriesReferences(DatabaseService::instance(), "M1");
  const double msReparation = msDepuisBench(t);
  std::printf("Réparation : %d produits et %d ventes réécrits\n", stats.totalProduits, stats.totalVentes);
  if (!verdictOCB("Réparation des catégories (une instruction/ligne)", msReparation, kObjectifReparationMs,
                  plancherReparation))
    code = 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is built, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  silencerJournalBench();
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}});
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirOCB(chemin);
  std::printf("Base générée en %.1f s : %d produits (%d dans la succursale), %d ventes\n",
              msDepuisBench(t0) / 1000, kReparesOCB, kListeOCB, kVentesOCB);
  return executerMesureBench(
      app, [chemin](int& code) -> QCoro::Task<> { co_await mesurerOCB(code, chemin); },
      QStringLiteral("bench"));
}
