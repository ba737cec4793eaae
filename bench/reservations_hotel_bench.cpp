// The reservations desk of a busy hotel: 300 rooms and 2,000 live reservations. Times the desk's
// opening until its list shows, one redraw of the booking sheet (its overlap check included), and a
// 500-line A4 service receipt, each beside its floor measured in the same run: the bare SQL reads of
// the desk's rows, the overlap lookup alone, and a bare QPdfWriter page run holding the same text.
// Exits non-zero when the desk takes 200 ms or more, the redraw 5 ms or more, or the receipt 300 ms
// or more (medians).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "secteurs/abonnements/recu_prestation_pdf.h"
#include "secteurs/hotel/feuille_reservation.h"
#include "secteurs/hotel/hotel_reservations_screen.h"

namespace {
// Reservations are dealt round the rooms, so 2,000 over 300 gives six full rounds and a seventh
// for the first 200 rooms. The dates in remplirRB follow from the round, so changing either count
// moves them.
constexpr int kChambresRB = 300;
constexpr int kReservationsRB = 2000;
constexpr int kLignesRB = 500;
constexpr int kPassesRB = 11;
constexpr double kObjectifBureauRB = 200;
constexpr double kObjectifRedessinRB = 5;
constexpr double kObjectifRecuRB = 300;

// Turns a day count into a timestamp on a calendar of 28-day months, so that any count from zero
// up gives a date that exists: 30 gives month 1 + 30 / 28 = 2 and day 1 + 30 % 28 = 3, hence
// 2025-02-03. The year stays 2025, so counts 336 apart give the same date.
std::string dateRB(int jour) {
  char b[40];
  std::snprintf(b, sizeof b, "2025-%02d-%02dT00:00:00.000000", 1 + jour / 28 % 12, 1 + jour % 28);
  return b;
}

// Fills the hotel tables through one connection, ending with the COMMIT that makes the rows
// visible to the connections opened later. The inserts leave the status column to its default,
// although the floor's reads filter on '0'.
void remplirRB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_chambres (iu, numero, type, statut, idm, id_suc) VALUES (?, ?, 'chambre', "
      "'libre', 'M1', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kChambresRB; ++i) {
    const std::string iu = "HCH" + std::to_string(i), n = std::to_string(100 + i);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // The reset must come before the next round's binds, which SQLite refuses on a statement still
    // in progress. It keeps the old bindings, so a parameter not bound again would repeat the
    // previous row's value.
    sqlite3_reset(st);
  }
  // Finalized before st is reused for the next insert: an unfinalized statement would make
  // sqlite3_close fail and leave the connection open.
  sqlite3_finalize(st);
  exec(db,
       "INSERT INTO hotel_tarifs (iu, libelle, mode, prix, devise, idm, id_suc) VALUES "
       "('HTF1', 'Standard', 'nuitee', 30, 'USD', 'M1', 'S1')");
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_reservations (iu, chambre_numero, client_nom, client_tel, date_debut, "
      "date_fin, acompte, devise, statut, idm, id_suc) VALUES (?, ?, ?, '0990', ?, ?, ?, 'USD', "
      "'reservee', 'M1', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kReservationsRB; ++i) {
    const std::string iu = "HRE" + std::to_string(i), n = std::to_string(100 + i % kChambresRB);
    // The round i / 300 sets the stay: it starts on day 3 × round and ends two days later.
    // Reservation 650 is in round 2, for room 150, from 7 to 9 January. The next round starts the
    // day after this one ends, so no room has two overlapping reservations.
    const std::string nom = "Client " + std::to_string(i), d = dateRB(i / kChambresRB * 3),
                      f = dateRB(i / kChambresRB * 3 + 2);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, d.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, f.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 6, i % 4 == 0 ? 20.0 : 0.0);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint moves the write-ahead log into the database file and empties it, so that the
  // timed reads don't start with the whole fill still in the log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Times four reads of the desk's tables on the bare connection, fetching the rows without building
// any widget. remplirRB adds nothing to hotel_sejours, so the last read has no stays from it to
// fetch.
double plancherSqlRB(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t octets = 0;
  for (const char* sql :
       {"SELECT * FROM hotel_reservations WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut = "
        "'reservee' ORDER BY date_debut DESC",
        "SELECT * FROM hotel_chambres WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' ORDER BY numero "
        "COLLATE "
        "NOCASE",
        "SELECT * FROM hotel_tarifs WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0'",
        "SELECT * FROM hotel_sejours WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut = "
        "'en_cours'"}) {
    octets += octetsLusBench(db, sql);
  }
  const double ms = msDepuisBench(t0);
  // Gives the byte total a use, so that the reads can't be dropped as having no effect. It prints
  // nothing, and comes after the time is taken.
  if (octets == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// Builds the payment lines given both to the receipt and to its floor, so that the two write the
// same data. Every third line from the first is in FC, the others in USD: 167 against 333.
Rows lignesRB() {
  Rows r;
  for (int i = 0; i < kLignesRB; ++i)
    r << Row{{QStringLiteral("date_operation"), QStringLiteral("2025-03-07")},
             {QStringLiteral("heure_operation"), QStringLiteral("10:20")},
             {QStringLiteral("montant"), 10.0 + i},
             {QStringLiteral("devise"), i % 3 ? QStringLiteral("USD") : QStringLiteral("FC")},
             {QStringLiteral("nom_user"), QStringLiteral("Aline")},
             {QStringLiteral("iu"), QStringLiteral("L") + QString::number(i)}};
  return r;
}

// The same 500 rows of text on A4 pages, written by QPdfWriter and QPainter without the layout layer.
double plancherPdfRB(const Rows& lignes) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  {
    QPdfWriter w(&tampon);
    w.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, which the positions below count on. The
    // resolution has to be set before the painter starts on the writer.
    w.setResolution(72);
    QPainter p(&w);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    double y = 40;
    int n = 0;
    for (const Row& l : lignes) {
      // Lines go from 40 down in steps of 16, the last at 792, so a page holds 48 of them and the
      // 500 lines take 11 pages.
      if (y > 800) {
        w.newPage();
        y = 40;
      }
      p.drawText(QPointF(20, y), QString::number(++n) + QLatin1Char(' ') +
                                     l.value(QStringLiteral("date_operation")).toString() + QLatin1Char(' ') +
                                     l.value(QStringLiteral("heure_operation")).toString() +
                                     QLatin1Char(' ') + l.value(QStringLiteral("montant")).toString() +
                                     QLatin1Char(' ') + l.value(QStringLiteral("nom_user")).toString());
      y += 16;
    }
  }
  // Read after the inner block closes: the painter, then the writer, are destroyed there, so the
  // time includes finishing the document.
  return msDepuisBench(t0);
}

// Runs the desk and sheet passes first, then the receipt passes, which need no database. Each
// measure is taken in the same pass as its floor, so that both meet much the same machine load.
QCoro::Task<> mesurerRB(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  std::vector<double> bureau, plancherBureau, redessin, plancherCollision, recu, plancherRecu;
  int cartes = 0, reservations = 0;
  for (int i = 0; i < kPassesRB; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto* e = new HotelReservationsScreen;
    e->resize(900, 700);
    e->show();
    while (e->enChargement()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more turn of the event loop after loading ends, so that the drawing of the list already
    // queued counts in the opening time.
    QCoreApplication::processEvents();
    bureau.push_back(msDepuisBench(t0));
    plancherBureau.push_back(plancherSqlRB(nu));
    cartes = e->cartesAffichees();
    reservations = int(e->reservations().size());

    {
      // The sheet is a child of the screen's window: it goes before the screen.
      FeuilleReservation f(e, e->chambres(), {}, {QStringLiteral("Cash")}, {},
                           [e](const QString& n, const QDateTime& d, const QDateTime& fin) {
                             return e->_collision(n, d, fin);
                           });
      // 2 January lies inside the first stay of every room, 1 to 3 January, so the overlap check
      // works among real reservations. It is set before the clock starts: the figure covers maj()
      // alone.
      f.setJour(QDate(2025, 1, 2));
      const auto t1 = std::chrono::steady_clock::now();
      f.maj();
      redessin.push_back(msDepuisBench(t1));
      const auto t2 = std::chrono::steady_clock::now();
      const auto [debut, fin] = f.periode();
      // Room 150 holds seven of the reservations, one per round. The lookup goes through the same
      // _collision as the sheet's callback, with the sheet's own period.
      const auto c = e->_collision(QStringLiteral("150"), debut, fin);
      plancherCollision.push_back(msDepuisBench(t2));
      if (c && c->isEmpty()) std::fputs("", stderr);
    }
    delete e;
  }
  sqlite3_close(nu);
  const Rows lignes = lignesRB();
  for (int i = 0; i < kPassesRB; ++i) {
    // The inputs are built before the clock starts, so copying the lines isn't charged to the
    // receipt.
    EntreesRecuPrestation e;
    e.lignes = lignes;
    e.iu = QStringLiteral("HAC000000000001");
    e.titre = QStringLiteral("REÇU DE PAIEMENT");
    e.abonne = {{QStringLiteral("nom"), QStringLiteral("Client")},
                {QStringLiteral("iu"), QStringLiteral("X")}};
    e.moment = QDateTime::currentDateTime();
    const auto t0 = std::chrono::steady_clock::now();
    const QByteArray pdf = recuPrestation::_generatePdf(e);
    recu.push_back(msDepuisBench(t0));
    if (pdf.isEmpty()) std::fputs("PDF vide\n", stderr);
    plancherRecu.push_back(plancherPdfRB(lignes));
  }
  const double mb = medianeBench(bureau), mr = medianeBench(redessin), mp = medianeBench(recu);
  std::printf(
      "bureau des réservations (%d réservations, %d chambres, %d cartes faites) : médiane %.1f ms "
      "(plancher SQL nu %.2f ms), objectif %.0f ms\n",
      reservations, kChambresRB, cartes, mb, medianeBench(plancherBureau), kObjectifBureauRB);
  std::printf(
      "redessin de la feuille avec son contrôle de chevauchement : médiane %.3f ms (recherche seule %.4f "
      "ms), "
      "objectif %.0f ms\n",
      mr, medianeBench(plancherCollision), kObjectifRedessinRB);
  std::printf("reçu A4 de %d lignes : médiane %.1f ms (plancher QPdfWriter nu %.1f ms), objectif %.0f ms\n",
              kLignesRB, mp, medianeBench(plancherRecu), kObjectifRecuRB);
  code = 0;
  // A desk that opens fast on an incomplete list fails too: the last pass must show the 2,000
  // reservations of the fill.
  horsObjectifBench(mb >= kObjectifBureauRB || reservations != kReservationsRB, "bureau", code);
  horsObjectifBench(mr >= kObjectifRedessinRB, "redessin", code);
  horsObjectifBench(mp >= kObjectifRecuRB, "reçu", code);
}
}  // namespace

int main(int argc, char** argv) {
  // The M1 and S1 given here are the ones written on the filled rows; with others the desk would
  // find none of them.
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}},
      {.remplir = remplirRB}, mesurerRB, QStringLiteral("bench_reservations_hotel"));
}
