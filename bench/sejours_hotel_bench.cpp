// Stays of a busy hotel: the check-out summary of a stay with 500 consumptions, the stays screen over
// 5,000 closed stays until its list shows, and a consumption taken from stock on a journal of 1,000,000
// movements (its row, its exit and the product's recomputed stock, in one transaction). Each beside its
// floor measured in the same run: the bare SQL read of the consumptions, the bare SQL reads of the
// screen's rows, and the same consumption row, exit and stock sum written and read by bare sqlite3.
// Exits non-zero when the summary takes 50 ms or more, the screen 300 ms or more or more than twice its
// floor (medians), or the consumption's median 10 ms or more.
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
#include "secteurs/hotel/hotel_sejours_screen.h"
#include "secteurs/hotel/hotel_service.h"

namespace {
constexpr int kConsosSH = 500;
constexpr int kCloturesSH = 5000;
constexpr int kMouvementsSH = 1000000;
constexpr int kProduitsSH = 20000;
// An odd number of passes has a true middle value, so a median is a time that was really measured.
constexpr int kPassesSH = 11;
constexpr double kObjectifResumeSH = 50;
constexpr double kObjectifEcranSH = 300;
constexpr double kRapportEcranSH = 2;
constexpr double kObjectifConsoSH = 10;

// Fills the base for the three measures. Rows carry idm 'M1' and id_suc 'S1', as main's
// preferences do, and all become permanent at the single COMMIT at the end.
void remplirSH(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // This stay must remain the first one inserted: the consumptions below, and those of the bare
  // floor, point to it as id_sejour 1.
  exec(db,
       "INSERT INTO hotel_sejours (iu, chambre_numero, client_nom, date_entree, date_sortie_prevue, "
       "mode_tarif, "
       "prix_unitaire, devise, statut, idm, id_suc) VALUES ('HSE0', '101', 'Client en cours', "
       "'2025-03-05T10:00:00.000000', '2025-03-08T10:00:00.000000', 'nuitee', 40, 'FC', 'en_cours', 'M1', "
       "'S1')");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_sejours (iu, chambre_numero, client_nom, client_tel, date_entree, "
      "date_sortie_prevue, date_sortie_reelle, mode_tarif, prix_unitaire, nb_unites, devise, statut, "
      "idm, id_suc) VALUES (?, ?, ?, '0990', ?, ?, ?, 'nuitee', 30, 2, 'USD', 'cloture', 'M1', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kCloturesSH; ++i) {
    char d[40], f[40];
    // Days stay valid in all months: entry runs from 1 to 26 and exit from 3 to 28, so even
    // February works. For i = 25 the stay goes from 26 to 28 February.
    std::snprintf(d, sizeof d, "2024-%02d-%02dT12:00:00.000000", 1 + i % 12, 1 + i % 26);
    std::snprintf(f, sizeof f, "2024-%02d-%02dT10:00:00.000000", 1 + i % 12, 3 + i % 26);
    lierTexteBench(st, 1, "HSEC" + std::to_string(i));
    // Room numbers run from 100 to 399, so the 5,000 closed stays share 300 rooms.
    lierTexteBench(st, 2, std::to_string(100 + i % 300));
    lierTexteBench(st, 3, "Client " + std::to_string(i));
    lierTexteBench(st, 4, d);
    lierTexteBench(st, 5, f);
    lierTexteBench(st, 6, f);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  // The same pointer is reused for the next prepare; without this the old statement would be lost
  // and would keep the connection from closing.
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_consommations (iu, id_sejour, libelle, qte, pu, montant, devise, paye, "
      "date_conso, idm, id_suc, status) VALUES (?, 1, 'Boisson', 1, ?, ?, ?, ?, "
      "'2025-03-06T20:00:00.000000', 'M1', 'S1', '0')",
      -1, &st, nullptr);
  // Amounts go from 5 to 11, one row in three is in USD and the others in FC, and one in five is
  // fully paid. So i = 0 is 5 USD paid 5, and i = 1 is 6 FC paid 0: the summary has two currencies
  // to add up, each with paid and unpaid rows.
  for (int i = 0; i < kConsosSH; ++i) {
    lierTexteBench(st, 1, "HCO" + std::to_string(i));
    sqlite3_bind_double(st, 2, 5 + i % 7);
    sqlite3_bind_double(st, 3, 5 + i % 7);
    lierTexteBench(st, 4, i % 3 ? "FC" : "USD");
    sqlite3_bind_double(st, 5, i % 5 == 0 ? 5 + i % 7 : 0);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, nature, devise, idm, id_suc, status) "
      "VALUES (?, ?, 2, 5, 50, 'Produit', 'FC', 'M1', 'S1', 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kProduitsSH; ++i) {
    lierTexteBench(st, 1, "Produit " + std::to_string(i));
    lierTexteBench(st, 2, std::to_string(700000000 + i));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, barcode, operation, qte, pa, date_operation, idm, id_suc, "
      "status, iu, num) VALUES ('P', ?, ?, 1, 2, '2024-06-01', 'M1', 'S1', '0', ?, ?)",
      -1, &st, nullptr);
  // Each product gets 50 movements of one unit. As 20,000 is a multiple of 4, a product keeps the
  // same operation throughout: numbers 42 and 77, used by the measures, get only entries, and
  // their journal sum of 50 equals the quantity in produits.
  for (int i = 0; i < kMouvementsSH; ++i) {
    lierTexteBench(st, 1, std::to_string(700000000 + i % kProduitsSH));
    lierTexteBench(st, 2, i % 4 ? "Entree" : "Sortie");
    lierTexteBench(st, 3, "MV" + std::to_string(i));
    lierTexteBench(st, 4, "MV" + std::to_string(i));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint has to follow the COMMIT, as it cannot run inside the transaction. It moves the
  // log into the database file and empties it, so the measures do not start by paying for the
  // fill's writes.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Reads the stay's consumptions and the latest configuration row, with none of the service's
// arithmetic, to show how much of the summary's time is plain reading.
double plancherResumeSH(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::size_t o =
      octetsLusBench(db,
                     "SELECT * FROM hotel_consommations WHERE idm = 'M1' AND id_sejour = 1 AND "
                     "status = '0' ORDER BY id DESC") +
      octetsLusBench(db,
                     "SELECT * FROM hotel_config WHERE idm = 'M1' AND status = '0' ORDER BY id DESC LIMIT 1");
  const double ms = msDepuisBench(t0);
  // Gives the byte count a use; it has no part in the returned time, which was taken just before.
  if (o == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// Reads stays of both statuses and the tables around them on the bare connection. The median of
// these times is what the screen's ratio is judged against, so a query added or removed here moves
// that limit.
double plancherEcranSH(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t o = 0;
  for (const char* statut : {"en_cours", "cloture"}) {
    const std::string sql = std::string(
                                "SELECT * FROM hotel_sejours WHERE idm = 'M1' AND id_suc = 'S1' AND status = "
                                "'0' AND statut = '") +
                            statut + "' ORDER BY date_entree DESC";
    o += octetsLusBench(db, sql.c_str());
  }
  o += octetsLusBench(db, "SELECT * FROM hotel_chambres WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0'");
  o += octetsLusBench(db, "SELECT * FROM hotel_tarifs WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0'");
  o += octetsLusBench(
      db,
      "SELECT * FROM hotel_reservations WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut = "
      "'reservee'");
  // What the closed stays owe: their invoices, consumptions and instalments.
  o += octetsLusBench(
      db, "SELECT * FROM hotel_config WHERE idm = 'M1' AND status = '0' ORDER BY id DESC LIMIT 1");
  o += octetsLusBench(db, "SELECT * FROM hotel_factures WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0'");
  // The seeded consumptions all belong to the stay in progress, so this join measures the search
  // and returns none of them.
  o +=
      octetsLusBench(db,
                     "SELECT c.* FROM hotel_consommations c JOIN hotel_sejours s ON s.id = c.id_sejour WHERE "
                     "c.idm = 'M1' AND c.status = '0' AND s.statut = 'cloture'");
  const double ms = msDepuisBench(t0);
  if (o == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// The consumption row, its exit and the product's journal sum, by bare sqlite3 in one transaction.
double plancherConsoSH(sqlite3* db, int n) {
  // The clock starts before BEGIN and stops after COMMIT, so the cost of making the transaction
  // durable is part of the floor.
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  // The pass number makes the identifiers differ from one pass to the next: pass 3 writes HCONU3
  // and the exit HCONS_HCONU3.
  const std::string iu = "HCONU" + std::to_string(n);
  const std::string a =
      "INSERT INTO hotel_consommations (iu, id_sejour, libelle, qte, pu, montant, devise, source, "
      "idm, id_suc, status) VALUES ('" +
      iu + "', 1, 'P', 1, 5, 5, 'FC', 'restaurant', 'M1', 'S1', '0')";
  exec(db, a.c_str());
  const std::string b =
      "INSERT INTO entre_sorties (produit, barcode, operation, qte, idm, id_suc, status, iu, num) "
      "VALUES ('P', '700000077', 'Sortie', 1, 'M1', 'S1', '0', 'HCONS_" +
      iu + "', 'HCONS_" + iu + "')";
  exec(db, b.c_str());
  const std::size_t o =
      octetsLusBench(db,
                     "SELECT SUM(CASE WHEN operation = 'Sortie' THEN -qte ELSE qte END) FROM "
                     "entre_sorties WHERE barcode = '700000077' AND id_suc = 'S1' AND idm = 'M1' AND "
                     "status = '0'");
  // Lowers the stored quantity by the one unit that just left, rather than writing back the sum
  // read above; that sum is run for its cost.
  exec(db, "UPDATE produits SET qte = qte - 1 WHERE barcode = '700000077' AND idm = 'M1' AND id_suc = 'S1'");
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  if (o == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// Takes the path by value, so it stays valid while the coroutine is suspended.
QCoro::Task<> mesurerSH(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  // A second connection to the same file, for the floors only. Each floor runs after the service's
  // own pass has finished, so the two do not compete for the write lock.
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  HotelService service;
  const Rows enCours = co_await service.getSejours(QStringLiteral("en_cours"));
  // The fill creates a single stay in progress, HSE0, so the first row is the one holding the 500
  // consumptions.
  const Row sejour = enCours.value(0);
  std::vector<double> resume, plancherResume, ecran, plancherEcran, conso, plancherConso;
  int reste = 0;
  for (int i = 0; i < kPassesSH; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const Row info = co_await service.checkoutInfo(sejour);
    resume.push_back(msDepuisBench(t0));
    // The number of currencies still owed, overwritten at each pass and only printed, as a sign
    // that the summary had real work to do.
    reste = int(info.value(QStringLiteral("reste_par_devise")).toList().size());
    plancherResume.push_back(plancherResumeSH(nu));
  }
  int clotures = 0, cartes = 0;
  for (int i = 0; i < kPassesSH; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // A new screen for each pass, so that each one pays for its construction and loading again
    // instead of reusing a filled list.
    auto* e = new HotelSejoursScreen;
    e->resize(900, 700);
    e->show();
    e->voirClotures(true);
    while (e->enChargement()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more turn after loading ends, so that events still pending, such as layout and painting,
    // count in the time.
    QCoreApplication::processEvents();
    ecran.push_back(msDepuisBench(t0));
    // Read before the screen is deleted; the count of closed stays is checked in the verdict.
    clotures = int(e->clotures().size());
    cartes = e->cartesAffichees();
    delete e;
    plancherEcran.push_back(plancherEcranSH(nu));
  }
  // Looked up before the timed loop, so the search by barcode is not charged to the consumption.
  const qint64 idProduit =
      DatabaseService::instance()
          .rawQuery(QStringLiteral("SELECT id FROM produits WHERE barcode = '700000042'"))
          .value(0)
          .value(QStringLiteral("id"))
          .toLongLong();
  for (int i = 0; i < kPassesSH; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await service.ajouterConsommation(QStringLiteral("FC"), idProduit, QStringLiteral("HSE0"),
                                         QStringLiteral("P"), QStringLiteral("restaurant"), 5, 1);
    conso.push_back(msDepuisBench(t0));
    // The floor works on product 700000077 and the service on 700000042, so neither changes the
    // other's stock. Both journals start at 50 rows, which keeps the two sums alike.
    plancherConso.push_back(plancherConsoSH(nu, i));
  }
  // Read through the application's connection after the last pass, and printed for the reader
  // without being checked.
  const double stock = DatabaseService::instance()
                           .rawQuery(QStringLiteral("SELECT qte FROM produits WHERE id = ?"), {idProduit})
                           .value(0)
                           .value(QStringLiteral("qte"))
                           .toDouble();
  sqlite3_close(nu);
  const double mr = medianeBench(resume), me = medianeBench(ecran), mc = medianeBench(conso);
  const double pireResume = *std::max_element(resume.begin(), resume.end());
  const double pireEcran = *std::max_element(ecran.begin(), ecran.end());
  std::printf(
      "résumé du départ (%d consommations, %d devises dues) : médiane %.2f ms, pire %.2f ms (plancher SQL nu "
      "%.2f ms), objectif %.0f ms\n",
      kConsosSH, reste, mr, pireResume, medianeBench(plancherResume), kObjectifResumeSH);
  std::printf(
      "écran des séjours (%d clôturés, %d cartes faites) : médiane %.1f ms, pire %.1f ms (plancher SQL nu "
      "%.2f ms, %.2fx), objectif %.0f ms et %.0fx le plancher\n",
      clotures, cartes, me, pireEcran, medianeBench(plancherEcran), me / medianeBench(plancherEcran),
      kObjectifEcranSH, kRapportEcranSH);
  std::printf(
      "consommation du stock sur %d mouvements : médiane %.2f ms (plancher sqlite3 nu %.2f ms), objectif "
      "%.0f ms ; stock du produit %.0f\n",
      kMouvementsSH, mc, medianeBench(plancherConso), kObjectifConsoSH, stock);
  code = 0;
  // The summary is judged on its worst pass, not its median: one pass at 50 ms or more is enough
  // to miss the goal.
  horsObjectifBench(pireResume >= kObjectifResumeSH, "résumé du départ", code);
  // Three ways to fail: a worst pass of 300 ms or more, a median above twice the floor's median
  // (with a floor of 60 ms, anything over 120), or a list without exactly 5,000 closed stays,
  // which keeps a screen that loaded too little from passing as fast.
  horsObjectifBench(pireEcran >= kObjectifEcranSH || me > kRapportEcranSH * medianeBench(plancherEcran) ||
                        clotures != kCloturesSH,
                    "écran des séjours", code);
  // Judged on the median, unlike the two above, so a single slow commit does not fail the run.
  horsObjectifBench(mc >= kObjectifConsoSH, "consommation du stock", code);
}
}  // namespace

// The preferences name the same idm and id_suc as the filled rows; with others, the service would
// look for stays that are not there.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}},
      {.remplir = remplirSH, .sansIndex = true}, mesurerSH, QStringLiteral("bench_sejours_hotel"));
}
