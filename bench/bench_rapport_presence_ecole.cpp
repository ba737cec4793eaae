// The attendance reports of a large school: 2,000 pupils in 25 classes of 80 and 400,000 attendance
// rows (200 school days). Goals: the period analysis of an 80-pupil class over the school year with
// its landscape PDF under 2 s, the day report of 80 pupils with its PDF under 1 s; each beside the
// same statements on a bare connection.
//   ./build-bench/bench/bench_rapport_presence_ecole
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "ecole_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/presence_config.h"
#include "secteurs/ecole/rapport_presence_ecole.h"

namespace {
// 2,000 pupils by 80 give 25 classes, C0 to C24. The measure reads up to C19, so a smaller school
// or more passes must keep 3 + 4 x pass below the class count.
constexpr int kElevesBRP = 2000;
constexpr int kParClasseBRP = 80;
constexpr int kJoursBRP = 200;
constexpr int kToursBRP = 5;

// Every pupil every day, a few minutes late now and then.
void remplirBRP(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // Pupils are created from the same two constants that the loop below uses to place its rows in
  // classes, so a roster and its attendance have the same size.
  ecole_commun_bench::remplirEleves(db, kElevesBRP, kParClasseBRP);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO presences_ecole (matricule, nom_complet, classe, section, optiona, annee_scolaire, "
      "date_presence, heure_arrivee, heure_sortie, source_arrivee, user, idm, id_suc, status, iu, "
      "etat) VALUES (?, ?, ?, 'SEC', 'BIO', '2025-2026', ?, ?, '16:05', 'scan', 'Directrice', 'M1', "
      "'S1', '0', ?, 'ok')",
      -1, &st, nullptr);
  for (int d = 0; d < kJoursBRP; ++d) {
    // Built once per day, outside the pupil loop, and shared by the 2,000 rows of that day.
    const std::string jour = ecole_commun_bench::jourScolaireIso(d);
    for (int i = 0; i < kElevesBRP; ++i) {
      // Integer division gives the class: pupil 239 is in C2, pupil 240 in C3. The key number
      // takes 2,000 values per day, so it does not repeat: day 1, pupil 5 gives 100000002005.
      const std::string code = texteNumeroBench("MAT", 100000 + i), nom = texteNumeroBench("Eleve ", i),
                        classe = texteNumeroBench("C", i / kParClasseBRP),
                        iu = texteNumeroBench("PRE", 100000000000LL + d * kElevesBRP + i);
      // Adding the day shifts the late arrivals from one pupil to the next: pupil 3 is late on
      // days 4, 11, 18 and so on, and about one row in seven is late overall.
      const std::string arrivee = (d + i) % 7 == 0 ? "08:12" : "07:50";
      sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, nom.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, classe.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, jour.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, arrivee.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 6, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      // Needed before the next binds, which sqlite refuses on a statement that was stepped and not
      // reset.
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  // Ends the transaction that the opening must have started, as no BEGIN is issued here; rows left
  // uncommitted would be rolled back on close.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// In SQL a NULL joined with || makes the whole name NULL, hence COALESCE on each part; TRIM then
// drops the outer spaces left by an absent first or last part.
const char* const kSqlRosterBRP =
    "SELECT code AS matricule, TRIM(COALESCE(nom,'')||' '||COALESCE(postnom,'')||' '||COALESCE(prenom,'')) "
    "AS "
    "nom_complet FROM apprenants WHERE idm='M1' AND classe=?1 AND status='0' ORDER BY nom COLLATE NOCASE";
// Takes the pupils from the attendance rows rather than the roster, so one who has since left the
// class still appears for the period. DISTINCT folds a pupil's many days into one line.
const char* const kSqlAnciensBRP =
    "SELECT DISTINCT matricule, nom_complet FROM presences_ecole WHERE idm='M1' AND classe=?1 AND status='0' "
    "AND "
    "date_presence>=?2 AND date_presence<=?3 ORDER BY nom_complet COLLATE NOCASE";
// Rows without a school year are accepted beside those of the requested year, so the dates alone
// decide for them.
const char* const kSqlPeriodeBRP =
    "SELECT matricule, date_presence, heure_arrivee, heure_sortie FROM presences_ecole WHERE idm='M1' AND "
    "classe=?1 "
    "AND status='0' AND date_presence>=?2 AND date_presence<=?3 AND (annee_scolaire=?4 OR annee_scolaire IS "
    "NULL OR "
    "annee_scolaire='')";
// The year is ?3 here and ?4 in the period query, since a single day takes one date less; the
// value lists below follow that numbering.
const char* const kSqlJourBRP =
    "SELECT matricule, heure_arrivee, heure_sortie, sortie_prematuree, motif_sortie FROM presences_ecole "
    "WHERE "
    "idm='M1' AND classe=?1 AND date_presence=?2 AND status='0' AND (annee_scolaire=?3 OR annee_scolaire IS "
    "NULL "
    "OR annee_scolaire='')";

// Fixes the label width at 48 for both result lines, so their columns match.
bool ligneBRP(const char* nom, double ms, double plancher, double but) {
  return ecole_commun_bench::ligne(48, nom, ms, plancher, but);
}

// Each list gives its values in the order ?1, ?2, and so on. The year is written out and must stay
// equal to the one in remplirBRP and in ctx.annee, or the floor would read fewer rows than the
// report.
double plancherAnalyseBRP(sqlite3* nu, const std::string& c, const std::string& de, const std::string& a) {
  return plancherRequetesBench(
      nu, {{kSqlRosterBRP, {c}}, {kSqlAnciensBRP, {c, de, a}}, {kSqlPeriodeBRP, {c, de, a, "2025-2026"}}});
}
// The day is passed as both start and end, which narrows the query on former pupils to that single
// date.
double plancherJourBRP(sqlite3* nu, const std::string& c, const std::string& j) {
  return plancherRequetesBench(
      nu, {{kSqlRosterBRP, {c}}, {kSqlAnciensBRP, {c, j, j}}, {kSqlJourBRP, {c, j, "2025-2026"}}});
}

// chemin is taken by value so that the coroutine keeps its own copy across suspensions; code is a
// reference and must outlive them.
QCoro::Task<> mesurerBRP(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  sqlite3* nu = nullptr;
  // A single separate connection serves all the floors, so opening it is not counted in any of
  // them.
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  rapportPresence::Contexte ctx;
  ctx.entreprise = QStringLiteral("Complexe Scolaire");
  ctx.succursale = QStringLiteral("Succursale S1");
  ctx.annee = QStringLiteral("2025-2026");
  // A calendar as a school keeps it: one profile, a few holidays and two vacations.
  const PresenceConfig config(
      {{{QStringLiteral("portee"), QStringLiteral("toutes")},
        {QStringLiteral("grille"),
         QStringLiteral(R"({"lundi":{"actif":true},"mardi":{"actif":true},)"
                        R"("mercredi":{"actif":true},"jeudi":{"actif":true},"vendredi":{"actif":true}})")}}},
      {{{QStringLiteral("date_ferie"), QStringLiteral("2025-06-30")},
        {QStringLiteral("annuel"), QStringLiteral("1")}},
       {{QStringLiteral("date_ferie"), QStringLiteral("2026-01-04")},
        {QStringLiteral("annuel"), QStringLiteral("0")}}},
      {{{QStringLiteral("annee_scolaire"), QStringLiteral("2025-2026")},
        {QStringLiteral("date_debut"), QStringLiteral("2025-12-22")},
        {QStringLiteral("date_fin"), QStringLiteral("2026-01-04")}}},
      {});
  // First and last of the 200 school days, numbered from 0 like the filling, so the period covers
  // all the rows of a class: 80 x 200 = 16,000.
  const QDate de = ecole_commun_bench::jourScolaire(0), a = ecole_commun_bench::jourScolaire(kJoursBRP - 1);
  std::vector<double> analyse, nuAnalyse, jour, nuJour;
  int lignes = 0, pages = 0, lignesJour = 0, pagesJour = 0, joursOuvres = 0;
  bool pdfsEcrits = true;
  for (int t = 0; t < kToursBRP; ++t) {
    // Classes C3, C7, C11, C15 and C19: a new one on each pass, so no pass rereads rows that the
    // one before has just loaded.
    const QString classe = QStringLiteral("C%1").arg(3 + t * 4);
    auto t0 = std::chrono::steady_clock::now();
    const Rows rows = rapportPresence::_analyseOffline(QStringLiteral("M1"), classe, de, a, ctx);
    // Counted inside the timed part because the analysis table needs the number of working days.
    joursOuvres = rapportPresence::_joursOuvres(config, classe, de, a, ctx);
    const QByteArray pdf = rapportPresence::pdfAnalyse(
        ctx, classe, de, a, rapportPresence::tableauAnalyse(rows, joursOuvres), &pages);
    analyse.push_back(msDepuisBench(t0));
    lignes = int(rows.size());
    // Runs after the report's time is taken, on the same class and period, so the two medians
    // compare like with like.
    nuAnalyse.push_back(plancherAnalyseBRP(nu, classe.toStdString(), ecole_commun_bench::jourScolaireIso(0),
                                           ecole_commun_bench::jourScolaireIso(kJoursBRP - 1)));
    // One empty PDF on any pass fails the whole run, since the flag is not set back to true.
    if (pdf.isEmpty()) pdfsEcrits = false;

    // Days 100 to 104, in the middle of the year, so the query has rows to pass over on both sides
    // of the date.
    const QDate j = ecole_commun_bench::jourScolaire(100 + t);
    t0 = std::chrono::steady_clock::now();
    const Rows r = rapportPresence::lignesJourOffline(QStringLiteral("M1"), classe, j, ctx.annee);
    const QByteArray pdfJour =
        rapportPresence::pdfJour(ctx, classe, j, rapportPresence::tableauJour(r, ctx), &pagesJour);
    jour.push_back(msDepuisBench(t0));
    lignesJour = int(r.size());
    nuJour.push_back(plancherJourBRP(nu, classe.toStdString(), ecole_commun_bench::jourScolaireIso(100 + t)));
    if (pdfJour.isEmpty()) pdfsEcrits = false;
  }
  sqlite3_close(nu);
  std::printf(
      "Rapports de présence : %d élèves, %d lignes ; analyse de %d lignes sur %d jours ouvrés (%d pages), "
      "rapport du jour de %d lignes (%d pages)\n",
      kElevesBRP, kElevesBRP * kJoursBRP, lignes, joursOuvres, pages, lignesJour, pagesJour);
  bool ok = ligneBRP("analyse d'une classe de 80 sur l'année, PDF compris", medianeBench(analyse),
                     medianeBench(nuAnalyse), 2000);
  // The call stands before && ok on purpose: with ok first, a missed analysis would skip the call
  // and the day's line would not be printed.
  ok =
      ligneBRP("rapport du jour de 80 élèves, PDF compris", medianeBench(jour), medianeBench(nuJour), 1000) &&
      ok;
  // The code starts as "never set" (1): only a miss, printed, leaves it so.
  const bool lignesOk = lignes == kParClasseBRP && lignesJour == kParClasseBRP;
  if (!pdfsEcrits) std::printf("MANQUÉ : un PDF est vide\n");
  if (!lignesOk) std::printf("MANQUÉ : %d élèves attendus par rapport\n", kParClasseBRP);
  // Success needs non-empty PDFs on every pass, both medians within their goals and 80 lines in
  // each report of the last pass.
  code = pdfsEcrits && ok && lignesOk ? 0 : 1;
}
}  // namespace

// The settings for company, branch and year repeat the values stored by remplirBRP, so the service
// and the rows speak of the same school.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen,
                                   {{"idm", "M1"},
                                    {"idsuc", "S1"},
                                    {"annee", "2025-2026"},
                                    {"internet_only", "non"},
                                    {"auto_sync_active", "non"}},
                                   {.remplir = remplirBRP, .sansIndex = true, .dureeDite = false}, mesurerBRP,
                                   QStringLiteral("bench_rapport_presence_ecole"));
}
