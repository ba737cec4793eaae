// The attendance reports of a large school: 2,000 pupils in 25 classes of 80 and 400,000 attendance
// rows (200 school days). Goals: the period analysis of an 80-pupil class over the school year with
// its landscape PDF under 2 s, the day report of 80 pupils with its PDF under 1 s; each beside the
// same statements on a bare connection.
//   ./build-bench/bench/bench_rapport_presence_ecole
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/presence_config.h"
#include "secteurs/ecole/rapport_presence_ecole.h"

namespace {
constexpr int kElevesBRP = 2000;
constexpr int kParClasseBRP = 80;
constexpr int kJoursBRP = 200;
constexpr int kToursBRP = 5;

std::string texteBRP(const char* prefixe, long long n) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%s%lld", prefixe, n);
  return tampon;
}

// Day d of the school year, weekends skipped from 1 September 2025; a few minutes late now and then.
QDate dateBRP(int d) { return QDate(2025, 9, 1).addDays(d / 5 * 7 + d % 5); }
std::string jourBRP(int d) { return dateBRP(d).toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

void remplirBRP(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, code, classe, section, optiona, idm, id_suc, "
      "status) VALUES (?, 'Mukendi', 'Jean', ?, ?, 'SEC', 'BIO', 'M1', 'S1', 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kElevesBRP; ++i) {
    const std::string nom = texteBRP("Eleve ", i), code = texteBRP("MAT", 100000 + i),
                      classe = texteBRP("C", i / kParClasseBRP);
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
      "date_presence, heure_arrivee, heure_sortie, source_arrivee, user, idm, id_suc, status, iu, "
      "etat) VALUES (?, ?, ?, 'SEC', 'BIO', '2025-2026', ?, ?, '16:05', 'scan', 'Directrice', 'M1', "
      "'S1', '0', ?, 'ok')",
      -1, &st, nullptr);
  for (int d = 0; d < kJoursBRP; ++d) {
    const std::string jour = jourBRP(d);
    for (int i = 0; i < kElevesBRP; ++i) {
      const std::string code = texteBRP("MAT", 100000 + i), nom = texteBRP("Eleve ", i),
                        classe = texteBRP("C", i / kParClasseBRP),
                        iu = texteBRP("PRE", 100000000000LL + d * kElevesBRP + i);
      const std::string arrivee = (d + i) % 7 == 0 ? "08:12" : "07:50";
      sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, nom.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, classe.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, jour.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, arrivee.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 6, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

double medianeBRP(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The report's statements on a bare connection, stepped through.
double plancherBRP(sqlite3* db,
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

const char* const kSqlRosterBRP =
    "SELECT code AS matricule, TRIM(COALESCE(nom,'')||' '||COALESCE(postnom,'')||' '||COALESCE(prenom,'')) "
    "AS "
    "nom_complet FROM apprenants WHERE idm='M1' AND classe=?1 AND status='0' ORDER BY nom COLLATE NOCASE";
const char* const kSqlAnciensBRP =
    "SELECT DISTINCT matricule, nom_complet FROM presences_ecole WHERE idm='M1' AND classe=?1 AND status='0' "
    "AND "
    "date_presence>=?2 AND date_presence<=?3 ORDER BY nom_complet COLLATE NOCASE";
const char* const kSqlPeriodeBRP =
    "SELECT matricule, date_presence, heure_arrivee, heure_sortie FROM presences_ecole WHERE idm='M1' AND "
    "classe=?1 "
    "AND status='0' AND date_presence>=?2 AND date_presence<=?3 AND (annee_scolaire=?4 OR annee_scolaire IS "
    "NULL OR "
    "annee_scolaire='')";
const char* const kSqlJourBRP =
    "SELECT matricule, heure_arrivee, heure_sortie, sortie_prematuree, motif_sortie FROM presences_ecole "
    "WHERE "
    "idm='M1' AND classe=?1 AND date_presence=?2 AND status='0' AND (annee_scolaire=?3 OR annee_scolaire IS "
    "NULL "
    "OR annee_scolaire='')";

bool ligneBRP(const char* nom, double ms, double plancher, double but) {
  const bool ok = ms < but;
  std::printf("%-48s %9.2f ms   SQLite nu %8.2f ms   but < %6.0f ms  %s\n", nom, ms, plancher, but,
              ok ? "OK" : "MANQUÉ");
  return ok;
}

double plancherAnalyseBRP(sqlite3* nu, const std::string& c, const std::string& de, const std::string& a) {
  return plancherBRP(
      nu, {{kSqlRosterBRP, {c}}, {kSqlAnciensBRP, {c, de, a}}, {kSqlPeriodeBRP, {c, de, a, "2025-2026"}}});
}
double plancherJourBRP(sqlite3* nu, const std::string& c, const std::string& j) {
  return plancherBRP(nu,
                     {{kSqlRosterBRP, {c}}, {kSqlAnciensBRP, {c, j, j}}, {kSqlJourBRP, {c, j, "2025-2026"}}});
}

QCoro::Task<> mesurerBRP(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  sqlite3* nu = nullptr;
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
  const QDate de = dateBRP(0), a = dateBRP(kJoursBRP - 1);
  std::vector<double> analyse, nuAnalyse, jour, nuJour;
  int lignes = 0, pages = 0, lignesJour = 0, pagesJour = 0, joursOuvres = 0;
  bool pdfsEcrits = true;
  for (int t = 0; t < kToursBRP; ++t) {
    const QString classe = QStringLiteral("C%1").arg(3 + t * 4);
    auto t0 = std::chrono::steady_clock::now();
    const Rows rows = rapportPresence::_analyseOffline(QStringLiteral("M1"), classe, de, a, ctx);
    joursOuvres = rapportPresence::_joursOuvres(config, classe, de, a, ctx);
    const QByteArray pdf = rapportPresence::pdfAnalyse(
        ctx, classe, de, a, rapportPresence::tableauAnalyse(rows, joursOuvres), &pages);
    analyse.push_back(msDepuisBench(t0));
    lignes = int(rows.size());
    nuAnalyse.push_back(plancherAnalyseBRP(nu, classe.toStdString(), jourBRP(0), jourBRP(kJoursBRP - 1)));
    if (pdf.isEmpty()) pdfsEcrits = false;

    const QDate j = dateBRP(100 + t);
    t0 = std::chrono::steady_clock::now();
    const Rows r = rapportPresence::lignesJourOffline(QStringLiteral("M1"), classe, j, ctx.annee);
    const QByteArray pdfJour =
        rapportPresence::pdfJour(ctx, classe, j, rapportPresence::tableauJour(r, ctx), &pagesJour);
    jour.push_back(msDepuisBench(t0));
    lignesJour = int(r.size());
    nuJour.push_back(plancherJourBRP(nu, classe.toStdString(), jourBRP(100 + t)));
    if (pdfJour.isEmpty()) pdfsEcrits = false;
  }
  sqlite3_close(nu);
  std::printf(
      "Rapports de présence : %d élèves, %d lignes ; analyse de %d lignes sur %d jours ouvrés (%d pages), "
      "rapport du jour de %d lignes (%d pages)\n",
      kElevesBRP, kElevesBRP * kJoursBRP, lignes, joursOuvres, pages, lignesJour, pagesJour);
  bool ok = ligneBRP("analyse d'une classe de 80 sur l'année, PDF compris", medianeBRP(analyse),
                     medianeBRP(nuAnalyse), 2000);
  ok =
      ligneBRP("rapport du jour de 80 élèves, PDF compris", medianeBRP(jour), medianeBRP(nuJour), 1000) && ok;
  // The code starts as "never set" (1): only a miss, printed, leaves it so.
  const bool lignesOk = lignes == kParClasseBRP && lignesJour == kParClasseBRP;
  if (!pdfsEcrits) std::printf("MANQUÉ : un PDF est vide\n");
  if (!lignesOk) std::printf("MANQUÉ : %d élèves attendus par rapport\n", kParClasseBRP);
  code = pdfsEcrits && ok && lignesOk ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("annee", "2025-2026");
    p.setString("internet_only", "non");
    p.setString("auto_sync_active", "non");
  });
  const QString chemin = baseMigreeSansIndexBench();
  remplirBRP(chemin);
  return executerMesureBench(
      app, [chemin](int& code) { return mesurerBRP(code, chemin); },
      QStringLiteral("bench_rapport_presence_ecole"));
}
