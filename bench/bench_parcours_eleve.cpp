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
#include "core/preferences_store.h"
#include "core/taches.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/parcours_eleve_ecole.h"

namespace {
constexpr int kElevesPB = 5000;
constexpr int kJoursPB = 200;
const char* const kAnneesPB[] = {"2024-2025", "2025-2026", "2026-2027"};

std::string codePB(const char* prefixe, int n) {
  std::string s(prefixe);
  s += std::to_string(n);
  return s;
}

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
  sqlite3_prepare_v2(
      db,
      "INSERT INTO inscriptions_ecole (iu, matricule, annee_scolaire, classe, statut, frais_detail, "
      "idm, id_suc, status) VALUES (?, ?, ?, ?, 'promu', '[{\"code\":\"FRSC\",\"montant\":300}]', "
      "'M1', 'S1', '0')",
      -1, &i, nullptr);
  // 5,000 pupils: the first 500 over the three years, the others in the current one.
  int lignes = 0;
  for (int e = 0; e < kElevesPB && lignes < 1000000; ++e) {
    const std::string m = codePB("EL", e), classe = codePB("C", e % 40);
    for (int a = e < 500 ? 0 : 2; a < 3 && lignes < 1000000; ++a) {
      const std::string iu = codePB("INS", e * 3 + a);
      sqlite3_bind_text(i, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(i, 2, m.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(i, 3, kAnneesPB[a], -1, SQLITE_STATIC);
      sqlite3_bind_text(i, 4, classe.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(i);
      sqlite3_reset(i);
      const QDate debut(2024 + a, 9, 2);
      for (int j = 0; j < kJoursPB && lignes < 1000000; ++j, ++lignes) {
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
  sqlite3_finalize(p);
  sqlite3_finalize(i);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

double statsNuesPB(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  double ms = 0;
  for (int tour = 0; tour < 2; ++tour) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const char* annee : kAnneesPB) {
      for (const std::string& sql :
           {std::string(
                "SELECT date_presence, heure_arrivee FROM presences_ecole WHERE idm='M1' AND matricule='EL7' "
                "AND annee_scolaire='") +
                annee + "' AND status='0'",
            std::string(
                "SELECT MIN(date_presence), MAX(date_presence) FROM presences_ecole WHERE idm='M1' AND "
                "id_suc='S1' AND classe='C7' AND annee_scolaire='") +
                annee + "' AND status='0'"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
      }
    }
    ms = msDepuisBench(t0);
  }
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> attendrePB(QObject* o, std::function<bool()> fini) {
  while (!fini()) co_await attendreTantQueVit(o, std::chrono::milliseconds(1));
}

QCoro::Task<> mesurerToutPB(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  const Row eleve{{QStringLiteral("code"), QStringLiteral("EL7")},
                  {QStringLiteral("nom"), QStringLiteral("Kabongo")},
                  {QStringLiteral("classe"), QStringLiteral("C7")},
                  {QStringLiteral("tot_frais"), 300.0}};
  {  // warms the caches once, as the register has by the time a user opens a path
    auto* f = new ParcoursEleveSheet({{QStringLiteral("apprenant"), eleve}});
    co_await attendrePB(f, [f] { return f->statsPretes() || !f->erreur().isNull(); });
    delete f;
  }
  auto t0 = std::chrono::steady_clock::now();
  auto* f = new ParcoursEleveSheet({{QStringLiteral("apprenant"), eleve}});
  f->resize(430, 820);
  f->show();
  co_await attendrePB(f, [f] { return !f->chargement(); });
  const double onglets = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  co_await attendrePB(f, [f] { return f->statsPretes() || !f->erreur().isNull(); });
  const double stats = msDepuisBench(t0);
  const int nOnglets = f->onglets()->count();
  const int presences = f->stats().value(QStringLiteral("2025-2026")).presences;
  delete f;
  const double nu = statsNuesPB(chemin);
  std::printf("Parcours d'un apprenant : 1 000 000 lignes de présence\n");
  std::printf("%-46s %9.2f ms   but <   300 ms  %s (%d onglets)\n", "feuille ouverte jusqu'à ses onglets",
              onglets, onglets < 300 ? "OK" : "MANQUÉ", nOnglets);
  std::printf("%-46s %9.2f ms   but <  1000 ms  %s (%d présences en 2025-2026)\n", "statistiques de présence",
              stats, stats < 1000 ? "OK" : "MANQUÉ", presences);
  std::printf("%-46s %9.2f ms\n", "  deux requêtes par année en sqlite3 nu", nu);
  code = onglets < 300 && stats < 1000 && nOnglets == 4 && presences > 0 ? 0 : 1;
}

QCoro::Task<> mesurerPB(int& code, QString chemin) {
  try {
    co_await mesurerToutPB(code, chemin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Échec : %s\n", e.what());
  }
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("annee", "2026-2027");
    p.setString("auto_sync_active", "non");
  });
  const QString chemin = baseMigreeSansIndexBench();
  remplirPB(chemin);
  return executerMesureBench(
      app, [chemin](int& code) { return mesurerPB(code, chemin); }, QStringLiteral("bench_parcours_eleve"));
}
