// The restaurant's order lines on a large branch: 10,000 products, 1,000,000 stock movements and
// 200,000 sale lines. Times a tap committed with its stock and the table's order read again, the
// local closing of a 40-line table, and a 40-row kitchen ticket laid out, each beside a floor of the
// same run: the tap's statements bare through sqlite3, the closing's updates bare, and the ticket's
// text on a bare QPdfWriter page. Exits non-zero when the median tap takes 5 ms or more, the closing
// 50 ms or more, or the ticket 20 ms or more.
#include <sqlite3.h>

#include "boutique_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "restaurant_bench.h"
#include "sql_nu_bench.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/cloture_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/tickets_restaurant.h"

namespace {
constexpr int kProduitsRC = 10000;
constexpr int kMouvementsRC = 1000000;
constexpr int kLignesRC = 200000;
constexpr int kTapsRC = 300;
constexpr int kCloturesRC = 15;
constexpr int kLignesTableRC = 40;
constexpr double kObjectifTapMs = 5;
constexpr double kObjectifClotureMs = 50;
constexpr double kObjectifTicketMs = 20;

// The three statements of the tap's floor; two of them also go to planSqlBench at the end, so the
// printed plans belong to the texts that were timed. Status 3 marks the lines of open tables in
// the data written below.
const char* const kSqlLignesProduitRC =
    "SELECT * FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? AND idm = ? AND id_suc = ? "
    "ORDER BY id";
const char* const kSqlStockRC =
    "SELECT SUM(qte) FROM entre_sorties WHERE idm = ? AND id_suc = ? AND barcode = ? AND status = '0'";
const char* const kSqlLignesTableRC =
    "SELECT * FROM ventes WHERE status = 3 AND tableid = ? AND idm = ? AND id_suc = ?";

// Products, stock movements and sale lines take their barcode from here, which makes them match:
// product 0 is BC700000 in all three.
QByteArray codeRC(int i) { return "BC" + QByteArray::number(700000 + i); }

void remplirRC(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // A fixed seed gives the same sequence on each run. The movements are handed alea before the
  // sale lines draw from it, so changing their number can change the products sold as well.
  std::mt19937 alea(7);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, idm, id_suc, nature, devise, "
                     "id_categorie, point, status) VALUES (?, ?, 2000, 4500, 0, 0, 'M1', 'S1', 'Produit', "
                     "'FC', '7', 1, 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsRC; ++i) {
    const QByteArray nom = "Plat " + QByteArray::number(i), bc = codeRC(i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "INSERT INTO categories (categorie, id_enligne, idm) VALUES ('CUISINE', 7, 'M1')");
  boutique_bench::mouvements(db, alea, kMouvementsRC, kProduitsRC, codeRC,
                             {"Entree", "Entree", "Entree", "Retour", "Sortie", "Perdu", "Avarie"},
                             "2025-06-01");
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, barcode, qte, pv, tot_pv, tva, remise, devise, "
      "status, nature, idm, id_suc, facture, tableid, date_operation, etat) VALUES (?, ?, ?, 1, "
      "4500, 4500, 0, 0, 'FC', ?, 'Produit', 'M1', 'S1', ?, ?, '2025-01-01', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesRC; ++i) {
    const int p = int(alea() % kProduitsRC);
    const bool ouverte = i < 500;
    const QByteArray nom = "Plat " + QByteArray::number(p), id = QByteArray::number(p + 1), bc = codeRC(p),
                     table = "T" + QByteArray::number(100 + i % 50),
                     facture =
                         ouverte ? QByteArray("12") : "FS" + QByteArray::number(20240000000000LL + i / 4);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, id.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, ouverte ? 3 : 0);
    sqlite3_bind_text(st, 5, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, table.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  indexesRecalculBench(db);
  // Done after the commit, as a checkpoint can't run inside a write transaction. ANALYZE gives the
  // planner its statistics, and the checkpoint empties the write-ahead log, so the timings don't
  // start with the log of the whole fill.
  exec(db, "ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// i must lie below kProduitsRC: first() needs a row. The callers stay within 0 to 59 for the taps
// and 1000 to 1599 for the closings.
Row produitRC(Executor& db, int i) {
  return db
      .rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = ?"), {QString::fromLatin1(codeRC(i))})
      .first();
}

// What the desk does after a write: the table's lines, their totals and per-product figures, the tile.
void relireCommandeRC(Executor& db, const QString& table) {
  // The results are dropped, as their cost is what is measured. calculerTotaux reuses the lines
  // already read, while the statistics and the table's total are given the database again.
  CommandesRestaurant::purgerLocal(db, QStringLiteral("M1"), QStringLiteral("S1"), table);
  const Rows lignes = chiffresRestaurant::lignesTable(db, QStringLiteral("M1"), QStringLiteral("S1"), table);
  chiffresRestaurant::calculerTotaux(lignes, QStringLiteral("FC"), 0);
  chiffresRestaurant::statsDepuis(
      chiffresRestaurant::statsLocales(db, QStringLiteral("M1"), QStringLiteral("S1"), table));
  chiffresRestaurant::totalTable(db, QStringLiteral("M1"), QStringLiteral("S1"), table, QStringLiteral("FC"));
}

// Draws the product, quantity, price and total of each row as plain text. At 72 dots per inch 114
// mm is about 323 points; y starts at 20 and passes 310 after 21 rows, so a ticket of 40 takes two
// pages. Ending the painter before the clock is read counts the finishing of the file.
double plancherTicketRC(const ContenuTicket& c) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&tampon);
  pdf.setPageSize(QPageSize(QSizeF(81, 114), QPageSize::Millimeter));
  pdf.setResolution(72);
  QPainter p(&pdf);
  double y = 20;
  for (const RangeeTicket& r : c.rangees) {
    p.drawText(QPointF(10, y), r.produit + QStringLiteral("  ") + QString::number(r.qte) +
                                   QStringLiteral("  ") + QString::number(r.pv, 'f', 2) +
                                   QStringLiteral("  ") + QString::number(r.total, 'f', 2));
    y += 14;
    if (y > 310) {
      pdf.newPage();
      y = 20;
    }
  }
  p.end();
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerRC(int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  std::mt19937 alea(3);
  // Table TB isn't among those filled, so its order starts empty and grows with the taps.
  ContexteCommande c = ContexteCommande::depuisPreferences(QStringLiteral("TB"), QStringLiteral("Marc"));
  c.venteStockInsuffisant = QStringLiteral("oui");

  // A tap: the unit written with its stock, then the order read again.
  std::vector<double> taps, tapsNu;
  sqlite3* brut = nullptr;
  // A second connection to the same file, for the floors: it sees what the service has committed.
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);
  for (int i = 0; i < kTapsRC; ++i) {
    // 300 taps on 60 products: a product comes back about five times on average, so many taps meet
    // one already on the table. The product itself is read before the clock starts.
    const int n = int(alea() % 60);
    const Row p = produitRC(*db, n);
    const auto t0 = std::chrono::steady_clock::now();
    CommandesRestaurant::ajouterLocal(p, c, QStringLiteral("IU%1").arg(i));
    relireCommandeRC(*db, c.table);
    taps.push_back(msDepuisBench(t0));
    const QByteArray id = p.value(QStringLiteral("id")).toString().toUtf8();
    // Run after the tap and outside its time, on the order as that tap left it. Index i means the
    // same tap in both vectors, which the report of the worst one relies on.
    tapsNu.push_back(nuSqlBench(brut, kSqlLignesProduitRC, {id, "TB", "M1", "S1"}) +
                     nuSqlBench(brut, kSqlStockRC, {"M1", "S1", codeRC(n)}) +
                     nuSqlBench(brut, kSqlLignesTableRC, {"TB", "M1", "S1"}));
  }

  // A closing of 40 lines, each on its own table.
  std::vector<double> clotures, cloturesNu, tickets, ticketsNu;
  for (int k = 0; k < kCloturesRC; ++k) {
    const QString table = QStringLiteral("TC%1").arg(k);
    c.table = table;
    // Closing k takes products 1000 + 40k onwards, closing 2 using 1080 to 1119, so the 40 lines
    // are 40 different products and none was touched by the taps.
    for (int l = 0; l < kLignesTableRC; ++l)
      CommandesRestaurant::ajouterLocal(produitRC(*db, 1000 + k * kLignesTableRC + l), c,
                                        QStringLiteral("C%1_%2").arg(k).arg(l));
    // Read once without a clock for the floor, then read again below under it: the measured ticket
    // includes its reading, the floor gets its rows ready made.
    const ContenuTicket contenu = ticketsRestaurant::lireLocal(
        *db, SorteTicket::cuisine,
        EnteteTicket::depuisPreferences(ContexteTicket{table, table, QStringLiteral("Marc")}),
        QStringLiteral("M1"), QStringLiteral("S1"), table);
    const auto t1 = std::chrono::steady_clock::now();
    const ContenuTicket relu = ticketsRestaurant::lireLocal(
        *db, SorteTicket::cuisine,
        EnteteTicket::depuisPreferences(ContexteTicket{table, table, QStringLiteral("Marc")}),
        QStringLiteral("M1"), QStringLiteral("S1"), table);
    const QByteArray octets = ticketsRestaurant::pdfTicket(relu);
    tickets.push_back(msDepuisBench(t1));
    ticketsNu.push_back(plancherTicketRC(contenu));
    if (relu.rangees.size() != kLignesTableRC || octets.isEmpty())
      std::printf("contrôle : ticket de %d rangées\n", int(relu.rangees.size()));

    DemandeCloture d;
    d.client = QStringLiteral("Client %1").arg(k);
    d.telephone = QStringLiteral("08100%1").arg(k);
    // 40 lines at 4500 make 180,000, received in full; it has to follow kLignesTableRC and the
    // price of the products.
    d.recu = 180000;
    d.totalTTC = 180000;
    d.table = table;
    d.nomTable = table;
    d.serveur = QStringLiteral("Marc");
    d.quand = horloge::maintenant();
    const auto t2 = std::chrono::steady_clock::now();
    const IssueCloture r = co_await clotureRestaurant::cloturer(d, EtatFideliteTable{});
    clotures.push_back(msDepuisBench(t2));
    if (!r.clos) std::printf("contrôle : clôture refusée (%s)\n", r.message.toUtf8().constData());
    // The clock was fixed for the run; moving it here gives the next closing a later time.
    horloge::avancer(1000);
    const QByteArray t = table.toUtf8();
    const auto t3 = std::chrono::steady_clock::now();
    exec(brut, "BEGIN");
    nuSqlBench(brut, "SELECT COUNT(*) FROM clients WHERE tel = ? AND idm = ?", {"0", "M1"});
    // A column set to itself makes SQLite rewrite the rows and leaves their content as it was, so
    // the floor pays for writing without disturbing the data.
    nuSqlBench(brut, "UPDATE ventes SET facture = facture WHERE idm = ? AND id_suc = ? AND tableid = ?",
               {"M1", "S1", t});
    nuSqlBench(brut, "UPDATE tbl SET etat = etat WHERE iu = ?", {t});
    exec(brut, "COMMIT");
    cloturesNu.push_back(msDepuisBench(t3));
  }

  // The position in taps gives the tap's number, plus one for the reader, and picks the bare time
  // of that same tap. The list must not be empty, since pire is dereferenced.
  const auto pire = std::max_element(taps.begin(), taps.end());
  std::printf(
      "tap enregistré avec son stock et la commande relue (%d produits, %d mouvements, %d lignes) : "
      "médiane %.2f ms, pire %.2f ms (tap n° %d sur %d, SQL nu de ce tap %.2f ms) (objectif %.0f) ; SQL nu "
      "%.2f ms\n",
      kProduitsRC, kMouvementsRC, kLignesRC, medianeBench(taps), *pire, int(pire - taps.begin()) + 1, kTapsRC,
      tapsNu[size_t(pire - taps.begin())], kObjectifTapMs, medianeBench(tapsNu));
  std::printf("clôture d'une table de %d lignes : médiane %.2f ms (objectif %.0f) ; SQL nu %.2f ms\n",
              kLignesTableRC, medianeBench(clotures), kObjectifClotureMs, medianeBench(cloturesNu));
  std::printf("ticket cuisine de %d rangées : médiane %.2f ms (objectif %.0f) ; QPdfWriter nu %.2f ms\n",
              kLignesTableRC, medianeBench(tickets), kObjectifTicketMs, medianeBench(ticketsNu));
  std::printf("plan lignes d'un produit : %s\nplan stock : %s\n",
              planSqlBench(brut, kSqlLignesProduitRC).toUtf8().constData(),
              planSqlBench(brut, kSqlStockRC).toUtf8().constData());
  sqlite3_close(brut);
  code = 0;
  // Three separate checks share code, which starts at 0. They are given the medians; the worst tap
  // is printed and weighs nothing here.
  restaurant_bench::verifier(code, medianeBench(taps), kObjectifTapMs, "tap");
  restaurant_bench::verifier(code, medianeBench(clotures), kObjectifClotureMs, "clôture");
  restaurant_bench::verifier(code, medianeBench(tickets), kObjectifTicketMs, "ticket");
}
}  // namespace

int main(int argc, char** argv) {
  // M1, S1 and FC match the rows written by remplirRC. The last function fixes the clock that
  // mesurerRC moves forward between closings.
  return restaurant_bench::lancer(argc, argv,
                                  {{"idm", "M1"},
                                   {"idsuc", "S1"},
                                   {"id", "12"},
                                   {"nom", "Awa"},
                                   {"devise", "FC"},
                                   {"entreprise", "Chez Mama"}},
                                  remplirRC, mesurerRC, QStringLiteral("bench_restaurant_commandes"),
                                  [] { horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7))); });
}
