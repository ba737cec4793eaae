// The pro-forma history on a large branch: 5,000 validated pro-formas of 10 lines (50,000 lines),
// some on two days, beside 10,000 basket lines and another branch's 10,000. Times the listing read,
// the screen's opening to its first painted list and a search keystroke, beside the same grouped
// read on bare sqlite3 and the one-total-query-per-entry way. Exits non-zero when the opening takes
// 500 ms or more.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "core/database_service.h"
#include "core/executor.h"
#include "proforma/historique_proforma.h"

namespace {
constexpr int kProformasHPB = 5000;
constexpr int kLignesParProformaHPB = 10;

void remplirHPB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO proforma (produit, id_produit, qte, pv, remise, tva, tot_pv, facture, client, "
      "date_operation, status, idm, id_suc, etat) VALUES ('Article', '1', ?, ?, 0.5, 1, 0, ?, ?, "
      "?, ?, 'M1', ?, 'ok')",
      -1, &st, nullptr);
  // Binds all seven parameters on each call: sqlite3_reset keeps the old bindings, so one left out
  // would carry over from the row before. status and idSuc are bound without a copy and must be
  // literals, as they are below.
  const auto ligne = [&](int qte, double pv, const QByteArray& facture, const QByteArray& client,
                         const QByteArray& date, const char* status, const char* idSuc) {
    sqlite3_bind_int(st, 1, qte);
    sqlite3_bind_double(st, 2, pv);
    sqlite3_bind_text(st, 3, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, status, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, idSuc, -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  for (int p = 0; p < kProformasHPB; ++p) {
    const QByteArray facture = "PF-" + QByteArray::number(20260000 + p);
    const QByteArray client = "Client " + QByteArray::number(p % 700);
    // Eight pro-formas a day spread the 5,000 over 625 days, from 2025-01-01 to 2026-09-17.
    const QDate jour = QDate(2025, 1, 1).addDays(p / 8);
    for (int l = 0; l < kLignesParProformaHPB; ++l) {
      // One pro-forma in ten has its last line on the next day.
      const QDate d = (p % 10 == 0 && l == kLignesParProformaHPB - 1) ? jour.addDays(1) : jour;
      // The 500 pro-formas split over two days count twice in a grouping by facture, client and
      // date, so the listing has 5,500 entries for 5,000 pro-formas.
      ligne(1 + l % 4, 2.5 + l, facture, client, d.toString(Qt::ISODate).toUtf8(), "0", "S1");
    }
  }
  // Each turn adds a basket line, under U0 to U19 with status 3, and a line of branch S2. As i / 2
  // runs from 0 to 4,999, S2 reuses every facture number of S1 twice; a read that forgot id_suc
  // would bring in the client "Ailleurs".
  for (int i = 0; i < 10000; ++i) {
    ligne(1, 3, "U" + QByteArray::number(i % 20), "", "2026-01-01", "3", "S1");
    ligne(1, 3, "PF-" + QByteArray::number(20260000 + i / 2), "Ailleurs", "2026-01-01", "0", "S2");
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The same grouped read with nothing around it, on a warm connection (median of 7).
double lectureNueHPB(const QString& chemin) {
  sqlite3* brut = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &brut);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      brut,
      "SELECT facture, client, date_operation, MIN(id), TOTAL(pv * qte), TOTAL(remise), TOTAL(tva) FROM "
      "proforma WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1' GROUP BY facture, client, date_operation",
      -1, &st, nullptr);
  std::vector<double> mesures;
  // The statement is prepared once and rewound with sqlite3_reset after each pass. The first pass
  // fills the page cache, and the median keeps its slower time from setting the result.
  for (int i = 0; i < 7; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Columns 0 to 2 are read as text and 3 to 6 as numbers, so fetching the values is part of
      // the floor and not just stepping over the rows.
      for (int c = 0; c < 3; ++c) sqlite3_column_text(st, c);
      for (int c = 3; c < 7; ++c) sqlite3_column_double(st, c);
    }
    mesures.push_back(msDepuisBench(t0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(brut);
  return medianeBench(mesures);
}

// The entries first, then one total query per entry.
double parEntreeHPB(Executor& db) {
  const auto t0 = std::chrono::steady_clock::now();
  const Rows entrees = db.rawQuery(QStringLiteral(
      "SELECT DISTINCT client, facture, date_operation FROM proforma WHERE status = '0' AND idm = 'M1' AND "
      "id_suc = 'S1'"));
  // With 5,500 entries this makes 5,501 queries in all. The total is taken over the facture
  // whatever the date, so the two entries of a split pro-forma each run the same query.
  for (const Row& e : entrees)
    db.rawQuery(
        QStringLiteral("SELECT SUM(pv * qte) - SUM(remise) + SUM(tva) AS total FROM proforma WHERE facture "
                       "= ? AND status = '0' AND idm = 'M1' AND id_suc = 'S1'"),
        {e.value(QStringLiteral("facture"))});
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerHPB(int& code) {
  Executor* db = co_await DatabaseService::instance().database();

  std::vector<double> lectures;
  qsizetype entrees = 0;
  // Calls the read directly on the executor, with no screen, which separates its cost from that of
  // the widgets timed below.
  for (int i = 0; i < 7; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    entrees = historiqueProforma::lireLocal(*db, QStringLiteral("M1"), QStringLiteral("S1")).size();
    lectures.push_back(msDepuisBench(t0));
  }

  std::vector<double> ouvertures;
  std::vector<double> frappes;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // A new screen for each pass: the wait below relies on chargementsTermines() starting at 0,
    // and its sleeps give the event loop time to finish the load.
    auto* ecran = new HistoriqueProformaScreen;
    ecran->resize(800, 700);
    ecran->show();
    while (ecran->chargementsTermines() == 0) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    ecran->repaint();
    ouvertures.push_back(msDepuisBench(t0));
    // Found by object name, so renaming the field in the screen means changing it here as well;
    // findChild would return null and setText would then be called on it.
    auto* recherche = ecran->findChild<QLineEdit*>(QStringLiteral("rechercheHistoriqueProforma"));
    // A date typed one character after another, then a client's name. Eight texts over five
    // screens give 40 measures.
    for (const char* t : {"2", "20", "202", "2025", "2025-", "2025-0", "2025-03", "client 6"}) {
      const auto t1 = std::chrono::steady_clock::now();
      recherche->setText(QString::fromLatin1(t));
      ecran->repaint();
      // Runs the events that the new text has queued, so that their work counts in the keystroke's
      // time.
      QCoreApplication::processEvents();
      frappes.push_back(msDepuisBench(t1));
    }
    // Deleted before the next pass, so a screen is never timed with an earlier one still open.
    delete ecran;
  }
  const double nu = lectureNueHPB(chemins::cheminBase());
  const double parEntree = parEntreeHPB(*db);
  const double ouverture = medianeBench(ouvertures);
  std::printf("%d pro formas, %d lignes validées, %lld entrées\n", kProformasHPB,
              kProformasHPB * kLignesParProformaHPB, static_cast<long long>(entrees));
  std::printf(
      "  Lecture de l'historique     : médiane %.1f ms (sqlite3 nu %.1f ms ; un total par entrée %.1f ms)\n",
      medianeBench(lectures), nu, parEntree);
  std::printf("  Ouverture jusqu'à la liste  : médiane %.1f ms (objectif < 500 ms)\n", ouverture);
  std::printf("  Frappe dans la recherche    : médiane %.2f ms, max %.2f ms\n", medianeBench(frappes),
              *std::max_element(frappes.begin(), frappes.end()));
  // Only the opening decides the exit code; the read, the keystrokes and the two comparison reads
  // are printed for information.
  code = ouverture < 500 ? 0 : 1;
  if (code) std::printf("ÉCHEC : ouverture de l'historique au-delà de 500 ms\n");
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"internet_only", "non"}},
      {.remplir = remplirHPB, .dureeDite = false}, mesurerHPB, QStringLiteral("bench_historique_proforma"));
}
