// The staff register on a large firm. Goals: 1,000 workers opened to a drawn list under 200 ms, a
// search keystroke (filter and redraw) under 16 ms, the payroll statement of 500 workers over 20,000
// expenses with its PDF under 1 s. Each beside the same reads in bare SQL.
//   ./build-bench/bench/bench_personnel
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/personnel/gestion_personnel.h"
#include "secteurs/personnel/personnel_service.h"

namespace {
// Fills two separate firms, M1 for the register and M2 for the payroll, so that neither load
// weighs on the other's row counts. The measurement then goes through opening, search and payroll
// in that order, each timed beside its own floor. The rows shown at opening are kept to serve as
// input for the search floor. The exit code requires the three goals and also the expected row
// counts.
constexpr int kOuvertureBP = 1000;
constexpr int kPaieBP = 500;
constexpr int kDepensesBP = 20000;

void remplirBP(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO travailleurs (nom, civilite, fonction, telephone, salaire, prime, devise, iu, "
      "photo, idm, status, etat, id_suc) VALUES (?, 'Mr', 'Agent', '0990000000', 1000, 200, 'USD', ?, "
      "'no', ?, '0', 'ok', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kOuvertureBP + kPaieBP; ++i) {
    const bool paie = i >= kOuvertureBP;
    const std::string nom = "Mukendi " + std::to_string(i);
    // The expenses below rebuild this same number to name their worker, so the base and the offset
    // must stay identical in both loops.
    const std::string iu = std::to_string(250310000000LL + i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, paie ? "M2" : "M1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (id_user, categorie, montant, date_operation, idm, id_suc, status, motif, "
      "beneficiaire) VALUES (?, ?, 25, ?, 'M2', 'S1', '0', 'Avance', 'Mukendi')",
      -1, &st, nullptr);
  const char* categories[] = {"Avance sur Salaire", "Primes", "Frais de Mission",
                              "Salaires et Charges Sociales"};
  // Each worker of M2 gets 40 expenses. As 500 is a multiple of 4, i % 4 is the same for all 40,
  // so a worker keeps a single category; changing either count changes that spread. Dates run from
  // the 10th to the 19th, January to June: i = 8 gives worker 250310001008 an "Avance sur Salaire"
  // on 2025-03-18.
  for (int i = 0; i < kDepensesBP; ++i) {
    const std::string iu = std::to_string(250310000000LL + kOuvertureBP + i % kPaieBP);
    const std::string date = "2025-0" + std::to_string(1 + i % 6) + "-1" + std::to_string(i % 10);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, categories[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> mesurerBP(int& code) {
  co_await DatabaseService::instance().init();
  Executor* base = co_await DatabaseService::instance().database();
  auto t0 = std::chrono::steady_clock::now();
  // The result is dropped: only the time of the full read matters, with the same firm and branch
  // as the screen's.
  base->rawQuery(QStringLiteral("SELECT * FROM travailleurs WHERE status = ? AND idm = ? AND id_suc = ?"),
                 {QStringLiteral("0"), QStringLiteral("M1"), QStringLiteral("S1")});
  const double nuOuverture = msDepuisBench(t0);

  t0 = std::chrono::steady_clock::now();
  auto* ecran = new GestionPersonnel;
  ecran->resize(1000, 700);
  ecran->show();
  while (ecran->chargement()) QCoreApplication::processEvents();
  // repaint() draws at once instead of queuing the event, so the drawing falls inside the measured
  // time.
  ecran->repaint();
  const double ouverture = msDepuisBench(t0);
  const int affiches = int(ecran->affiches().size());
  // Taken before the search narrows the list: the floor below needs all the rows of the opening,
  // and this copy also outlives the screen.
  const Rows ouverts = ecran->affiches();

  // Found by object name; if the screen renames its field this returns null and the loop below
  // dereferences it.
  auto* recherche = ecran->findChild<QLineEdit*>(QStringLiteral("recherche"));
  const QString saisie = QStringLiteral("mukendi 99");
  std::vector<double> frappes;
  // Goes from "m" to the whole text, 10 measurements. The text ends up selecting few names: case
  // aside, only Mukendi 99 and Mukendi 990 to 999 start with it, 11 of 1,000.
  for (int n = 1; n <= saisie.size(); ++n) {
    t0 = std::chrono::steady_clock::now();
    recherche->setText(saisie.left(n));
    ecran->repaint();
    frappes.push_back(msDepuisBench(t0));
  }
  // Dereferencing the maximum requires at least one measurement, so the typed text must not be
  // empty.
  const double pire = *std::max_element(frappes.begin(), frappes.end());
  // Floor: the same filtering of the loaded rows and a redraw of the screen that changes nothing.
  double nuFrappe = 0;
  for (int n = 1; n <= saisie.size(); ++n) {
    t0 = std::chrono::steady_clock::now();
    const Rows trouves = personnel::filtrer(ouverts, saisie.left(n));
    ecran->repaint();
    nuFrappe = std::max(nuFrappe, msDepuisBench(t0));
  }
  QStringList detail;
  for (double f : frappes) detail << QString::number(f, 'f', 1);
  delete ecran;

  ContextePersonnel c;
  // The firm is set by hand because the preferences given in main name M1, while the payroll
  // workers belong to M2.
  c.idm = QStringLiteral("M2");
  c.idSucAffiche = QStringLiteral("S1");
  const QDate debut(2025, 3, 1), fin(2025, 3, 31);
  t0 = std::chrono::steady_clock::now();
  // Reading and PDF are timed apart to show where the time goes, but the goal applies to their
  // sum.
  const Rows lignes = co_await personnel::lignesPaie(c, debut, fin);
  const double lecture = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  const QByteArray pdf = personnel::pdfEtat(lignes, debut);
  const double mise = msDepuisBench(t0);
  const double etat = lecture + mise;
  // The same sums in one bare aggregate.
  t0 = std::chrono::steady_clock::now();
  // BETWEEN includes both ends, and substr keeps the ten characters of the date, so a time after
  // it would not push out the 31st. "Frais de Mission" is left out of the sum. With this fill,
  // 1,666 expenses qualify: those with i = 8, 20, 32 and so on, every twelfth one.
  base->rawQuery(
      QStringLiteral("SELECT id_user, SUM(montant) FROM depenses WHERE substr(date_operation,1,10) "
                     "BETWEEN ? AND ? AND status = 0 AND idm = ? AND categorie IN('Primes','Avance sur "
                     "Salaire','Salaires et Charges Sociales') GROUP BY id_user"),
      {QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"), QStringLiteral("M2")});
  const double nuEtat = msDepuisBench(t0);
  QStringList etapes;
  // EXPLAIN QUERY PLAN gives the steps SQLite would take without running the query; its detail
  // column shows whether an index is used or the table scanned.
  for (const Row& r :
       base->rawQuery(QStringLiteral("EXPLAIN QUERY PLAN SELECT montant FROM depenses WHERE "
                                     "substr(date_operation,1,10) BETWEEN ? AND ? AND id_user = ? AND "
                                     "status = 0 AND idm = ?"),
                      {QString(), QString(), QString(), QString()}))
    etapes << r.value(QStringLiteral("detail")).toString();

  std::printf("Personnel : %d travailleurs ouverts ; état de %d travailleurs sur %d dépenses\n", kOuvertureBP,
              kPaieBP, kDepensesBP);
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (SQL nu)   but < 200 ms  %s (%d lignes)\n",
              "ouverture jusqu'à la liste dessinée", ouverture, nuOuverture,
              ouverture < 200 ? "OK" : "MANQUÉ", affiches);
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (filtre et dessin inchangé)   but <  16 ms  %s\n",
              "recherche, pire frappe (dessin compris)", pire, nuFrappe, pire < 16 ? "OK" : "MANQUÉ");
  std::printf("   frappes : %s ms\n", detail.join(QStringLiteral(" ")).toUtf8().constData());
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (agrégat nu)   but < 1000 ms  %s\n",
              "état de paie lu et mis en PDF", etat, nuEtat, etat < 1000 ? "OK" : "MANQUÉ");
  std::printf("   lecture %.2f ms, PDF %.2f ms (%lld octets) ; plan des avances : %s\n", lecture, mise,
              static_cast<long long>(pdf.size()), etapes.join(QStringLiteral(" ; ")).toUtf8().constData());
  // The counts guard against a fast but incomplete result: the list must show all 1,000 workers,
  // and the statement must have a line for each of the 500, including those with no expense in
  // March.
  code = ouverture < 200 && pire < 16 && etat < 1000 && affiches == kOuvertureBP && lignes.size() == kPaieBP
             ? 0
             : 1;
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                   {.remplir = remplirBP, .sansIndex = true, .dureeDite = false}, mesurerBP,
                                   QStringLiteral("bench_personnel"));
}
