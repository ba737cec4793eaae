// Home figures on a large shop: 100,000 products in two branches, 1,000,000 sale lines over three
// years (5,000 of them today), 200,000 stock movements and 100,000 payment lines. Times the local
// figures and the start-up steps that run at every return home (on the migrated database, after a
// first opening), beside the bare sales query. Exits non-zero when the figures take 300 ms or more
// or the start-up steps 50 ms or more (medians).
#include <sqlite3.h>

#include "outils_bench.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "accueil/dashboard_demarrage.h"
#include "accueil/dashboard_stats_service.h"
#include "core/chemins.h"
#include "core/comptes_paiement.h"
#include "core/connexion_sqlite.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"

namespace {
constexpr int kProduitsAccueil = 100000;
constexpr int kVentesAccueil = 1000000;
constexpr int kVentesDuJour = 5000;
constexpr int kMouvementsAccueil = 200000;
constexpr int kPaiementsAccueil = 100000;
// Each timed series runs this many times. ventesNues and the two series of figures keep all 15
// times, while the start-up steps keep 14 because main drops pass 0.
constexpr int kPasses = 15;
constexpr double kObjectifChiffresMs = 300;
constexpr double kObjectifDemarrageMs = 50;

// Gives a day strictly before today, from 1 to 1,095 days back: a draw of 0 gives yesterday, a
// draw of 1,094 gives the oldest day. Since today is never drawn, the rows dated today are exactly
// those the fill loops date so themselves.
QByteArray jourAccueil(std::mt19937& alea, const QDate& aujourdhui) {
  return aujourdhui.addDays(-1 - int(alea() % 1095)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
}

// Fills the five tables the home reads, so the schema must already be in place. Each table gets
// one prepared statement, reused row after row; all rows are written before the COMMIT at the end.
void remplirAccueil(const QString& chemin, const QByteArray& aujourdhui) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // With a fixed seed, the codes, quantities and day offsets come out the same on every run. The
  // draws are consumed in order, so one more draw in an early loop changes all the rows after it.
  std::mt19937 alea(7);
  const QDate jour = QDate::fromString(QString::fromUtf8(aujourdhui), QStringLiteral("yyyy-MM-dd"));
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, devise, idm, id_suc, status) "
                     "VALUES ('P', ?, 1, 2, ?, ?, 'M1', ?, 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsAccueil; ++i) {
    // Integer division gives two neighbouring products the same code: rows 0 and 1 are both B0,
    // one in S1 and the other in S2. The 100,000 products therefore share 50,000 codes, B0 to
    // B49999, each present in both branches.
    const QByteArray code = "B" + QByteArray::number(i / 2);
    sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, double(alea() % 100));
    // Rows whose index divides by 3 are in USD, the other two thirds in FC. The sales and payments
    // below use the same split.
    sqlite3_bind_text(st, 3, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pa, pv, tot_pa, tot_pv, devise, date_operation, "
      "idm, id_suc, status) VALUES ('P', ?, 1, 1, 2, 1, 2, ?, ?, 'M1', ?, '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kVentesAccueil; ++i) {
    // The draw stops at half the product count because only 50,000 codes exist, so every sale line
    // names a code found in produits.
    const QByteArray code = "B" + QByteArray::number(alea() % (kProduitsAccueil / 2));
    // The first 5,000 lines carry today's date and the others an earlier one. As the branch
    // alternates with the index, each branch has 2,500 sales today.
    const QByteArray date = i < kVentesDuJour ? aujourdhui : jourAccueil(alea, jour);
    sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, barcode, operation, qte, pa, date_operation, idm, id_suc, "
      "status) VALUES ('P', ?, ?, 3, 1, ?, 'M1', ?, '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvementsAccueil; ++i) {
    const QByteArray code = "B" + QByteArray::number(alea() % (kProduitsAccueil / 2));
    // The first 1,000 movements are today's: 250 Sortie, where the index divides by 4, and 750
    // Entree. An index that divides by 4 is also even, so every Sortie belongs to S1; that branch
    // has 250 of each kind today.
    const QByteArray date = i < 1000 ? aujourdhui : jourAccueil(alea, jour);
    sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 4 ? "Entree" : "Sortie", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  sqlite3_prepare_v2(
      db,
      "INSERT INTO journaliers (montant, devise, mode_paiement, iduser, user, date_operation, idm, "
      "id_suc, status) VALUES (5, ?, 'Cash', 'a@b.cd', 'Awa', ?, 'M1', ?, '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kPaiementsAccueil; ++i) {
    // The first 500 payment lines are today's, 250 for each branch.
    const QByteArray date = i < 500 ? aujourdhui : jourAccueil(alea, jour);
    sqlite3_bind_text(st, 1, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // One row for firm M1, so that categories is not empty when the passes in main run.
  exec(db, "INSERT INTO categories (categorie, idm, status) VALUES ('Divers', 'M1', '0')");
  // The order matters: a checkpoint cannot run inside an open transaction, so COMMIT comes first.
  // ANALYZE then gives the query planner figures on the filled tables, and the checkpoint moves
  // the write-ahead log into the database file and empties it, so the timed reads do not have to
  // look through a long log.
  exec(db, "COMMIT; ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The one query over the million sale lines, bare: the floor of the figures.
double ventesNues(const QString& chemin, const QByteArray& aujourdhui) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  // Prepared once, outside the clock: each pass times only the binding, the reading of the rows
  // and the reset.
  sqlite3_prepare_v2(
      db,
      "SELECT devise, SUM(pv * qte - remise + tva) FROM ventes WHERE status = 0 AND idm = 'M1' "
      "AND date_operation = ? GROUP BY devise",
      -1, &st, nullptr);
  std::vector<double> t;
  // Adds up the sums of all passes and both currencies. It is no business figure; printing it
  // shows that the query did return rows.
  double controle = 0;
  for (int i = 0; i < kPasses; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // SQLITE_STATIC makes SQLite keep the pointer without copying the text, which holds because
    // aujourdhui outlives the statement.
    sqlite3_bind_text(st, 1, aujourdhui.constData(), -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 1);
    sqlite3_reset(st);
    t.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::printf("(contrôle %.0f)\n", controle);
  return medianeBench(t);
}
}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures seen as they come, even if stopped
  QCoreApplication app(argc, argv);
  // Declared before base, so it is destroyed after it: the connection is closed by the time the
  // temporary folder is deleted.
  QTemporaryDir dossier;
  // Set before the preferences are opened and the database path is asked for, both of which come
  // after this line.
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  // Debug and information messages are dropped, and warnings and errors go to stderr, apart from
  // the figures on stdout.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type != QtDebugMsg && type != QtInfoMsg) std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
  });

  const QString chemin = chemins::cheminBase();
  // SQLite creates a missing database file but not a missing folder.
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  ConnexionSqlite base;
  base.ouvrir(chemin);
  // Must come before the fill, whose INSERT statements need the tables to exist.
  MigrationService().migrate(base);
  const QByteArray aujourdhui = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
  std::printf("Schéma prêt ; remplissage…\n");
  const auto t0 = std::chrono::steady_clock::now();
  remplirAccueil(chemin, aujourdhui);
  std::printf("Base remplie en %.1f s\n", msDepuisBench(t0) / 1000);

  std::vector<double> chiffres, chiffresBranche, demarrage;
  // Each pass times three things in turn, restarting the same clock: the figures for all branches,
  // those for S1 alone, then the start-up steps.
  for (int i = 0; i < kPasses; ++i) {
    auto t = std::chrono::steady_clock::now();
    DashboardStats s = DashboardStatsService::calculerLocal(
        base, QStringLiteral("M1"), {}, QStringLiteral("BOUTIQUE"), QStringLiteral("oui"),
        QStringLiteral("oui"), QStringLiteral("FC"), QString::fromUtf8(aujourdhui));
    chiffres.push_back(msDepuisBench(t));
    // Printed once, after the time has been taken, so the console output counts in no measure. The
    // replace calls change s itself, which is not used again.
    if (i == 0)
      std::printf("ventes du jour : %s | entrées : %s\n", qPrintable(s.total_ventes.replace('\n', ' ')),
                  qPrintable(s.total_entrees.replace('\n', ' ')));
    t = std::chrono::steady_clock::now();
    DashboardStatsService::calculerLocal(
        base, QStringLiteral("M1"), QStringLiteral("S1"), QStringLiteral("BOUTIQUE"), QStringLiteral("oui"),
        QStringLiteral("oui"), QStringLiteral("FC"), QString::fromUtf8(aujourdhui));
    chiffresBranche.push_back(msDepuisBench(t));
    // The first opening added the columns and rows; the passes time the return home.
    t = std::chrono::steady_clock::now();
    comptesPaiement::semerDefauts(base, QStringLiteral("M1"));
    dashboardDemarrage::insertDefaultUnites(base, QStringLiteral("M1"));
    dashboardDemarrage::categoriesVides(base);
    // Pass 0 runs the steps without keeping its time, which leaves 14 values for the median.
    if (i > 0) demarrage.push_back(msDepuisBench(t));
  }
  const double floor = ventesNues(chemin, aujourdhui);
  const double mc = medianeBench(chiffres), mb = medianeBench(chiffresBranche), md = medianeBench(demarrage);
  std::printf("chiffres du jour, toutes succursales : médiane %.1f ms sur %d passes (objectif < %.0f)\n", mc,
              kPasses, kObjectifChiffresMs);
  std::printf("chiffres du jour, une succursale     : médiane %.1f ms\n", mb);
  std::printf("  requête nue des ventes du jour     : médiane %.2f ms\n", floor);
  std::printf("étapes de démarrage au retour        : médiane %.2f ms (objectif < %.0f)\n", md,
              kObjectifDemarrageMs);
  // Any one of the three medians is enough to fail, and a value equal to its limit fails too. The
  // bare query's time is printed for comparison and decides nothing.
  if (mc >= kObjectifChiffresMs || mb >= kObjectifChiffresMs || md >= kObjectifDemarrageMs) {
    std::printf("ÉCHEC : objectif manqué\n");
    return 1;
  }
  return 0;
}
