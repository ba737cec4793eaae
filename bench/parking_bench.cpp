// A busy car park: 200,000 tickets of which 300 are open, 150,000 cash-ins over 30 days and 1,000
// expenses. Times through the parking service the open tickets, a scanned code, the dashboard figures,
// a cash report of 10,000 lines (its two reads beside it) and an entry with its printed ticket, each
// beside the bare SQL read of the same rows. Exits non-zero when a median misses its goal: 50 ms,
// 10 ms, 100 ms, 5 s and 150 ms.
#include <sqlite3.h>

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
#include "secteurs/parking/parking_pdf.h"
#include "secteurs/parking/parking_service.h"
#include "secteurs/parking/rapport_caisse_parking.h"

namespace {
constexpr int kTicketsPB = 200000;
constexpr int kOuvertsPB = 300;
constexpr int kEncaissementsPB = 150000;
// 150,000 cash-ins over 30 days make 5,000 a day; the two-day report gets its 10,000 lines from
// that ratio. Changing either count moves the report's size and the check on nbLignes.
constexpr int kJoursPB = 30;
constexpr int kDepensesPB = 1000;
// An odd number of passes leaves one middle value for the median.
constexpr int kPassesPB = 11;

// Day d of March 2025 counted back from the 30th (day 0).
std::string jourPB(int d) {
  // Ten characters and the terminator fit in 16. With d from 0 to 29 the days run from 2025-03-30
  // back to 2025-03-01.
  char b[16];
  const QDate j = QDate(2025, 3, 30).addDays(-d);
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", j.year(), j.month(), j.day());
  return b;
}

// Splits i into i / 90 and a two-digit ending from 10 to 99, so two different i never share a
// code. For example 9973 gives 110 and 73, hence PK250300011083; the last ticket, 199999, gives
// PK250300222229.
std::string codePB(int i) {
  char b[24];
  std::snprintf(b, sizeof b, "PK2503%06d%02d", i / 90, 10 + i % 90);
  return b;
}

// Loads the three tables in the transaction that the final COMMIT closes. The first two INSERTs
// name no status, so the reads filtering on status = '0' count on that column's default.
void remplirPB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO parking_tickets (code_ticket, plaque, type_vehicule, tarif_id, heure_entree, "
      "heure_sortie, date_operation, montant_du, montant_paye, devise, etat, idm, id_suc, iu) "
      "VALUES (?, ?, 'Voiture', '1', ?, ?, ?, 1000, 1000, 'FC', ?, 'M1', ?, ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kTicketsPB; ++i) {
    // The open tickets are the last 300, from i = 199,700 on. They spread over the 30 days, ten a
    // day, and one in ten belongs to S2, which leaves 270 in S1.
    const bool ouvert = i >= kTicketsPB - kOuvertsPB;
    const std::string code = codePB(i), plaque = "KN" + std::to_string(i), jour = jourPB(i % kJoursPB);
    const std::string entree = jour + " 08:00:00", iu = "PKTK" + std::to_string(i);
    sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, plaque.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, entree.c_str(), -1, SQLITE_TRANSIENT);
    // The joined string is a temporary that lives until the end of this call; SQLITE_TRANSIENT
    // makes SQLite copy it before then.
    sqlite3_bind_text(st, 4, ouvert ? "" : (jour + " 10:00:00").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, ouvert ? "en_cours" : "paye", -1, SQLITE_STATIC);
    // Because 10 divides 30, the S2 tickets fall on days 0, 10 and 20. Changing the modulus here
    // or kJoursPB changes which branch has tickets on a given day.
    sqlite3_bind_text(st, 7, i % 10 == 0 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 8, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO parking_encaissements (type_operation, libelle, plaque, montant, devise, "
      "mode_paiement, date_operation, heure, idm, id_suc, iu) VALUES (?, 'Stationnement', ?, ?, ?, "
      "'Cash', ?, ?, 'M1', 'S1', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kEncaissementsPB; ++i) {
    const std::string plaque = "KN" + std::to_string(i), jour = jourPB(i % kJoursPB),
                      iu = "PKE" + std::to_string(i);
    char heure[16];
    // Hours run from 06 to 19, and the seconds move on every 60 rows: i = 3661 gives 13:01:01.
    std::snprintf(heure, sizeof heure, "%02d:%02d:%02d", 6 + i % 14, i % 60, (i / 60) % 60);
    sqlite3_bind_text(st, 1, i % 7 == 0 ? "penalite" : "ticket", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, plaque.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 500 + i % 1000);
    // Because 3 divides 30, a day's cash-ins share one currency: USD on day 0, FC on day 1. The
    // two-day report therefore meets both.
    sqlite3_bind_text(st, 4, i % 3 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, heure, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (motif, beneficiaire, montant, devise, date_operation, idm, id_suc, "
      "status, iu) VALUES ('Carburant', 'Station', 2500, 'FC', ?, 'M1', 'S1', '0', ?)",
      -1, &st, nullptr);
  // 1,000 expenses over 30 days give 34 on each of days 0 to 9 and 33 on the others, so the
  // two-day report adds 68 of them.
  for (int i = 0; i < kDepensesPB; ++i) {
    const std::string jour = jourPB(i % kJoursPB), iu = "DEP" + std::to_string(i);
    sqlite3_bind_text(st, 1, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint cannot run inside a transaction, so COMMIT comes first. It moves the
  // write-ahead log into the database file and empties it, so that the timed reads do not start
  // behind a large log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Each pass times a call through the service, then the bare SQL on a second connection to the same
// file. The order matters: any warming of the file cache by the service's read benefits the floor,
// not the measured figure.
QCoro::Task<> mesurerPB(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  ParkingService service;
  service.refresh();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  std::vector<double> ouverts, parCode, stats, rapport, lectures, entree;
  std::vector<double> pOuverts, pCode, pStats, pLectures;
  qsizetype nbOuverts = 0, nbLignes = 0;
  int pages = 0;
  for (int i = 0; i < kPassesPB; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    nbOuverts = (co_await service.getTicketsEnCours(QString())).size();
    ouverts.push_back(msDepuisBench(t0));
    pOuverts.push_back(
        plancherOctetsBench(nu,
                            "SELECT * FROM parking_tickets WHERE idm = 'M1' AND status = '0' AND "
                            "etat = 'en_cours' ORDER BY heure_entree DESC"));

    // The stride spreads the lookups over the table: passes 0 to 10 take tickets 0, 9973, 19946
    // and so on up to 99730. These are below 199,700, so the scanned tickets are closed ones, and
    // with 11 passes the modulo does not wrap.
    const std::string code = codePB(i * 9973 % kTicketsPB);
    t0 = std::chrono::steady_clock::now();
    const auto t = co_await service.getTicketByCode(QString::fromStdString(code));
    parCode.push_back(msDepuisBench(t0));
    if (!t) std::printf("ticket %s introuvable\n", code.c_str());
    pCode.push_back(
        plancherOctetsBench(nu, "SELECT * FROM parking_tickets WHERE idm = 'M1' AND code_ticket = '" + code +
                                    "' ORDER BY id DESC LIMIT 1"));

    t0 = std::chrono::steady_clock::now();
    co_await service.statsDashboard();
    stats.push_back(msDepuisBench(t0));
    // The floor adds three reads: today's sums by currency, the open tickets and today's tickets.
    // The literal date must match the clock set in main.
    pStats.push_back(
        plancherOctetsBench(
            nu,
            "SELECT devise, SUM(montant) FROM parking_encaissements WHERE idm = 'M1' AND status = '0' "
            "AND date_operation = '2025-03-30' AND id_suc = 'S1' GROUP BY devise") +
        plancherOctetsBench(nu,
                            "SELECT COUNT(*) FROM parking_tickets WHERE idm = 'M1' AND status = '0' AND "
                            "etat = 'en_cours' AND id_suc = 'S1'") +
        plancherOctetsBench(nu,
                            "SELECT COUNT(*) FROM parking_tickets WHERE idm = 'M1' AND status = '0' AND "
                            "date_operation = '2025-03-30' AND id_suc = 'S1'"));

    // Two days: 10,000 cash-ins and their expenses.
    t0 = std::chrono::steady_clock::now();
    const Rows enc = co_await service.getEncaissements("2025-03-29", "2025-03-30", "S1");
    const Rows dep = co_await service.getDepenses("2025-03-29", "2025-03-30", "S1");
    // Taken on the same clock as the report, which runs on: the report's time includes these two
    // reads.
    lectures.push_back(msDepuisBench(t0));
    const auto r = rapportCaisseParking::construire(enc, dep, service.devise());
    rapportCaisseParking::_buildPdf(
        r, rapportCaisseParking::entete("2025-03-29", "2025-03-30", QStringLiteral("Ma succursale")), &pages);
    rapport.push_back(msDepuisBench(t0));
    nbLignes = r.lignes.size();
    // This floor reads the cash-ins, which make up nearly the whole report, and leaves out the 68
    // expenses.
    pLectures.push_back(plancherOctetsBench(
        nu,
        "SELECT * FROM parking_encaissements WHERE idm = 'M1' AND status = '0' AND date_operation "
        "BETWEEN '2025-03-29' AND '2025-03-30' AND id_suc = 'S1' ORDER BY date_operation, heure"));

    t0 = std::chrono::steady_clock::now();
    // The pass number gives a new plate each time. The ticket is then laid out before the clock
    // stops, so the figure covers both the write and the print.
    const Row ticket = co_await service.creerEntree("FC", "Cash", "A-01", "KN-NOUVEAU-" + QString::number(i),
                                                    "1", 2000, "Voiture");
    ParkingPdf::genererTicketEntree(ticket);
    entree.push_back(msDepuisBench(t0));
  }
  sqlite3_close(nu);
  const double mo = medianeBench(ouverts), mc = medianeBench(parCode), ms = medianeBench(stats),
               mr = medianeBench(rapport), me = medianeBench(entree);
  std::printf("tickets en cours (%lld sur %d) : médiane %.2f ms (plancher SQL nu %.2f ms)\n",
              static_cast<long long>(nbOuverts), kTicketsPB, mo, medianeBench(pOuverts));
  std::printf("ticket par code : médiane %.2f ms (plancher SQL nu %.2f ms)\n", mc, medianeBench(pCode));
  std::printf("chiffres du tableau de bord (%d encaissements) : médiane %.2f ms (plancher SQL nu %.2f ms)\n",
              kEncaissementsPB, ms, medianeBench(pStats));
  std::printf(
      "rapport de caisse (%lld lignes, %d pages) : médiane %.0f ms, dont lectures %.1f ms (plancher SQL nu "
      "%.1f "
      "ms)\n",
      static_cast<long long>(nbLignes), pages, mr, medianeBench(lectures), medianeBench(pLectures));
  std::printf("entrée avec son ticket imprimable : médiane %.1f ms\n", me);
  // Cleared after the last pass, so the checks below start from success. Here a median equal to
  // its goal already counts as a miss.
  code = 0;
  horsObjectifBench(mo >= 50, "tickets en cours", 50, code);
  // The timed entries add open tickets of their own.
  if (nbOuverts < kOuvertsPB) code = 1;
  horsObjectifBench(mc >= 10, "ticket par code", 10, code);
  horsObjectifBench(ms >= 100, "tableau de bord", 100, code);
  horsObjectifBench(mr >= 5000, "rapport", 5000, code);
  // Guards against a fast time won on too little data: the 10,000 seeded cash-ins of the two days
  // must be there, expenses coming on top.
  if (nbLignes < 10000) code = 1;
  horsObjectifBench(me >= 150, "entrée", 150, code);
}
}  // namespace

// The clock is fixed at noon on 30 March 2025, day 0 of jourPB, so that "today" on the dashboard
// falls on seeded cash-ins. Move one and the other has to follow, along with the dates written in
// the SQL.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"nom", "Agent"}},
      {.remplir = remplirPB, .sansIndex = true}, mesurerPB, QStringLiteral("bench_parking"),
      [] { horloge::fixer(QDateTime(QDate(2025, 3, 30), QTime(12, 0))); });
}
