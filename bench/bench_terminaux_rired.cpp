// The restaurant's network table screens on a branch of 10,000 products and 200,000 sale lines (100
// open at the table). Times the serving terminal's 3-second refresh (the longest pause of the UI
// thread while it runs, beside the bare read through sqlite3; the model must leave unchanged rows as
// they are), the client terminal's product read from the local-network service on loopback (transfer,
// parse, publish; beside a bare GET of the same route) and a visible card's figures (beside the bare
// aggregate). Exits non-zero when the refresh pauses the UI 50 ms or more, a row unchanged is rebuilt,
// the client read takes 300 ms or more, or a card's figures 1 ms or more.
#include <sqlite3.h>

#include "appairage_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "restaurant_bench.h"
#include "sql_nu_bench.h"

#include <qcoro/qcoronetworkreply.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/commandes_terminal.h"
#include "secteurs/restaurant/ventes_rired_client_screen.h"
#include "secteurs/restaurant/ventes_rired_serveur_screen.h"
#include "succursales/server_api.h"

namespace {
// The first kLignesTableTR sale lines go to table T1 and the rest to other tables. The refresh and
// client loops run 2 * kEssaisTR = 14 passes, alternating unchanged and changed reads, so each
// median rests on seven samples.
constexpr int kProduitsTR = 10000;
constexpr int kLignesTR = 200000;
constexpr int kLignesTableTR = 100;
constexpr int kEssaisTR = 7;
constexpr double kObjectifPauseMs = 50;
constexpr double kObjectifClientMs = 300;
constexpr double kObjectifCarteMs = 1;

// Floor queries, run on a separate sqlite3 connection. Their parameters are bound in order of
// appearance: branch keys idm then id_suc here, product id then table in the card query below.
const char* const kSqlProduitsTR =
    "SELECT * FROM produits WHERE status = '0' AND nature <> 'Consommable' AND idm = ? AND id_suc = ?";
const char* const kSqlCarteTR =
    "SELECT SUM(qte), SUM(remise), SUM(tot_pv + tva) FROM ventes WHERE id_produit = ? AND tableid = ? AND "
    "status = 3";

// Fills the base through one prepared statement per table. The closing COMMIT relies on
// ouvrirPourRemplir having begun a transaction; the inserts are not committed one by one.
void remplirTR(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, idm, id_suc, nature, devise, "
                     "id_categorie, qte_par_gros, prix_gros, status) VALUES (?, ?, 2000, 4500, 50, 16, 'M1', "
                     "'S1', 'Produit', 'FC', '7', 12, 50000, 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsTR; ++i) {
    const QByteArray nom = "Plat " + QByteArray::number(i), bc = "TR" + QByteArray::number(700000 + i);
    // SQLITE_TRANSIENT makes SQLite copy the text, which it needs because nom and bc are destroyed
    // at the end of each pass.
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // A statement that has been stepped must be reset before it can be bound again for the next
    // row.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db,
                     "INSERT INTO ventes (produit, id_produit, qte, pv, tot_pv, tva, remise, devise, status, "
                     "nature, idm, id_suc, facture, tableid, categorie_rired, print_rired, date_operation) "
                     "VALUES ('Plat', ?, 1, 4500, 4500, 720, 0, 'FC', ?, 'Produit', 'M1', 'S1', '12', ?, "
                     "'CUISINE', 'no', '2026-03-04')",
                     -1, &st, nullptr);
  for (int i = 0; i < kLignesTR; ++i) {
    const bool table = i < kLignesTableTR;
    const QByteArray t = table ? QByteArray("T1") : "T" + QByteArray::number(2 + i % 99);
    sqlite3_bind_int(st, 1, 1 + i % kProduitsTR);
    sqlite3_bind_int(st, 2, table ? 3 : (i % 10 == 0 ? 3 : 1));
    sqlite3_bind_text(st, 3, t.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  // ANALYZE gives the query planner its table statistics. The checkpoint moves the WAL into the
  // main file and empties it, so the measures do not read through a long log; it has to come after
  // COMMIT, because a checkpoint cannot run inside a write transaction.
  exec(db, "ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The url and the token are taken by value so that they live in the coroutine frame across the
// co_await, while nam is a reference and must outlive the task. The time runs from building the
// request to having the whole body; an empty body is only reported and does not fail the bench.
QCoro::Task<double> getNuTR(QNetworkAccessManager& nam, QString url, QByteArray jeton) {
  const auto t0 = std::chrono::steady_clock::now();
  QNetworkRequest req{QUrl(url)};
  req.setRawHeader("Authorization", "Bearer " + jeton);
  std::unique_ptr<QNetworkReply> r(co_await nam.get(req));
  const QByteArray corps = r->readAll();
  if (corps.isEmpty()) std::printf("contrôle : réponse vide\n");
  co_return msDepuisBench(t0);
}

// Runs the serving terminal, the card figures, the repaints and then the client in one coroutine,
// and judges them at the end. code starts at 0 and is not set back afterwards, so one failed check
// is enough for a non-zero exit.
QCoro::Task<> mesurerTR(int& code) {
  co_await DatabaseService::instance().database();
  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);
  code = 0;

  // The serving terminal's refresh, its first list read before the measure.
  auto serveur = std::make_unique<VentesRiredServeurScreen>(QStringLiteral("T1"), QStringLiteral("Terrasse"),
                                                            QStringLiteral("Marc"));
  serveur->resize(900, 760);
  serveur->show();
  // The first fill inserts the whole list, so it must be over before the counters below are
  // connected; otherwise those insertions would count as rebuilt rows.
  co_await serveur->fetchProduits();
  restaurant_bench::attendre([&] { return serveur->listeRecue(); });
  auto* modele = serveur->liste()->model();
  int reconstruites = 0;
  // A reset, an insertion or a removal adds 1 whatever number of rows it covers, while dataChanged
  // adds its row span: rows 4 to 6 add 3. The lambdas refer to locals of this coroutine, and the
  // connections stay active through the repaint loop too, so its refreshes must also leave the
  // rows alone.
  const auto compter = [&] { ++reconstruites; };
  QObject::connect(modele, &QAbstractItemModel::modelReset, compter);
  QObject::connect(modele, &QAbstractItemModel::rowsInserted, compter);
  QObject::connect(modele, &QAbstractItemModel::rowsRemoved, compter);
  QObject::connect(modele, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
    reconstruites += b.row() - a.row() + 1;
  });
  // Every other read follows a change of one product's stock, as after a tap on another terminal.
  Executor* db = co_await DatabaseService::instance().database();
  std::vector<double> pauses, pausesChange, durees, nus;
  int refaitesChange = 0;
  for (int i = 0; i < 2 * kEssaisTR; ++i) {
    // Even passes read an unchanged list. Odd passes first add 1 to the stock of product 5,
    // outside the timed part.
    const bool change = i % 2 == 1;
    if (change) db->rawUpdate(QStringLiteral("UPDATE produits SET qte = qte + 1 WHERE id = 5"));
    const int avant = reconstruites;
    const auto t0 = std::chrono::steady_clock::now();
    const double p = co_await pauseMaxBench([&] { return serveur->fetchProduits(); });
    (change ? pausesChange : pauses).push_back(p);
    if (!change) {
      durees.push_back(msDepuisBench(t0));
      nus.push_back(nuSqlBench(brut, kSqlProduitsTR, {"M1", "S1"}));
    } else {
      // The row expected to change is kept apart: the worst changed read goes to refaitesChange,
      // then the counter returns to its earlier value. With avant at 0 and one row redone,
      // refaitesChange becomes 1 and reconstruites goes back to 0, so at the end it holds only
      // rows rebuilt without cause.
      refaitesChange = std::max(refaitesChange, reconstruites - avant);
      reconstruites = avant;
    }
  }
  // A visible card's figures, as each redraw reads them.
  std::vector<double> cartes, cartesNu;
  for (int i = 0; i < 200; ++i) {
    // Steps of 37 give 200 different products, from 1 to 7364. Only 1, 38 and 75 have a line on
    // T1, so nearly all the timed cards are ones without any sale at the table.
    const qint64 id = 1 + (i * 37) % kProduitsTR;
    const auto t0 = std::chrono::steady_clock::now();
    const StatsTable s = commandesTerminal::statsProduit(*db, QStringLiteral("T1"), id);
    cartes.push_back(msDepuisBench(t0));
    cartesNu.push_back(nuSqlBench(brut, kSqlCarteTR, {QByteArray::number(id), "T1"}));
    if (s.totalCount < 0) std::printf("contrôle : figures négatives\n");
  }
  // The visible cards repainted after a refresh: the table's lines read once for all of them.
  std::vector<double> repeints;
  int lecturesParRepeint = 0;
  for (int i = 0; i < kEssaisTR; ++i) {
    co_await serveur->fetchProduits();
    // The counter is read after the refresh, so only the reads made by the repaint are counted.
    // repaint() draws before it returns, unlike update(), which is why the clock can stop right
    // after it.
    const int avant = serveur->lecturesStats();
    const auto t0 = std::chrono::steady_clock::now();
    serveur->liste()->viewport()->repaint();
    repeints.push_back(msDepuisBench(t0));
    lecturesParRepeint = std::max(lecturesParRepeint, serveur->lecturesStats() - avant);
  }
  // Counts the cards that meet the viewport, partly visible ones included, to say how many cards
  // one repaint covers.
  int visibles = 0;
  for (int r = 0; r < serveur->liste()->model()->rowCount(); ++r)
    if (serveur->liste()
            ->visualRect(serveur->liste()->model()->index(r, 0))
            .intersects(serveur->liste()->viewport()->rect()))
      ++visibles;
  // The serving screen goes before the client part, so it no longer shares the UI thread with it.
  // modele belongs to the part that ends here and must not be used below.
  serveur.reset();

  // The client terminal's read of the serving terminal's list over loopback.
  serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
  // Port 0 lets the system pick a free port, so the address can only be built once the service has
  // started. The preference is then set before the client screen exists, so that its first read
  // already has the address.
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port());
  PreferencesStore::instance().setString(QStringLiteral("server_url"), base);
  const QByteArray jeton = appairerBench(base);
  auto client = std::make_unique<VentesRiredClientScreen>(QStringLiteral("T1"), QStringLiteral("Terrasse"),
                                                          QStringLiteral("Marc"));
  client->resize(900, 760);
  client->show();
  restaurant_bench::attendre([&] { return client->listeRecue(); });
  QNetworkAccessManager nam;
  std::vector<double> lectures, lecturesChange, lecturesNu, lecturesNuChange, pausesClient;
  for (int i = 0; i < 2 * kEssaisTR; ++i) {
    const bool change = i % 2 == 1;
    if (change) db->rawUpdate(QStringLiteral("UPDATE produits SET qte = qte + 1 WHERE id = 5"));
    const auto t0 = std::chrono::steady_clock::now();
    // Each pass gives two figures: the whole read, timed from t0, and the longest UI pause within
    // it. Only the whole read has a goal; the pause is printed.
    pausesClient.push_back(co_await pauseMaxBench([&] { return client->fetchProduits(); }));
    (change ? lecturesChange : lectures).push_back(msDepuisBench(t0));
    // The floor of a changed read: the serving terminal lists its products again for a bare GET too.
    if (change) db->rawUpdate(QStringLiteral("UPDATE produits SET qte = qte + 1 WHERE id = 5"));
    (change ? lecturesNuChange : lecturesNu)
        .push_back(co_await getNuTR(nam, base + QStringLiteral("/produits/M1/S1"), jeton));
  }
  // A list of the wrong size is only printed; it does not change the exit code.
  if (client->produits().size() != kProduitsTR)
    std::printf("contrôle : %d produits au poste client\n", int(client->produits().size()));
  // The client is destroyed while the service still answers, so none of its reads meets a stopped
  // server.
  client.reset();
  serverApi::stopServer();

  // The slower of the two medians is judged, so the goal must hold with and without a changed
  // stock, and a single disturbed pass cannot decide the result.
  const double pause = std::max(medianeBench(pauses), medianeBench(pausesChange));
  const double lecture = std::max(medianeBench(lectures), medianeBench(lecturesChange));
  const double carte = medianeBench(cartes);
  std::printf(
      "rafraîchissement du poste serveur (%d produits) : plus longue pause de l'interface, médiane %.2f ms "
      "sans changement, %.2f ms après un stock changé (objectif %.0f) ; durée %.2f ms ; lecture nue sqlite3 "
      "%.2f ms ; lignes refaites : %d sans changement, %d pour un produit changé\n",
      kProduitsTR, medianeBench(pauses), medianeBench(pausesChange), kObjectifPauseMs, medianeBench(durees),
      medianeBench(nus), reconstruites, refaitesChange);
  std::printf(
      "lecture du poste client (transfert, lecture, publication) : médiane %.2f ms sans changement, %.2f ms "
      "après un stock changé (objectif %.0f), plus longue pause %.2f ms ; GET nu %.2f ms, %.2f ms après un "
      "stock "
      "changé\n",
      medianeBench(lectures), medianeBench(lecturesChange), kObjectifClientMs, medianeBench(pausesClient),
      medianeBench(lecturesNu), medianeBench(lecturesNuChange));
  std::printf(
      "chiffres d'une carte (%d lignes de vente) : médiane %.3f ms, pire %.3f ms (objectif %.0f) ; SQL nu "
      "%.3f ms\nplan : %s\n",
      kLignesTR, carte, *std::max_element(cartes.begin(), cartes.end()), kObjectifCarteMs,
      medianeBench(cartesNu), planSqlBench(brut, kSqlCarteTR).toUtf8().constData());
  std::printf(
      "%d cartes visibles redessinées après un rafraîchissement : médiane %.2f ms, lectures de la "
      "table par redessin : %d (objectif 1)\n",
      visibles, medianeBench(repeints), lecturesParRepeint);
  if (lecturesParRepeint > 1) {
    std::printf("ÉCHEC : la table relue plus d'une fois par redessin\n");
    code = 1;
  }
  // Closed only now because the query plan printed above is still read through this connection.
  sqlite3_close(brut);
  restaurant_bench::verifier(code, pause, kObjectifPauseMs, "pause du rafraîchissement");
  restaurant_bench::verifier(code, lecture, kObjectifClientMs, "lecture du poste client");
  restaurant_bench::verifier(code, carte, kObjectifCarteMs, "chiffres d'une carte");
  // Unchanged reads may rebuild nothing, and a read after one changed product may count 1 at most.
  if (reconstruites > 0 || refaitesChange > 1) {
    std::printf("ÉCHEC : lignes refaites au-delà de celle qui a changé\n");
    code = 1;
  }
}
}  // namespace

// The session's M1 and S1 must match the rows written by remplirTR and the values bound in the
// floor queries; with other keys the lists would come back empty.
int main(int argc, char** argv) {
  return restaurant_bench::lancer(argc, argv,
                                  {{"idm", "M1"},
                                   {"idsuc", "S1"},
                                   {"id", "12"},
                                   {"nom", "Awa"},
                                   {"devise", "FC"},
                                   {"secteur", "RESTAURANT"},
                                   {"entreprise", "Chez Mama"}},
                                  remplirTR, mesurerTR, QStringLiteral("bench_terminaux_rired"), [] {
                                    // The clock is fixed on the day that the filled sale lines
                                    // carry, so the run does not depend on the real date.
                                    horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
                                    // The screens' own 3-second reads stay out of the measures.
                                    horloge::setFacteurDelais(1000);
                                  });
}
