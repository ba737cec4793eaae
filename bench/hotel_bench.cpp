// A busy hotel: 500 rooms, 2,000 live reservations (among 3,000) and 300 open stays (among 1,000).
// Times a room-conflict check through the hotel service, and the hotel home's load of its figures,
// each beside the bare SQL read of the same rows. Exits non-zero when the check takes 20 ms or more,
// or the load 100 ms or more (medians).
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

#include "accueil/dashboard_entry_hook.h"
#include "core/database_service.h"
#include "secteurs/hotel/hotel_dashboard.h"
#include "secteurs/hotel/hotel_service.h"

namespace {
// The data is filled once, then 21 passes alternate a conflict check, its bare SQL floor, a
// dashboard load and that load's floor. Keeping each floor next to its measure exposes both to
// similar machine conditions. The dashboard's side steps are replaced by empty ones, and medians
// decide the exit code.
constexpr int kChambresHB = 500;
constexpr int kReservationsHB = 3000;
constexpr int kSejoursHB = 1000;
// An odd number of passes has a true middle value, the 11th of 21 once sorted.
constexpr int kPassesHB = 21;
constexpr double kObjectifConflitHB = 20;
constexpr double kObjectifAccueilHB = 100;

std::string dateHB(int jour, int heure) {
  char b[40];
  // Months are cut at 28 days so that each date is valid, February included: day 30 gives
  // 2025-02-03. The year would wrap after 336 days, but the fills below stop at day 302, so an end
  // always follows its start, as text too.
  std::snprintf(b, sizeof b, "2025-%02d-%02dT%02d:00:00.000000", 1 + jour / 28 % 12, 1 + jour % 28, heure);
  return b;
}

void remplirHB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_chambres (iu, numero, type, statut, idm, id_suc) VALUES (?, ?, 'chambre', "
      "?, 'M1', 'S1')",
      -1, &st, nullptr);
  // Rooms are numbered 100 to 599; the reservations and stays below rebuild the same numbers from
  // their own index.
  for (int i = 0; i < kChambresHB; ++i) {
    const std::string iu = "HCH" + std::to_string(i), n = std::to_string(100 + i);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, i % 3 == 0 ? "occupee" : "libre", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Two thirds of the reservations are live; the others are honoured or cancelled.
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_reservations (iu, chambre_numero, client_nom, date_debut, date_fin, statut, "
      "idm, id_suc) VALUES (?, ?, 'Client', ?, ?, ?, 'M1', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kReservationsHB; ++i) {
    // Each room gets six reservations, 500 indexes apart. With ten reservations starting per day,
    // that puts them 50 days apart, so the two-day bookings of a room never overlap. Four of the
    // six are live.
    const std::string iu = "HRE" + std::to_string(i), n = std::to_string(100 + i % kChambresHB);
    const std::string d = dateHB(i / 10, 12), f = dateHB(i / 10 + 2, 10);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, d.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, f.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, i % 3 == 2 ? (i % 2 ? "annulee" : "honoree") : "reservee", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_sejours (iu, chambre_numero, client_nom, date_entree, date_sortie_prevue, "
      "statut, idm, id_suc) VALUES (?, ?, 'Hôte', ?, ?, ?, 'M1', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kSejoursHB; ++i) {
    const std::string iu = "HSE" + std::to_string(i), n = std::to_string(100 + i % kChambresHB);
    // The first 300 stays are the open ones, so rooms 100 to 399 have one each, entered on day 0
    // to 299 and due out three days later.
    const std::string d = dateHB(i % 300, 14), f = dateHB(i % 300 + 3, 10);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, d.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, f.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, i < 300 ? "en_cours" : "cloture", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint must follow the commit, as it cannot run inside the transaction. It moves the
  // log into the database file and empties it, so the reads do not start with a large log to
  // search.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The path is taken by value because a coroutine's reference parameters may dangle once it
// suspends; code is a reference, so the caller's variable must outlive the task.
QCoro::Task<> mesurerHB(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  HotelService service;
  std::vector<double> conflit, accueil, plancherConflit, plancherAccueil;
  int libres = 0;
  QString resultat;
  HotelDashboard dash;
  dash.resize(1100, 800);
  dash.show();
  // This first load is left out of the figures, so the timed ones do not carry the cost of the
  // first display.
  co_await dash._load();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  for (int i = 0; i < kPassesHB; ++i) {
    const QDateTime debut(QDate(2025, 6, 1 + i % 20), QTime(14, 0));
    const auto t0 = std::chrono::steady_clock::now();
    // Rooms 100 to 240, all with an open stay. On the last pass, room 240 is asked for from 1 to 3
    // June at 14:00, while its stay runs from 1 June 14:00 to 4 June 10:00: the periods overlap.
    const QString numero = QString::number(100 + i * 7);
    const auto c = co_await service.conflitChambre(numero, debut, debut.addDays(2));
    conflit.push_back(msDepuisBench(t0));
    // An empty result means that the room is free for the period.
    resultat = c.value_or(QStringLiteral("libre"));
    const std::string n = numero.toStdString();
    // The floor adds two reads, the room's live reservations and its open stays. Pasting the
    // number into the SQL is possible because it is built from digits just above.
    plancherConflit.push_back(
        plancherOctetsBench(
            nu,
            "SELECT * FROM hotel_reservations WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
            "statut = 'reservee' AND chambre_numero = '" +
                n + "' ORDER BY date_debut DESC") +
        plancherOctetsBench(
            nu,
            "SELECT * FROM hotel_sejours WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
            "statut = 'en_cours' AND chambre_numero = '" +
                n + "' ORDER BY date_entree DESC"));
    const auto t1 = std::chrono::steady_clock::now();
    co_await dash._load();
    accueil.push_back(msDepuisBench(t1));
    libres = dash.nbLibres();
    plancherAccueil.push_back(
        plancherOctetsBench(nu,
                            "SELECT * FROM hotel_chambres WHERE idm = 'M1' AND id_suc = 'S1' AND "
                            "status = '0' ORDER BY numero COLLATE NOCASE"));
  }
  sqlite3_close(nu);
  const double mc = medianeBench(conflit), ma = medianeBench(accueil);
  std::printf(
      "conflit de chambre (2 000 réservations vivantes, 300 séjours en cours) : médiane %.2f ms "
      "(plancher SQL nu %.2f ms), dernier résultat « %s »\n",
      mc, medianeBench(plancherConflit), resultat.toUtf8().constData());
  std::printf(
      "chargement de l'accueil hôtel (%d chambres, %d libres) : médiane %.2f ms (plancher SQL nu %.2f ms)\n",
      dash.nbChambres(), libres, ma, medianeBench(plancherAccueil));
  // The verdict starts at success, and each check below may turn it into a failure.
  code = 0;
  horsObjectifBench(mc >= kObjectifConflitHB, "conflit", kObjectifConflitHB, code);
  // The number of rooms is checked along with the time, so a home that loaded quickly but
  // incompletely does not pass.
  horsObjectifBench(ma >= kObjectifAccueilHB || dash.nbChambres() != kChambresHB, "accueil",
                    kObjectifAccueilHB, code);
}

// The home's background steps (sync, positions, anti-theft) are not what is timed.
void sansEtapesAccueilHB() {
  DashboardEntryHook::Etapes rien;
  rien.synchro = [] {};
  rien.options = [] {};
  rien.positions = [](QPointer<QWidget>) {};
  rien.antivol = [] {};
  rien.email = [](QPointer<QWidget>) {};
  rien.ecarts = [](QPointer<QWidget>) {};
  // The steps are set for the class, not for one dashboard, so they have to be in place before
  // mesurerHB creates its own.
  DashboardEntryHook::setEtapes(rien);
}
}  // namespace

int main(int argc, char** argv) {
  // The shop and branch given here must match the M1 and S1 written by remplirHB, or the home
  // would find no rooms.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "User"}}, {.remplir = remplirHB},
                                   mesurerHB, QStringLiteral("bench_hotel"), sansEtapesAccueilHB);
}
