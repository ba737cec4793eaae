// The day's attendance of a large school: 2,000 pupils in 25 classes of 80 and 400,000 attendance rows
// (200 school days). Goals: an 80-pupil roster under 100 ms, "Tout présent" on 80 pupils under 2 s, one
// card scan (lookup and marking) under 50 ms; each beside the same statements on a bare connection.
//   ./build-bench/bench/bench_presence_ecole
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/presence_ecole_service.h"

namespace {
constexpr int kElevesBPE = 2000;
constexpr int kParClasseBPE = 80;
constexpr int kJoursBPE = 200;
constexpr int kToursBPE = 9;

std::string texteBPE(const char* prefixe, long long n) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%s%lld", prefixe, n);
  return tampon;
}

// Day d of the school year as "yyyy-MM-dd", weekends skipped from 1 September 2025.
std::string jourBPE(int d) {
  const QDate j = QDate(2025, 9, 1).addDays(d / 5 * 7 + d % 5);
  return j.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

void remplirBPE(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, code, classe, section, optiona, idm, id_suc, "
      "status) VALUES (?, 'Mukendi', 'Jean', ?, ?, 'SEC', 'BIO', 'M1', 'S1', 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kElevesBPE; ++i) {
    const std::string nom = texteBPE("Eleve ", i);
    const std::string code = texteBPE("MAT", 100000 + i);
    const std::string classe = texteBPE("C", i / kParClasseBPE);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, classe.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO presences_ecole (matricule, nom_complet, classe, section, optiona, annee_scolaire, "
      "date_presence, heure_arrivee, heure_sortie, source_arrivee, source_sortie, user, idm, id_suc, "
      "status, iu, etat) VALUES (?, ?, ?, 'SEC', 'BIO', '2025-2026', ?, '07:30', '15:00', 'scan', "
      "'scan', 'Directrice', 'M1', 'S1', '0', ?, 'ok')",
      -1, &st, nullptr);
  for (int d = 0; d < kJoursBPE; ++d) {
    const std::string jour = jourBPE(d);
    for (int i = 0; i < kElevesBPE; ++i) {
      const std::string code = texteBPE("MAT", 100000 + i);
      const std::string nom = texteBPE("Eleve ", i);
      const std::string classe = texteBPE("C", i / kParClasseBPE);
      const std::string iu = texteBPE("PRE", 100000000000LL + d * kElevesBPE + i);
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

double medianeBPE(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Statements on a bare connection, prepared and stepped through, in one run.
double plancherBPE(sqlite3* db,
                   const std::vector<std::pair<const char*, std::vector<std::string>>>& requetes) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& [sql, args] : requetes) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(st, int(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
  }
  return msDepuisBench(t0);
}

bool ligneBPE(const char* nom, double ms, double plancher, double but) {
  const bool ok = ms < but;
  std::printf("%-46s %9.2f ms   SQLite nu %8.2f ms   but < %6.0f ms  %s\n", nom, ms, plancher, but,
              ok ? "OK" : "MANQUÉ");
  return ok;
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
  return plancherBPE(nu, {{kSqlElevesBPE, {classe}}, {kSqlRecordsBPE, {classe, jourBPE(120)}}});
}

double plancherScanBPE(sqlite3* nu, const std::string& m) {
  return plancherBPE(nu, {{"SELECT * FROM apprenants WHERE idm='M1' AND code=?1 AND status='0' LIMIT 1", {m}},
                          {kSqlDerniereBPE, {m, "2026-07-03"}}});
}

// One read of the newest row and one insert per pupil, each committed as the service does.
double plancherToutPresentBPE(sqlite3* nu) {
  std::vector<std::pair<const char*, std::vector<std::string>>> requetes;
  for (int i = 0; i < kParClasseBPE; ++i) {
    const std::string m = texteBPE("MAT", 100000 + 7 * kParClasseBPE + i);
    requetes.push_back({kSqlDerniereBPE, {m, "2026-07-02"}});
    requetes.push_back({kSqlInsertBPE, {m, "2026-07-02"}});
  }
  return plancherBPE(nu, requetes);
}

QCoro::Task<> mesurerBPE(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  PresenceEcoleService svc;
  svc.charger();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  exec(nu, "PRAGMA synchronous = NORMAL");  // as the service's own connection
  const QDate jourPlein = QDate::fromString(QString::fromStdString(jourBPE(120)), Qt::ISODate);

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
  bool ok = ligneBPE("roster d'une classe de 80 (élèves + présences)", medianeBPE(roster),
                     medianeBPE(nuRoster), 100);
  ok = ligneBPE("« Tout présent » sur 80 élèves", toutPresent, plancherTout, 2000) && ok;
  ok = ligneBPE("scan : recherche du code et pointage", medianeBPE(scans), medianeBPE(nuScans), 50) && ok;
  code = ok && lignes == kParClasseBPE && arrivees == kParClasseBPE ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("annee", "2025-2026");
    p.setString("nom", "Directrice");
    p.setString("internet_only", "non");
    p.setString("auto_sync_active", "non");
  });
  const QString chemin = baseMigreeSansIndexBench();
  remplirBPE(chemin);
  return executerMesureBench(
      app, [chemin](int& code) { return mesurerBPE(code, chemin); }, QStringLiteral("bench_presence_ecole"));
}
