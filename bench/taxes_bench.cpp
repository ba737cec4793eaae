// The taxpayers register on a large collecting body. Goals over 50,000 taxpayers: the register's
// list read under 300 ms, a search keystroke under 50 ms, an import of 50,000 rows under 3 s.
//   ./build-bench/bench/bench_taxes
#include <sqlite3.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/taxes/taxes_donnees.h"

namespace {
// Rows filled, and the count that both the read and the import must return for the run to pass.
constexpr int kContribuablesTB = 50000;

// Nothing here opens a transaction, yet the COMMIT at the end needs one: ouvrirPourRemplir has to
// return a connection with it already begun.
void remplirTB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO contribuables (nom_contribuable, categorie, code_contribuable, telephone, "
      "adresse, idm, id_suc, status, iu, etat) VALUES (?, 'Commerce', ?, ?, 'Av. Lumumba', 'M1', "
      "'S1', '0', ?, 'ok')",
      -1, &st, nullptr);
  // Every field is derived from i, so each run fills the same register. Row 4242 is "Mukendi 4242"
  // with code K104242; together with 42420 to 42429, eleven names begin with the text searched
  // below, letter case aside.
  for (int i = 0; i < kContribuablesTB; ++i) {
    const std::string nom = "Mukendi " + std::to_string(i);
    const std::string code = "K" + std::to_string(100000 + i);
    const std::string tel = "0990 " + std::to_string(100000 + i);
    const std::string iu = "20261218" + std::to_string(100000 + i) + "ABCD";
    // SQLITE_TRANSIENT makes SQLite copy the text, since these strings die at the end of each turn
    // while the statement lives on.
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The rows of the first read feed everything after it: the search filters them in memory, and the
// import sends them back as if a server had returned them.
QCoro::Task<> mesurerTB(int& code) {
  co_await DatabaseService::instance().init();
  const ContexteTaxes c = ContexteTaxes::lire();
  auto t0 = std::chrono::steady_clock::now();
  const Rows lignes = co_await taxesDonnees::charger(taxesDonnees::kContribuables, c);
  const double lecture = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  // Runs the SQL text of the list without building a map per row, so the gap to the first time
  // shows what the maps cost. It is printed but has no goal.
  Executor* base = co_await DatabaseService::instance().database();
  const QString sqlListe = taxesDonnees::sqlListe(taxesDonnees::kContribuables);
  const LignesBrutes brutes = base->rawQueryListes(sqlListe, {c.idm});
  const double nu = msDepuisBench(t0);
  // A sort of the whole register would mean the read index is missing or unused.
  QStringList etapes;
  // Explained with the same text and the same parameter as the timed query, so that the plan shown
  // is that of the query measured.
  for (const Row& r : base->rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + sqlListe, {c.idm}))
    etapes << r.value(QStringLiteral("detail")).toString();
  const QString plan = etapes.join(QStringLiteral(" ; "));
  const bool trie = plan.contains(QStringLiteral("TEMP B-TREE"));

  std::vector<double> frappes;
  const QString saisie = QStringLiteral("mukendi 4242");
  int trouves = 0;
  // Replays the typing one character at a time, from "m" to the full 12 characters, each prefix
  // filtering the whole list again. trouves keeps the count of the last prefix only.
  for (int n = 1; n <= saisie.size(); ++n) {
    t0 = std::chrono::steady_clock::now();
    trouves = int(taxesDonnees::filtrer(taxesDonnees::kContribuables, lignes, saisie.left(n)).size());
    frappes.push_back(msDepuisBench(t0));
  }
  // The slowest keystroke is judged, not the median. The typed text is not empty, so there is a
  // maximum to read.
  const double pire = *std::max_element(frappes.begin(), frappes.end());

  // The server's copy of the same register, every row replacing its local one.
  QJsonArray recues;
  // Built before the clock starts, so the conversion to JSON does not count as import time.
  for (const Row& l : lignes) {
    QJsonObject o = QJsonObject::fromVariantMap(l);
    o.insert(QStringLiteral("id_suc"), QStringLiteral("S1"));  // sent on import only
    o.insert(QStringLiteral("status"), QStringLiteral("0"));
    recues.append(o);
  }
  // The interface's longest wait meanwhile: a timer that should tick every 5 ms.
  GuetteurPauseBench battement;
  // The import time is taken before the timer is stopped, which keeps the stop out of it.
  t0 = std::chrono::steady_clock::now();
  const int importees = co_await taxesDonnees::importerLignes(taxesDonnees::kContribuables, c.idm, recues);
  const double import = msDepuisBench(t0);
  battement.arreter();
  const double pireArret = battement.maxMs();

  std::printf("Taxes : %d contribuables\n", kContribuablesTB);
  std::printf("%-44s %9.2f ms   but <  300 ms  %s\n", "lecture du registre", lecture,
              lecture < 300 ? "OK" : "MANQUÉ");
  std::printf("%-44s %9.2f ms   (%d lignes)\n", "  le même SQL en listes, sans carte par ligne", nu,
              int(brutes.lignes.size()));
  std::printf("  plan : %s  %s\n", plan.toUtf8().constData(), trie ? "MANQUÉ (tri)" : "OK");
  std::printf("%-44s %9.2f ms   but <   50 ms  %s (%d trouvés)\n", "recherche, pire frappe", pire,
              pire < 50 ? "OK" : "MANQUÉ", trouves);
  std::printf("%-44s %9.2f ms   but < 3000 ms  %s\n", "import de 50 000 lignes", import,
              import < 3000 ? "OK" : "MANQUÉ");
  std::printf("%-44s %9.2f ms   but <  100 ms  %s\n", "  plus long arrêt de l'interface pendant l'import",
              pireArret, pireArret < 100 ? "OK" : "MANQUÉ");
  // The two counts stop a fast but incomplete run from passing. The limits are strict: a read of
  // exactly 300 ms fails.
  code = !trie && lecture < 300 && pire < 50 && import < 3000 && pireArret < 100 &&
                 importees == kContribuablesTB && lignes.size() == kContribuablesTB
             ? 0
             : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // The rows are filled under firm M1, and the queries take their firm from the context, so the
  // setting has to name the same one.
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune,
                                       {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                       {.remplir = remplirTB, .sansIndex = true, .dureeDite = false},
                                       mesurerTB, QStringLiteral("bench_taxes"));
}
