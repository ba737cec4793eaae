// The car park's desk and home on a busy branch: 300 open tickets among 50,000, 40 tariffs and a year
// of cash-ins (100,000). Times, through the real screens pushed into an open window off screen, the desk
// opened until its list
// shows (its three reads), the home's figures reloaded over the year, and an entry from the button to
// its ticket sheet, each beside the bare SQL of the same reads. Exits non-zero when a median misses its
// goal: 200 ms, 250 ms and 400 ms.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "secteurs/parking/dashboard_parking_screen.h"
#include "secteurs/parking/parking_live_screen.h"
#include "ui/navigateur.h"

namespace {
constexpr int kTicketsPBB = 50000;
constexpr int kOuvertsPBB = 300;
constexpr int kTarifsPBB = 40;
constexpr int kEncaissementsPBB = 100000;
constexpr int kPassesPBB = 7;

// Day 0 is 2025-03-30 and the furthest used, d = 364, is 2024-03-31, so the data spans exactly 365
// days.
std::string jourPBB(int d) {
  const QDate j = QDate(2025, 3, 30).addDays(-d);
  return j.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// Fills tariffs, tickets and cash-ins for the single branch S1, inside the transaction that the
// COMMIT at the end closes. One statement handle serves the three INSERTs in turn, finalized
// before each new prepare.
void remplirPBB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO parking_tarifs (libelle, mode, prix, devise, tranche_minutes, penalite_perte, "
      "idm, id_suc, status, iu) VALUES (?, 'horaire', 500, 'FC', 60, 5000, 'M1', 'S1', '0', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kTarifsPBB; ++i) {
    const std::string l = "Tarif " + std::to_string(i), iu = "PKT" + std::to_string(i);
    sqlite3_bind_text(st, 1, l.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO parking_tickets (code_ticket, plaque, type_vehicule, tarif_id, heure_entree, "
      "date_operation, devise, etat, idm, id_suc, status, iu) VALUES (?, ?, 'Voiture', '1', ?, ?, "
      "'FC', ?, 'M1', 'S1', '0', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kTicketsPBB; ++i) {
    // The last 300 tickets are open and dated day 0; the other 49,700 are closed and spread over
    // the year, about 136 a day.
    const bool ouvert = i >= kTicketsPBB - kOuvertsPBB;
    // The declarators are initialised in order, so entree can use jour. Codes run from PK1000000
    // to PK1049999, unique and of one width.
    const std::string code = "PK" + std::to_string(1000000 + i), plaque = "KN" + std::to_string(i),
                      jour = jourPBB(ouvert ? 0 : i % 365), entree = jour + " 08:00:00",
                      iu = "PKTK" + std::to_string(i);
    sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, plaque.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, entree.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, ouvert ? "en_cours" : "paye", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO parking_encaissements (type_operation, libelle, plaque, montant, devise, "
      "mode_paiement, date_operation, heure, idm, id_suc, status, iu) VALUES (?, 'Stationnement', "
      "'KN', ?, ?, 'Cash', ?, '10:00:00', 'M1', 'S1', '0', ?)",
      -1, &st, nullptr);
  // 100,000 rows over 365 days put 274 on day 0, and 1,918 in the seven days that the home's floor
  // sums.
  for (int i = 0; i < kEncaissementsPBB; ++i) {
    const std::string jour = jourPBB(i % 365), iu = "PKE" + std::to_string(i);
    // The test on 7 comes first: 35 is a "penalite" though it also divides by 5, 5 is an
    // "abonnement" and 1 a "ticket". Day 0 takes i = 0, 365, 730 and so on, multiples of 5, so it
    // holds the first two types.
    sqlite3_bind_text(st, 1,
                      i % 7 == 0   ? "penalite"
                      : i % 5 == 0 ? "abonnement"
                                   : "ticket",
                      -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 2, 500 + i % 1000);
    sqlite3_bind_text(st, 3, i % 3 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Finds a shown dialog by its object name among the application's widgets, or returns null. The
// visibility test skips a dialog of an earlier pass that is closed but not yet destroyed. Callers
// use it as a polling condition, so null simply means "not yet".
QDialog* dialoguePBB(const QString& nom) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == nom && w->isVisible())
      if (auto* d = qobject_cast<QDialog*>(w)) return d;
  return nullptr;
}

// Each pass opens the desk, enters a car, goes back, then opens the home and reloads it, so the
// screens run one after the other in the same window. The bare SQL goes through its own
// connection, between the timed stretches.
QCoro::Task<> mesurerPBB(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  std::vector<double> bureau, accueil, entree, pBureau, pAccueil;
  qsizetype lignes = 0;
  Navigateur fenetre;
  fenetre.resize(1000, 700);
  // A plain first page, so that going back from a screen has somewhere to land.
  fenetre.push(new QWidget);
  fenetre.show();
  // Lets the event loop show the window before the first clock starts; otherwise pass 0 would
  // carry that cost.
  co_await QCoro::sleepFor(std::chrono::milliseconds(50));
  for (int i = 0; i < kPassesPBB; ++i) {
    // Started before the constructor: the figure covers building the screen, pushing it and its
    // loading.
    auto t0 = std::chrono::steady_clock::now();
    // Pushed into the window already open, as the home opens it.
    auto* live = new ParkingLiveScreen;
    fenetre.push(live);
    co_await attendreBench([live] { return !live->enChargement(); }, QStringLiteral("bureau du parking"));
    bureau.push_back(msDepuisBench(t0));
    lignes = live->tickets().size();
    // The desk's three reads, added up: open tickets, tariffs and treasury accounts.
    pBureau.push_back(
        plancherOctetsBench(nu,
                            "SELECT * FROM parking_tickets WHERE idm = 'M1' AND status = '0' AND "
                            "etat = 'en_cours' AND id_suc = 'S1' ORDER BY heure_entree DESC") +
        plancherOctetsBench(nu,
                            "SELECT * FROM parking_tarifs WHERE idm = 'M1' AND status = '0' AND id_suc = "
                            "'S1' ORDER BY libelle COLLATE NOCASE") +
        plancherOctetsBench(nu, "SELECT compte FROM compte_tresorerie WHERE idm = 'M1' AND status = '0'"));

    // An entry: the button pressed until the ticket's sheet shows.
    lancerTache(live->_nouvelleEntree(), QStringLiteral("bench"));
    QDialog* f = nullptr;
    // The condition stores the dialog in f as it tests it, so f is set when the wait ends on
    // success. Capturing by reference works because f lives in this coroutine's frame throughout
    // the wait.
    co_await attendreBench([&f] { return (f = dialoguePBB(QStringLiteral("feuilleEntree"))) != nullptr; },
                           QStringLiteral("feuille d'entrée"));
    // A car already inside is refused: each pass enters its own plate.
    f->findChild<QLineEdit*>(QStringLiteral("champPlaque"))
        ->setText(QStringLiteral("KN-NEUF-") + QString::number(i));
    // The clock starts with the sheet open and the plate typed, so opening the form is not
    // counted.
    t0 = std::chrono::steady_clock::now();
    f->findChild<QPushButton*>(QStringLiteral("validerEntree"))->click();
    QDialog* feuille = nullptr;
    co_await attendreBench(
        [&feuille] { return (feuille = dialoguePBB(QStringLiteral("feuilleDocumentParking"))) != nullptr; },
        QStringLiteral("feuille du ticket"));
    entree.push_back(msDepuisBench(t0));
    // Closes the ticket sheet, so the next pass cannot take it for its own.
    feuille->reject();
    // Gives the event loop time to finish with the closed sheet before its screen is left.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    fenetre.back();

    // The first load on opening is waited for but not timed; the figure is the reload that
    // follows, on a screen already built.
    auto* home = new DashboardParkingScreen;
    fenetre.push(home);
    co_await attendreBench([home] { return !home->enChargement(); }, QStringLiteral("accueil du parking"));
    t0 = std::chrono::steady_clock::now();
    co_await home->_loadAll();
    accueil.push_back(msDepuisBench(t0));
    // Four reads: today's sums by currency, the last seven days (24 to 30 March, both ends
    // included), today's sums by type and the open tickets. They read a few days out of a table
    // holding the whole year.
    pAccueil.push_back(
        plancherOctetsBench(
            nu,
            "SELECT devise, SUM(montant) FROM parking_encaissements WHERE idm = 'M1' AND status = '0' "
            "AND date_operation = '2025-03-30' AND id_suc = 'S1' GROUP BY devise") +
        plancherOctetsBench(
            nu,
            "SELECT date_operation, devise, SUM(montant) FROM parking_encaissements WHERE idm = 'M1' AND "
            "status = '0' AND date_operation BETWEEN '2025-03-24' AND '2025-03-30' AND id_suc = 'S1' "
            "GROUP BY date_operation, devise") +
        plancherOctetsBench(
            nu,
            "SELECT type_operation, devise, SUM(montant) FROM parking_encaissements WHERE idm = 'M1' AND "
            "status = '0' AND date_operation = '2025-03-30' AND id_suc = 'S1' GROUP BY 1, 2") +
        plancherOctetsBench(
            nu,
            "SELECT COUNT(*) FROM parking_tickets WHERE idm = 'M1' AND status = '0' AND etat = "
            "'en_cours' AND id_suc = 'S1'"));
    fenetre.back();
    // Keeps whatever the closed screen leaves to the event loop out of the next pass's desk time.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
  }
  sqlite3_close(nu);
  const double mb = medianeBench(bureau), ma = medianeBench(accueil), me = medianeBench(entree);
  std::printf(
      "bureau ouvert jusqu'à la liste (%lld tickets en cours) : médiane %.1f ms (plancher SQL nu %.1f ms)\n",
      static_cast<long long>(lignes), mb, medianeBench(pBureau));
  std::printf(
      "chiffres de l'accueil sur un an (%d encaissements) : médiane %.1f ms (plancher SQL nu %.1f ms)\n",
      kEncaissementsPBB, ma, medianeBench(pAccueil));
  std::printf("entrée jusqu'à la feuille du ticket : médiane %.1f ms\n", me);
  code = 0;
  horsObjectifBench(mb >= 200, "bureau", 200, code);
  // A lower bound, not an equality: each pass enters one more car, so the seventh desk opens on
  // 306 tickets when the six earlier entries are in.
  if (lignes < kOuvertsPBB) code = 1;
  horsObjectifBench(ma >= 250, "accueil", 250, code);
  horsObjectifBench(me >= 400, "entrée", 400, code);
}
}  // namespace

// The fixed clock matches day 0 of jourPBB and the dates written in the home's SQL. With another
// date, the screens and their floors would read different days.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"nom", "Agent"}},
      {.remplir = remplirPBB, .sansIndex = true}, mesurerPBB, QStringLiteral("bench_parking_bureau"),
      [] { horloge::fixer(QDateTime(QDate(2025, 3, 30), QTime(12, 0))); });
}
