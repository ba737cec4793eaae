// Stock entry screen, movement history and operations report on a large branch: 20,000 products and
// 1,000,000 journal movements written in date order over 33 months (about 30,000 a month). Times the entry
// screen's opening, a search, a local movement save (median of 50), the history's opening on a month and the
// report's rows and PDF for a month (5,000 rows). Floors, measured in the same run on a bare
// connection: the bare page query, the bare month query and the bare 5,001-row read. Prints the query
// plans of the history and report reads so that a missing index shows. Exits non-zero when a goal
// is missed: opening < 200 ms, search < 100 ms median, save < 10 ms median, history month < 1 s,
// 5,000-row PDF < 3 s.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <variant>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "stock/entrees_screen.h"
#include "stock/historique_entrees.h"
#include "stock/historique_entrees_service.h"
#include "stock/mouvement_stock.h"
#include "stock/rapport_operations.h"
#include "stock/rapport_operations_dialog.h"

namespace {
// With 1,000,000 movements drawn over these 20,000 products, each product averages about 50
// journal rows.
constexpr int kProduitsEB = 20000;
constexpr int kMouvementsEB = 1000000;
constexpr int kMoisEB = 33;  // 2022-01 to 2024-09
// These goals are strict upper limits: mesureEB counts a time equal to its limit as a miss.
constexpr double kOuvertureMaxMs = 200;
constexpr double kRechercheMaxMs = 100;
constexpr double kSauvegardeMaxMs = 10;
constexpr double kHistoriqueMaxMs = 1000;
constexpr double kPdfMaxMs = 3000;

// The offset keeps the numeric part at nine digits, so codes run from EB700000000 to EB700019999
// and sort as text in index order. The later search for "EB700001" is thus a prefix of 1,000
// codes, EB700001000 to EB700001999.
QByteArray codeEB(int i) { return QByteArray("EB") + QByteArray::number(700000000 + i); }

// Bulk fill in one transaction with prepared statements: the screens are measured, not the filling.
void remplirEB(const QString& chemin) {
  // Nothing here begins a transaction, yet the fill ends with COMMIT: it relies on this helper
  // handing back a connection with one already open.
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // A fixed seed makes the generator give the same sequence on each run, so timings from two runs
  // are taken on the same movements.
  std::mt19937 alea(50);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, devise, idm, id_suc, nature, status) "
      "VALUES (?, ?, ?, ?, 100, ?, 'M1', 'S1', 'Produit', 0)",
      -1, &st, nullptr);
  // Product i takes name i % 8 followed by its own number, so each word is shared by 2,500
  // products: product 12 is "Sucre 12". Searching a bare word therefore matches many rows, while
  // adding digits narrows it.
  static const char* const noms[] = {"Eau minérale", "Savon",  "Riz",  "Huile",
                                     "Sucre",        "Farine", "Lait", "Sel"};
  for (int i = 0; i < kProduitsEB; ++i) {
    const QByteArray bc = codeEB(i);
    const QByteArray nom = QByteArray(noms[i % 8]) + ' ' + QByteArray::number(i);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because nom and bc die at the end of
    // each pass. String literals live for the whole program and can be bound with SQLITE_STATIC.
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    // Purchase prices run from 100 to 149 and sale prices from 150 to 219, so no product sells
    // below its cost.
    sqlite3_bind_double(st, 3, 100 + i % 50);
    sqlite3_bind_double(st, 4, 150 + i % 70);
    sqlite3_bind_text(st, 5, i % 3 == 0 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_step(st);
    // The statement must be reset before its parameters can be bound again; the next pass then
    // replaces all five values.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The repeated entry sets the weights: a draw of 0 to 7 gives Entree three times in eight and
  // each other operation once in eight.
  static const char* const ops[] = {"Entree", "Entree", "Entree", "Retour",
                                    "Sortie", "Perdu",  "Avarie", "Transfert"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, id_produit, operation, qte, pa, pv, date_operation, "
      "barcode, status, idm, id_suc, etat, user, num) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'M1', "
      "'S1', 'ok', 'bench', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvementsEB; ++i) {
    const int p = int(alea() % kProduitsEB);
    const QByteArray bc = codeEB(p);
    // The journal grows with time, as on a device: a month's rows lie together.
    const int mois = int(qint64(i) * kMoisEB / kMouvementsEB);
    // The month index runs from 0 to 32: row 500,000 gives 16, hence 2023-05. Days stop at 28 so
    // that each date exists in any month, and the zero padding makes text order equal date order,
    // which the BETWEEN filters on date_operation need. Days are random, so rows inside a month
    // are not sorted.
    const QByteArray date = QStringLiteral("%1-%2-%3")
                                .arg(2022 + mois / 12)
                                .arg(1 + mois % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + alea() % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    const QByteArray num = "EB" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, noms[p % 8], -1, SQLITE_STATIC);
    // Products were inserted in index order, so product p is taken to have id p + 1. That pairing
    // holds only if the products table was empty before the fill.
    sqlite3_bind_int(st, 2, p + 1);
    sqlite3_bind_text(st, 3, ops[alea() % 8], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 4, double(1 + alea() % 20));
    // The same formulas as in the products loop, so a movement carries the prices of its own
    // product.
    sqlite3_bind_double(st, 5, 100 + p % 50);
    sqlite3_bind_double(st, 6, 150 + p % 70);
    sqlite3_bind_text(st, 7, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, bc.constData(), -1, SQLITE_TRANSIENT);
    // About one movement in twenty gets status 1. The history query planned below keeps only
    // status 0, so the reads have rows to discard.
    sqlite3_bind_text(st, 9, alea() % 20 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 10, num.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The branch row uses the same identifiers as the products, the movements and the preferences
  // set in main; changing one alone would leave the screens with no matching rows.
  exec(db, "INSERT INTO succursal (id_suc, nom_succursal, idm) VALUES ('S1', 'Gombe', 'M1')");
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Prints one result and returns whether it met its goal, so the caller can fold it into ok. The
// temporary UTF-8 buffer behind the detail pointer lives until the printf statement ends, which is
// why it is built inside the call.
bool mesureEB(const char* nom, double ms, double maxMs, const QString& detail = {}) {
  std::printf("%s : %.1f ms (but < %.0f ms)%s\n", nom, ms, maxMs,
              detail.isEmpty() ? "" : (QStringLiteral(" ; ") + detail).toUtf8().constData());
  return ms < maxMs;
}

// Times a query on the bare connection, including the copying of its rows into memory. The result
// is still alive when the clock is read, so freeing it is not counted. Pass lignes to get the row
// count as well.
double bareEB(ConnexionSqlite& nu, const QString& sql, const QVariantList& args, int* lignes = nullptr) {
  const auto t0 = std::chrono::steady_clock::now();
  const LignesBrutes r = nu.rawQueryListes(sql, args);
  if (lignes) *lignes = int(r.lignes.size());
  return msDepuisBench(t0);
}

// EXPLAIN QUERY PLAN describes how SQLite would run the statement without running it. In the
// detail text, SEARCH with an index name means the index is used, while SCAN means the rows are
// walked through.
void planEB(ConnexionSqlite& nu, const char* nom, const QString& sql, const QVariantList& args) {
  std::printf("Plan %s :\n", nom);
  for (const Row& l : nu.rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))
    std::printf("  %s\n", l.value(QStringLiteral("detail")).toString().toUtf8().constData());
}

// Checks the condition about every millisecond and gives control back to the event loop in
// between, without which the screens could not finish loading. It adds up to roughly that interval
// to a measured time and has no time limit of its own. The condition is taken by value so that the
// lambda stays alive in the coroutine while it is suspended.
QCoro::Task<> attendreEB(std::function<bool()> condition) {
  while (!condition())
    co_await attendreTantQueVit(QCoreApplication::instance(), std::chrono::milliseconds(1));
}

QCoro::Task<> mesurerEntrees(int& code) {
  auto& service = DatabaseService::instance();
  // The first init makes sure the tables exist before the raw inserts are prepared. The service is
  // then closed so that the fill has the database to itself, and is opened again afterwards.
  co_await service.init();
  service.close();
  const QString chemin = chemins::cheminBase();
  QElapsedTimer t;
  t.start();
  remplirEB(chemin);
  std::printf("Base générée en %.1f s\n", t.elapsed() / 1000.0);
  Executor* ex = co_await service.init();
  t.restart();
  // ANALYZE gathers the statistics the query planner uses to choose between indexes. It runs once
  // after the fill and its time counts towards no goal.
  ex->execute(QStringLiteral("ANALYZE"));
  std::printf("ANALYZE en %.1f s (une fois)\n", t.elapsed() / 1000.0);
  ConnexionSqlite nu;
  // A separate connection to the same file, used for the floors and the plans so that they bypass
  // the service.
  nu.ouvrir(chemin);
  bool ok = true;

  // Opening: the count, today's entries and the first page of 30.
  horloge::fixer(QDateTime(QDate(2024, 9, 15), QTime(10, 0)));
  // The clock was pinned inside the last generated month, so today's entries are not empty: about
  // 30,303 rows over 28 days give some 1,080 movements a day. The time covers building the widget,
  // showing it and waiting for its data.
  t.restart();
  auto* ecran = new EntreesScreen;
  ecran->resize(1000, 700);
  ecran->show();
  co_await attendreEB([ecran] { return ecran->estCharge(); });
  const double msOuverture = t.elapsed();
  // The &= operator always evaluates its right side, so later results are still measured and
  // printed after a miss. The floor query runs inside the argument list, after msOuverture has
  // been read, and does not inflate it.
  ok &= mesureEB(
      "ouverture de l'écran Stock", msOuverture, kOuvertureMaxMs,
      QStringLiteral("plancher, la page seule : %1 ms")
          .arg(bareEB(nu,
                      QStringLiteral("SELECT * FROM produits WHERE idm = 'M1' AND id_suc = 'S1' AND status "
                                     "= '0' ORDER BY produit LIMIT 30"),
                      {}),
               0, 'f', 1));

  // Search: the field's pause is cut to nothing, the reload is what is timed.
  horloge::setFacteurDelais(0);
  // The field is found by its object name, so renaming it in the screen breaks this lookup.
  auto* champ = ecran->findChild<QLineEdit*>(QStringLiteral("recherche"));
  QList<double> recherches;
  // The words cover different loads: common names, names with digits, a barcode prefix and a text
  // that matches no generated name or code.
  const QStringList mots{QStringLiteral("eau"), QStringLiteral("savon 12"), QStringLiteral("EB700001"),
                         QStringLiteral("riz"), QStringLiteral("huile 9"),  QStringLiteral("zzz")};
  for (int i = 0; i < 20; ++i) {
    // The reload count is read before typing. Read afterwards, it could already include the
    // awaited reload, and the wait would not end.
    const int avant = ecran->rechargements();
    const auto t0 = std::chrono::steady_clock::now();
    // After the first six passes the pass number is appended: pass 7 types "savon 127". No text is
    // typed twice, so no pass repeats an earlier search, and QLineEdit signals a change each time.
    champ->setText(mots.at(i % mots.size()) + (i >= mots.size() ? QString::number(i) : QString()));
    co_await attendreEB([ecran, avant] { return ecran->rechargements() > avant; });
    recherches << msDepuisBench(t0);
  }
  // Normal delays come back before the history and report are measured.
  horloge::setFacteurDelais(1);
  ok &= mesureEB(
      "recherche (médiane de 20)", medianeBench(recherches), kRechercheMaxMs,
      QStringLiteral("plancher, LIKE sur les noms : %1 ms")
          .arg(bareEB(nu,
                      QStringLiteral("SELECT * FROM produits WHERE idm = 'M1' AND id_suc = 'S1' AND status "
                                     "= '0' AND (lower(produit) LIKE '%eau%' OR lower(barcode) LIKE "
                                     "'%eau%') ORDER BY produit LIMIT 30"),
                      {}),
               0, 'f', 1));
  // The screen goes away before the saves, so it cannot react to them while they are timed.
  delete ecran;

  // Local save: opening balance check, row, prices and recomputation in one transaction.
  ReglagesMouvement r;
  r.role = QStringLiteral("Admin");
  r.idm = QStringLiteral("M1");
  r.idsuc = QStringLiteral("S1");
  QList<double> sauvegardes;
  for (int i = 0; i < 50; ++i) {
    // Steps of 37 reach 50 distinct products, from index 0 to 1,813, well inside the 20,000
    // generated. The lookup must find its row, because first() needs a non-empty list.
    const Rows p = ex->rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = ? AND idm = 'M1'"),
                                {QString::fromLatin1(codeEB(i * 37))});
    SaisieMouvement s;
    s.operation = QStringLiteral("Entree");
    s.quantite = QStringLiteral("3");
    s.pa = QStringLiteral("100");
    s.pv = QStringLiteral("150");
    // The product lookup and the building of the row stay outside the timer; only the local write
    // is measured.
    const auto ligne = mouvementStock::ligneMouvement(r, p.first(), s);
    const auto t0 = std::chrono::steady_clock::now();
    mouvementStock::ecrireLocal(ligne, p.first());
    sauvegardes << msDepuisBench(t0);
  }
  ok &= mesureEB("enregistrement local d'un mouvement (médiane de 50)", medianeBench(sauvegardes),
                 kSauvegardeMaxMs);

  // History: a month of about 30,000 movements.
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  // June 2024 is month index 29, which holds rows 878,788 to 909,090, or 30,303 movements. The
  // bare query below uses the bounds of this same month.
  horloge::fixer(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  const QString sqlMois = QStringLiteral(
      "SELECT * FROM entre_sorties WHERE idm = 'M1' AND id_suc = 'S1' AND date_operation BETWEEN "
      "'2024-06-01' AND "
      "'2024-06-30'");
  // This count includes rows with status 1, because the bare query does not filter on status. It
  // can therefore exceed the number of lines the history shows.
  int lignesMois = 0;
  const double plancherMois = bareEB(nu, sqlMois, {}, &lignesMois);
  t.restart();
  auto* histo = new HistoriqueEntrees;
  histo->resize(1000, 700);
  histo->show();
  co_await attendreEB([histo] { return histo->chargements() >= 1; });
  const double msHisto = t.elapsed();
  ok &= mesureEB("historique d'un mois", msHisto, kHistoriqueMaxMs,
                 QStringLiteral("%1 lignes affichables ; plancher, le mois seul (%2 lignes) : %3 ms")
                     .arg(histo->lignes().size())
                     .arg(lignesMois)
                     .arg(plancherMois, 0, 'f', 1));
  delete histo;

  // Report: a month of every operation, 5,001 rows read, 5,000 laid out.
  t.restart();
  // The report reuses the settings filled in for the saves and asks for the month the history was
  // measured on.
  auto res = co_await rapportOperations::rassembler(r, {QStringLiteral("S1"), QStringLiteral("Gombe")},
                                                    QStringLiteral("2024-06-01"),
                                                    QStringLiteral("2024-06-30"), QStringLiteral("Toutes"));
  const double msLecture = t.elapsed();
  // The result is a variant; without report data there is nothing to lay out, so the run stops
  // here with a failing code.
  if (!std::holds_alternative<rapportOperations::Donnees>(res)) {
    std::printf("Rapport : aucune ligne\n");
    code = 1;
    co_return;
  }
  const auto& donnees = std::get<rapportOperations::Donnees>(res);
  t.restart();
  const QByteArray pdf = rapportOperations::pdf(donnees);
  const double msPdf = t.elapsed();
  // Reading and layout are timed apart to show where the time goes, but their sum is held against
  // the goal.
  ok &=
      mesureEB("rapport des opérations de 5 000 lignes (lecture et PDF)", msLecture + msPdf, kPdfMaxMs,
               QStringLiteral("lecture %1 ms, PDF %2 ms, %3 Kio ; plancher, 5 001 lignes nues : %4 ms")
                   .arg(msLecture, 0, 'f', 0)
                   .arg(msPdf, 0, 'f', 0)
                   .arg(pdf.size() / 1024)
                   .arg(bareEB(nu, sqlMois + QStringLiteral(" ORDER BY date_operation DESC LIMIT 5001"), {}),
                        0, 'f', 1));
  // The speed only counts if the report was full. It must hold exactly the limit and say it was
  // cut short, which June allows with some 28,800 live movements.
  ok &= donnees.lignes.size() == rapportOperations::kLimite && donnees.limite;

  // The half-open range on the raw date_operation column is what an index on it can serve. The
  // date() test wraps the column in a function, so it can only filter the rows already found.
  planEB(nu, "historique",
         QStringLiteral(
             "SELECT e.* FROM entre_sorties e WHERE e.idm = ? AND CAST(e.status AS TEXT) = '0' AND "
             "e.operation <> 'Report initial' AND e.date_operation >= ? AND e.date_operation < ? AND "
             "date(e.date_operation) BETWEEN ? AND ? AND e.id_suc = ? ORDER BY e.date_operation DESC, "
             "e.id DESC"),
         {QStringLiteral("M1"), QStringLiteral("2024-06-01"), QStringLiteral("2024-07-01"),
          QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), QStringLiteral("S1")});
  // MAX without GROUP BY returns one row even when no product matches, with a null currency in
  // that case.
  planEB(nu, "devise du produit (rapport)",
         QStringLiteral("SELECT MAX(p.devise) FROM produits p WHERE p.idm = ? AND p.barcode = ?"),
         {QStringLiteral("M1"), QStringLiteral("EB700000001")});

  service.close();
  code = ok ? 0 : 1;
  std::printf("%s\n", ok ? "Objectifs atteints" : "Objectif manqué");
}
}  // namespace

int main(int argc, char** argv) {
  // The platform must be chosen before QApplication is built, since it reads the variable then. A
  // value already set by the user is kept, so the screens can be watched on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Declared after the application, the temporary folder is destroyed before it, and its contents
  // are deleted with it.
  QTemporaryDir donnees;
  donneesBench(
      donnees,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"nom", "bench"}, {"role", "Admin"}, {"nomsuccursale", "Gombe"}});
  silencerJournalBench();
  return executerMesureBench(app, &mesurerEntrees, QStringLiteral("bench_entrees"));
}
