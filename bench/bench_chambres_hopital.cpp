// The rooms list with its occupancy over 300 rooms and 100,000 patients (half of them in the
// branch, lying in the rooms): a keystroke of the search, list and counts reloaded and drawn, worst
// of a word typed and erased. Goal: 150 ms. Floor: the same two statements stepped by bare sqlite3.
//   ./build-bench/bench/bench_chambres_hopital
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/hopital/chambres_lits_screen.h"

namespace {
// Fills a database with rooms and patients, opens the rooms screen on it, times the edits of the
// search field and sets the exit code from the worst one. The filler and the measure are both
// handed to lancerBench, and nuBCH replays the same search texts with bare statements. The 'M1'
// and 'S1' written by the filler, bound by nuBCH and set as preferences in main must stay equal,
// or the screen and its floor would read different rows.
constexpr int kChambresBCH = 300;
constexpr int kPatientsBCH = 100000;

void remplirBCH(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO chambresHopital (description, type, idm, id_suc, iu, code, nombre_max, tarif, "
      "status) VALUES (?, ?, 'M1', 'S1', ?, ?, 400, 25.5, '0')",
      -1, &st, nullptr);
  const char* types[] = {"Individuelle", "Multiple", "VIP"};
  for (int i = 0; i < kChambresBCH; ++i) {
    const std::string code = "CH" + std::to_string(i);
    const std::string desc = "Aile " + std::to_string(i % 12) + " chambre " + std::to_string(i);
    sqlite3_bind_text(st, 1, desc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, types[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO patients (nom, prenom, idm, id_suc, status, iu, code_chambre) VALUES (?, 'Jean', "
      "'M1', ?, ?, ?, ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kPatientsBCH; ++i) {
    const std::string nom = "Patient" + std::to_string(i);
    const std::string iu = "P" + std::to_string(i);
    // As 300 is a multiple of 2, 3 and 10, branch, status and room stay in step: S1 gets only even
    // rooms that 3 does not divide, and status 0 also drops those that 10 divides. That leaves 80
    // rooms with 333 or 334 patients each, 26,667 in all, under the nombre_max of 400. Patients 2
    // and 302 both go to CH2, patient 3 to no room.
    const std::string chambre = i % 3 == 0 ? std::string("no") : "CH" + std::to_string(i % kChambresBCH);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, i % 10 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, chambre.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // No BEGIN appears here: this relies on ouvrirPourRemplir returning the connection with a
  // transaction already open.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Reads each column as text, so that the floor pays for fetching the values and not just for
// stepping. It also finalises the statement: the caller must prepare a new one before using st
// again.
void parcourirBCH(sqlite3_stmt* st) {
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
  sqlite3_finalize(st);
}

double nuBCH(sqlite3* db, const std::string& texte) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "SELECT * FROM chambresHopital WHERE idm = ? AND id_suc = ? AND status = ? AND (description "
      "LIKE ? OR code LIKE ? OR type LIKE ?)",
      -1, &st, nullptr);
  // An empty texte gives '%%', which matches any non-null value. LIKE ignores ASCII case, so "aile
  // 1" finds Aile 1, Aile 10 and Aile 11, 25 rooms each or 75 in all, while "a" to "aile " keep
  // all 300.
  const std::string motif = "%" + texte + "%";
  sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, "S1", -1, SQLITE_STATIC);
  sqlite3_bind_int(st, 3, 0);
  for (int i = 4; i <= 6; ++i) sqlite3_bind_text(st, i, motif.c_str(), -1, SQLITE_TRANSIENT);
  parcourirBCH(st);
  sqlite3_prepare_v2(
      db,
      "SELECT code_chambre, COUNT(*) AS count FROM patients WHERE status = 0 AND idm = ? AND id_suc = "
      "? GROUP BY code_chambre",
      -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, "S1", -1, SQLITE_STATIC);
  parcourirBCH(st);
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerBCH(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  auto* e = new ChambreHopitalScreen;
  e->resize(430, 820);
  e->show();
  QCoreApplication::processEvents();
  const QStringList frappes = {"a",     "ai",   "ail", "aile", "aile ", "aile 1",
                               "aile ", "aile", "ail", "ai",   "a",     ""};
  int lignes = 0;
  const PireFrappeBench pire =
      pireFrappeBench(e, e->findChild<QLineEdit*>(), frappes, [&] { lignes = int(e->lignes().size()); });
  int occupes = 0;
  for (const OccupationChambre& o : e->occupation()) occupes += o.count;
  const double plancher = plancherFrappesBench(chemin, frappes, nuBCH);
  // The patients counted must be above zero too, so a screen that draws fast without any
  // occupation fails.
  const bool ok = pire.ms < 150 && occupes > 0;
  std::printf("Chambres : %d chambres, %d patients (la moitié dans la succursale)\n", kChambresBCH,
              kPatientsBCH);
  lignePlancherBench(44, "frappe de la recherche, liste et occupation (pire)", pire.ms, plancher, 150, ok);
  std::printf("   pire frappe « %s » : %d chambres listées, %d patients couchés\n", qPrintable(pire.frappe),
              lignes, occupes);
  delete e;
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                   {.remplir = remplirBCH, .sansIndex = true, .dureeDite = false}, mesurerBCH,
                                   QStringLiteral("bench_chambres_hopital"));
}
