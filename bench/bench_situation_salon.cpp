// The salon's dues and revenue on a large branch: 30 hairdressers, 200,000 sale lines in branch S1,
// 20,000 of them in the period. Times the dues load (two queries per hairdresser) and the revenue
// load beside the bare read of the period's lines in sqlite3, and names the index the per-hairdresser
// sales query uses. Exits non-zero when the dues take 400 ms or more or the revenue 300 ms or more
// (medians).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "secteurs/salon/situation_salon.h"

namespace {
// The first kPeriodeBSS of the kLignesBSS sale lines are dated inside the measured period. The
// last check in mesurerBSS compares the bare count with kPeriodeBSS exactly, so the dates written
// by remplirBSS and the period's bounds have to change together.
constexpr int kLignesBSS = 200000;
constexpr int kPeriodeBSS = 20000;
constexpr int kCoiffeursBSS = 30;
// With an odd count the median is one real pass, the fourth smallest of seven, so a slow first
// pass on a cold cache does not decide the result.
constexpr int kPassesBSS = 7;
constexpr double kObjectifDuesMs = 400;
constexpr double kObjectifRevenusMs = 300;

void remplirBSS(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // The iu 'H0' to 'H29' given here is what the sale lines carry in tableid and the payments in
  // id_coiffeur.
  for (int c = 0; c < kCoiffeursBSS; ++c) {
    const std::string sql = "INSERT INTO coiffeurs (nom, iu, idm, id_suc, status) VALUES ('Coiffeur " +
                            std::to_string(c) + "', 'H" + std::to_string(c) + "', 'M1', 'S1', '0')";
    exec(db, sql.c_str());
  }
  for (int s = 0; s < 10; ++s) {
    const std::string sql =
        "INSERT INTO services_salon (nom_service, iu, pourcentage_coiffeur, pourcentage_proprietaire, idm, "
        "id_suc, status) VALUES ('Service " +
        std::to_string(s) + "', 'SV" + std::to_string(s) +
        "', 40, 60, "
        "'M1', 'S1', '0')";
    exec(db, sql.c_str());
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, tableid, tot_pv, remise, devise, date_operation, "
      "idm, id_suc, status, qte, pv) VALUES ('Service', ?, ?, ?, ?, ?, ?, 'M1', 'S1', '0', 1, 10)",
      -1, &st, nullptr);
  const char* devises[] = {"USD", "FC", "EURO"};
  for (int i = 0; i < kLignesBSS; ++i) {
    const std::string produit = i % 11 == 10 ? "P" + std::to_string(i % 50) : "SV" + std::to_string(i % 10);
    const std::string coiffeur = "H" + std::to_string(i % kCoiffeursBSS);
    char date[16];
    // Period lines run from 1 to 19 December 2026. The others take months 1 to 11 of 2024 to 2026,
    // so none can land in December and add to the period's count.
    if (i < kPeriodeBSS)
      std::snprintf(date, sizeof date, "2026-12-%02d", 1 + i % 19);
    else
      std::snprintf(date, sizeof date, "%d-%02d-%02d", 2024 + i % 3, 1 + i % 11, 1 + i % 28);
    // SQLITE_TRANSIENT makes SQLite copy the text, as the binding outlives the strings of this
    // pass; the currency literals last for the whole run and need no copy.
    sqlite3_bind_text(st, 1, produit.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, coiffeur.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 10 + i % 90);
    sqlite3_bind_double(st, 4, i % 4);
    sqlite3_bind_text(st, 5, devises[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, date, -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Twenty payments of 15 USD per hairdresser, 300 USD in all, dated within the period. The zero
  // is added for days below 10: i % 19 = 8 gives '09', 9 gives '10'. Each payment has an expense
  // with the same iu.
  for (int i = 0; i < 600; ++i) {
    const std::string sql =
        "INSERT INTO paiementcoiffeurs (id_coiffeur, montant, date_paiement, devise, idm, "
        "id_suc, iu, status) VALUES ('H" +
        std::to_string(i % kCoiffeursBSS) + "', 15, '2026-12-" + (i % 19 < 9 ? "0" : "") +
        std::to_string(1 + i % 19) + "', 'USD', 'M1', 'S1', 'P" + std::to_string(i) + "', '0')";
    exec(db, sql.c_str());
    const std::string dep =
        "INSERT INTO depenses (motif, montant, date_operation, devise, idm, id_suc, iu, status) "
        "VALUES ('Paiement', 15, '2026-12-10', 'USD', 'M1', 'S1', 'P" +
        std::to_string(i) + "', '0')";
    exec(db, dep.c_str());
  }
  // No BEGIN is issued here, so this COMMIT relies on a transaction left open by
  // ouvrirPourRemplir. The checkpoint has to follow it, since SQLite refuses one inside a write
  // transaction; it empties the log into the database file before the measures.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

QCoro::Task<> mesurerBSS(int& code) {
  // Awaited before the first clock starts, so that its cost stays out of the timings.
  co_await DatabaseService::instance().database();
  const situationSalon::Periode p{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-19")};
  std::vector<double> dues, revenus, nu;
  // Both keep the result of the last pass, which the checks at the end read.
  situationSalon::Dues d;
  situationSalon::Revenus r;
  for (int i = 0; i < kPassesBSS; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    d = situationSalon::dues(QStringLiteral("M1"), QStringLiteral("S1"), p);
    dues.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    r = situationSalon::revenus(QStringLiteral("M1"), QStringLiteral("S1"), p);
    revenus.push_back(msDepuisBench(t0));
  }
  sqlite3* brut = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  int lignes = 0;
  for (int i = 0; i < kPassesBSS; ++i) {
    sqlite3_stmt* st = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_prepare_v2(
        brut,
        "SELECT id_produit, tot_pv, remise, devise FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' "
        "AND status = '0' AND date_operation BETWEEN '2026-12-01' AND '2026-12-19'",
        -1, &st, nullptr);
    // Reset on each pass so that it ends as the count of one read, 20,000, and not the sum of
    // seven.
    lignes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++lignes;
    sqlite3_finalize(st);
    nu.push_back(msDepuisBench(t0));
  }
  std::string plan;
  sqlite3_stmt* ex = nullptr;
  // Column 3 of EXPLAIN QUERY PLAN holds the readable detail, with the index name. This query text
  // is a copy kept here: if the salon's sales query changes, it must follow or the plan printed is
  // that of another query.
  sqlite3_prepare_v2(
      brut,
      "EXPLAIN QUERY PLAN SELECT id_produit, tot_pv, remise, devise FROM ventes WHERE idm = 'M1' "
      "AND id_suc = 'S1' AND status = '0' AND tableid = 'H1' AND date_operation BETWEEN "
      "'2026-12-01' AND '2026-12-19'",
      -1, &ex, nullptr);
  while (sqlite3_step(ex) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(ex, 3));
  sqlite3_finalize(ex);
  sqlite3_close(brut);

  const double md = medianeBench(dues), mr = medianeBench(revenus);
  std::printf(
      "dus de %d coiffeurs (%d lignes dans la période) : médiane %.1f ms sur %d passes (objectif %.0f ms)\n",
      int(d.coiffeurs.size()), kPeriodeBSS, md, kPassesBSS, kObjectifDuesMs);
  std::printf("  requête des ventes d'un coiffeur : %s\n", plan.c_str());
  std::printf("revenus de la période : médiane %.1f ms (objectif %.0f ms)\n", mr, kObjectifRevenusMs);
  std::printf("  même lecture nue des %d lignes de la période dans sqlite3 : médiane %.1f ms\n", lignes,
              medianeBench(nu));
  // Set before the checks, which receive code, so that a failure they record is not wiped. The
  // size and emptiness conditions stop a load that returns too little from passing because it was
  // fast.
  code = 0;
  horsObjectifBench(d.coiffeurs.size() != kCoiffeursBSS || md >= kObjectifDuesMs, "dus", code);
  horsObjectifBench(lignes != kPeriodeBSS || r.recettes.vide() || mr >= kObjectifRevenusMs, "revenus", code);
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune, {{"idm", "M1"}, {"idsuc", "S1"}},
                                       {.remplir = remplirBSS, .sansIndex = true}, mesurerBSS,
                                       QStringLiteral("bench_situation_salon"));
}
