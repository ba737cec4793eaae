// The goods board of a rental branch: 300 goods, 150 of them rented (hourly, daily, monthly), over
// 50,000 rows of clients (several rental rows per rented good, the rest the shop's customers).
// Times the board's opening until its cards and their states are shown, beside the same statements
// through sqlite3, and the slowest keystroke of a search with the grid drawn again, beside the filter
// alone. Exits non-zero when the opening takes 300 ms or more, or a keystroke 50 ms or more (medians).
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "restaurant_bench.h"
#include "secteurs/location/biens_location_screen.h"
#include "sql_nu_bench.h"
#include "ui/navigateur.h"

namespace {
constexpr int kBiensBL = 300;
// The first 150 goods are the rented ones, and the rental rows written by remplirBL point only at
// these.
constexpr int kLouesBL = 150;
constexpr int kClientsBL = 50000;
constexpr int kPassesBL = 9;
constexpr double kObjectifOuvertureMs = 300;
constexpr double kObjectifFrappeMs = 50;

const char* const kSqlBiensBL = "SELECT * FROM biens WHERE idm = ? AND id_suc = ? AND status != 1";
// Finds the end of each rented good's latest rental: the inner query keeps the highest client id
// per good, and the join goes back to that row for its end date and time. Older rentals of the
// same good are thus ignored.
const char* const kSqlFinsBL =
    "SELECT c.iutable, c.date_fin, c.heure_fin FROM clients c JOIN (SELECT MAX(id) AS m FROM clients WHERE "
    "iutable IN (SELECT iu FROM biens WHERE idm = ? AND id_suc = ? AND status != 1 AND client != 'no') GROUP "
    "BY iutable) d ON c.id = d.m";
const char* const kSqlCompteBL =
    "SELECT COUNT(*) as count FROM biens WHERE  idm = ? AND id_suc = ? AND status != 1";

// Links a good to its rentals, so both tables must build it here. Adding 1000 keeps the same
// length for every good: B1000 for the first, B1299 for the last.
QByteArray iuBL(int i) { return "20250301120000B" + QByteArray::number(1000 + i); }

// Fills goods, then clients, in the transaction that ouvrirPourRemplir is expected to have opened,
// as only the COMMIT is here.
void remplirBL(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  const char* frequences[] = {"Heure", "Jour", "Mois"};
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO biens (nom, idm, id_suc, categorie, frequence, prix, tva, devise, iu, client, "
      "date_debut, date_fin, heure_debut, heure_fin, status, etat) VALUES (?, 'M1', 'S1', ?, ?, "
      "?, 16, 'FC', ?, ?, ?, ?, ?, ?, '0', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kBiensBL; ++i) {
    const bool loue = i < kLouesBL;
    // The word "no" in client marks a good that is free. kSqlFinsBL tests this same word to leave
    // such goods out.
    const QByteArray nom = "Bien " + QByteArray::number(i + 1), iu = iuBL(i),
                     client = loue ? "Client " + QByteArray::number(i) : QByteArray("no");
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 2 ? "Salles" : "Postes", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, frequences[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 4, 10 + i % 50);
    sqlite3_bind_text(st, 5, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, client.constData(), -1, SQLITE_TRANSIENT);
    for (int c = 7; c <= 10; ++c) sqlite3_bind_text(st, c, loue ? "2025-03-01" : "no", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Four rental rows per rented good, spread among the customers.
  sqlite3_prepare_v2(
      db,
      "INSERT INTO clients (client, tel, idm, id_suc, iutable, date_fin, heure_fin, status, etat) "
      "VALUES (?, '0990000000', 'M1', 'S1', ?, ?, '12:00', '0', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kClientsBL; ++i) {
    // 50000 / 600 is 83 in whole numbers, so rows 0, 83, 166 and so on are rentals: 603 in all.
    // Goods 0, 1 and 2 therefore get a fifth one.
    const bool location = i % (kClientsBL / (kLouesBL * 4)) == 0;
    const int bien = (i / (kClientsBL / (kLouesBL * 4))) % kLouesBL;
    // Ordinary customers carry "inconnu", which matches no good. End days run from 1 to 28: row
    // 49,800, the last for good 0, ends on 2025-03-17.
    const QByteArray nom = "Client " + QByteArray::number(i),
                     iu = location ? iuBL(bien) : QByteArray("inconnu"),
                     fin = "2025-03-" + QByteArray::number(1 + i % 28).rightJustified(2, '0');
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, fin.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The COMMIT has to come first, as a checkpoint cannot run inside the open write transaction. It
  // then moves the log into the database file and empties it, so the timed reads do not go through
  // a long log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

QCoro::Task<> mesurerBL(int& code) {
  co_await DatabaseService::instance().database();
  // Set before any screen is built. The rentals end at 12:00 between 1 and 28 March, so this date
  // leaves some of them past their end and others still running.
  horloge::fixer(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
  Navigateur nav;
  nav.resize(1280, 800);
  nav.show();
  // A second connection on the same file for the bare statements and the query plan, opened
  // outside the timed parts.
  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);

  std::vector<double> ouverture, ouvertureNu;
  BiensLocationScreen* e = nullptr;
  int enRetard = 0;
  // Each pass builds a new screen, so an opening never reuses the cards of the one before. After
  // the loop, e is the screen of the last pass, used for the counts and the search.
  for (int i = 0; i < kPassesBL; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    e = new BiensLocationScreen;
    nav.replaceAll(e);
    restaurant_bench::attendre([e] { return e->ouvert(); });
    // A list view paints on its viewport, and repaint does it at once, so the drawing falls inside
    // the time.
    e->grille()->viewport()->repaint();
    ouverture.push_back(msDepuisBench(t0));
    const auto t1 = std::chrono::steady_clock::now();
    nuSqlBench(brut, kSqlBiensBL, {"M1", "S1"});
    nuSqlBench(brut, kSqlFinsBL, {"M1", "S1"});
    nuSqlBench(brut, kSqlCompteBL, {"M1", "S1"});
    ouvertureNu.push_back(msDepuisBench(t1));
  }
  // Each comparison adds 0 or 1. The total is only reported, as is the check on the number of
  // goods below it, and neither touches the exit code.
  for (const Row& b : e->biens()) enRetard += e->etat(b) == BiensLocationScreen::EtatCarte::EnRetard;
  if (e->biens().size() != kBiensBL)
    std::printf("contrôle : %d biens au lieu de %d\n", int(e->biens().size()), kBiensBL);

  // Each keystroke of "bien 2", then its erasing, with the grid drawn again.
  auto* recherche = e->findChild<QLineEdit*>(QStringLiteral("rechercheBiens"));
  const QString texte = QStringLiteral("bien 2");
  std::vector<double> frappes, filtres;
  int trouves = 0;  // keeps the bare filter from being dropped
  for (int passe = 0; passe < kPassesBL; ++passe) {
    double pire = 0, pireFiltre = 0;
    QStringList etapes;
    // Six texts from "b" to "bien 2", then six more from "bien " down to the empty one. Ending on
    // the empty text makes each pass start from the whole grid.
    for (int n = 1; n <= texte.size(); ++n) etapes << texte.left(n);
    for (int n = texte.size() - 1; n >= 0; --n) etapes << texte.left(n);
    for (const QString& t : etapes) {
      const auto t0 = std::chrono::steady_clock::now();
      // Only the work done during setText and the repaint is timed, as no events are processed in
      // between.
      recherche->setText(t);
      e->grille()->viewport()->repaint();
      pire = std::max(pire, msDepuisBench(t0));
      const auto t1 = std::chrono::steady_clock::now();
      // Filters the same list with the same text, without widgets or drawing. The goods found are
      // added up and tested after the loops, so the result is used.
      trouves += int(BiensService::filtrer(e->biens(), t).size());
      pireFiltre = std::max(pireFiltre, msDepuisBench(t1));
    }
    // Each pass keeps its slowest keystroke, and the median of these nine is compared with the
    // goal. One stray slow pass then does not decide the outcome.
    frappes.push_back(pire);
    filtres.push_back(pireFiltre);
  }

  std::printf(
      "ouverture du tableau (%d biens, %d loués dont %d en retard, %d lignes clients) : médiane %.1f ms "
      "(objectif %.0f) ; SQL nu %.2f ms\n",
      kBiensBL, kLouesBL, enRetard, kClientsBL, medianeBench(ouverture), kObjectifOuvertureMs,
      medianeBench(ouvertureNu));
  std::printf(
      "pire frappe de la recherche, dessin compris : médiane %.2f ms (objectif %.0f) ; filtre seul %.3f ms\n",
      medianeBench(frappes), kObjectifFrappeMs, medianeBench(filtres));
  if (trouves == 0) std::printf("contrôle : aucun bien trouvé\n");
  // Shows how SQLite reaches the latest rentals among 50,000 clients, which helps to explain a
  // slow opening. It needs the bare connection, closed just after.
  std::printf("plan des fins de location : %s\n", planSqlBench(brut, kSqlFinsBL).toUtf8().constData());
  sqlite3_close(brut);
  // Success is set before the two checks, which receive code to report a miss.
  code = 0;
  restaurant_bench::verifier(code, medianeBench(ouverture), kObjectifOuvertureMs, "ouverture");
  restaurant_bench::verifier(code, medianeBench(frappes), kObjectifFrappeMs, "frappe");
}
}  // namespace

int main(int argc, char** argv) {
  // The session's M1 and S1 must match the values written by remplirBL, or the board would open
  // empty.
  return restaurant_bench::lancer(argc, argv,
                                  {{"idm", "M1"},
                                   {"idsuc", "S1"},
                                   {"id", "U1"},
                                   {"nom", "Awa"},
                                   {"role", "Admin"},
                                   {"devise", "FC"},
                                   {"auto_sync_active", "non"},
                                   {"secteur", "LOCATION DES BIENS"}},
                                  remplirBL, mesurerBL, QStringLiteral("bench_biens_location"));
}
