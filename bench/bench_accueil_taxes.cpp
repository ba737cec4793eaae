// The tax collection home on 500,000 payments over two years (20 collectors, 3 branches). Goals: an
// Admin's refresh tick under 50 ms, a collector's under 20 ms, a full Admin reload (totals, counts,
// shares per service, trend) under 400 ms, the week's operations list under 50 ms and a report of
// about 10,000 payments read and laid out under 5 s, the interface never held longer than 100 ms
// meanwhile; each beside the same statements prepared once in bare sqlite3.
//   ./build-bench/bench/bench_accueil_taxes
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/taxes/rapport_taxes.h"
#include "secteurs/taxes/taxes_tableau_service.h"

namespace {
// Times the tax collection home and its report on generated payments, then sets the result code
// from six limits. remplirBAT writes the rows and commits; mesurerBAT then goes through the
// service one scenario at a time with pireBAT, produces the report, and runs comparison statements
// with nuBAT on a separate connection. Everything is dated from kAujourdhuiBAT, which the fill,
// the filters and the clock set in main share. The bare sqlite3 times are printed for comparison
// and do not affect the result.
constexpr int kPaiementsBAT = 500000;
const QDate kAujourdhuiBAT(2026, 12, 18);

void remplirBAT(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  for (int s = 0; s < 12; ++s) {
    // The SQL is joined from fixed text and a number from 0 to 11, so no quoting is needed. SV0 to
    // SV11 are the ids the payments below refer to.
    const std::string sql = "INSERT INTO services_taxes (nom_service, iu, idm) VALUES ('Service " +
                            std::to_string(s) + "', 'SV" + std::to_string(s) + "', 'M1')";
    exec(db, sql.c_str());
  }
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations_paiement_taxes (date_operation, heure, libelle_taxes, iu_libelle_taxes, "
      "iu_service_taxes, nom_service, idm, id_suc, montant, devise, user, nom_user, mode_paiement, "
      "iu, status, etat) VALUES (?, ?, 'Taxe', 'LB1', ?, '', 'M1', ?, ?, ?, ?, ?, 'Cash', ?, '0', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kPaiementsBAT; ++i) {
    // 500,000 rows over 730 days give 685 payments on each of the 680 latest days and 684 on the
    // others. The report's 15 days thus hold 15 * 685 = 10,275 payments.
    const QDate jour = kAujourdhuiBAT.addDays(-(i % 730));
    const std::string date = jour.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // Both parts start at 10, so they have two digits without padding, from 10:10 to 21:59, and
    // the report's text sort on heure follows the time of day.
    const std::string heure = std::to_string(10 + i % 12) + ":" + std::to_string(10 + i % 50);
    const std::string service = "SV" + std::to_string(i % 12);
    const std::string suc = "S" + std::to_string(1 + i % 3);
    const std::string user = "agent" + std::to_string(i % 20) + "@taxes.cd";
    const std::string nom = "Agent " + std::to_string(i % 20);
    // The literal does not fit a 32-bit int and takes a wider type, so the addition cannot
    // overflow. The ids keep one width: i = 7 gives 202610000000007.
    const std::string iu = "2026" + std::to_string(10000000000 + i);
    sqlite3_bind_text(st, 1, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, heure.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, service.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, suc.c_str(), -1, SQLITE_TRANSIENT);
    // Amounts are whole numbers from 500 to 1499, which a double holds exactly, so a sum does not
    // depend on the order in which the rows are added.
    sqlite3_bind_double(st, 5, 500 + i % 1000);
    sqlite3_bind_text(st, 6, i % 4 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The same statement prepared once in bare sqlite3, every value read; the worst of five.
double nuBAT(sqlite3* db, const char* sql, const std::vector<std::string>& args) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  double pire = 0;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    // Parameters are numbered from 1. SQLITE_STATIC can skip the copy because args outlives the
    // statement, which is finalized before the function returns.
    for (size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(st, int(i + 1), args[i].c_str(), -1, SQLITE_STATIC);
    // Asking for each column as text makes SQLite decode the whole row and convert its numbers,
    // work that stepping alone would leave out.
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
    // Without the reset the next round could not bind again, and its time would mean nothing.
    sqlite3_reset(st);
    pire = std::max(pire, msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  return pire;
}

// The worst of five: 0 an Admin's tick, 1 a collector's, 2 a full Admin reload, 3 the operations.
QCoro::Task<double> pireBAT(int quoi, FiltreTableauTaxes f) {
  double pire = 0;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    if (quoi == 0) {
      co_await TaxesTableauService::rafraichir(f);
    } else if (quoi == 1) {
      co_await TaxesTableauService::totauxCollecteur(f, QStringLiteral("agent3@taxes.cd"),
                                                     QStringLiteral("Agent 3"));
    } else if (quoi == 2) {
      // The four reads are awaited one after another, so the reload's time is their sum and not
      // that of the slowest.
      co_await TaxesTableauService::totauxPeriode(f);
      co_await TaxesTableauService::comptes(f);
      co_await TaxesTableauService::parService(f);
      co_await TaxesTableauService::tendance(f);
    } else {
      co_await TaxesTableauService::operations(f);
    }
    // Keeping the maximum means the first, coldest round counts as much as the others.
    pire = std::max(pire, msDepuisBench(t0));
  }
  co_return pire;
}

// Sets the firm and the two dates and leaves the remaining fields at their defaults. The fill
// spreads payments over the branches S1, S2 and S3, and no branch is chosen here.
FiltreTableauTaxes filtreBAT(const QString& du, const QString& au) {
  FiltreTableauTaxes f;
  f.idm = QStringLiteral("M1");
  f.du = du;
  f.au = au;
  return f;
}

QCoro::Task<> mesurerBAT(int& code) {
  co_await DatabaseService::instance().init();
  const QString jour = kAujourdhuiBAT.toString(QStringLiteral("yyyy-MM-dd"));
  // Both ends of a period count, so 29 days back gives 30 days, 2026-11-19 to 2026-12-18. In the
  // same way, 7 days back gives the eight days from 2026-12-11.
  const QString mois = kAujourdhuiBAT.addDays(-29).toString(QStringLiteral("yyyy-MM-dd"));
  const QString semaine = kAujourdhuiBAT.addDays(-7).toString(QStringLiteral("yyyy-MM-dd"));
  const FiltreTableauTaxes f = filtreBAT(jour, jour);
  const double tick = co_await pireBAT(0, f);
  const double collecteur = co_await pireBAT(1, f);
  const FiltreTableauTaxes fm = filtreBAT(mois, jour);
  const double rechargement = co_await pireBAT(2, fm);
  const FiltreTableauTaxes fs = filtreBAT(semaine, jour);
  const double operations = co_await pireBAT(3, fs);

  // The report: about 10,000 payments (two weeks), the interface's pulse watched meanwhile.
  const QString debut = kAujourdhuiBAT.addDays(-14).toString(QStringLiteral("yyyy-MM-dd"));
  // Created just before the report and stopped right after it, so the pause it reports leaves out
  // the bare reads below, which block this thread.
  GuetteurPauseBench battement;
  auto t0 = std::chrono::steady_clock::now();
  const QByteArray pdf = co_await rapportTaxes::produire(false, QStringLiteral("M1"), debut, jour, {}, {});
  const double rapport = msDepuisBench(t0);
  battement.arreter();
  const double pireArret = battement.maxMs();

  // Opened once the service's measurements are over, so its reads cannot slow them.
  sqlite3* db = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &db);
  const std::string j = jour.toStdString();
  const double nuTick = nuBAT(
      db,
      "SELECT devise, SUM(montant) AS total FROM operations_paiement_taxes WHERE idm=? AND date_operation "
      "BETWEEN ? AND ? AND status='0' GROUP BY devise",
      {"M1", j, j});
  const double nuCollecteur = nuBAT(
      db,
      "SELECT devise, SUM(montant) AS total FROM operations_paiement_taxes WHERE idm=? AND date_operation=? "
      "AND status='0' AND (user=? OR nom_user=?) GROUP BY devise",
      {"M1", j, "agent3@taxes.cd", "Agent 3"});
  // This read has no date limit: it groups the two years by the first seven characters of the
  // date, such as 2026-12. That makes 25 months, December 2024 to December 2026, in two
  // currencies, so 50 rows.
  const double nuTendance =
      nuBAT(db,
            "SELECT substr(date_operation, 1, 7) AS mois, devise, SUM(montant) AS total FROM "
            "operations_paiement_taxes WHERE idm=? AND status='0' GROUP BY mois, devise",
            {"M1"});
  const double nuRapport =
      nuBAT(db,
            "SELECT o.* FROM operations_paiement_taxes o WHERE o.idm=? AND o.status='0' AND "
            "o.date_operation BETWEEN ? AND ? ORDER BY o.date_operation DESC, o.heure DESC",
            {"M1", debut.toStdString(), j});
  sqlite3_close(db);

  std::printf("Taxes : %d paiements, 20 collecteurs, 3 succursales, 2 ans\n", kPaiementsBAT);
  std::printf("%-48s %9.2f ms   but <   50 ms  %s (sqlite3 nu des totaux %.2f ms)\n",
              "tic Admin (totaux et comptes)", tick, tick < 50 ? "OK" : "MANQUÉ", nuTick);
  std::printf("%-48s %9.2f ms   but <   20 ms  %s (sqlite3 nu %.2f ms)\n", "tic d'un collecteur", collecteur,
              collecteur < 20 ? "OK" : "MANQUÉ", nuCollecteur);
  std::printf("%-48s %9.2f ms   but <  400 ms  %s (tendance en sqlite3 nu %.2f ms)\n",
              "rechargement Admin d'un mois", rechargement, rechargement < 400 ? "OK" : "MANQUÉ", nuTendance);
  std::printf("%-48s %9.2f ms   but <   50 ms  %s\n", "opérations de la semaine (200 au plus)", operations,
              operations < 50 ? "OK" : "MANQUÉ");
  std::printf("%-48s %9.2f ms   but < 5000 ms  %s (%lld octets ; lecture nue %.2f ms)\n",
              "rapport de deux semaines (~10 000 paiements)", rapport, rapport < 5000 ? "OK" : "MANQUÉ",
              static_cast<long long>(pdf.size()), nuRapport);
  std::printf("%-48s %9.2f ms   but <  100 ms  %s\n", "  plus long arrêt de l'interface pendant le rapport",
              pireArret, pireArret < 100 ? "OK" : "MANQUÉ");
  // All six limits must hold for 0; a single miss gives 1.
  code = tick < 50 && collecteur < 20 && rechargement < 400 && operations < 50 && rapport < 5000 &&
                 pireArret < 100
             ? 0
             : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // The last argument sets the clock to noon on kAujourdhuiBAT, the day that ends each period
  // asked for in mesurerBAT.
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"auto_sync_active", "non"}},
      {.remplir = remplirBAT, .sansIndex = true, .dureeDite = false}, mesurerBAT,
      QStringLiteral("bench_accueil_taxes"), [] { horloge::fixer(QDateTime(kAujourdhuiBAT, QTime(12, 0))); });
}
