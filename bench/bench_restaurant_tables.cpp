// The restaurant's boards and waiter report on a large branch: 100 tables (1,000 open lines on them)
// and 200,000 paid lines of a month shared by 8 waiters. Times the tables board's opening on the
// local database until every tile shows its total, the month's all-waiters report through its sheet
// and its bare selection, and the PDF of a 2,000-line one-waiter report, each beside its floor (the
// same statements through sqlite3, the same text drawn on a bare QPdfWriter), and shows the plans.
// Exits non-zero when the board takes 300 ms or more, the report 300 ms or more, or the PDF 2 s or
// more (medians).
#include <sqlite3.h>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "restaurant_bench.h"
#include "secteurs/restaurant/rapport_ventes_serveur.h"
#include "secteurs/restaurant/tables_screen.h"
#include "sql_nu_bench.h"
#include "ui/navigateur.h"

namespace {
// iuRT, remplirRT and the wait in mesurerRT share this count, so the number of tables inserted and
// the number of tiles awaited stay equal when it changes.
constexpr int kTablesRT = 100;
constexpr int kOuvertesParTableRT = 10;
constexpr int kPayeesRT = 200000;
constexpr int kLignesPdfRT = 2000;
// An odd number of passes leaves one middle value once the times are sorted, and one slow pass
// cannot move it far.
constexpr int kPassesRT = 9;
constexpr double kObjectifTableauMs = 300;
constexpr double kObjectifRapportMs = 300;
constexpr double kObjectifPdfMs = 2000;
const char* const kServeursRT[] = {"Awa",    "Bernard", "Chantal", "Didier",
                                   "Esther", "Fiston",  "Grâce",   "Héritier"};

const char* const kSqlTablesRT = "SELECT * FROM tbl WHERE idm = ? AND id_suc = ? AND status = '0'";
// A table with no open line has no row to sum, so SUM gives NULL and the outer COALESCE turns it
// into 0. The inner ones keep a line whose tva or remise is NULL from dropping out of the sum.
const char* const kSqlTuileRT =
    "SELECT COALESCE(SUM(tot_pv + COALESCE(tva, 0) - COALESCE(remise, 0)), 0) AS total FROM ventes "
    "WHERE tableid = ? AND status = 3 AND idm = ? AND id_suc = ?";

// Key shared by tbl.iu and ventes.tableid, which is how a line finds its table. Starting at 1000
// keeps the suffix at four digits: table 0 gives 20250301121000, table 99 gives 20250301121099.
QByteArray iuRT(int t) { return "2025030112" + QByteArray::number(1000 + t); }

void remplirRT(const QString& chemin) {
  // The COMMIT at the end of this function needs a transaction already open on this connection.
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO tbl (nom_tbl, idm, id_suc, status, etat, serveur, iu) VALUES (?, 'M1', 'S1', "
      "'0', 'ok', ?, ?)",
      -1, &st, nullptr);
  for (int t = 0; t < kTablesRT; ++t) {
    const QByteArray nom = "Table " + QByteArray::number(t + 1), iu = iuRT(t);
    // The byte arrays die at the end of the turn, so SQLite must take its own copy (TRANSIENT).
    // The waiter names and literals last for the whole run and can be bound in place (STATIC).
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    // One table in three has "no" in place of a waiter: t = 0, 3, 6 and so on, 34 tables of 100.
    // The others take a name by t % 8, so t = 1 gives Bernard.
    sqlite3_bind_text(st, 2, t % 3 ? kServeursRT[t % 8] : "no", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The fixed seed gives the same rows on each run, which keeps timings comparable. Adding,
  // removing or moving a draw in the loop below shifts the draws that follow, and so the data.
  std::mt19937 alea(7);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, qte, qte_vente, pv, tot_pv, tva, remise, devise, "
      "status, idm, id_suc, tableid, serveur, date_operation, etat) VALUES (?, '1', ?, ?, 4500, "
      "?, 0, ?, ?, ?, 'M1', 'S1', ?, ?, ?, 'ok')",
      -1, &st, nullptr);
  const int ouvertes = kTablesRT * kOuvertesParTableRT;
  for (int i = 0; i < kPayeesRT + ouvertes; ++i) {
    const bool ouverte = i < ouvertes;
    const int t = ouverte ? i / kOuvertesParTableRT : int(alea() % kTablesRT);
    const int qte = 1 + int(alea() % 4);
    // The month's lines come in day after day, as a till records them.
    const QByteArray nom = "Plat " + QByteArray::number(alea() % 500), iu = iuRT(t),
                     date = "2025-03-" +
                            QByteArray::number(1 + (i % kPayeesRT) * 28 / kPayeesRT).rightJustified(2, '0');
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, qte);
    // qte_vente is filled on one line in five and NULL on the others, so both forms are present in
    // what the report reads.
    if (i % 5)
      sqlite3_bind_null(st, 3);
    else
      sqlite3_bind_int(st, 3, qte);
    // Must stay qte times the 4500 written as pv in the INSERT, so that the line total agrees with
    // its unit price: 3 portions give 13500.
    sqlite3_bind_int(st, 4, qte * 4500);
    sqlite3_bind_int(st, 5, i % 7 ? 0 : 100);
    sqlite3_bind_text(st, 6, i % 4 ? "FC" : "USD", -1, SQLITE_STATIC);
    // Status 3 is what the tile query sums. Among the other lines one in fifty gets 5 and the rest
    // 0, which makes 4,000 lines with status 5 out of 200,000.
    sqlite3_bind_text(st, 7, ouverte ? "3" : (i % 50 ? "0" : "5"), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 8, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, kServeursRT[alea() % 8], -1, SQLITE_STATIC);
    // The day stays between 1 and 28: i = 100,000 gives 1 + 100000 * 28 / 200000 = 15. Multiplying
    // before dividing is needed in whole numbers, and the largest product, 199,999 * 28, fits an
    // int.
    sqlite3_bind_text(st, 10, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The checkpoint cannot run inside the transaction, so COMMIT comes first. It moves the log into
  // the database file and empties it, so the measures do not start by reading through a large log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The floor of the PDF: the same cells drawn row by row on a bare writer, 40 rows a page.
double pdfNuRT(const rapportVentesServeur::Resultat& r, const QString& chemin) {
  const auto t0 = std::chrono::steady_clock::now();
  QPdfWriter w(chemin);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one unit is one point, the scale in which the coordinates below are
  // written.
  w.setResolution(72);
  QPainter p(&w);
  QFont f = p.font();
  f.setPointSize(9);
  p.setFont(f);
  for (int i = 0; i < r.lignes.size(); ++i) {
    // The writer already starts on a first page, so row 0 must not ask for one. With 2,000 rows
    // the break falls at 40, 80, up to 1,960: 49 breaks, 50 pages.
    if (i && i % 40 == 0) w.newPage();
    const int y = 60 + (i % 40) * 18;
    const Row& l = r.lignes[i];
    p.drawText(20, y, QString::number(i + 1));
    p.drawText(50, y, l.value(QStringLiteral("produit")).toString());
    p.drawText(220, y, montants::formatFr(l.value(QStringLiteral("qte")).toDouble()));
    p.drawText(280, y, montants::formatFr(l.value(QStringLiteral("pv")).toDouble()));
    p.drawText(350, y, montants::formatFr(l.value(QStringLiteral("remise")).toDouble()));
    p.drawText(410, y, montants::formatFr(l.value(QStringLiteral("total_pv")).toDouble()));
    p.drawText(480, y, l.value(QStringLiteral("devise")).toString());
    p.drawText(520, y, l.value(QStringLiteral("date_operation")).toString());
    p.drawLine(20, y + 4, 575, y + 4);
  }
  // Ending the painter finishes the document. It has to happen before the clock is read, or the
  // closing work would be left out of the floor.
  p.end();
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerRT(int& code) {
  co_await DatabaseService::instance().database();
  Navigateur nav;
  nav.resize(1280, 800);
  nav.show();
  sqlite3* brut = nullptr;
  // A separate connection on the same file, so the bare statements and the plans do not go through
  // the application's database layer.
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);

  // The board, until its 100 tiles show their totals.
  std::vector<double> tableau, tableauNu;
  for (int i = 0; i < kPassesRT; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto* e = new TablesScreen;
    nav.replaceAll(e);
    // The condition needs the 100 live tables that remplirRT inserted for M1 and S1; with fewer it
    // would not come true. The lambda copies the pointer e, not the screen.
    restaurant_bench::attendre(
        [e] { return e->ouvert() && !e->chargement() && e->montantsConnus() >= kTablesRT; });
    tableau.push_back(msDepuisBench(t0));
    const auto t1 = std::chrono::steady_clock::now();
    nuSqlBench(brut, kSqlTablesRT, {"M1", "S1"});
    // With the list above, the floor is 101 statements: one for the tables and one total per
    // table.
    for (int t = 0; t < kTablesRT; ++t) nuSqlBench(brut, kSqlTuileRT, {iuRT(t), "M1", "S1"});
    tableauNu.push_back(msDepuisBench(t1));
  }

  // The month's all-waiters report: through the sheet (off the UI thread and back), then its
  // selection alone, then bare.
  const QDate debut(2025, 3, 1), fin(2025, 3, 31);
  const QByteArray sqlSynthese = rapportVentesServeur::requeteSynthese().toUtf8();
  ConnexionSqlite lecteur;
  lecteur.ouvrir(chemins::cheminBase());
  std::vector<double> feuille, selection, selectionNu;
  rapportVentesServeur::Synthese controle;
  for (int i = 0; i < kPassesRT; ++i) {
    auto* d = new RapportVentesServeur(nav.courant());
    // Opening the sheet stays outside the measure. The dates are set after _init so that they are
    // the period _generate finds.
    co_await d->_init();
    d->_startDate = debut;
    d->_endDate = fin;
    const auto t0 = std::chrono::steady_clock::now();
    co_await d->_generate();
    feuille.push_back(msDepuisBench(t0));
    // Copied out before the sheet is deleted, because the check on the number of waiters comes
    // after the loop.
    controle = d->resultat().synthese;
    delete d;
    const auto t1 = std::chrono::steady_clock::now();
    const Rows r = rapportVentesServeur::selectionSynthese(lecteur, QStringLiteral("M1"),
                                                           QStringLiteral("S1"), debut, fin);
    selection.push_back(msDepuisBench(t1));
    if (r.isEmpty()) std::printf("contrôle : aucune vente de serveur\n");
    // The upper bound is the day after fin: 2025-04-01 for a period ending on 2025-03-31.
    selectionNu.push_back(
        nuSqlBench(brut, sqlSynthese.constData(), {"M1", "S1", "2025-03-01", "2025-04-01"}));
  }
  // Eight is the number of names in kServeursRT. A different count is only printed and does not
  // change the exit code.
  if (controle.size() != 8) std::printf("contrôle : %d serveurs au lieu de 8\n", int(controle.size()));

  // A 2,000-line one-waiter PDF.
  rapportVentesServeur::Resultat detail;
  detail.serveur = QString::fromUtf8(kServeursRT[0]);
  detail.debut = debut;
  detail.fin = fin;
  // About 25,000 paid lines carry this waiter's name (200,000 / 8), well over the 2,000 kept. The
  // totals are worked out after the cut, so they match the lines printed.
  detail.lignes = rapportVentesServeur::selectionDetail(lecteur, QStringLiteral("M1"), QStringLiteral("S1"),
                                                        detail.serveur, debut, fin)
                      .mid(0, kLignesPdfRT);
  detail.totaux = rapportVentesServeur::totauxDetail(detail.lignes, QStringLiteral("FC"));
  const rapportVentesServeur::EntetePdf entete{
      QStringLiteral("Chez Mama"),  QStringLiteral("Gombe"), QStringLiteral("Av. du Commerce 12"),
      QStringLiteral("0990000000"), QStringLiteral("Awa"),   QStringLiteral("FC"),
      QDateTime::currentDateTime()};
  QTemporaryDir dossierPdf;
  std::vector<double> pdf, pdfNu;
  int pages = 0;
  qint64 taille = 0;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    taille = rapportVentesServeur::pdf(entete, detail, &pages).size();
    pdf.push_back(msDepuisBench(t0));
    pdfNu.push_back(pdfNuRT(detail, dossierPdf.filePath(QStringLiteral("nu.pdf"))));
  }

  std::printf(
      "tableau des tables (%d tuiles et leurs totaux, %d lignes) : médiane %.1f ms (objectif %.0f) ; "
      "SQL nu %.2f ms\n",
      kTablesRT, kPayeesRT + kTablesRT * kOuvertesParTableRT, medianeBench(tableau), kObjectifTableauMs,
      medianeBench(tableauNu));
  std::printf(
      "rapport d'un mois, tous les serveurs (%d lignes payées) : feuille %.1f ms (objectif %.0f), "
      "sélection %.1f ms ; SQL nu %.1f ms\n",
      kPayeesRT, medianeBench(feuille), kObjectifRapportMs, medianeBench(selection),
      medianeBench(selectionNu));
  std::printf(
      "PDF d'un serveur (%d lignes, %d pages, %lld Ko) : médiane %.0f ms (objectif %.0f) ; QPdfWriter nu "
      "%.0f ms\n",
      int(detail.lignes.size()), pages, taille / 1024, medianeBench(pdf), kObjectifPdfMs,
      medianeBench(pdfNu));
  // The temporary byte arrays live until the end of the whole printf statement, so their pointers
  // hold. The plans need the connection, hence the close comes after.
  std::printf("plan tuile    : %s\nplan synthèse : %s\n",
              planSqlBench(brut, kSqlTuileRT).toUtf8().constData(),
              planSqlBench(brut, sqlSynthese.constData()).toUtf8().constData());
  sqlite3_close(brut);
  // Set before the three checks, which receive it in turn; resetting it later would erase a missed
  // goal. The bare timings play no part in the verdict.
  code = 0;
  restaurant_bench::verifier(code, medianeBench(tableau), kObjectifTableauMs, "tableau");
  restaurant_bench::verifier(code, medianeBench(feuille), kObjectifRapportMs, "rapport");
  restaurant_bench::verifier(code, medianeBench(pdf), kObjectifPdfMs, "PDF");
}
}  // namespace

int main(int argc, char** argv) {
  // idm and idsuc must equal the 'M1' and 'S1' written by remplirRT, which the statements filter
  // on.
  return restaurant_bench::lancer(argc, argv,
                                  {{"idm", "M1"},
                                   {"idsuc", "S1"},
                                   {"id", "U1"},
                                   {"nom", "Awa"},
                                   {"role", "Admin"},
                                   {"devise", "FC"},
                                   {"nomsuccursale", "Gombe"},
                                   {"secteur", "RESTAURANT"}},
                                  remplirRT, mesurerRT, QStringLiteral("bench_restaurant_tables"));
}
