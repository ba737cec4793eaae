// The bank ledger on a large branch: 1,000,000 operations and 2,000,000 journal lines over 1,000 days.
// Goals: the member detail's totals under 50 ms, a deposit under 10 ms (median), a week's history list
// under 200 ms, a month's treasury report (30,000 operations, read and laid out) under 5 s; each beside
// the bare SQL of the same reads. The report as its sheet makes it keeps the UI thread's longest pause
// under 100 ms.
//   ./build-bench/bench/bench_banque_coop
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/banque_coop/accueil_banque_coop.h"
#include "secteurs/banque_coop/depot_coopec.h"
#include "secteurs/banque_coop/operations_coopec.h"
#include "secteurs/banque_coop/rapport_tresorerie_coopec.h"

namespace {
constexpr int kOperationsBC = 1000000;
// With 1,000,000 operations, this makes 1,000 a day. The row counts checked at the end of
// mesurerBC, 8,000 and 30,000, depend on that rate.
constexpr int kJoursBC = 1000;
constexpr int kMembresBC = 20000;
const QDate kPremierJourBC(2024, 1, 1);

// Writes each operation together with its two journal lines, then the two savings accounts of
// member 345, whom the measures use. Everything goes in before one COMMIT.
void remplirBC(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* op = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operationsCoopec (idmemb, devise, operation, montant, idm, idsuc, date_operation, "
      "idtrans, libelle, delete_status) VALUES (?, ?, 'depot', ?, 'M1', 'S1', ?, ?, 'depot', 0)",
      -1, &op, nullptr);
  sqlite3_stmt* ligne = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO livre_compta (compte, debit, credit, devise, id_compta, idm, idsuc, date_operation, "
      "role, montant_reel) VALUES (?, ?, ?, ?, ?, 'M1', 'S1', ?, ?, ?)",
      -1, &ligne, nullptr);
  for (int i = 0; i < kOperationsBC; ++i) {
    // Each of the 20,000 members gets 50 operations. Member 345 has operations 345, 20,345, 40,345
    // and so on; with the currency rule on the next line, 17 of them are in FC and 33 in USD.
    const std::string membre = std::to_string(i % kMembresBC);
    const char* devise = i % 3 == 0 ? "FC" : "USD";
    // Amounts run from 1.00 to 1,000.90, in steps of a hundredth.
    const double montant = 1 + (i % 99991) / 100.0;
    // Operations 0 to 999 fall on 2024-01-01, 1,000 to 1,999 on the next day, and the last
    // thousand on 2026-09-26. Rows are therefore inserted in date order.
    const std::string date =
        kPremierJourBC.addDays(i / (kOperationsBC / kJoursBC)).toString(Qt::ISODate).toStdString();
    // The same identifier goes into the operation's idtrans and into id_compta of both its journal
    // lines, which ties the three rows together.
    const std::string id = std::to_string(i) + "T";
    sqlite3_bind_text(op, 1, membre.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(op, 2, devise, -1, SQLITE_STATIC);
    sqlite3_bind_double(op, 3, montant);
    sqlite3_bind_text(op, 4, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(op, 5, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(op);
    sqlite3_reset(op);
    // The first turn debits account 57 and the second credits 37001 with the same amount, so the
    // journal balances for each operation.
    for (int sens = 0; sens < 2; ++sens) {
      sqlite3_bind_text(ligne, 1, sens == 0 ? "57" : "37001", -1, SQLITE_STATIC);
      sqlite3_bind_double(ligne, 2, sens == 0 ? montant : 0.0);
      sqlite3_bind_double(ligne, 3, sens == 0 ? 0.0 : montant);
      sqlite3_bind_text(ligne, 4, devise, -1, SQLITE_STATIC);
      sqlite3_bind_text(ligne, 5, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ligne, 6, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ligne, 7, sens == 0 ? "Debit" : "Credit", -1, SQLITE_STATIC);
      sqlite3_bind_double(ligne, 8, montant);
      sqlite3_step(ligne);
      sqlite3_reset(ligne);
    }
  }
  sqlite3_finalize(op);
  sqlite3_finalize(ligne);
  // One account in each currency for member 345, the same member as in the timed reads and
  // deposits.
  exec(db,
       "INSERT INTO solde_epargne (idmemb, devise, idm, idsuc, id_produit, categorie, compta, "
       "compta_principal, "
       "compta_secondaire, compta_indiv, iu) VALUES (345, 'USD', 'M1', 'S1', 4, 'Epargne', '7001', '37001', "
       "'317001', '3117001', '1001'), (345, 'FC', 'M1', 'S1', 4, 'Epargne', '7002', '37002', '317002', "
       "'3117002', '1002')");
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Three rows written in one transaction on the bare connection: what a deposit costs at the least.
std::vector<double> depotsNusBC(const QString& chemin, int fois) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");  // as the service opens it
  std::vector<double> ms;
  for (int f = 0; f < fois; ++f) {
    // The clock runs from BEGIN to COMMIT, so each value is the cost of one whole transaction.
    const auto t0 = std::chrono::steady_clock::now();
    exec(db, "BEGIN");
    exec(db,
         "INSERT INTO operationsCoopec (idmemb, devise, operation, montant, idm, idsuc, date_operation, "
         "idtrans, "
         "delete_status) VALUES ('345', 'USD', 'depot', 25.5, 'M1', 'S1', '2026-12-15', 'nu', 0)");
    exec(db, "INSERT INTO livre_compta (compte, debit, id_compta, idm) VALUES ('57', 25.5, 'nu', 'M1')");
    exec(db, "INSERT INTO livre_compta (compte, credit, id_compta, idm) VALUES ('37001', 25.5, 'nu', 'M1')");
    exec(db, "COMMIT");
    ms.push_back(msDepuisBench(t0));
  }
  // All the rows above carry the identifier 'nu', so this removes them without touching the
  // generated ones. It runs once the times are taken.
  exec(db,
       "DELETE FROM operationsCoopec WHERE idtrans = 'nu'; DELETE FROM livre_compta WHERE id_compta = 'nu'");
  sqlite3_close(db);
  return ms;
}

// Prints one measure with its goal and its bare SQL floor, and tells whether the goal is met. A
// time equal to the goal misses it, and the floor plays no part in the result.
bool ligneBC(const char* nom, double ms, double but, double plancher) {
  const bool ok = ms < but;
  std::printf("%-40s %9.2f ms   but < %6.0f ms  %s   (SQL nu %8.2f ms)\n", nom, ms, but, ok ? "OK" : "MANQUÉ",
              plancher);
  return ok;
}

// The same reads on the bare connection of the service's file.
double sqlNuBC(const QString& chemin, const QString& texte, int fois = 1) {
  const QByteArray sql = texte.toUtf8();
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  // Each turn prepares the statement again, so the result, an average and not a median, includes
  // preparation. SQLite reads the schema at the first prepare and not when opening, so that cost
  // is counted as well.
  for (int f = 0; f < fois; ++f) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
  }
  const double ms = msDepuisBench(t0) / fois;
  sqlite3_close(db);
  return ms;
}

// chemin is taken by value, so the coroutine keeps its own copy across its suspensions. code is a
// reference and must outlive the task.
QCoro::Task<> mesurerBC(int& code, QString chemin) {
  // The database is opened here, before the first clock starts.
  Executor* db = co_await DatabaseService::instance().init();
  // Member detail: two accounts, each with the member's deposit total in its currency.
  auto t0 = std::chrono::steady_clock::now();
  const Rows comptes = operationsCoopec::comptesMembre(*db, "M1", "345");
  double total = 0;
  for (const Row& c : comptes)
    total += operationsCoopec::totalDepots(*db, "345", c.value("devise").toString());
  const double detail = msDepuisBench(t0);
  // The floor runs a single sum, the USD one, whereas the time above covers the reading of the
  // accounts and a sum for each of them.
  const double detailNu = sqlNuBC(
      chemin,
      QStringLiteral("SELECT SUM(montant) FROM operationsCoopec WHERE idmemb = '345' AND devise = 'USD' "
                     "AND operation = 'depot' AND delete_status = 0"));

  // Deposits, each with its unique id check and three rows in one transaction.
  const Row membre{{"tmp", "345"}, {"nom", "Mukendi"}, {"prenom", "Paul"}};
  std::vector<double> depots;
  // Later than the last generated day, 2026-09-26, so the deposits made here add nothing to the
  // week and the month counted below.
  QDateTime moment(QDate(2026, 12, 15), QTime(9, 0));
  for (int i = 0; i < 101; ++i) {
    t0 = std::chrono::steady_clock::now();
    // The deposits alternate between the two accounts. The time goes round seven values, so
    // deposits 0 and 7 both bear 09:00:00 and their identifiers have to differ by something other
    // than the moment.
    const auto issue = depotCoopec::enregistrer(membre, comptes.value(i % 2), 25.5, moment.addSecs(i % 7));
    depots.push_back(msDepuisBench(t0));
    if (issue.etat != depotCoopec::Issue::Etat::Enregistre)
      std::printf("dépôt refusé : %s\n", qPrintable(issue.message));
  }

  // A week's history list: eight days.
  const QDate finSemaine = kPremierJourBC.addDays(500);
  t0 = std::chrono::steady_clock::now();
  const Rows semaine =
      operationsCoopec::operationsPeriode(*db, finSemaine.addDays(-7), finSemaine, "M1", "S1");
  const double liste = msDepuisBench(t0);
  // The upper bound is excluded, so the callers pass the day after the last one wanted: day 501
  // for the week, day 630 for the month. ISO dates compare as text in calendar order.
  const QString periodeNu = QStringLiteral(
      "date_operation >= '%1' AND date_operation < '%2' AND idm = 'M1' AND "
      "idsuc = 'S1' AND delete_status = 0 ORDER BY date_operation DESC");
  const double listeNu = sqlNuBC(chemin, QStringLiteral("SELECT * FROM operationsCoopec WHERE ") +
                                             periodeNu.arg(finSemaine.addDays(-7).toString(Qt::ISODate),
                                                           finSemaine.addDays(1).toString(Qt::ISODate)));

  // A month's report: 30 days of 1,000 operations, read and laid out.
  t0 = std::chrono::steady_clock::now();
  // Days 600 to 629, both included, make 30 days and 30,000 operations. Laying out the PDF is part
  // of the time taken below.
  const RapportTresorerieCoopec r = RapportTresorerieCoopec::lire(
      *db, kPremierJourBC.addDays(600), kPremierJourBC.addDays(629), horloge::maintenant());
  const QByteArray pdf = r.pdf();
  const double rapport = msDepuisBench(t0);
  const double rapportNu = sqlNuBC(
      chemin, QStringLiteral(
                  "SELECT montant, devise, date_operation, operation, idmemb FROM operationsCoopec WHERE ") +
                  periodeNu.arg(kPremierJourBC.addDays(600).toString(Qt::ISODate),
                                kPremierJourBC.addDays(630).toString(Qt::ISODate)));

  // The same report as the sheet makes it, read, laid out and written on its worker: the UI thread's
  // longest pause meanwhile.
  const QDateTime avantCopie = QDateTime::currentDateTime();
  qint64 pauseRapport = 0;
  t0 = std::chrono::steady_clock::now();
  {
    GuetteurPauseBench guetteur;
    co_await banqueCoop::genererRapportTresorerie(nullptr, kPremierJourBC.addDays(600),
                                                  kPremierJourBC.addDays(629));
    pauseRapport = guetteur.max();
  }
  const double rapportFeuille = msDepuisBench(t0);
  // Only the copies written since avantCopie are deleted. The second of margin allows for file
  // systems that round modification times down.
  for (const QFileInfo& f : QDir::temp().entryInfoList({QStringLiteral("rapport_tresorerie_*.pdf")}))
    if (f.lastModified() >= avantCopie.addSecs(-1)) QFile::remove(f.absoluteFilePath());

  std::printf("Banque coopérative : %d opérations, %d lignes de journal, %d jours\n", kOperationsBC,
              2 * kOperationsBC, kJoursBC);
  bool ok = ligneBC("détail du membre (comptes et totaux)", detail, 50, detailNu);
  // The measure is called before && ok, here and in the lines below: the other way round, one
  // missed goal would stop the later lines from being printed.
  ok = ligneBC("dépôt (médiane de 101)", medianeBench(depots), 10, medianeBench(depotsNusBC(chemin, 101))) &&
       ok;
  ok = ligneBC("historique d'une semaine", liste, 200, listeNu) && ok;
  ok = ligneBC("rapport d'un mois (lecture et PDF)", rapport, 5000, rapportNu) && ok;
  ok = ligneBC("rapport d'un mois par la feuille (copie écrite)", rapportFeuille, 5000, rapportNu) && ok;
  const bool pauseOk = pauseRapport < 100;
  std::printf("%-40s %9lld ms   but < %6d ms  %s\n", "  plus longue pause du fil de l'interface",
              static_cast<long long>(pauseRapport), 100, pauseOk ? "OK" : "MANQUÉ");
  ok = pauseOk && ok;
  std::printf("(%d lignes la semaine, %d le mois, %lld octets de PDF, total USD %.2f)\n", int(semaine.size()),
              int(r.lignes.size()), qint64(pdf.size()), total);
  // The goals are not enough: the week must also give 8,000 rows and the month 30,000, so a fast
  // read that returned too few rows fails.
  code = ok && semaine.size() == 8000 && r.lignes.size() == 30000 ? 0 : 1;
}
}  // namespace

// The firm and branch given here are those remplirBC writes. Without them the reads and the
// deposits would not meet the generated rows.
int main(int argc, char** argv) {
  // A platform even without windows: the report's PDF lays text out.
  return lancerBench<QGuiApplication>(
      argc, argv, PlateformeBench::Offscreen,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"id", "12"}, {"auto_sync_active", "non"}},
      {.remplir = remplirBC, .sansIndex = true, .dureeDite = false}, mesurerBC,
      QStringLiteral("bench_banque_coop"));
}
