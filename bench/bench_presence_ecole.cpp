// The day's attendance of a large school: 2,000 pupils in 25 classes of 80 and 400,000 attendance rows
// (200 school days). Goals: an 80-pupil roster under 100 ms, "Tout présent" on 80 pupils under 2 s, one
// card scan (lookup and marking) under 50 ms; each beside the same statements on a bare connection.
//   ./build-bench/bench/bench_presence_ecole
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "ecole_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/presence_ecole_service.h"

namespace {
constexpr int kElevesBPE = 2000;
constexpr int kParClasseBPE = 80;
constexpr int kJoursBPE = 200;
constexpr int kToursBPE = 9;

void remplirBPE(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  ecole_commun_bench::remplirEleves(db, kElevesBPE, kParClasseBPE);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO presences_ecole (matricule, nom_complet, classe, section, optiona, annee_scolaire, "
      "date_presence, heure_arrivee, heure_sortie, source_arrivee, source_sortie, user, idm, id_suc, "
      "status, iu, etat) VALUES (?, ?, ?, 'SEC', 'BIO', '2025-2026', ?, '07:30', '15:00', 'scan', "
      "'scan', 'Directrice', 'M1', 'S1', '0', ?, 'ok')",
      -1, &st, nullptr);
  for (int d = 0; d < kJoursBPE; ++d) {
    const std::string jour = ecole_commun_bench::jourScolaireIso(d);
    for (int i = 0; i < kElevesBPE; ++i) {
      const std::string code = texteNumeroBench("MAT", 100000 + i);
      const std::string nom = texteNumeroBench("Eleve ", i);
      const std::string classe = texteNumeroBench("C", i / kParClasseBPE);
      const std::string iu = texteNumeroBench("PRE", 100000000000LL + d * kElevesBPE + i);
      sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, nom.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, classe.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, jour.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

bool ligneBPE(const char* nom, double ms, double plancher, double but) {
  return ecole_commun_bench::ligne(46, nom, ms, plancher, but);
}

const char* const kSqlElevesBPE =
    "SELECT code AS matricule, TRIM(COALESCE(nom,'')||' '||COALESCE(postnom,'')||' '||COALESCE(prenom,'')) "
    "AS "
    "nom_complet, classe, section, optiona FROM apprenants WHERE idm='M1' AND classe=?1 AND status='0' AND "
    "section='SEC' AND optiona='BIO' ORDER BY nom COLLATE NOCASE";
const char* const kSqlRecordsBPE =
    "SELECT matricule, nom_complet, classe, section, optiona, heure_arrivee, heure_sortie, "
    "sortie_prematuree, "
    "motif_sortie FROM presences_ecole WHERE idm='M1' AND classe=?1 AND date_presence=?2 AND status='0'";
const char* const kSqlDerniereBPE =
    "SELECT * FROM presences_ecole WHERE idm='M1' AND matricule=?1 AND date_presence=?2 AND status='0' ORDER "
    "BY "
    "id DESC LIMIT 1";
const char* const kSqlInsertBPE =
    "INSERT INTO presences_ecole (matricule, classe, date_presence, heure_arrivee, idm, id_suc, iu, etat) "
    "VALUES "
    "(?1, 'C7', ?2, '07:30', 'M1', 'S1', ?1 || ?2, 'no')";

// The coroutine below keeps its braced lists out: GCC 12 miscompiles them inside coroutines.
double plancherRosterBPE(sqlite3* nu, const std::string& classe) {
  return plancherRequetesBench(
      nu, {{kSqlElevesBPE, {classe}}, {kSqlRecordsBPE, {classe, ecole_commun_bench::jourScolaireIso(120)}}});
}

double plancherScanBPE(sqlite3* nu, const std::string& m) {
  return plancherRequetesBench(
      nu, {{"SELECT * FROM apprenants WHERE idm='M1' AND code=?1 AND status='0' LIMIT 1", {m}},
           {kSqlDerniereBPE, {m, "2026-07-03"}}});
}

// One read of the newest row and one insert per pupil, each committed as the service does, on the
// day `jour`; both statements prepared once, as the service keeps its own.
double plancherToutPresentJourBPE(sqlite3* nu, const char* jour) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* derniere = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(nu, kSqlDerniereBPE, -1, &derniere, nullptr);
  sqlite3_prepare_v2(nu, kSqlInsertBPE, -1, &insert, nullptr);
  for (int i = 0; i < kParClasseBPE; ++i) {
    const std::string m = texteNumeroBench("MAT", 100000 + 7 * kParClasseBPE + i);
    for (sqlite3_stmt* st : {derniere, insert}) {
      sqlite3_bind_text(st, 1, m.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, jour, -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(derniere);
  sqlite3_finalize(insert);
  return msDepuisBench(t0);
}

// Measured once the indexes the inserts touch are in the cache, as they were for the service, which
// marked a class just before: a first day warms them, the second is measured.
double plancherToutPresentBPE(sqlite3* nu) {
  plancherToutPresentJourBPE(nu, "2026-07-04");
  return plancherToutPresentJourBPE(nu, "2026-07-02");
}

QCoro::Task<> mesurerBPE(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  PresenceEcoleService svc;
  svc.charger();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  // As the service's own connection: without its cache each insert reads its indexes from the file.
  exec(nu, "PRAGMA synchronous = NORMAL");
  exec(nu, "PRAGMA cache_size = -65536");
  const QDate jourPlein = ecole_commun_bench::jourScolaire(120);

  std::vector<double> roster, nuRoster;
  int lignes = 0;
  for (int t = 0; t < kToursBPE; ++t) {
    const QString classe = QStringLiteral("C%1").arg(t % 25);
    auto t0 = std::chrono::steady_clock::now();
    lignes =
        int((co_await svc.roster(classe, QStringLiteral("SEC"), QStringLiteral("BIO"), jourPlein)).size());
    roster.push_back(msDepuisBench(t0));
    nuRoster.push_back(plancherRosterBPE(nu, classe.toStdString()));
  }

  // "Tout présent" on a class's new day: 80 markings one after another.
  const QDate jourNeuf(2026, 7, 1);
  const Rows classe5 = co_await svc.roster(QStringLiteral("C5"), {}, {}, jourNeuf);
  auto t0 = std::chrono::steady_clock::now();
  int arrivees = 0;
  for (const Row& r : classe5) {
    const QString fait = co_await svc._pointer(
        QStringLiteral("C5"), r.value(QStringLiteral("matricule")).toString(),
        r.value(QStringLiteral("nom_complet")).toString(), QStringLiteral("BIO"), QStringLiteral("SEC"),
        QStringLiteral("arrivee"), QStringLiteral("enseignant"), jourNeuf);
    arrivees += fait == QLatin1String("arrivee");
  }
  const double toutPresent = msDepuisBench(t0);
  const double plancherTout = plancherToutPresentBPE(nu);

  // A card scan: the pupil found by the code, then the marking.
  std::vector<double> scans, nuScans;
  for (int t = 0; t < kToursBPE; ++t) {
    const QString m = QStringLiteral("MAT%1").arg(100000 + 1500 + t * 3);
    t0 = std::chrono::steady_clock::now();
    const auto eleve = co_await svc.apprenantParCode(m);
    if (eleve)
      co_await svc._pointer(eleve->value(QStringLiteral("classe")).toString(), m,
                            PresenceEcoleService::nomAffiche(*eleve), QStringLiteral("BIO"),
                            QStringLiteral("SEC"), QStringLiteral("arrivee"), QStringLiteral("scan"),
                            jourNeuf);
    scans.push_back(msDepuisBench(t0));
    nuScans.push_back(plancherScanBPE(nu, m.toStdString()));
  }
  sqlite3_close(nu);

  std::printf("Présence : %d élèves, %d lignes de présence, roster de %d lignes, %d arrivées\n", kElevesBPE,
              kElevesBPE * kJoursBPE, lignes, arrivees);
  bool ok = ligneBPE("roster d'une classe de 80 (élèves + présences)", medianeBench(roster),
                     medianeBench(nuRoster), 100);
  ok = ligneBPE("« Tout présent » sur 80 élèves", toutPresent, plancherTout, 2000) && ok;
  ok = ligneBPE("scan : recherche du code et pointage", medianeBench(scans), medianeBench(nuScans), 50) && ok;
  code = ok && lignes == kParClasseBPE && arrivees == kParClasseBPE ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune,
                                       {{"idm", "M1"},
                                        {"idsuc", "S1"},
                                        {"annee", "2025-2026"},
                                        {"nom", "Directrice"},
                                        {"internet_only", "non"},
                                        {"auto_sync_active", "non"}},
                                       {.remplir = remplirBPE, .sansIndex = true, .dureeDite = false},
                                       mesurerBPE, QStringLiteral("bench_presence_ecole"));
}
