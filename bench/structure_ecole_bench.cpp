// The school's structure lists on a school of 3,000 pupils and 60 classes (12 years, 6 sections,
// 20 options, 10 fees). Goal: each list rebuilt with its head-counts, cards and table drawn, under
// 100 ms; beside it the floor, the list's and the counts' bare SQL on sqlite3.
//   ./build-bench/bench/bench_structure_ecole
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <string>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/annees_screen.h"
#include "secteurs/ecole/classes_screen.h"
#include "secteurs/ecole/frais_screen.h"
#include "secteurs/ecole/options_screen.h"
#include "secteurs/ecole/sections_screen.h"

namespace {
// Spread round-robin, 3,000 pupils give 50 per class, 150 per option (three classes each) and 250
// per year. Sections come out uneven, because 20 options do not divide by 6: S0 and S1 get four
// options (600 pupils), the others three (450).
constexpr int kElevesSEB = 3000;
constexpr int kClassesSEB = 60;
constexpr int kOptionsSEB = 20;
constexpr int kSectionsSEB = 6;
constexpr int kAnneesSEB = 12;
// Milliseconds, compared with the slowest rebuild rather than with an average.
constexpr double kButSEB = 100;

void ligneSEB(sqlite3* db, const std::string& sql) { exec(db, sql.c_str()); }

// Only inserts rows, so the tables must already exist in the file at `chemin`. The COMMIT at the
// end closes a transaction that is not begun in this body.
void remplirSEB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // An empty `lien` leaves the link column out; otherwise the column is `optiona` for classes and
  // `section` for any other table. The values are spliced between quotes, so they must hold no
  // apostrophe. For example ("classes", "Classe 25", "C25", "O5") stores iu 'IUC25' and optiona
  // 'O5'.
  const auto ref = [db](const char* table, const std::string& nom, const std::string& code,
                        const std::string& lien) {
    ligneSEB(db, std::string("INSERT INTO ") + table + " (nom, code, idm, id_suc, iu, status" +
                     (lien.empty()
                          ? ""
                          : std::string(", ") + (std::string(table) == "classes" ? "optiona" : "section")) +
                     ") VALUES ('" + nom + "', '" + code + "', 'M1', 'S1', 'IU" + code + "', '0'" +
                     (lien.empty() ? "" : ", '" + lien + "'") + ")");
  };
  // Runs from "2015-2016" with code A0 to "2026-2027" with code A11.
  for (int i = 0; i < kAnneesSEB; ++i)
    ref("anneescolaire", std::to_string(2015 + i) + "-" + std::to_string(2016 + i), "A" + std::to_string(i),
        "");
  for (int i = 0; i < kSectionsSEB; ++i)
    ref("sections", "Section " + std::to_string(i), "S" + std::to_string(i), "");
  for (int i = 0; i < kOptionsSEB; ++i)
    ref("optionsEcole", "Option " + std::to_string(i), "O" + std::to_string(i),
        "S" + std::to_string(i % kSectionsSEB));
  for (int i = 0; i < kClassesSEB; ++i)
    ref("classes", "Classe " + std::to_string(i), "C" + std::to_string(i),
        "O" + std::to_string(i % kOptionsSEB));
  // Fees carry an amount and a currency, which `ref` has no columns for. The count of 10 must
  // agree with the rows expected of the "frais" case in mesurerSEB.
  for (int i = 0; i < 10; ++i)
    ligneSEB(db,
             "INSERT INTO fraisAutres (nom, code, montant, devise, idm, id_suc, iu, status) VALUES ('Frais " +
                 std::to_string(i) + "', 'F" + std::to_string(i) + "', 150, 'USD', 'M1', 'S1', 'F" +
                 std::to_string(i) + "', '0')");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, code, annee_entree, section, optiona, classe, idm, id_suc, "
      "status, iu) VALUES (?, ?, ?, ?, ?, ?, 'M1', 'S1', 0, ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kElevesSEB; ++i) {
    // The links are derived with the same remainders as the reference rows above, so a pupil's
    // class, option and section agree with them. Pupil 167 gets class 47 (167 % 60), option 7 (47
    // % 20), section 1 (7 % 6) and year A11 (167 % 12).
    const int classe = i % kClassesSEB, option = classe % kOptionsSEB;
    const std::string vals[] = {"Élève " + std::to_string(i),
                                "MAT" + std::to_string(i),
                                "A" + std::to_string(i % kAnneesSEB),
                                "S" + std::to_string(option % kSectionsSEB),
                                "O" + std::to_string(option),
                                "C" + std::to_string(classe),
                                "E" + std::to_string(i)};
    // The order of `vals` is that of the placeholders, which SQLite numbers from 1.
    // SQLITE_TRANSIENT makes SQLite copy the text: bindings survive sqlite3_reset, while `vals`
    // dies with each turn.
    for (int c = 0; c < 7; ++c) sqlite3_bind_text(st, c + 1, vals[c].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // Without the reset, the next pupil's binds would be refused on a statement still in use.
    sqlite3_reset(st);
  }
  // Must come before sqlite3_close, which refuses to close a connection that still has a live
  // statement.
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The list and its counts read straight from sqlite3: the floor of one rebuild.
double plancherSEB(const QString& chemin, const std::string& liste, const std::string& comptes, int fois) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto lire = [db](const std::string& sql) { lignesTexteBench(db, sql.c_str(), {}); };
  lire("SELECT name FROM sqlite_master");  // the schema read once, before the clock
  QElapsedTimer t;
  t.start();
  lire(liste);
  // An empty `comptes` means the list has no head-counts, and only its own query is timed.
  for (int k = 0; k < fois && !comptes.empty(); ++k) lire(comptes);
  const double ms = t.nsecsElapsed() / 1e6;
  sqlite3_close(db);
  return ms;
}

// One list to measure: how to build its screen, the SQL of its floor, and the row count that
// proves it loaded whole.
struct CasSEB {
  const char* nom;
  // Each call allocates a new screen, which the caller must delete.
  std::function<ListeEcoleScreen*()> creer;
  std::string liste;
  std::string comptes;
  int foisComptes;
  int lignes;
};

// The longest of five rebuilds of one screen, shown at the given width.
double reconstruireSEB(ListeEcoleScreen* e, int largeur, int* vues) {
  // Resized before the clock starts, so this call is not part of the figure.
  e->resize(largeur, 700);
  double pire = 0;
  for (int k = 0; k < 5; ++k) {
    QElapsedTimer t;
    t.start();
    // The reload runs as a task while the loop below pumps events, so the time covers everything
    // until the screen is neither busy nor on its waiting page.
    lancerTache(e->recharger(), QStringLiteral("bench"));
    while (e->occupe() || e->page() == QLatin1String("attente")) QCoreApplication::processEvents();
    // Keeping the maximum lets a single slow rebuild miss the goal.
    pire = std::max(pire, t.nsecsElapsed() / 1e6);
  }
  *vues = int(e->lignes().size());
  return pire;
}

// `chemin` is taken by value so that the coroutine keeps its own copy across the co_await; `code`
// is a reference and must outlive the task.
QCoro::Task<> mesurerSEB(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  // Starts with a space and is followed by ORDER BY or GROUP BY, so it must remain a complete
  // WHERE clause.
  const std::string firme = " WHERE idm='M1' AND id_suc='S1' AND status=0";
  const std::vector<CasSEB> cas{
      {"années", [] { return new AnneesScreen; },
       "SELECT * FROM anneescolaire" + firme + " ORDER BY nom DESC",
       "SELECT annee_entree, COUNT(*) n FROM apprenants" + firme + " GROUP BY annee_entree", 1, kAnneesSEB},
      {"sections", [] { return new SectionsScreen; },
       "SELECT * FROM sections" + firme + " ORDER BY nom COLLATE NOCASE",
       "SELECT section, COUNT(*) n FROM apprenants" + firme + " GROUP BY section", 1, kSectionsSEB},
      {"options", [] { return new OptionsScreen; },
       "SELECT * FROM optionsEcole" + firme + " ORDER BY nom COLLATE NOCASE",
       "SELECT optiona, COUNT(*) n FROM apprenants" + firme + " GROUP BY optiona", 1, kOptionsSEB},
      {"classes", [] { return new ClassesScreen; },
       "SELECT * FROM classes" + firme + " ORDER BY nom COLLATE NOCASE",
       "SELECT optiona, classe, COUNT(*) n FROM apprenants" + firme + " GROUP BY optiona, classe", 1,
       kClassesSEB},
      {"frais", [] { return new FraisScreen; },
       "SELECT * FROM fraisAutres" + firme + " ORDER BY nom COLLATE NOCASE", "", 0, 10},
  };
  std::printf("Structure de l'école : %d apprenants, %d classes\n", kElevesSEB, kClassesSEB);
  bool ok = true;
  for (const CasSEB& c : cas) {
    ListeEcoleScreen* e = c.creer();
    // The first load is waited for before any timing, so building the screen does not weigh on the
    // rebuilds.
    e->show();
    while (e->occupe() || e->page() == QLatin1String("attente")) QCoreApplication::processEvents();
    int cartes = 0, table = 0;
    const double enCartes = reconstruireSEB(e, 430, &cartes);
    const double enTable = reconstruireSEB(e, 1000, &table);
    const double plancher = plancherSEB(chemin, c.liste, c.comptes, c.foisComptes);
    const double pire = std::max(enCartes, enTable);
    // The row counts guard against a fast but incomplete list: 59 classes in 40 ms is still a
    // miss. Exactly 100 ms misses too.
    const bool atteint = pire < kButSEB && cartes == c.lignes && table == c.lignes;
    // A miss is remembered, yet the remaining lists are still measured and printed.
    ok = ok && atteint;
    std::printf(
        "%-10s cartes %7.2f ms, table %7.2f ms   but < %3.0f ms  %s   (%d lignes ; plancher SQL nu %6.2f "
        "ms)\n",
        c.nom, enCartes, enTable, kButSEB, atteint ? "OK" : "MANQUÉ", cartes, plancher);
    delete e;
  }
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // `idm` and `idsuc` repeat the M1 and S1 written in the seeded rows and in the floor's filter;
  // change them together.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen,
                                   {{"idm", "M1"},
                                    {"idsuc", "S1"},
                                    {"secteur", "ECOLE"},
                                    {"role", "Admin"},
                                    {"internet_only", "non"},
                                    {"auto_sync_active", "non"}},
                                   {.remplir = remplirSEB, .dureeDite = false}, mesurerSEB,
                                   QStringLiteral("bench_structure_ecole"));
}
