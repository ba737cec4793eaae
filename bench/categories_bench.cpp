// Categories screen on a firm with 5,000 categories: time from building the screen to its first
// list (goal under 200 ms) beside the bare sqlite3 read of the same rows, and one search keystroke
// (goal under 16 ms, median). Exits non-zero when a goal is missed.
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "produits/categories_screen.h"

namespace {
constexpr int kCategoriesBench = 5000;
constexpr double kObjectifOuvertureMs = 200;
constexpr double kObjectifFrappeMs = 16;

// Writes twice kCategoriesBench rows: even i go to firm M1 and odd i to M2, which leaves M1 with
// exactly 5,000 among 10,000. The screen and the bare read therefore both have to filter by firm.
void remplirCat(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO categories (categorie, id_enligne, idm, etat, status, iu) "
                     "VALUES (?, ?, ?, 'ok', '0', ?)",
                     -1, &st, nullptr);
  for (int i = 0; i < kCategoriesBench * 2; ++i) {
    const QByteArray nom = "Famille " + QByteArray::number(i);
    // Adding i to 100000 keeps the number at six digits, from 100000 to 109999, so each reference
    // is distinct and of equal length. It serves as both id_enligne and iu.
    const QByteArray ref = "A20250305" + QByteArray::number(100000 + i) + "Lxxxx";
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, ref.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, i % 2 ? "M2" : "M1", -1, SQLITE_STATIC);  // another firm's rows beside
    sqlite3_bind_text(st, 4, ref.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // A checkpoint cannot run inside a write transaction, so it follows the COMMIT. It moves the
  // rows into the main file and empties the log, and the timed reads do not start on a long WAL.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Time to prepare the statement and step through M1's rows, or -1 when their number is not 5,000.
// The result is printed for comparison and does not affect the exit code.
double lectureBrute(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM categories WHERE idm = ? AND status = ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, "0", -1, SQLITE_STATIC);
  int n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++n;
  sqlite3_finalize(st);
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return n == kCategoriesBench ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}});
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  remplirCat(chemin);
  const double brut = lectureBrute(chemin);

  // A first screen opens the database; the figure is that of a screen opened on an open base.
  {
    CategoriesScreen chauffe;
    while (!chauffe.modele().charge()) QApplication::processEvents();
  }
  const auto t0 = std::chrono::steady_clock::now();
  CategoriesScreen ecran;
  ecran.resize(1000, 700);
  ecran.show();
  while (!ecran.modele().charge()) QApplication::processEvents();
  // One more pass handles the events posted while the list was loading, so the painting they ask
  // for is counted in the opening.
  QApplication::processEvents();
  const double ouverture = msDepuisBench(t0);

  // Found by object name, so a renaming in the screen must be repeated here.
  auto* recherche = ecran.findChild<QLineEdit*>(QStringLiteral("rechercheCategories"));
  std::vector<double> frappes;
  // The closing empty text restores the full list, so the next pass starts again from "f" on all
  // categories. Each text also differs from the one before it, which matters because QLineEdit
  // signals a change only when its text really changes.
  const QStringList textes{QStringLiteral("f"),          QStringLiteral("fa"),          QStringLiteral("fam"),
                           QStringLiteral("famille 12"), QStringLiteral("famille 123"), QString()};
  for (int passe = 0; passe < 10; ++passe)
    for (const QString& t : textes) {
      const auto t1 = std::chrono::steady_clock::now();
      recherche->setText(t);
      QApplication::processEvents();
      frappes.push_back(msDepuisBench(t1));
    }
  std::sort(frappes.begin(), frappes.end());
  // Ten passes over six texts give 60 samples; index 30 is the upper of the two middle values once
  // sorted.
  const double frappe = frappes[frappes.size() / 2];

  std::printf(
      "Ouverture jusqu'à la première liste (%d catégories) : %.1f ms (objectif < %.0f ms ; lecture "
      "sqlite3 nue : %.1f ms)\n",
      kCategoriesBench, ouverture, kObjectifOuvertureMs, brut);
  std::printf("Une frappe dans la recherche (médiane) : %.2f ms (objectif < %.0f ms ; pire : %.2f ms)\n",
              frappe, kObjectifFrappeMs, frappes.back());
  // Both comparisons are strict: a time equal to its goal counts as missed.
  return ouverture < kObjectifOuvertureMs && frappe < kObjectifFrappeMs ? 0 : 1;
}
