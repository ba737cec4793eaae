// Products workbook and barcode change on a large firm: a 10,000-row xlsx imported locally into a
// branch of 100,000 products (goal: workbook read included, within twice the same inserts by bare
// sqlite3 measured in the same run, peak memory under 250 MB with the fill's memory given back), and the
// barcode cascade of one product over 1,000,000 movements and 500,000 sale lines (goal: under 1 s), each
// beside its floor. Exits non-zero when a goal is missed.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>
#if defined(__unix__)
#include <unistd.h>
#endif

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "produits/produits_excel_service.h"
#include "stock/stock_service.h"
#include "tableur/spreadsheet_reader.h"

namespace {
constexpr int kProduitsPB = 100000;
constexpr int kMouvementsPB = 1000000;
constexpr int kVentesPB = 500000;
constexpr int kLignesPB = 10000;
constexpr int kBranchesPB = 4;
// An absolute figure measured the machine (3 s met quiet, missed under load). Against its floor, the
// import also reads and checks the workbook (0.3 to 0.5 s, a third of the floor on its own), looks each
// name and code up among the branch's and writes every column of the product form where the floor
// writes ten: 1.4 to 1.8 times the floor, where 3 s was 2.7 times the floor of a quiet machine.
constexpr double kObjectifImportPlancher = 2.0;
// The process's peak during the import, the fill's memory given back first: it held the fill's
// gigabyte page cache otherwise (850 MB before the import began, the import's own rise hidden in it).
// Given back, the process starts near 60 MB and the import raises the peak by some 80 MB, the
// connection's 64 MB page cache filling for most of it; an import that held the branch's 100,000
// products as maps of their columns (over a kilobyte each) would add a hundred more.
constexpr double kObjectifMemoireMo = 250;
constexpr double kObjectifCascadeMs = 1000;

QByteArray codePB(int produit) { return QByteArray::number(1000000000000LL + produit); }

void remplirPB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status, etat) "
      "VALUES (?1, ?2, 1, 2, 10, 'M1', ?3, 'Produit', 0, 'ok')",
      -1, &p, nullptr);
  for (int i = 0; i < kProduitsPB; ++i) {
    const QByteArray nom = QByteArray("Produit ") + QByteArray::number(i);
    const QByteArray suc = QByteArray("S") + QByteArray::number(1 + i % kBranchesPB);
    sqlite3_bind_text(p, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, codePB(i / kBranchesPB).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 3, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, operation, qte, date_operation, barcode, status, idm, "
      "id_suc, etat, iu, num) VALUES ('P', 'Entree', 1, '2024-01-01', ?1, '0', 'M1', ?2, 'ok', ?3, ?3)",
      -1, &p, nullptr);
  for (int i = 0; i < kMouvementsPB; ++i) {
    const QByteArray code = codePB(i % (kProduitsPB / kBranchesPB));
    const QByteArray suc = QByteArray("S") + QByteArray::number(1 + i % kBranchesPB);
    const QByteArray iu =
        (i % 40 == 0 ? QByteArray("REPINIT_") + code + "_" : QByteArray("B")) + QByteArray::number(i);
    sqlite3_bind_text(p, 1, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 3, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, barcode, status, idm, id_suc, etat, date_operation) "
      "VALUES ('P', 1, 2, ?1, '0', 'M1', ?2, 'ok', '2024-01-02')",
      -1, &p, nullptr);
  for (int i = 0; i < kVentesPB; ++i) {
    const QByteArray suc = QByteArray("S") + QByteArray::number(1 + i % kBranchesPB);
    sqlite3_bind_text(p, 1, codePB(i % (kProduitsPB / kBranchesPB)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  sqlite3_finalize(p);
  exec(db, "COMMIT");
  sqlite3_close(db);
  rendreMemoireRemplissage();
}

QString classeurPB(const QString& dossier) {
  LignesTableur l{ProduitsExcelService::entetes()};
  for (int i = 0; i < kLignesPB; ++i)
    l << QStringList{QStringLiteral("Importé %1").arg(i),
                     "1200",
                     "1 500,50",
                     "12",
                     QStringLiteral("Famille %1").arg(i % 40),
                     "5",
                     "2027-01-31",
                     i % 10 ? "Produit" : "Service",
                     i % 3 ? QString() : QString::number(9000000 + i),
                     i % 2 ? "USD" : "",
                     "1",
                     "0",
                     "0"};
  const QString chemin = dossier + QStringLiteral("/import.xlsx");
  QFile f(chemin);
  f.open(QIODevice::WriteOnly);
  f.write(SpreadsheetReader::buildXlsxBytes(l, QStringLiteral("Produits")));
  return chemin;
}

// The process's resident peak, in MB; reset by the caller through clear_refs.
double picMemoireMoPB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return -1;
}

void remettrePicPB() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The same rows with bare prepared statements, 300 per transaction.
double plancherImportPB(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // The connection as the application sets it: the same cache over the same indexes.
  exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536");
  sqlite3_stmt *p = nullptr, *e = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, pa, pv, qte, barcode, idm, id_suc, nature, status, etat) VALUES "
      "(?1, 1200, 1500.5, 12, ?2, 'M1', 'S9', 'Produit', '0', 'no')",
      -1, &p, nullptr);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, id_produit, operation, qte, barcode, status, idm, id_suc, "
      "etat, iu) VALUES (?1, ?2, 'Entree', 12, ?3, '0', 'M1', 'S9', 'no', ?4)",
      -1, &e, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kLignesPB; ++i) {
    if (i % 300 == 0) exec(db, i ? "COMMIT; BEGIN" : "BEGIN");
    const QByteArray nom = QByteArray("Plancher ") + QByteArray::number(i);
    const QByteArray code = QByteArray("PL") + QByteArray::number(i);
    sqlite3_bind_text(p, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
    sqlite3_bind_text(e, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(e, 2, sqlite3_last_insert_rowid(db));
    sqlite3_bind_text(e, 3, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(e, 4, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(e);
    sqlite3_reset(e);
  }
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  exec(db, "DELETE FROM entre_sorties WHERE id_suc = 'S9'; DELETE FROM produits WHERE id_suc = 'S9'");
  sqlite3_finalize(p);
  sqlite3_finalize(e);
  sqlite3_close(db);
  rendreMemoireRemplissage();
  return ms;
}

void planPB(Executor& db, const QString& sql, const QVariantList& args) {
  for (const Row& r : db.rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))
    std::printf("    %s\n", r.value(QStringLiteral("detail")).toString().toUtf8().constData());
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  silencerJournalBench();
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"email", "bench@exemple.cd"}});
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirPB(chemin);
#if defined(__unix__)
  // The fill writes without syncing: its hundreds of megabytes would otherwise reach the disk during the
  // floor's checkpoints, measured first.
  ::sync();
#endif
  std::printf("Base générée en %.1f s : %d produits, %d mouvements, %d lignes de vente\n",
              msDepuisBench(t0) / 1000, kProduitsPB, kMouvementsPB, kVentesPB);
  const QString fichier = classeurPB(dossier.path());

  return executerMesureBench(
      app,
      [fichier, chemin](int& code) -> QCoro::Task<> {
        Executor* db = co_await DatabaseService::instance().database();
        code = 0;
        // Import and floor taken in turns, three of each, the first of each pair alternating, and their
        // medians compared: one import against one floor taken before it moved with the machine's load
        // (1.70 and 2.35 on two runs). The memory is that of the first import, before any floor.
        std::vector<double> imports, lectures, planchers;
        double pic = 0, picAvant = 0;
        ResultatImportProduits r;
        for (int tour = 0; tour < 3; ++tour) {
          if (tour % 2) planchers.push_back(plancherImportPB(chemin));
          if (tour == 0) {
            remettrePicPB();
            picAvant = picMemoireMoPB();
          }
          const auto t1 = std::chrono::steady_clock::now();
          const QList<ProduitClasseur> produits =
              ProduitsExcelService::parser(SpreadsheetReader::readRows(fichier));
          lectures.push_back(msDepuisBench(t1));
          r = co_await ProduitsExcelService::importer(produits);
          imports.push_back(msDepuisBench(t1));
          if (tour == 0) pic = picMemoireMoPB();
          if (tour < 2) {
            // The next import finds the branch as this one did.
            db->rawUpdate(QStringLiteral(
                "DELETE FROM entre_sorties WHERE id_produit IN (SELECT id FROM produits WHERE id_suc = 'S1' "
                "AND produit LIKE 'Importé %')"));
            db->rawUpdate(
                QStringLiteral("DELETE FROM produits WHERE id_suc = 'S1' AND produit LIKE 'Importé %'"));
          }
          if (tour % 2 == 0) planchers.push_back(plancherImportPB(chemin));
        }
        const double importMs = medianeBench(imports), lectureMs = medianeBench(lectures);
        const double plancherImport = medianeBench(planchers);
        std::printf(
            "Import local de %d lignes xlsx sur %d produits : %.0f ms (lecture %.0f ms), %d importées, "
            "%d ignorées\n",
            kLignesPB, kProduitsPB, importMs, lectureMs, r.imported, r.ignored);
        std::printf(
            "  plancher (mêmes insertions en SQL nu, lots de 300) : %.0f ms ; rapport %.2f (objectif < "
            "%.1f ; médianes de 3 tours alternés : %.0f/%.0f %.0f/%.0f %.0f/%.0f ms)\n",
            plancherImport, importMs / plancherImport, kObjectifImportPlancher, imports[0], planchers[0],
            imports[1], planchers[1], imports[2], planchers[2]);
        std::printf("  pic mémoire : %.0f Mo (%.0f Mo avant l'import, hausse %.0f Mo ; objectif < %.0f Mo)\n",
                    pic, picAvant, pic - picAvant, kObjectifMemoireMo);
        if (importMs > kObjectifImportPlancher * plancherImport || pic > kObjectifMemoireMo ||
            !r.erreur.isEmpty())
          code = 1;

        // One product held in every branch: 1/25,000 of the journal and the sales.
        const QString ancien = QString::fromLatin1(codePB(7));
        const QString nouveau = QStringLiteral("7770000000007");
        const Row avant =
            db->rawQuery(QStringLiteral("SELECT (SELECT COUNT(*) FROM entre_sorties WHERE barcode = ?) "
                                        "AS m, (SELECT COUNT(*) FROM ventes WHERE barcode = ?) AS v"),
                         {ancien, ancien})
                .first();
        const auto t2 = std::chrono::steady_clock::now();
        DatabaseService::instance().transaction(
            [&](Executor& t) { StockService::renommerCodeBarres(t, QStringLiteral("M1"), ancien, nouveau); });
        const double cascadeMs = msDepuisBench(t2);
        const auto t3 = std::chrono::steady_clock::now();
        DatabaseService::instance().transaction([&](Executor& t) {
          // Floor: the lookups alone, through the same indexes.
          t.rawQuery(QStringLiteral("SELECT COUNT(*) FROM entre_sorties WHERE idm = 'M1' AND barcode = ?"),
                     {nouveau});
          t.rawQuery(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M1' AND barcode = ?"),
                     {nouveau});
        });
        const double lecturesMs = msDepuisBench(t3);
        std::printf(
            "Changement de code-barres en cascade (%lld mouvements, %lld ventes du produit) : %.1f ms "
            "(objectif < %.0f ms)\n",
            avant.value(QStringLiteral("m")).toLongLong(), avant.value(QStringLiteral("v")).toLongLong(),
            cascadeMs, kObjectifCascadeMs);
        std::printf("  plancher (les mêmes recherches sans écriture) : %.1f ms\n", lecturesMs);
        std::printf("  plans :\n");
        planPB(*db, QStringLiteral("UPDATE entre_sorties SET barcode = ? WHERE idm = ? AND barcode = ?"),
               {nouveau, QStringLiteral("M1"), ancien});
        planPB(*db, QStringLiteral("UPDATE ventes SET barcode = ? WHERE idm = ? AND barcode = ?"),
               {nouveau, QStringLiteral("M1"), ancien});
        planPB(*db,
               QStringLiteral("UPDATE produits SET barcode = ? WHERE idm = ? AND barcode = ? AND id != ?"),
               {nouveau, QStringLiteral("M1"), ancien, -1});
        if (cascadeMs > kObjectifCascadeMs) code = 1;
      },
      QStringLiteral("bench_produits"));
}
