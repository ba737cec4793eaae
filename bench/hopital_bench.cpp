// The hospital registers on a large clinic. Goals: 10,000 patients with a 1 KB history each read,
// encoded and posted whole to the stand-in server under 3 s; the doctors search over 5,000 doctors
// under 50 ms per keystroke.
//   ./build-bench/bench/bench_hopital
#include <sqlite3.h>

#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/registre_hopital.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Patients and doctors are inserted with bare sqlite3 into a migrated database, then a coroutine
// drives the real sending and search code over them. The sending is timed once as a whole; the
// search is timed for each prefix of a typed name and judged on its slowest prefix. main keeps the
// server's data object alive until the coroutine has ended.
constexpr int kPatientsHB = 10000;
constexpr int kMedecinsHB = 5000;

void remplirHB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // One shared text of 1,024 bytes serves as the history of all patients. It outlives the loop, so
  // it is bound without a copy, unlike the iu rebuilt for each row.
  const std::string historique(1024, 'h');
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO patients (nom, prenom, idm, id_suc, historique, total_facture, iu, etat) "
                     "VALUES ('Kasongo', 'Jean', 'M1', 'S1', ?, 12.5, ?, 'no')",
                     -1, &st, nullptr);
  for (int i = 0; i < kPatientsHB; ++i) {
    const std::string iu = "P20261217" + std::to_string(100000 + i);
    sqlite3_bind_text(st, 1, historique.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO medecins (nom, prenom, tel, email, specialisation, idm, id_suc, status, iu) "
      "VALUES (?, 'Marie', ?, 'm@x.cd', 'Cardiologie', 'M1', 'S1', '0', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kMedecinsHB; ++i) {
    // Names run from Ilunga0 to Ilunga4999, so the shorter prefixes typed later match all the
    // doctors and the last ones only a few.
    const std::string nom = "Ilunga" + std::to_string(i);
    const std::string tel = "0990" + std::to_string(100000 + i);
    const std::string iu = "2026121709" + std::to_string(1000 + i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Until this commit, no other connection can see the rows, so it has to precede the opening of
  // the database service.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> mesurerHB(int& code) {
  // The service is opened before the clock starts, so its opening is not counted in the sending.
  co_await DatabaseService::instance().init();
  auto t0 = std::chrono::steady_clock::now();
  const ResultatEnvoiManuel r = co_await envoisHopital::envoyer(envoisHopital::kPatients, {});
  const double envoi = msDepuisBench(t0);

  // Each keystroke of "Ilunga 42" searches again.
  std::vector<double> frappes;
  const QString saisie = QStringLiteral("Ilunga42");
  int trouves = 0;
  for (int n = 1; n <= saisie.size(); ++n) {
    t0 = std::chrono::steady_clock::now();
    // Only the count of the last search, for the full text, survives the loop. By name alone,
    // Ilunga42 begins 111 of them: 42, 420 to 429 and 4200 to 4299.
    trouves = int((co_await registreHopital::charger(registreHopital::kMedecins, saisie.left(n))).size());
    frappes.push_back(msDepuisBench(t0));
  }
  // The worst keystroke is kept rather than an average, which would hide one slow search among
  // eight. The list is never empty here, so the iterator can be dereferenced.
  const double pire = *std::max_element(frappes.begin(), frappes.end());
  std::printf("Hôpital : %d patients (1 Ko d'historique), %d médecins\n", kPatientsHB, kMedecinsHB);
  std::printf("%-44s %9.2f ms   but < 3000 ms  %s\n", "envoi de la table patients", envoi,
              envoi < 3000 && r.envoye() ? "OK" : "MANQUÉ");
  std::printf("%-44s %9.2f ms   but <   50 ms  %s (%d trouvés)\n", "recherche médecins, pire frappe", pire,
              pire < 50 ? "OK" : "MANQUÉ", trouves);
  // Stricter than the printed verdicts: a sending that reports fewer or more than 10,000 lines
  // fails the run even when both lines above say OK.
  code = envoi < 3000 && r.envoye() && pire < 50 && r.lignes == kPatientsHB ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  QCoreApplication app(argc, argv);
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}}, true);
  const QString chemin = baseMigreeSansIndexBench();
  remplirHB(chemin);
  return executerMesureBench(
      app, [](int& code) { return mesurerHB(code); }, QStringLiteral("bench_hopital"));
}
