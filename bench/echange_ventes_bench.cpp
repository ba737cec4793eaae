// The hand exchange of sales and the whole-firm wipe on a large device. Prints a 50,000-line sales
// answer written with the stock of its barcodes rebuilt, beside its floor (the same rows inserted by
// bare sqlite3 in one transaction), and the erasure of 1,000,000 rows of the firm over the 33
// tables, beside bare sqlite3's row deletes of the same rows on a copy of the file, then the same
// erasure on a device that also holds another firm, each off the interface's thread with the
// interface's longest pause; exits non-zero when a goal is missed: the answer under 20 s, the wipe of
// a one-firm device within 1.2 times its floor, no pause of the interface past 100 ms.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#if defined(__unix__)
#include <unistd.h>
#endif

#include "core/database_service.h"
#include "core/executor.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "profil/purge_donnees.h"
#include "sync/sales_import_export_service.h"

namespace {
int kLignesReponse = 50000;  // the first argument divides every volume (profiling)
int kProduitsBranche = 5000;
int kLignesPurge = 1000000;
constexpr double kReponseMaxS = 20;
// A million rows under some thirty indexes take as long as SQLite's own DELETE: the wipe runs off the
// interface's thread in batches, and is held to that floor.
constexpr double kPurgeMaxPlancher = 1.2;
constexpr double kPurgePauseMaxMs = 100;

QString codeEchange(int i) { return QStringLiteral("EV%1").arg(700000000 + i); }

QJsonArray reponseVentes() {
  QJsonArray a;
  for (int i = 0; i < kLignesReponse; ++i)
    a.append(QJsonObject{{"id", i + 1},
                         {"iu", QStringLiteral("R%1").arg(i)},
                         {"barcode", codeEchange(i % kProduitsBranche)},
                         {"id_produit", i % kProduitsBranche + 1},
                         {"produit", "Article"},
                         {"qte", 1 + i % 3},
                         {"pa", 100},
                         {"pv", 150},
                         {"status", i % 7 == 0 ? "5" : "0"},
                         {"nature", "Produit"},
                         {"idm", "M1"},
                         {"id_suc", "S1"},
                         {"facture", QStringLiteral("F%1").arg(i / 3)},
                         {"devise", "FC"},
                         {"date_operation", "2024-03-12 10:00:00"}});
  return a;
}

void remplirProduits(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (barcode, produit, qte, pa, pv, nature, idm, id_suc) "
                     "VALUES (?, 'Article', 100, 100, 150, 'Produit', 'M1', 'S1')",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsBranche; ++i) {
    const QByteArray bc = codeEchange(i).toUtf8();
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// 1,000,000 rows of the firm (and `autres` of another in each table) in the tables the wipe empties.
void remplirPurge(const QString& chemin, int autres) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  const struct {
    const char* sql;
    double part;
  } tables[] = {
      {"INSERT INTO ventes (idm, id_suc, barcode, qte, etat, iu) VALUES (?1, 'S1', 'B', 1, 'ok', ?2)", 0.4},
      {"INSERT INTO entre_sorties (idm, id_suc, barcode, qte, operation, etat, iu) VALUES (?1, 'S1', 'B', 1, "
       "'Entrée', 'ok', ?2)",
       0.3},
      {"INSERT INTO journaliers (idm, id_suc, montant, etat, iu) VALUES (?1, 'S1', 5, 'ok', ?2)", 0.1},
      {"INSERT INTO clients (idm, id_suc, client, iu) VALUES (?1, 'S1', 'Client', ?2)", 0.1},
      {"INSERT INTO produits (idm, id_suc, barcode, produit, qte) VALUES (?1, 'S1', ?2, 'Article', 1)", 0.1},
  };
  for (const auto& t : tables) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, t.sql, -1, &st, nullptr);
    const int n = int(kLignesPurge * t.part);
    for (int i = 0; i < n + autres; ++i) {
      sqlite3_bind_text(st, 1, i < n ? "M1" : "M2", -1, SQLITE_STATIC);
      const QByteArray iu = QByteArray("P") + QByteArray::number(i);
      sqlite3_bind_text(st, 2, iu.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  exec(db, "COMMIT");
  sqlite3_close(db);
}

double plancherReponseMs(const QString& chemin, const QJsonArray& lignes) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes_plancher (iu, barcode, qte, pa, pv, status, idm, id_suc, date_operation) "
      "VALUES (?, ?, ?, ?, ?, ?, 'M1', 'S1', ?)",
      -1, &st, nullptr);
  for (const QJsonValue& v : lignes) {
    const QJsonObject o = v.toObject();
    const QByteArray iu = o.value("iu").toString().toUtf8(), bc = o.value("barcode").toString().toUtf8(),
                     s = o.value("status").toString().toUtf8(),
                     d = o.value("date_operation").toString().toUtf8();
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, o.value("qte").toDouble());
    sqlite3_bind_double(st, 4, o.value("pa").toDouble());
    sqlite3_bind_double(st, 5, o.value("pv").toDouble());
    sqlite3_bind_text(st, 6, s.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, d.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

double plancherPurgeMs(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  for (const QString& t : PurgeDonnees::tablesToutes()) {
    const QByteArray sql =
        (QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE idm = 'M1'")).toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
  }
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

// The fill and the copy write some 800 MB without syncing: left to the kernel, they would reach the
// disk during the first measure, whose first checkpoint waits for the whole file to be written.
void disqueAJour() {
#if defined(__unix__)
  ::sync();
#endif
}

struct PurgeMesuree {
  double secondes = 0;
  double pauseMs = 0;  // the interface's longest pause meanwhile
};

// The whole-firm wipe as the wipe screen runs it.
QCoro::Task<PurgeMesuree> purgeHorsFil() {
  GuetteurPauseBench veille(5);
  const auto t0 = std::chrono::steady_clock::now();
  co_await PurgeDonnees::effetLocalHorsFil(ActionPurge::Tout, QStringLiteral("M1"), QStringLiteral("S1"));
  PurgeMesuree m;
  m.secondes = msDepuisBench(t0) / 1000;
  veille.arreter();
  m.pauseMs = veille.maxMs();
  co_return m;
}

QCoro::Task<> mesurerEchange(int& code) {
  const QString chemin = baseMigreeBench();
  remplirProduits(chemin);
  {
    sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
    exec(db, "CREATE TABLE ventes_plancher AS SELECT * FROM ventes WHERE 0; COMMIT");
    sqlite3_close(db);
  }
  const QJsonArray lignes = reponseVentes();
  Executor* db = co_await DatabaseService::instance().database();
  auto t0 = std::chrono::steady_clock::now();
  const QSet<QString> connues = SalesImportExportService::ventesConnues(*db, lignes);
  const int ecrites = DatabaseService::instance().transaction(
      [&](Executor& tx) { return SalesImportExportService::ecrireVentes(tx, lignes, connues); });
  const double reponseS = msDepuisBench(t0) / 1000;
  const double plancherS = plancherReponseMs(chemin, lignes) / 1000;
  std::printf(
      "Réponse de %d lignes écrite, stock recalé : %.2f s (objectif < %.0f s ; plancher sqlite3 nu %.2f s)\n",
      ecrites, reponseS, kReponseMaxS, plancherS);

  // A device of one firm, then one that also holds another firm's rows (row by row).
  DatabaseService::instance().close();
  remplirPurge(chemin, 0);
  const QString copie = chemin + QStringLiteral(".plancher");
  QFile::remove(copie);
  QFile::copy(chemin, copie);
  disqueAJour();
  db = co_await DatabaseService::instance().database();
  const PurgeMesuree purge = co_await purgeHorsFil();
  const double purgeS = purge.secondes, pauseMs = purge.pauseMs;
  const double plancherPurgeS = plancherPurgeMs(copie) / 1000;
  std::printf(
      "Purge de %d lignes de l'entreprise, hors du fil de l'interface : %.2f s (objectif < %.1f fois le "
      "plancher sqlite3 nu, DELETE ... WHERE idm, %.2f s), plus longue pause de l'interface %.0f ms "
      "(objectif < %.0f ms)\n",
      kLignesPurge, purgeS, kPurgeMaxPlancher, plancherPurgeS, pauseMs, kPurgePauseMaxMs);
  DatabaseService::instance().close();
  remplirPurge(chemin, 100);
  disqueAJour();
  db = co_await DatabaseService::instance().database();
  const PurgeMesuree mixte = co_await purgeHorsFil();
  const double mixteS = mixte.secondes, pauseMixteMs = mixte.pauseMs;
  std::printf(
      "Purge de %d lignes sur un appareil qui tient une autre entreprise : %.2f s, plus longue pause %.0f "
      "ms\n",
      kLignesPurge, mixteS, pauseMixteMs);
  const Rows reste =
      db->rawQuery(QStringLiteral("SELECT (SELECT COUNT(*) FROM ventes WHERE idm = 'M1') + "
                                  "(SELECT COUNT(*) FROM entre_sorties WHERE idm = 'M1') AS n, "
                                  "(SELECT COUNT(*) FROM ventes WHERE idm = 'M2') AS autre"));
  const bool juste = ecrites == kLignesReponse && reste.first().value("n").toInt() == 0 &&
                     reste.first().value("autre").toInt() == 100;
  code = juste && reponseS < kReponseMaxS && purgeS < kPurgeMaxPlancher * plancherPurgeS &&
                 pauseMs < kPurgePauseMaxMs && pauseMixteMs < kPurgePauseMaxMs
             ? 0
             : 1;
  std::printf("%s\n", code == 0 ? "Objectifs atteints" : "Objectif manqué");
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1) {
    const int d = std::max(1, QByteArray(argv[1]).toInt());
    kLignesReponse /= d;
    kProduitsBranche = std::max(1, kProduitsBranche / d);
    kLignesPurge /= d;
  }
  QTemporaryDir donnees;
  donneesBench(donnees, {{"idm", "M1"}, {"idsuc", "S1"}});
  silencerJournalBench();
  return executerMesureBench(app, mesurerEchange, QStringLiteral("bench_echange_ventes"));
}
