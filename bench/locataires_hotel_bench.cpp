// A large letting business: 500 monthly tenants, each with 24 months of rent rows and 3 deposit
// movements. Times the tenants list's load (every tenant's balance and unpaid months, read one
// tenant after the other in the floor, for the whole list at once by the service) and one tenant's
// file, each beside the bare SQL read of the same rows. Exits non-zero when the list takes 1 s or more
// or 1.5 times its floor, or the file reloaded and drawn 10 ms or more (medians).
#include <sqlite3.h>

#include "hotel_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_locataires_screen.h"

namespace {
constexpr int kLocatairesLB = 500;
constexpr int kMoisLB = 24;
constexpr int kPassesListeLB = 7;
constexpr int kPassesFicheLB = 21;
constexpr double kObjectifListeLB = 1000;
constexpr double kObjectifFicheLB = 10;
constexpr double kRapportListeLB = 1.5;  // the list beside its floor read tenant by tenant

void remplirLB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* loc = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_locataires (id, iu, nom, loyer_mensuel, devise, date_debut_bail, idm, id_suc) "
      "VALUES (?, ?, ?, 100, 'USD', '2023-04-01', 'M1', 'S1')",
      -1, &loc, nullptr);
  sqlite3_stmt* loy = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_loyers (iu, id_locataire, periode, montant_du, montant_paye, devise, statut, "
      "paiements_json, idm, id_suc) VALUES (?, ?, ?, 100, ?, 'USD', ?, "
      "'[{\"montant\":100.0,\"deduit_garantie\":0.0,\"devise\":\"USD\",\"mode\":\"Cash\",\"note\":\"\","
      "\"date\":\"2025-01-05T10:00:00.000000\"}]', 'M1', 'S1')",
      -1, &loy, nullptr);
  sqlite3_stmt* gar = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_garanties (iu, id_locataire, type, montant, devise, motif, idm, id_suc) "
      "VALUES (?, ?, ?, ?, 'USD', 'Mouvement', 'M1', 'S1')",
      -1, &gar, nullptr);
  for (int i = 1; i <= kLocatairesLB; ++i) {
    const std::string iu = "HLC" + std::to_string(100000 + i), nom = "Locataire " + std::to_string(i);
    sqlite3_bind_int(loc, 1, i);
    sqlite3_bind_text(loc, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(loc, 3, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(loc);
    sqlite3_reset(loc);
    // 24 months from April 2023 to March 2025; every fifth unpaid.
    for (int m = 0; m < kMoisLB; ++m) {
      char periode[8];
      std::snprintf(periode, sizeof periode, "%04d-%02d", 2023 + (3 + m) / 12, 1 + (3 + m) % 12);
      hotel_commun_bench::loyer(loy, "HLY" + std::to_string(i * 100 + m), i, periode, m % 5 != 0);
    }
    hotel_commun_bench::garanties(gar, i);
  }
  sqlite3_finalize(loc);
  sqlite3_finalize(loy);
  sqlite3_finalize(gar);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The floor: the same rows read by bare SQLite on a connection kept open, each value touched once.
double lireNuLB(sqlite3* db, const std::string& sql, std::size_t& octets) {
  const auto t0 = std::chrono::steady_clock::now();
  octets += octetsLusBench(db, sql.c_str());
  return msDepuisBench(t0);
}

// The tenant's rows of every branch, found through the indexes as the service finds them.
std::string parBrancheLB(const std::string& table, const std::string& n, const std::string& suite) {
  return "WITH RECURSIVE sucs(s) AS (SELECT MIN(id_suc) FROM " + table +
         " WHERE idm = 'M1' UNION ALL SELECT "
         "(SELECT MIN(id_suc) FROM " +
         table + " WHERE idm = 'M1' AND id_suc > s) FROM sucs WHERE s IS NOT NULL) " + suite +
         " WHERE idm = 'M1' AND id_suc IN (SELECT s FROM sucs WHERE s IS NOT NULL) AND status = '0' AND "
         "id_locataire = " +
         n;
}

double plancherFicheLB(sqlite3* db, int id, std::size_t& octets) {
  const std::string n = std::to_string(id);
  return lireNuLB(
             db,
             parBrancheLB(
                 "hotel_garanties", n,
                 "SELECT SUM(CASE WHEN type = 'depot' THEN montant ELSE -montant END) FROM hotel_garanties"),
             octets) +
         lireNuLB(db,
                  parBrancheLB("hotel_garanties", n, "SELECT * FROM hotel_garanties") + " ORDER BY id DESC",
                  octets) +
         lireNuLB(db,
                  parBrancheLB("hotel_loyers", n, "SELECT * FROM hotel_loyers") + " ORDER BY periode DESC",
                  octets);
}

// The list's figures as the service now reads them for the whole list: the tenants, their first local
// rows, the balances grouped by tenant and every live month.
double plancherGroupeLB(sqlite3* db, std::size_t& octets) {
  const std::string sucs =
      "WITH RECURSIVE sucs(s) AS (SELECT MIN(id_suc) FROM %T WHERE idm = 'M1' UNION ALL SELECT (SELECT "
      "MIN(id_suc) FROM %T WHERE idm = 'M1' AND id_suc > s) FROM sucs WHERE s IS NOT NULL) ";
  const auto branches = [&](const std::string& table) {
    std::string r = sucs;
    for (std::size_t i; (i = r.find("%T")) != std::string::npos;) r.replace(i, 2, table);
    return r;
  };
  return lireNuLB(
             db,
             "SELECT * FROM hotel_locataires WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' ORDER BY "
             "nom COLLATE NOCASE",
             octets) +
         lireNuLB(db, "SELECT iu, MIN(id) AS id FROM hotel_locataires WHERE idm = 'M1' GROUP BY iu", octets) +
         lireNuLB(db,
                  branches("hotel_garanties") +
                      "SELECT g.id_locataire, SUM(CASE WHEN g.type = 'depot' THEN g.montant ELSE -g.montant "
                      "END) FROM hotel_garanties g JOIN hotel_locataires l ON l.id = g.id_locataire WHERE "
                      "g.idm = 'M1' AND g.id_suc IN (SELECT s FROM sucs WHERE s IS NOT NULL) AND g.status = "
                      "'0' AND UPPER(TRIM(g.devise)) = UPPER(TRIM(l.devise)) GROUP BY g.id_locataire",
                  octets) +
         lireNuLB(db,
                  branches("hotel_loyers") +
                      "SELECT * FROM hotel_loyers WHERE idm = 'M1' AND id_suc IN (SELECT s FROM sucs WHERE s "
                      "IS NOT NULL) AND status = '0' ORDER BY id_locataire, periode DESC",
                  octets);
}

QCoro::Task<> mesurerLB(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  std::size_t octets = 0;
  std::vector<double> liste, plancherListe, plancherGroupe, fiche, plancherFiche;
  HotelLocatairesScreen ecran;
  ecran.resize(1100, 800);
  ecran.show();
  co_await ecran._load();
  int impayes = 0;
  for (int i = 0; i < kPassesListeLB; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await ecran._load();
    liste.push_back(msDepuisBench(t0));
    impayes = 0;
    for (int n : ecran.impayes()) impayes += n;
    double p = lireNuLB(nu,
                        "SELECT * FROM hotel_locataires WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' "
                        "ORDER BY nom COLLATE NOCASE",
                        octets);
    for (int id = 1; id <= kLocatairesLB; ++id) p += plancherFicheLB(nu, id, octets);
    plancherListe.push_back(p);
    plancherGroupe.push_back(plancherGroupeLB(nu, octets));
  }
  const Row locataire = ecran.locataires().value(ecran.locataires().size() / 2);
  HotelLocataireDetailScreen detail(locataire);
  detail.resize(900, 800);
  detail.show();
  co_await detail._load();
  for (int i = 0; i < kPassesFicheLB; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await detail._load();
    // What the reload left for the loop (cards shown, laid out) and the drawing count too.
    QCoreApplication::processEvents();
    detail.repaint();
    fiche.push_back(msDepuisBench(t0));
    plancherFiche.push_back(plancherFicheLB(nu, kLocatairesLB / 2, octets));
  }
  sqlite3_close(nu);
  // Never true: keeps the reads from being dropped by the optimiser.
  if (octets == std::size_t(-1)) std::fputs("", stderr);
  const double ml = medianeBench(liste), mf = medianeBench(fiche);
  const double pl = medianeBench(plancherListe);
  std::printf(
      "liste des locataires (%lld locataires, %d mois chacun, %d mois impayés en tout) : médiane %.1f ms "
      "(plancher SQL nu locataire par locataire %.1f ms, rapport %.2f, objectif < %.1f ; les mêmes "
      "lectures groupées pour la liste %.1f ms)\n",
      static_cast<long long>(ecran.locataires().size()), kMoisLB, impayes, ml, pl, ml / pl, kRapportListeLB,
      medianeBench(plancherGroupe));
  std::printf(
      "fiche d'un locataire rechargée et dessinée (%lld loyers, %lld mouvements) : médiane %.2f ms "
      "(plancher SQL nu %.2f ms), objectif < %.0f ms\n",
      static_cast<long long>(detail.loyers().size()), static_cast<long long>(detail.garanties().size()), mf,
      medianeBench(plancherFiche), kObjectifFicheLB);
  code = 0;
  horsObjectifBench(ml >= kObjectifListeLB || ecran.locataires().size() != kLocatairesLB, "liste",
                    kObjectifListeLB, code);
  horsObjectifBench(ml >= kRapportListeLB * pl, "liste (rapport à son plancher)", code);
  horsObjectifBench(mf >= kObjectifFicheLB || detail.loyers().size() != kMoisLB, "fiche", kObjectifFicheLB,
                    code);
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}},
      {.remplir = remplirLB}, mesurerLB, QStringLiteral("bench_locataires_hotel"),
      [] { horloge::fixer(QDateTime(QDate(2025, 3, 20), QTime(10, 0))); });
}
