// The bus-hire home and its "Payées" tab on a large branch: 200,000 sale lines (2,000 unpaid,
// the rest collected under about 20,000 invoice numbers) and 20,000 expenses over two years.
// Goals: one full local refresh of the home, figures shown, under 200 ms; the "Payées" list
// reloaded and drawn after each keystroke of a number search under 50 ms, the list reading its first
// page of invoices. Floors: the same statements stepped by bare sqlite3 (for the list, the same page; for a
// number of three characters or more, the quicker of that walk and the same page read in one statement
// through the invoice numbers' trigram index). Also the cost that index's upkeep adds to each sale line
// written.
//   ./build-bench/bench/bench_factures_location_bus
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/transport/dashboard_bus_screen.h"
#include "secteurs/transport/factures_location_onglets.h"
#include "secteurs/transport/location_bus_donnees.h"

namespace {
// Fills two years of sales and expenses, then times the home screen and the paid invoices tab on
// them, and replays their reads with bare statements on a second connection to the same file. The
// filler, the frozen clock and the month bounds in accueilNuBFL all hang on December 2026: moving
// kMaintenantBFL alone would leave the floor summing another month than the screen. The screens
// are measured first; the write test comes last and rolls its rows back.
constexpr int kVentesBFL = 200000;
constexpr int kImpayesBFL = 2000;
constexpr int kDepensesBFL = 20000;
constexpr int kLignesParFactureBFL = 10;
constexpr int kJoursBFL = 730;
const QDateTime kMaintenantBFL(QDate(2026, 12, 18), QTime(10, 0, 0));

// Goes back i days from the fixed date and wraps after 730: 0 gives 2026-12-18, 729 gives
// 2024-12-19, and 730 gives 2026-12-18 again.
std::string jourBFL(int i) {
  return kMaintenantBFL.date().addDays(-(i % kJoursBFL)).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

void remplirBFL(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  const char* devises[] = {"USD", "FC"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, tot_pv, devise, idm, id_suc, status, date_operation, "
      "heure, client, id_produit, facture, date_expiration, iu, etat, tableid) VALUES ('Navette', 1, "
      "150, 150, ?, 'M1', 'S1', ?, ?, '08:00', ?, ?, ?, ?, ?, 'ok', '')",
      -1, &st, nullptr);
  for (int i = 0; i < kVentesBFL; ++i) {
    // Unpaid lines are the first 2,000, so paid ones start at collection n = 200 and make 19,800
    // invoices of ten lines.
    const bool impaye = i < kImpayesBFL;
    // A collection gathers ten lines of one client; its number is the moment it was made.
    const int n = i / kLignesParFactureBFL;
    // Client and currency both derive from n, not from i, so the ten lines of an invoice share
    // them. The paid list groups by date, number, client and currency; varying any of these within
    // an invoice would split it into several rows.
    const int client = n % 40;
    const std::string jour = jourBFL(i);
    std::string nom = "Firme ";
    nom += std::to_string(client);
    std::string iuClient = "CL";
    iuClient += std::to_string(client);
    // Steps of 3,131 seconds, a little over 52 minutes, give each collection its own number and
    // spread 20,000 of them over about 725 days. Collection 200 falls 7 days, 5 h 56 min 40 s
    // before the fixed moment, hence "FACT20261211040320".
    const QDateTime moment = kMaintenantBFL.addSecs(-qint64(n) * 3131);
    // An unpaid line gets a number of its own and an empty date_expiration; its status 6 keeps it
    // out of the paid list.
    const std::string facture =
        impaye ? "LB" + std::to_string(i)
               : "FACT" + moment.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    const std::string paye = impaye ? "" : moment.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    std::string iu = "LB";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, devises[n % 2], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, impaye ? "6" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, iuClient.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, facture.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, paye.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db,
                     "INSERT INTO depenses (motif, montant, devise, idm, id_suc, status, date_operation, iu) "
                     "VALUES ('Carburant', 40, ?, 'M1', 'S1', '0', ?, ?)",
                     -1, &st, nullptr);
  for (int i = 0; i < kDepensesBFL; ++i) {
    // 7 and 730 have no common factor, so any 730 expenses in a row fall on 730 different days.
    const std::string jour = jourBFL(i * 7);
    std::string iu = "D";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, devises[i % 2], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  for (const char* t : {"produits", "clients"})
    for (int i = 0; i < 40; ++i) {
      // The two tables differ here only by the name of their label column, hence the statement
      // built from the table's name.
      const std::string sql = std::string("INSERT INTO ") + t +
                              (std::string(t) == "produits" ? " (produit" : " (client") +
                              ", idm, id_suc, status, iu) VALUES ('N" + std::to_string(i) +
                              "', 'M1', 'S1', '0', 'X" + std::to_string(i) + "')";
      exec(db, sql.c_str());
    }
  exec(db, "COMMIT");
  sqlite3_close(db);
}

double accueilNuBFL(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const char* t : {"produits", "bus", "clients"}) {
    const std::string sql =
        std::string("SELECT COUNT(*) AS n FROM ") + t + " WHERE status = '0' AND idm = ? AND id_suc = ?";
    lignesTexteBench(db, sql.c_str(), {"M1", "S1"});
  }
  // First and last day of the month of kMaintenantBFL, written out by hand; the two must change
  // together.
  const std::vector<std::string> mois = {"M1", "S1", "2026-12-01", "2026-12-31"};
  lignesTexteBench(
      db,
      "SELECT devise, SUM(tot_pv) AS total FROM ventes WHERE idm = ? AND id_suc = ? AND status = '0' AND "
      "substr(date_operation, 1, 10) BETWEEN ? AND ? GROUP BY devise ORDER BY MIN(id)",
      mois);
  lignesTexteBench(
      db,
      "SELECT id, produit, client, id_produit, devise, tot_pv, date_operation, heure FROM ventes WHERE "
      "idm = ? "
      "AND id_suc = ? AND status = '6' ORDER BY date_operation DESC, heure DESC",
      {"M1", "S1"});
  lignesTexteBench(
      db,
      "SELECT devise, SUM(montant) AS total FROM depenses WHERE idm = ? AND id_suc = ? AND status = '0' AND "
      "substr(date_operation, 1, 10) BETWEEN ? AND ? GROUP BY devise ORDER BY MIN(id)",
      mois);
  return msDepuisBench(t0);
}

double payeesNuBFL(sqlite3* db, const std::string& recherche, int* groupes = nullptr) {
  auto t0 = std::chrono::steady_clock::now();
  // Walks the branch's paid sales and filters by LIKE; an empty search becomes '%%' and keeps
  // every non-empty number. The count goes to groupes before the early return, so it is set for
  // short searches too, and LIMIT caps it at 201.
  const int n = lignesTexteBench(
      db,
      "SELECT facture, client, SUM(tot_pv) as total, devise, date_expiration, id_produit AS "
      "client_iu FROM ventes WHERE idm = ? AND id_suc = ? AND status = '0' AND facture IS NOT "
      "NULL AND facture != '' AND facture LIKE ? GROUP BY date_expiration, facture, client, devise "
      "ORDER BY date_expiration DESC, facture DESC, client DESC, devise DESC LIMIT 201 OFFSET 0",
      {"M1", "S1", "%" + recherche + "%"});
  const double marche = msDepuisBench(t0);
  if (groupes) *groupes = n;
  // A trigram index holds runs of three characters, so a shorter search cannot be matched through
  // it and the walk is the only floor.
  if (recherche.size() < 3) return marche;
  t0 = std::chrono::steady_clock::now();
  // CROSS JOIN stops SQLite from reordering the tables: the index gives the matching numbers
  // first, and only their sales are then read. The quotes make the search one phrase, so "0307"
  // must appear as written, as in a number made on 7 March.
  lignesTexteBench(
      db,
      "SELECT v.facture, v.client, SUM(v.tot_pv) AS total, v.devise, v.date_expiration, v.id_produit AS "
      "client_iu FROM factures_recherche r CROSS JOIN _meruva_numeros_factures n ON n.id = r.rowid CROSS "
      "JOIN ventes v ON v.idm = n.idm AND v.id_suc = n.id_suc AND v.facture = n.facture WHERE "
      "factures_recherche MATCH ? AND n.idm = ? AND n.id_suc = ? AND n.facture LIKE ? AND v.status = '0' "
      "GROUP BY v.date_expiration, v.facture, v.client, v.devise ORDER BY v.date_expiration DESC, "
      "v.facture DESC, v.client DESC, v.devise DESC LIMIT 201 OFFSET 0",
      {"\"" + recherche + "\"", "M1", "S1", "%" + recherche + "%"});
  return std::min(marche, msDepuisBench(t0));
}

// Milliseconds to write 20,000 collected lines under 2,000 new numbers, in a transaction rolled back;
// `sansNumeros` without the trigger that keeps the numbers' index.
double ecritureNuBFL(sqlite3* db, bool sansNumeros, int tour) {
  constexpr int kLignes = 20000;
  exec(db, "BEGIN");
  // Dropping a trigger is part of the transaction in SQLite, so the ROLLBACK below brings it back
  // along with removing the rows. That is what lets the next call start from the same state and
  // reuse the same tour without meeting its own keys.
  if (sansNumeros) exec(db, "DROP TRIGGER ventes_numeros_ai");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, tot_pv, devise, idm, id_suc, status, "
      "date_operation, heure, client, id_produit, facture, date_expiration, iu, etat, tableid) "
      "VALUES ('Navette', 1, 150, 150, 'USD', 'M1', 'S1', '0', '2026-12-18', '08:00', "
      "'Firme 1', 'CL1', ?, '2026-12-18', ?, 'ok', '')",
      -1, &st, nullptr);
  // Started after the drop and the preparation, and read before the ROLLBACK, so only the inserts
  // are timed; the cost of a commit is not in the figure.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kLignes; ++i) {
    const std::string facture =
        "FACTN" + std::to_string(tour) + "-" + std::to_string(i / kLignesParFactureBFL);
    const std::string iu = "LBN" + std::to_string(tour) + "-" + std::to_string(i);
    sqlite3_bind_text(st, 1, facture.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  exec(db, "ROLLBACK");
  return ms;
}

QCoro::Task<> mesurerBFL(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  // Set before the screens are built, so that the month they show is the one the data was laid
  // around, whatever the day of the run.
  horloge::fixer(kMaintenantBFL);

  auto* accueil = new DashboardBusScreen;
  accueil->resize(1000, 760);
  accueil->show();
  // Waits for the five marks to drop, so that the screen's own first load does not run into the
  // timed refreshes.
  while (accueil->marques() != QList<bool>{false, false, false, false, false})
    QCoreApplication::processEvents();
  std::vector<double> refresh;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await accueil->_loadAllData();
    accueil->repaint();
    refresh.push_back(msDepuisBench(t0));
  }

  auto* payees = new PaidFacturesTab(QStringLiteral("admin"), {}, QStringLiteral("non"), {},
                                     QStringLiteral("M1"), QStringLiteral("S1"));
  payees->resize(430, 700);
  payees->show();
  while (payees->enChargement()) QCoreApplication::processEvents();
  // A number typed, then erased. The last text must stay empty: the entries read after the loop
  // are then the unfiltered first page, which the check at the end compares with kPage.
  const QStringList frappes = {"0", "03", "030", "0307", "030", "03", "0", ""};
  double pire = 0;
  QString pireFrappe, parFrappe;
  for (const QString& f : frappes) {
    const auto t0 = std::chrono::steady_clock::now();
    // The time runs from the new search text through the reload to the finished repaint, which is
    // forced here rather than left to a later paint event.
    payees->setRecherche(f);
    while (payees->enChargement()) QCoreApplication::processEvents();
    payees->repaint();
    const double ms = msDepuisBench(t0);
    parFrappe += QStringLiteral(" « %1 » %2").arg(f).arg(ms, 0, 'f', 1);
    if (ms > pire) {
      pire = ms;
      pireFrappe = f;
    }
  }
  const int cartes = payees->entrees().size();
  double lecture = 0;
  {
    // The same pages asked of the data layer alone, without any widget, to show how much of a
    // keystroke is reading.
    auto donnees =
        LocationBusDonnees::creer(QStringLiteral("non"), {QStringLiteral("M1"), QStringLiteral("S1")});
    for (const QString& f : frappes) {
      const auto t0 = std::chrono::steady_clock::now();
      co_await donnees->pageFacturesPayees({}, {}, f, 0, PaidFacturesTab::kPage);
      lecture = std::max(lecture, msDepuisBench(t0));
    }
  }

  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // A negative size is in KiB, so this gives the bare connection 64 MiB of page cache.
  exec(db, "PRAGMA cache_size = -65536");
  // Run once with its time thrown away, so that the five measured passes find the pages already in
  // the cache.
  accueilNuBFL(db);
  std::vector<double> refreshNu;
  for (int i = 0; i < 5; ++i) refreshNu.push_back(accueilNuBFL(db));
  int groupes = 0;
  double pireNu = 0;
  // The floor is the worst over all the texts, which need not be the text that was slowest on the
  // screen.
  for (const QString& f : frappes) pireNu = std::max(pireNu, payeesNuBFL(db, f.toStdString()));
  // Called again only for the number of invoices behind the screen's slowest text; its time is
  // ignored.
  payeesNuBFL(db, pireFrappe.toStdString(), &groupes);
  std::vector<double> avecNumeros, sansNumeros;
  // With and without the trigger are taken in turn within each round, so that a slow spell of the
  // machine is less likely to weigh on one side only.
  for (int tour = 0; tour < 3; ++tour) {
    avecNumeros.push_back(ecritureNuBFL(db, false, tour));
    sansNumeros.push_back(ecritureNuBFL(db, true, tour));
  }
  sqlite3_close(db);

  const double r = medianeBench(refresh);
  const bool okR = r < 200, okP = pire < 50;
  std::printf("Location de bus : %d lignes de vente (%d impayées), %d dépenses sur %d jours\n", kVentesBFL,
              kImpayesBFL, kDepensesBFL, kJoursBFL);
  lignePlancherBench(46, "actualisation locale de l'accueil (médiane de 5)", r, medianeBench(refreshNu), 200,
                     okR);
  std::printf("   impayés : %lld devises ; entrées du mois : %lld devises\n",
              static_cast<long long>(accueil->impayes().size()),
              static_cast<long long>(accueil->entrees().size()));
  lignePlancherBench(46, "« Payées » rechargée par frappe (pire)", pire, pireNu, 50, okP);
  std::printf(
      "   pire frappe « %s » : %d factures lues ; première page sans filtre : %d factures ; lecture seule "
      "(pire) %.2f ms\n",
      qPrintable(pireFrappe), groupes, cartes, lecture);
  std::printf("   par frappe (ms) :%s\n", qPrintable(parFrappe));
  // The 20000 must equal kLignes in ecritureNuBFL. Milliseconds times 1000 over 20,000 lines gives
  // microseconds per line: 100 ms would be 5 µs. The index's share is the difference of the two
  // medians, so noise can make it slightly negative.
  std::printf(
      "   écriture d'une ligne de vente (dix par facture, médiane de 3) : %.2f µs, dont %.2f µs pour l'index "
      "des numéros de facture\n",
      medianeBench(avecNumeros) * 1000 / 20000,
      (medianeBench(avecNumeros) - medianeBench(sansNumeros)) * 1000 / 20000);
  delete payees;
  delete accueil;
  // Cleared before the checks, since each of them is handed the same code.
  code = 0;
  horsObjectifBench(!okR, "actualisation de l'accueil", 200, code);
  horsObjectifBench(!okP, "« Payées » par frappe", 50, code);
  // The page read, not the whole list.
  if (cartes != PaidFacturesTab::kPage) {
    std::printf("ÉCHEC : « Payées » a lu %d factures au lieu d'une page de %d\n", cartes,
                PaidFacturesTab::kPage);
    code = 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  // M1 and S1 are the values the filler writes and the bare statements bind.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"},
                                    {"idsuc", "S1"},
                                    {"role", "admin"},
                                    {"internet_only", "non"},
                                    {"auto_sync_active", "non"}},
                                   {.remplir = remplirBFL, .sansIndex = true, .dureeDite = false}, mesurerBFL,
                                   QStringLiteral("bench_factures_location_bus"));
}
