// The sale entry screen's basket on a large branch: 100,000 products, 1,000,000 journal movements
// and 500,000 sale lines. Times 1,000 committed taps on random products (new lines and merges, each
// one transaction with its opening report and stock recompute), the first page of the product grid
// and a three-letter search, each beside the bare statements run through sqlite3.
// Exits non-zero when a tap takes 2 ms or more (median), or the first page or the search 100 ms.
#include <sqlite3.h>

#include "boutique_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "core/executor.h"
#include "vente/panier_ventes.h"

namespace {
constexpr int kProduits = 100000;
constexpr int kMouvements = 1000000;
constexpr int kVentes = 500000;
constexpr int kTapes = 1000;
constexpr int kRecherches = 50;

QString codeVentes(int i) { return QStringLiteral("BC%1").arg(700000000 + i); }

const char* const kMotsVentes[] = {"savon", "riz",  "sucre", "huile", "lait",   "farine", "sel",  "biscuit",
                                   "jus",   "cafe", "the",   "pain",  "beurre", "miel",   "pate", "sardine"};

void remplirVentes(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, remise, qte_par_gros, devise, idm, "
      "id_suc, nature, status) VALUES (?, ?, ?, ?, ?, 16, 0, 12, ?, 'M1', 'S1', ?, 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kProduits; ++i) {
    const QByteArray bc = codeVentes(i).toUtf8();
    const QByteArray nom = (QString::fromLatin1(kMotsVentes[alea() % 16]) + QLatin1Char(' ') +
                            QString::fromLatin1(kMotsVentes[alea() % 16]) + QStringLiteral(" %1").arg(i))
                               .toUtf8();
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 100 + i % 50);
    sqlite3_bind_double(st, 4, 150 + i % 70);
    sqlite3_bind_double(st, 5, double(alea() % 400));
    sqlite3_bind_text(st, 6, i % 3 ? "USD" : "CDF", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, i % 50 == 0 ? "Service" : "Produit", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  const auto code = [](int i) { return codeVentes(i).toUtf8(); };
  boutique_bench::mouvements(db, alea, kMouvements, kProduits, code,
                             {"Entree", "Entree", "Entree", "Retour", "Sortie", "Perdu", "Inventaire"},
                             "2024-05-02");
  boutique_bench::lignesVente(
      db, alea, kVentes, kProduits, code,
      "INSERT INTO ventes (produit, id_produit, qte, tot_pv, status, nature, facture, date_operation, "
      "barcode, idm, id_suc, etat) VALUES (?, ?, ?, 10, ?, 'Produit', ?, '2024-06-01', ?, 'M1', 'S1', 'ok')");
  exec(db, "COMMIT");
  indexesRecalculBench(db);
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

QCoro::Task<> mesurerVentes(int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  db->execute(QStringLiteral("ANALYZE"));
  auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());

  // Taps: 1,000 on 400 random products, so that about three in five merge into an open line.
  std::mt19937 alea(7);
  std::vector<Row> produits;
  for (int i = 0; i < 400; ++i)
    produits.push_back(db->rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = ?"),
                                    {codeVentes(int(alea() % kProduits))})
                           .first());
  std::vector<double> tapes;
  for (int i = 0; i < kTapes; ++i) {
    const Row& p = produits[alea() % produits.size()];
    const auto t0 = std::chrono::steady_clock::now();
    co_await panier->ajouter(p);
    tapes.push_back(msDepuisBench(t0));
  }
  const int lignes = panier->nbLignesPanier();

  std::vector<double> pages, recherches;
  for (int i = 0; i < kRecherches; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    const PanierVentes::Page page = co_await panier->premierePage();
    pages.push_back(msDepuisBench(t0));
    if (page.lignes.size() != PanierVentes::kTaillePage) code = 3;
    t0 = std::chrono::steady_clock::now();
    co_await panier->rechercher(QStringLiteral("uit"));
    recherches.push_back(msDepuisBench(t0));
  }

  sqlite3* brut = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  // Each bare insert commits on its own, as each tap does, with the application's durability.
  exec(brut, "PRAGMA synchronous = NORMAL");
  const std::vector<double> tapesNues = executionsNuesBench(
      brut,
      "INSERT INTO ventes (produit, id_produit, qte, tot_pv, status, facture, barcode, idm, id_suc) VALUES "
      "('x', "
      "?1, 1, 10, '3', 'NU', 'x', 'M1', 'S1')",
      [](sqlite3_stmt* st, int) { sqlite3_bind_int(st, 1, 5); }, kTapes);
  exec(brut, "DELETE FROM ventes WHERE facture = 'NU'");
  const std::vector<double> pagesNues = executionsNuesBench(
      brut,
      "SELECT EXISTS(SELECT 1 FROM produits WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND nature "
      "!= "
      "'Consommable'), * FROM produits WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND nature != "
      "'Consommable' ORDER BY qte DESC, produit COLLATE NOCASE ASC LIMIT 20 OFFSET 0",
      [](sqlite3_stmt*, int) {}, kRecherches);
  const std::vector<double> recherchesNues = executionsNuesBench(
      brut,
      "SELECT * FROM produits WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND nature != "
      "'Consommable' AND "
      "(LOWER(produit) LIKE '%uit%' OR LOWER(barcode) LIKE '%uit%') ORDER BY CASE WHEN LOWER(produit) LIKE "
      "'uit%' "
      "THEN 1 WHEN LOWER(barcode) LIKE 'uit%' THEN 2 ELSE 3 END, produit COLLATE NOCASE ASC LIMIT 200",
      [](sqlite3_stmt*, int) {}, kRecherches);
  sqlite3_close(brut);

  const StatsBench st = statsBench(tapes), stn = statsBench(tapesNues), sp = statsBench(pages),
                   spn = statsBench(pagesNues), sr = statsBench(recherches), srn = statsBench(recherchesNues);
  std::printf("Tape (%d, %d lignes ouvertes) : médiane %.3f ms, p95 %.3f ms\n", kTapes, lignes, st.mediane,
              st.p95);
  std::printf("  insertion nue d'une ligne    : médiane %.3f ms, p95 %.3f ms\n", stn.mediane, stn.p95);
  std::printf("Première page                  : médiane %.2f ms, p95 %.2f ms\n", sp.mediane, sp.p95);
  std::printf("  requêtes nues                : médiane %.2f ms, p95 %.2f ms\n", spn.mediane, spn.p95);
  std::printf("Recherche « uit »              : médiane %.2f ms, p95 %.2f ms\n", sr.mediane, sr.p95);
  std::printf("  requête nue                  : médiane %.2f ms, p95 %.2f ms\n", srn.mediane, srn.p95);
  if (code == 3) std::printf("ÉCHEC : la première page n'a pas 20 produits\n");
  if (st.mediane >= 2.0) std::printf("ÉCHEC : une tape dépasse 2 ms en médiane\n");
  if (sp.mediane > 100 || sr.mediane > 100)
    std::printf("ÉCHEC : première page ou recherche au-delà de 100 ms\n");
  code = code == 3 || st.mediane >= 2.0 || sp.mediane > 100 || sr.mediane > 100 ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"id", "U1"}});
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  remplirVentes(chemin);
  std::printf("Base remplie en %.1f s : %d produits, %d mouvements, %d lignes de vente\n",
              msDepuisBench(t0) / 1000, kProduits, kMouvements, kVentes);
  return executerMesureBench(app, mesurerVentes, QStringLiteral("bench_ventes"));
}
