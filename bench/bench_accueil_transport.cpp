// The transport home and the passenger register on a large branch. Goals: the home's local figures
// with 1,000,000 sale lines and 100,000 expenses in the branch under 300 ms; a 31-day passenger list
// among 200,000 rows under 100 ms. Floors: the same statements stepped by bare sqlite3.
//   ./build-bench/bench/bench_accueil_transport
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/transport/accueil_transport_donnees.h"
#include "secteurs/transport/passagers_donnees.h"
#include "sql_nu_bench.h"

namespace {
// Compares the transport home's local figures and the passenger list with the same reads in bare
// sqlite3. remplirBAT writes sales, expenses and passengers over a repeating cycle of days and
// commits; mesurerBAT times both reads through the application, then opens its own connection for
// the floors and the query plans. The fill and the reads share M1, S1 and kAujourdhuiBAT. The
// medians of the application's runs decide the result, while floors and plans are there to explain
// a slow figure.
constexpr int kVentesBAT = 1000000;
constexpr int kDepensesBAT = 100000;
constexpr int kPassagersBAT = 200000;
constexpr int kJoursBAT = 1095;  // three years of activity
const QDate kAujourdhuiBAT(2026, 12, 18);

std::string jourBAT(int i) {
  // Rows i and i + 1095 share a day: 0 and 1095 both fall on kAujourdhuiBAT, and 1094 is the
  // oldest day.
  return kAujourdhuiBAT.addDays(-(i % kJoursBAT)).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

void remplirBAT(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  // USD stands twice, so half of the sale lines are in USD and a quarter each in FC and FCFA. The
  // expenses use just the first two entries.
  const char* devises[] = {"USD", "FC", "USD", "FCFA"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, tot_pv, remise, tva, devise, idm, id_suc, status, "
      "date_operation, iu, tableid) VALUES ('Billet', 1, 15, 15, 0, 0, ?, 'M1', ?, ?, ?, ?, '')",
      -1, &st, nullptr);
  // The latest day gets the multiples of 1095, 914 rows. All of them land in S1 with status 0, and
  // 457 are in USD at 15, so the day's USD sales come to 6855.
  for (int i = 0; i < kVentesBAT; ++i) {
    const std::string jour = jourBAT(i);
    std::string iu = "V";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, devises[i % 4], -1, SQLITE_STATIC);
    // One row in ten goes to S2, and one in fifty gets status 1 on the next line, so reads limited
    // to S1 and status 0 have rows to leave out.
    sqlite3_bind_text(st, 2, i % 10 == 9 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, i % 50 == 7 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  // st is about to receive the next statement. Overwriting it without finalizing would leak this
  // one, and sqlite3_close refuses to close a connection that still has statements.
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db,
                     "INSERT INTO depenses (motif, montant, devise, idm, id_suc, status, date_operation, iu) "
                     "VALUES ('Carburant', 40, ?, 'M1', 'S1', '0', ?, ?)",
                     -1, &st, nullptr);
  // The latest day holds 92 expenses of 40, half in USD and half in FC, so 1840 in each currency.
  for (int i = 0; i < kDepensesBAT; ++i) {
    const std::string jour = jourBAT(i);
    std::string iu = "D";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, devises[i % 2], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO passagers (nom, telephone, adresse, destination, idm, id_suc, iu, status, siege, "
      "montant, heure, mode_paiement, date_operation, etat) VALUES (?, '0990000000', 'Gombe', "
      "'Matadi', 'M1', 'S1', ?, '0', 'A1', 15, '08:00:00', 'Cash', ?, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kPassagersBAT; ++i) {
    std::string nom = "Passager ";
    nom += std::to_string(i);
    std::string iu = "P";
    iu += std::to_string(i);
    // Each of the latest 31 days has 183 passengers, so the list read returns 31 * 183 = 5673
    // rows.
    const std::string jour = jourBAT(i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Runs the home's six statements once, four counts and two sums by currency, and returns their
// total time, including the building of the SQL text.
double accueilNuBAT(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::string j = kAujourdhuiBAT.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  for (const char* t : {"passagers", "sieges_engins", "destination_libelle", "loc_items"}) {
    // A table name cannot be a bound parameter, so it is joined into the text; the names come from
    // the fixed list above.
    const std::string sql =
        std::string("SELECT COUNT(*) as total FROM ") + t + " WHERE status = '0' AND idm = ? AND id_suc = ?";
    lignesTexteBench(db, sql.c_str(), {"M1", "S1"});
  }
  lignesTexteBench(
      db,
      "SELECT devise, COALESCE(SUM(tot_pv - remise + tva), 0) as total FROM ventes WHERE status = '0' AND "
      "idm = ? AND id_suc = ? AND date_operation = ? AND devise IS NOT NULL GROUP BY devise ORDER BY devise",
      {"M1", "S1", j});
  lignesTexteBench(
      db,
      "SELECT devise, COALESCE(SUM(montant), 0) as total FROM depenses WHERE status = '0' AND idm = ? AND "
      "id_suc = ? AND date_operation = ? AND devise IS NOT NULL GROUP BY devise ORDER BY devise",
      {"M1", "S1", j});
  return msDepuisBench(t0);
}

// chemin is a copy because the coroutine still needs it after its first co_await, when the
// caller's string may be gone. code is a reference, so the caller's variable must outlive the
// task.
QCoro::Task<> mesurerBAT(int& code, QString chemin) {
  Executor* base = co_await DatabaseService::instance().init();
  const QDate debut = kAujourdhuiBAT.addDays(-30);
  std::vector<double> accueil, liste;
  accueilTransport::Chiffres chiffres;
  int lignes = 0;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    chiffres = accueilTransport::chiffresLocaux(*base, "M1", "S1", kAujourdhuiBAT);
    accueil.push_back(msDepuisBench(t0));
    // The clock restarts here so that the list's time does not include the home figures just read.
    t0 = std::chrono::steady_clock::now();
    const Rows r = co_await passagersDonnees::charger(false, debut, kAujourdhuiBAT);
    liste.push_back(msDepuisBench(t0));
    lignes = r.size();
  }
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // The service's page cache, and one warm-up pass, so both sides read the same warm pages.
  exec(db, "PRAGMA cache_size = -65536");
  accueilNuBAT(db);
  std::vector<double> accueilNu, listeNu;
  const std::string d = debut.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  const std::string f = kAujourdhuiBAT.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  // The same filter and order as the plan statement further down; a change here must be repeated
  // there, or the printed plan would describe another read.
  const char* sqlListe =
      "SELECT * FROM passagers WHERE status = '0' AND idm = ? AND id_suc = ? AND date_operation BETWEEN ? "
      "AND ? "
      "ORDER BY sys DESC";
  for (int i = 0; i < 5; ++i) {
    // The two bare reads alternate as the two application reads do above.
    accueilNu.push_back(accueilNuBAT(db));
    const auto t0 = std::chrono::steady_clock::now();
    lignesTexteBench(db, sqlListe, {"M1", "S1", d, f});
    listeNu.push_back(msDepuisBench(t0));
  }
  // The plan helper receives SQL text alone, so the values are written in. The dates must follow
  // kAujourdhuiBAT and debut. Holding the result as a QByteArray keeps constData valid until the
  // printf below.
  const QByteArray planVentes =
      planSqlBench(
          db,
          "SELECT devise, COALESCE(SUM(tot_pv - remise + tva), 0) FROM ventes WHERE status = '0' AND idm = "
          "'M1' "
          "AND id_suc = 'S1' AND date_operation = '2026-12-18' AND devise IS NOT NULL GROUP BY devise")
          .toUtf8();
  const QByteArray planListe = planSqlBench(db,
                                            "SELECT * FROM passagers WHERE status = '0' AND idm = 'M1' AND "
                                            "id_suc = 'S1' AND date_operation BETWEEN "
                                            "'2026-11-18' AND '2026-12-18' ORDER BY sys DESC")
                                   .toUtf8();
  sqlite3_close(db);

  // With five runs the median is the third fastest, so one slow first run, with pages still to be
  // read from disk, does not decide the result.
  const double a = medianeBench(accueil), l = medianeBench(liste);
  const bool okA = a < 300, okL = l < 100;
  std::printf("Accueil transport : %d lignes de vente, %d dépenses, %d passagers sur %d jours\n", kVentesBAT,
              kDepensesBAT, kPassagersBAT, kJoursBAT);
  lignePlancherBench(44, "chiffres locaux de l'accueil (médiane de 5)", a, medianeBench(accueilNu), 300, okA);
  std::printf("   devises du jour : %lld ; ventes USD %.2f ; plan des ventes : %s\n",
              static_cast<long long>(chiffres.devises.size()),
              accueilTransport::montant(chiffres.ventes, "USD"), planVentes.constData());
  lignePlancherBench(44, "liste des passagers sur 31 jours (médiane)", l, medianeBench(listeNu), 100, okL);
  std::printf("   %d passagers listés ; plan : %s\n", lignes, planListe.constData());
  // Both medians must be under their limits; the bare times play no part.
  code = okA && okL ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // idm and idsuc match the M1 and S1 that the fill writes and the bare statements bind.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                   {.remplir = remplirBAT, .sansIndex = true, .dureeDite = false}, mesurerBAT,
                                   QStringLiteral("bench_accueil_transport"));
}
