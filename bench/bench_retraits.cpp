// Withdrawals of a transfer bureau: 50,000 live rows of branch S1 among 60,000 (deleted rows and a
// second branch). Times the whole list, no period and no limit, read and shown through the model
// and its view, then a search over it. Exits non-zero when the list takes 500 ms or more (median).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "depenses/retrait_screen.h"
#include "depenses/retrait_service.h"

namespace {
constexpr int kLignesRB = 60000;
// Both the limit used while filling and the exact row count expected at the end.
constexpr int kVivantesRB = 50000;
constexpr int kPassesRB = 11;
constexpr double kObjectifRB = 500;

// Rows 0..49,999 are S1's live withdrawals; the rest are deleted or of branch S2.
void remplirRB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (motif, categorie, montant, mois, annee, date_operation, beneficiaire, "
      "user, status, idm, etat, iu, devise, id_suc, journee, heure) VALUES (?, ?, ?, ?, ?, ?, "
      "'Mulumba Jean', 'bench', ?, 'M1', 'ok', ?, 'USD', ?, ?, '10:00')",
      -1, &st, nullptr);
  const char* reseaux[] = {"Orange Money", "Airtel Money", "MPESA", "WesternUnion", "RIA"};
  for (int i = 0; i < kLignesRB; ++i) {
    // Days stop at 28, so the date exists in any month. For i = 100: year 2022 + 1, month 1 + 14 %
    // 12 = 3, day 1 + 16, which gives 2023-03-17.
    const QByteArray date = QStringLiteral("%1-%2-%3")
                                .arg(2022 + i % 3)
                                .arg(1 + (i / 7) % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    // The later search for "client 12" fits the numbers 12 and 120 to 129, so 11 motifs in each
    // run of 900, or 616 of the 50,000 live rows.
    const QByteArray motif = "Retrait transfert client " + QByteArray::number(i % 900);
    const QByteArray iu = "20240310120000" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, motif.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, reseaux[i % 5], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, 10 + i % 500);
    // mois and annee are cut from the same date, "03" and "2023" in the example above. The cut
    // pieces are temporaries gone after the statement, so SQLite must copy them.
    sqlite3_bind_text(st, 4, date.mid(5, 2).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, date.left(4).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, date.constData(), -1, SQLITE_TRANSIENT);
    // From row 50,000 on, odd rows are deleted ones of S1 and even rows are live ones of S2: 5,000
    // of each, to be left out for two different reasons.
    sqlite3_bind_text(st, 7, i >= kVivantesRB && i % 2 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 8, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, i >= kVivantesRB && i % 2 == 0 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 10, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

QCoro::Task<> mesurerRB(int& code) {
  co_await DatabaseService::instance().database();
  // Declared before the view so that it is destroyed after it.
  RetraitsModele modele;
  QListView vue;
  vue.resize(900, 700);
  // Lets the view take one row's size for all instead of measuring 50,000 rows.
  vue.setUniformItemSizes(true);
  // A view does not own its delegate; the parent given here is what frees it.
  vue.setItemDelegate(new RetraitsDelegue(&vue));
  vue.setModel(&modele);
  vue.show();
  std::vector<double> liste, lecture, recherche;
  int lignes = 0, trouvees = 0;
  for (int i = 0; i < kPassesRB; ++i) {
    // Undoes the previous pass's search before the clock starts, so the full list is what gets
    // timed and counted.
    modele.setRecherche({});
    const auto t0 = std::chrono::steady_clock::now();
    LignesBrutes lues = retraitService::fetchDepenses(QStringLiteral("M1"), QStringLiteral("S1"));
    lecture.push_back(msDepuisBench(t0));
    modele.setLignes(std::move(lues));
    // repaint draws at once, whereas update would leave the drawing to the event loop, after the
    // clock is read.
    vue.viewport()->repaint();
    // Counted from the same t0 as the read, so this time includes it.
    liste.push_back(msDepuisBench(t0));
    // Read before the search narrows the model.
    lignes = modele.rowCount();
    const auto t1 = std::chrono::steady_clock::now();
    modele.setRecherche(QStringLiteral("client 12"));
    vue.viewport()->repaint();
    recherche.push_back(msDepuisBench(t1));
    trouvees = modele.rowCount();
  }
  const double ml = medianeBench(liste), mr = medianeBench(recherche);
  std::printf("  dont la lecture dans la base : médiane %.1f ms\n", medianeBench(lecture));
  std::printf(
      "liste des retraits (%d lignes vivantes sur %d, sans période ni limite) lue et affichée : "
      "médiane %.1f ms sur %d passes\n",
      lignes, kLignesRB, ml, kPassesRB);
  std::printf("recherche sur le motif (%d lignes trouvées) : médiane %.1f ms\n", trouvees, mr);
  code = 0;
  // A wrong row count fails the run just as slowness does, so a quick list that lost rows or let
  // in deleted ones cannot pass. A median of exactly 500 ms fails too.
  horsObjectifBench(lignes != kVivantesRB || ml >= kObjectifRB, "liste", kObjectifRB, code);
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}},
                                   {.remplir = remplirRB}, mesurerRB, QStringLiteral("bench_retraits"));
}
