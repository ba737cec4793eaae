// The pupil path sheet over 1,000,000 attendance rows (4,000 pupils, 200 days a year): a pupil of
// three years opened up to its tabs (goal 300 ms), then its attendance figures (goal 1 s), beside the
// same queries in bare sqlite3.
//   ./build-bench/bench/bench_parcours_eleve
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <string>

#include "core/database_service.h"
#include "core/taches.h"
#include "ecole_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/parcours_eleve_ecole.h"

namespace {
// Fills a school database, times one pupil's sheet on it and turns the outcome into the exit code.
// main hands remplirPB and mesurerToutPB to the shared launcher as callbacks, and both receive the
// database path. The measurement opens a throwaway sheet, then a second one whose tabs and figures
// are timed one after the other, and last runs the bare queries on the same file. The pupil EL7,
// the class C7 and the year names tie these parts together: the fill must create them, or the
// sheet and the bare queries find no rows.
constexpr int kElevesPB = 5000;
constexpr int kJoursPB = 200;
const char* const kAnneesPB[] = {"2024-2025", "2025-2026", "2026-2027"};

void remplirPB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db,
       "INSERT INTO anneescolaire (code, nom, date_debut, date_fin, idm, id_suc, status) VALUES "
       "('A25','2024-2025','2024-09-02','2025-07-02','M1','S1',0),('A26','2025-2026','2025-09-01','2026-07-"
       "02','M1',"
       "'S1',0),('A27','2026-2027','2026-09-01','2027-07-02','M1','S1',0)");
  exec(db,
       "INSERT INTO fraisAutres (code, nom, montant, devise, idm, id_suc, status) VALUES "
       "('LAB','Laboratoire',50,'USD','M1','S1',0)");
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO presences_ecole (idm, id_suc, matricule, classe, annee_scolaire, date_presence, "
      "heure_arrivee, status) VALUES ('M1','S1',?,?,?,?,'08:07','0')",
      -1, &p, nullptr);
  sqlite3_stmt* i = nullptr;
  // The fee detail is a JSON array with one amount of 300, the same figure as the tot_frais given
  // to the sheet in mesurerToutPB.
  sqlite3_prepare_v2(
      db,
      "INSERT INTO inscriptions_ecole (iu, matricule, annee_scolaire, classe, statut, frais_detail, "
      "idm, id_suc, status) VALUES (?, ?, ?, ?, 'promu', '[{\"code\":\"FRSC\",\"montant\":300}]', "
      "'M1', 'S1', '0')",
      -1, &i, nullptr);
  // 5,000 pupils: the first 500 over the three years, the others in the current one.
  int lignes = 0;
  // The row cap ends the fill before the pupil count does: 500 pupils x 600 days give 300,000
  // rows, then 3,500 pupils x 200 days give the other 700,000, so the last pupil written is
  // EL3999.
  for (int e = 0; e < kElevesPB && lignes < 1000000; ++e) {
    const std::string m = texteNumeroBench("EL", e), classe = texteNumeroBench("C", e % 40);
    for (int a = e < 500 ? 0 : 2; a < 3 && lignes < 1000000; ++a) {
      // Three numbers are set aside per pupil, so the key stays unique even when a pupil has one
      // year: EL7 takes INS21 to INS23, EL500 only INS1502.
      const std::string iu = texteNumeroBench("INS", e * 3 + a);
      sqlite3_bind_text(i, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(i, 2, m.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(i, 3, kAnneesPB[a], -1, SQLITE_STATIC);
      sqlite3_bind_text(i, 4, classe.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(i);
      sqlite3_reset(i);
      const QDate debut(2024 + a, 9, 2);
      for (int j = 0; j < kJoursPB && lignes < 1000000; ++j, ++lignes) {
        // Two days are skipped after each run of five: j = 4 gives 6 September, j = 5 gives 9
        // September. The last day, j = 199, falls 277 days after the start, on 6 June, still
        // inside the school year inserted above.
        const std::string date = debut.addDays(j + (j / 5) * 2).toString("yyyy-MM-dd").toStdString();
        sqlite3_bind_text(p, 1, m.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, classe.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, kAnneesPB[a], -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 4, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
      }
    }
  }
  // Both statements must be finalized before the close, since sqlite3_close refuses a connection
  // that still has some.
  sqlite3_finalize(p);
  sqlite3_finalize(i);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Runs two reads for each of the three years: the pupil's own rows, then the first and last dates
// of the class. C7 is the class of EL7 because the fill assigns e % 40; changing that modulus
// means changing this text and the row in mesurerToutPB.
double statsNuesPB(const QString& chemin) {
  return secondTourNuBench(chemin, [](sqlite3* db) {
    for (const char* annee : kAnneesPB) {
      for (const std::string& sql :
           {std::string(
                "SELECT date_presence, heure_arrivee FROM presences_ecole WHERE idm='M1' AND matricule='EL7' "
                "AND annee_scolaire='") +
                annee + "' AND status='0'",
            std::string(
                "SELECT MIN(date_presence), MAX(date_presence) FROM presences_ecole WHERE idm='M1' AND "
                "id_suc='S1' AND classe='C7' AND annee_scolaire='") +
                annee + "' AND status='0'"})
        parcourirNuBench(db, sql.c_str());
    }
  });
}

QCoro::Task<> mesurerToutPB(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  const Row eleve{{QStringLiteral("code"), QStringLiteral("EL7")},
                  {QStringLiteral("nom"), QStringLiteral("Kabongo")},
                  {QStringLiteral("classe"), QStringLiteral("C7")},
                  {QStringLiteral("tot_frais"), 300.0}};
  {  // warms the caches once, as the register has by the time a user opens a path
    auto* f = new ParcoursEleveSheet({{QStringLiteral("apprenant"), eleve}});
    // An error also ends the wait, otherwise a failed load would leave the benchmark waiting for
    // figures that do not come.
    co_await ecole_commun_bench::attendre(f, [f] { return f->statsPretes() || !f->erreur().isNull(); });
    delete f;
  }
  auto t0 = std::chrono::steady_clock::now();
  auto* f = new ParcoursEleveSheet({{QStringLiteral("apprenant"), eleve}});
  f->resize(430, 820);
  f->show();
  co_await ecole_commun_bench::attendre(f, [f] { return !f->chargement(); });
  const double onglets = msDepuisBench(t0);
  // The clock restarts once the tabs are there, so this second figure is the remaining wait for
  // the statistics, not the time since opening.
  t0 = std::chrono::steady_clock::now();
  co_await ecole_commun_bench::attendre(f, [f] { return f->statsPretes() || !f->erreur().isNull(); });
  const double stats = msDepuisBench(t0);
  const int nOnglets = f->onglets()->count();
  // Read before the sheet is deleted. EL7 is among the first 500 pupils, so the fill gave it 200
  // rows in this middle year.
  const int presences = f->stats().value(QStringLiteral("2025-2026")).presences;
  delete f;
  const double nu = statsNuesPB(chemin);
  std::printf("Parcours d'un apprenant : 1 000 000 lignes de présence\n");
  std::printf("%-46s %9.2f ms   but <   300 ms  %s (%d onglets)\n", "feuille ouverte jusqu'à ses onglets",
              onglets, onglets < 300 ? "OK" : "MANQUÉ", nOnglets);
  std::printf("%-46s %9.2f ms   but <  1000 ms  %s (%d présences en 2025-2026)\n", "statistiques de présence",
              stats, stats < 1000 ? "OK" : "MANQUÉ", presences);
  std::printf("%-46s %9.2f ms\n", "  deux requêtes par année en sqlite3 nu", nu);
  // A sheet that fails quickly does not pass: four tabs and at least one attendance are required
  // besides the two times. The bare figure is printed but does not count.
  code = onglets < 300 && stats < 1000 && nOnglets == 4 && presences > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return ecole_commun_bench::lancer(
      argc, argv, {{"idm", "M1"}, {"idsuc", "S1"}, {"annee", "2026-2027"}, {"auto_sync_active", "non"}},
      remplirPB, mesurerToutPB, QStringLiteral("bench_parcours_eleve"));
}
