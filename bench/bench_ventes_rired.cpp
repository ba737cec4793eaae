// The standalone table order screen on a branch of 5,000 products, 100 open lines at the table and
// one product with 10,000 stock movements. Times the screen's opening up to its first page with the
// ordered quantities, a search once its pause is over, a tap recorded with its stock (median), and a
// 100-line bill laid out, each beside a floor of the same run: the page's and the figures' statements
// bare through sqlite3, the search's LIKE bare, the tap's statements bare, and the bill's text on a
// bare QPdfWriter page. Exits non-zero when the opening takes 100 ms or more, the search 50 ms or more,
// the median tap 5 ms or more, or the bill 100 ms or more.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "restaurant_bench.h"
#include "sql_nu_bench.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "impression/format_pdf.h"
#include "secteurs/restaurant/table_rired.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "secteurs/restaurant/ventes_rired_screen.h"

namespace {
constexpr int kProduitsVR = 5000;
constexpr int kLignesOuvertesVR = 100;
constexpr int kMouvementsProduitVR = 10000;
constexpr int kOuverturesVR = 5;
constexpr int kRecherchesVR = 10;
constexpr int kTapsVR = 200;
constexpr double kObjectifOuvertureMs = 100;
constexpr double kObjectifRechercheMs = 50;
constexpr double kObjectifTapMs = 5;
constexpr double kObjectifAdditionMs = 100;

const char* const kSqlPageVR =
    "SELECT * FROM produits WHERE status = '0' AND COALESCE(nature, '') != 'Consommable' AND idm = ? AND "
    "id_suc = ? ORDER BY qte DESC, produit COLLATE NOCASE LIMIT 20 OFFSET 0";
const char* const kSqlStatsVR =
    "SELECT id_produit, SUM(qte), SUM(remise), SUM(tot_pv + tva) FROM ventes WHERE status = 3 AND tableid = "
    "? "
    "GROUP BY id_produit";
const char* const kSqlRechercheVR =
    "SELECT * FROM produits WHERE status = '0' AND idm = ? AND id_suc = ? AND (LOWER(produit) LIKE ? OR "
    "LOWER(barcode) LIKE ?) ORDER BY produit COLLATE NOCASE LIMIT 200";
const char* const kSqlStockVR =
    "SELECT SUM(qte) FROM entre_sorties WHERE idm = ? AND id_suc = ? AND barcode = ? AND status = '0'";
const char* const kSqlLignesVR =
    "SELECT * FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? ORDER BY id";

QByteArray codeVR(int i) { return "VR" + QByteArray::number(500000 + i); }

void remplirVR(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(11);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, idm, id_suc, nature, devise, "
      "id_categorie, status) VALUES (?, ?, 2000, 4500, ?, 16, 'M1', 'S1', 'Produit', 'FC', '7', 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kProduitsVR; ++i) {
    const QByteArray nom = "Plat " + QByteArray::number(i), bc = codeVR(i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, i == 0 ? 1e6 : double(alea() % 200));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "INSERT INTO categories (categorie, id_enligne, idm) VALUES ('CUISINE', 7, 'M1')");
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, operation, qte, date_operation, barcode, status, idm, "
      "id_suc, etat, user) VALUES ('Plat 0', 'Entree', 100, '2025-06-01', ?, '0', 'M1', 'S1', "
      "'ok', 'bench')",
      -1, &st, nullptr);
  const QByteArray premier = codeVR(0);
  for (int i = 0; i < kMouvementsProduitVR; ++i) {
    sqlite3_bind_text(st, 1, premier.constData(), -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, barcode, qte, qte_par_gros, pv, tot_pv, tva, remise, "
      "devise, status, nature, idm, id_suc, facture, tableid, categorie_rired, print_rired, "
      "date_operation, etat) VALUES (?, ?, ?, 1, 1, 4500, 4500, 720, 0, 'FC', 3, 'Produit', 'M1', "
      "'S1', '12', 'T1', 'CUISINE', 'no', '2026-03-04', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesOuvertesVR; ++i) {
    const int p = 1 + i;
    const QByteArray nom = "Plat " + QByteArray::number(p), id = QByteArray::number(p + 1), bc = codeVR(p);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, id.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  indexesRecalculBench(db);
  exec(db, "ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

double plancherAdditionVR(const QList<LigneAddition>& lignes) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&tampon);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  double y = 40;
  for (const LigneAddition& l : lignes) {
    p.drawText(QPointF(30, y), l.produit + QStringLiteral("  ") + QString::number(l.qte) +
                                   QStringLiteral("  ") + QString::number(l.pv, 'f', 2) +
                                   QStringLiteral("  ") + QString::number(l.qte * l.pv, 'f', 2));
    y += 14;
    if (y > 800) {
      pdf.newPage();
      y = 40;
    }
  }
  p.end();
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerVR(int& code) {
  co_await DatabaseService::instance().database();
  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);

  // The opening: the screen up to its first page with the ordered quantities.
  std::vector<double> ouvertures, ouverturesNu;
  std::unique_ptr<VentesRiredScreen> ecran;
  for (int i = 0; i < kOuverturesVR; ++i) {
    ecran.reset();
    const auto t0 = std::chrono::steady_clock::now();
    ecran = std::make_unique<VentesRiredScreen>(QStringLiteral("T1"), QStringLiteral("Terrasse"),
                                                QStringLiteral("Marc"));
    ecran->resize(900, 760);
    ecran->show();
    restaurant_bench::attendre([&] { return ecran->demarre(); });
    ouvertures.push_back(msDepuisBench(t0));
    ouverturesNu.push_back(nuSqlBench(brut, kSqlPageVR, {"M1", "S1"}) +
                           nuSqlBench(brut, kSqlStatsVR, {"T1"}));
  }
  if (ecran->produits().size() != 20)
    std::printf("contrôle : première page de %d produits\n", int(ecran->produits().size()));

  // A search once its pause is over.
  std::vector<double> recherches, recherchesNu;
  for (int i = 0; i < kRecherchesVR; ++i) {
    const QString texte = QStringLiteral("plat %1").arg(10 + i);
    const auto t0 = std::chrono::steady_clock::now();
    co_await ecran->rechercherMaintenant(texte);
    recherches.push_back(msDepuisBench(t0));
    const QByteArray motif = "%" + texte.toUtf8() + "%";
    recherchesNu.push_back(nuSqlBench(brut, kSqlRechercheVR, {"M1", "S1", motif, motif}));
  }
  co_await ecran->rechercherMaintenant(QString());

  // Taps round the first page, as a waiter goes: one in twenty on the product of 10,000 movements.
  std::vector<double> taps, tapsNu, lourds, lourdsNu;
  const Rows page = ecran->produits();
  for (int i = 0; i < kTapsVR; ++i) {
    const Row p = page[i % page.size()];
    const auto t0 = std::chrono::steady_clock::now();
    co_await ecran->_enregistrerVente(p);
    const double ms = msDepuisBench(t0);
    const QByteArray id = p.value(QStringLiteral("id")).toString().toUtf8();
    const QByteArray bc = p.value(QStringLiteral("barcode")).toString().toUtf8();
    // The stock engine sums the product's journal twice: for its opening report and for its stock.
    const double nu =
        nuSqlBench(brut, kSqlLignesVR, {id, "T1"}) + 2 * nuSqlBench(brut, kSqlStockVR, {"M1", "S1", bc});
    taps.push_back(ms);
    tapsNu.push_back(nu);
    if (bc == codeVR(0)) {
      lourds.push_back(ms);
      lourdsNu.push_back(nu);
    }
  }

  // The bill of the table's 100 first lines.
  Executor* db = co_await DatabaseService::instance().database();
  std::vector<double> additions, additionsNu;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const Rows lignes = ticketsRestaurant::lireAdditionTable(*db, QStringLiteral("M1"), QStringLiteral("S1"),
                                                             QStringLiteral("T1"));
    const QList<LigneAddition> l = ticketsRestaurant::lignesAddition(lignes);
    const QByteArray pdf = ticketsRestaurant::pdfAdditionTable(
        EnteteTicket::depuisPreferences(
            ContexteTicket{QStringLiteral("T1"), QStringLiteral("Terrasse"), QStringLiteral("Marc")}),
        l, FormatPdf::a4(), false);
    additions.push_back(msDepuisBench(t0));
    additionsNu.push_back(plancherAdditionVR(l));
    if (pdf.isEmpty() || l.size() < kLignesOuvertesVR)
      std::printf("contrôle : addition de %d lignes\n", int(l.size()));
  }

  const double ouverture = medianeBench(ouvertures);
  const double recherche = medianeBench(recherches);
  const double tap = medianeBench(taps);
  const double addition = medianeBench(additions);
  std::printf(
      "ouverture jusqu'à la première page et ses quantités commandées (%d produits, %d lignes ouvertes) : "
      "médiane %.2f ms (objectif %.0f) ; SQL nu %.2f ms\n",
      kProduitsVR, kLignesOuvertesVR, ouverture, kObjectifOuvertureMs, medianeBench(ouverturesNu));
  std::printf("recherche après sa pause : médiane %.2f ms, pire %.2f ms (objectif %.0f) ; LIKE nu %.2f ms\n",
              recherche, *std::max_element(recherches.begin(), recherches.end()), kObjectifRechercheMs,
              medianeBench(recherchesNu));
  std::printf(
      "tap enregistré avec son stock : médiane %.2f ms, pire %.2f ms (objectif %.0f) ; SQL nu %.2f ms\n", tap,
      *std::max_element(taps.begin(), taps.end()), kObjectifTapMs, medianeBench(tapsNu));
  std::printf("  dont le produit de %d mouvements : médiane %.2f ms ; SQL nu %.2f ms\n", kMouvementsProduitVR,
              medianeBench(lourds), medianeBench(lourdsNu));
  std::printf("addition de %d lignes : médiane %.2f ms (objectif %.0f) ; QPdfWriter nu %.2f ms\n",
              kLignesOuvertesVR, addition, kObjectifAdditionMs, medianeBench(additionsNu));
  std::printf("plan des quantités commandées : %s\nplan du stock : %s\n",
              planSqlBench(brut, kSqlStatsVR).toUtf8().constData(),
              planSqlBench(brut, kSqlStockVR).toUtf8().constData());
  sqlite3_close(brut);
  ecran.reset();
  code = 0;
  restaurant_bench::verifier(code, ouverture, kObjectifOuvertureMs, "ouverture");
  restaurant_bench::verifier(code, recherche, kObjectifRechercheMs, "recherche");
  restaurant_bench::verifier(code, tap, kObjectifTapMs, "tap");
  restaurant_bench::verifier(code, addition, kObjectifAdditionMs, "addition");
}
}  // namespace

int main(int argc, char** argv) {
  return restaurant_bench::lancer(argc, argv,
                                  {{"idm", "M1"},
                                   {"idsuc", "S1"},
                                   {"id", "12"},
                                   {"nom", "Awa"},
                                   {"devise", "FC"},
                                   {"secteur", "RESTAURANT"},
                                   {"vente_stock_insuffisant", "oui"},
                                   {"entreprise", "Chez Mama"}},
                                  remplirVR, mesurerVR, QStringLiteral("bench_ventes_rired"),
                                  [] { horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7))); });
}
