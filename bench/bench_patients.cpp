// The patient register over 20,000 patients of the branch (and as many of another): a keystroke of
// the name search, list reloaded and drawn, worst of a word typed and erased. Goal: 100 ms. Floor:
// the same statement stepped by bare sqlite3.
//   ./build-bench/bench/bench_patients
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
#include "secteurs/hopital/patients_screen.h"

namespace {
// Fills a register shared by two branches, types a word into the patients screen one letter at a
// time, and compares the slowest redraw with the bare statement. The same list of keystrokes
// drives both sides: pireFrappeBench plays it on the screen's field, and plancherFrappesBench on
// nuBPA. Only the screen's worst time decides the exit code.
constexpr int kPatientsBPA = 20000;

void remplirBPA(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO patients (nom, prenom, telephone, idm, id_suc, status, iu) VALUES (?, ?, "
                     "'0810000000', 'M1', ?, '0', ?)",
                     -1, &st, nullptr);
  // The branch follows the parity of i, and so does the surname: S1 gets the even entries Kabila,
  // Kasongo, Lumumba and Mbuyi. In the bare query "ka" therefore matches 10,000 patients of S1 and
  // "kabila" 5,000. Reordering the names changes how many rows each keystroke lists.
  const char* noms[] = {"Kabila", "Mwamba", "Kasongo", "Tshisekedi", "Lumumba", "Ilunga", "Mbuyi", "Kalala"};
  const char* prenoms[] = {"Alice", "Jean", "Marie", "Patrice", "Esther", "Joseph", "Grace", "Paul"};
  for (int i = 0; i < 2 * kPatientsBPA; ++i) {
    std::string nom = noms[i % 8];
    nom += std::to_string(i);
    std::string iu = "P";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    // Dividing by 8 first moves the first name on only after a full round of surnames, so the two
    // lists combine instead of pairing up one to one.
    sqlite3_bind_text(st, 2, prenoms[(i / 8) % 8], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Preparation is inside the timed part, as the clock starts before it. The pattern has a wildcard
// on both sides, so it matches in the middle of a name, and LIKE ignores the case of ASCII
// letters: "kab" finds "Kabila16".
double nuBPA(sqlite3* db, const std::string& texte) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "SELECT id, nom, prenom, adresse, telephone, email, total_facture, total_paye, genre, "
      "groupe_sanguin, code_chambre, code_lit, date_sortie, type, tutaire, tel_tutaire, iu, "
      "iu_hospital, derniere_consultation FROM patients WHERE idm=? AND id_suc=? AND status=? AND "
      "(nom LIKE ? OR prenom LIKE ?)",
      -1, &st, nullptr);
  const std::string motif = "%" + texte + "%";
  sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, "S1", -1, SQLITE_STATIC);
  sqlite3_bind_int(st, 3, 0);
  sqlite3_bind_text(st, 4, motif.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 5, motif.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerBPA(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  auto* e = new PatientsScreen;
  e->resize(430, 820);
  e->show();
  // Lets the events of the first display run before any keystroke is timed.
  QCoreApplication::processEvents();
  const QStringList frappes = {"k",     "ka",   "kab", "kabi", "kabil", "kabila",
                               "kabil", "kabi", "kab", "ka",   "k",     ""};
  int lignes = 0;
  // The field is the first QLineEdit found, with no name given, so another one added to the screen
  // could be picked instead. The callback overwrites lignes at each call, and the value left by
  // the last call is the one printed.
  const PireFrappeBench pire =
      pireFrappeBench(e, e->findChild<QLineEdit*>(), frappes, [&] { lignes = int(e->lignes().size()); });
  const double plancher = plancherFrappesBench(chemin, frappes, nuBPA);
  const bool ok = pire.ms < 100;
  std::printf("Registre des patients : %d patients dans la succursale, %d dans une autre\n", kPatientsBPA,
              kPatientsBPA);
  lignePlancherBench(44, "frappe de la recherche, liste dessinée (pire)", pire.ms, plancher, 100, ok);
  std::printf("   pire frappe « %s » : %d patients listés\n", qPrintable(pire.frappe), lignes);
  // The screen has no parent widget, so nothing else would delete it.
  delete e;
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // These preferences select M1 and S1, the values carried by the even rows of the fill.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                   {.remplir = remplirBPA, .sansIndex = true, .dureeDite = false}, mesurerBPA,
                                   QStringLiteral("bench_patients"));
}
