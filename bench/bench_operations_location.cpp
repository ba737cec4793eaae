// The rental operations board of a busy branch: 200 items, 100 of them rented, over 20,000 contracts
// (the running ones and 19,900 closed). Goal: the board opened until its 200 cards are drawn with
// their holders and time left, under 300 ms. Floor: the same two reads by bare sqlite3.
//   ./build-bench/bench/bench_operations_location
#include <sqlite3.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/transport/contrat_location.h"
#include "secteurs/transport/location_operation_page.h"

namespace {
// Builds a small rental database, opens the real page on it three times and checks both the delay
// and what was drawn. lancerBench receives the fill, the measurement and a step that fixes the
// clock. The parity of an item's id links the parts: even items are rented, have one running
// contract, and are the ones expected to show a time left, so changing that rule in the fill means
// changing the expected counts too. The bare reads run last, on the same file, and give a floor
// that is printed without affecting the exit code.
constexpr int kItemsBOL = 200;
constexpr int kContratsBOL = 20000;

void remplirBOL(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO loc_items (id, code, designation, categorie, type_tarification, prix_unitaire, "
      "devise, etat, occupant, idm, id_suc, iu, status) VALUES (?, ?, ?, 'VEHICULE', 'JOUR', 20, "
      "'USD', ?, ?, 'M1', 'S1', ?, '0')",
      -1, &st, nullptr);
  for (int i = 1; i <= kItemsBOL; ++i) {
    const std::string iu = texteNumeroBench("I", i), nom = texteNumeroBench("Article ", i);
    const bool loue = i % 2 == 0;
    // The id is bound explicitly, from 1 to 200, because the contracts below refer to items by
    // that number.
    sqlite3_bind_int(st, 1, i);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, loue ? "LOUE" : "DISPONIBLE", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, loue ? "Client" : "", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  // Finalize before st is reused: the next prepare overwrites the pointer, and sqlite3_close
  // refuses to close a connection that still has a live statement.
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO loc_contrats (numero_contrat, nom_client, id_item, date_debut, date_fin_prevue, "
      "statut, idm, id_suc, iu, status) VALUES (?, 'Client', ?, '2026-12-01 08:00:00', "
      "'2026-12-25 08:00:00', ?, 'M1', 'S1', ?, '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kContratsBOL; ++i) {
    const std::string iu = texteNumeroBench("C", i);
    // The last contract of each rented item runs; all the others are closed.
    const int item = 1 + i % kItemsBOL;
    // The last 200 rows, from 19,800 on, cover each item once. Row 19,800 is item 1, odd, so
    // closed; row 19,801 is item 2, so it runs. That gives 100 running contracts, one for each
    // rented item.
    const bool enCours = i >= kContratsBOL - kItemsBOL && item % 2 == 0;
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, item);
    sqlite3_bind_text(st, 3, enCours ? "en_cours" : "termine", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Both reads are timed together on one connection, and the fastest of three passes is kept, since
// a floor should hold as little outside noise as possible. The 1e9 start is replaced by the first
// pass.
double plancherBOL(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  double ms = 1e9;
  for (int essai = 0; essai < 3; ++essai) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const char* sql :
         {"SELECT * FROM loc_items WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1' ORDER BY sys DESC, id "
          "DESC",
          "SELECT * FROM loc_contrats WHERE statut = 'en_cours' AND status = '0' AND id_item IN (SELECT id "
          "FROM "
          "loc_items WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1') ORDER BY sys DESC, id DESC"})
      lignesTexteBench(db, sql, {});
    ms = std::min(ms, msDepuisBench(t0));
  }
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerBOL(int& code) {
  const QString chemin = DatabaseService::instance().cheminFichier();
  // Awaiting the database first keeps the cost of opening it out of the first pass.
  co_await DatabaseService::instance().database();
  double pire = 0;
  int cartes = 0, temps = 0;
  for (int essai = 0; essai < 3; ++essai) {
    const auto t0 = std::chrono::steady_clock::now();
    // Each pass builds a new page, so construction, loading and layout are all inside the measured
    // time.
    auto* ecran = new LocationOperationPage;
    ecran->resize(430, 820);
    ecran->show();
    while (ecran->chargement()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // repaint() draws at once instead of queueing a paint event, so the drawing is finished before
    // the clock is read.
    ecran->repaint();
    const double ms = msDepuisBench(t0);
    pire = std::max(pire, ms);
    // Cards are found by an object name starting with "item_", durations by the exact name
    // "tempsRestant". Counting comes after the clock stops and before the page is deleted with its
    // children; the figures kept are those of the last pass.
    cartes = int(ecran->findChildren<QWidget*>(QRegularExpression("^item_")).size());
    temps = int(ecran->findChildren<QWidget*>(QStringLiteral("tempsRestant")).size());
    delete ecran;
    std::printf("essai %d : %.1f ms\n", essai + 1, ms);
  }
  std::printf(
      "tableau ouvert jusqu'à ses %d cartes dessinées (%d durées) : %.1f ms (pire de 3, objectif 300 ms)\n",
      cartes, temps, pire);
  std::printf("plancher sqlite3 nu, les deux lectures (meilleur de 3) : %.2f ms\n", plancherBOL(chemin));
  // A fast but incomplete board fails: exactly 200 cards and 100 durations are required, as well
  // as a worst pass strictly under 300 ms.
  code = cartes == kItemsBOL && temps == kItemsBOL / 2 && pire < 300 ? 0 : 1;
}
}  // namespace

// The clock is fixed at 19 December 2026, 10:00, while the running contracts end on the 25th at
// 08:00. Counted from that clock, 5 days and 22 hours remain on every run, whatever the machine's
// date.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"internet_only", "non"}},
                                   {.remplir = remplirBOL, .sansIndex = true, .dureeDite = false}, mesurerBOL,
                                   QStringLiteral("bench_operations_location"),
                                   [] { horloge::fixer(QDateTime(QDate(2026, 12, 19), QTime(10, 0))); });
}
