// The checkout on a large branch: 100,000 products and 1,000,000 sale lines. Times the opening
// (basket, totals, invoice count) and the finalisation of a 50-line basket through the services,
// each beside the same statements run bare through sqlite3, and shows the query plans. Exits
// non-zero when the opening takes 100 ms or more, or the finalisation 50 ms or more (median).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "sql_nu_bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/migration_service.h"
#include "core/taches.h"

namespace {
constexpr int kProduitsCaisse = 100000;
constexpr int kLignesCaisse = 1000000;
constexpr int kPanierCaisse = 50;
constexpr int kPassesCaisse = 30;
constexpr double kObjectifOuvertureMs = 100;
constexpr double kObjectifFinalisationMs = 50;

const char* const kSqlCompteCaisse =
    "SELECT COUNT(DISTINCT facture) as count FROM ventes WHERE idm = ? AND id_suc = ? AND status != ?";
const char* const kSqlNumeroPrisCaisse =
    "SELECT 1 FROM ventes WHERE idm = ? AND id_suc = ? AND facture = ? AND status != ? LIMIT 1";
const char* const kSqlDeviseCaisse =
    "UPDATE ventes SET devise = ?, etat = 'no' WHERE idm = ? AND (devise IS NULL OR devise = ?)";
const char* const kSqlPanierCaisse =
    "SELECT * FROM ventes WHERE status = ? AND idm = ? AND id_suc = ? AND facture = ?";

// A fill statement that fails ends the program with SQLite's reason: a base filled short gives figures
// that mean nothing, and a failure seen only at the measure points elsewhere.
sqlite3_stmt* preparerCaisse(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "SQL: %s (%s)\n", sqlite3_errmsg(db), sql);
    std::exit(2);
  }
  return st;
}

void pasCaisse(sqlite3* db, sqlite3_stmt* st) {
  if (sqlite3_step(st) != SQLITE_DONE) {
    std::fprintf(stderr, "SQL: %s (%s)\n", sqlite3_errmsg(db), sqlite3_sql(st));
    std::exit(2);
  }
  sqlite3_reset(st);
}

void remplirCaisse(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = preparerCaisse(
      db,
      "INSERT INTO produits (produit, barcode, pv, pa, qte, nature, idm, id_suc, devise, etat) "
      "VALUES (?, ?, 10, 5, 100, 'Produit', 'M1', 'S1', 'USD', 'ok')");
  for (int i = 0; i < kProduitsCaisse; ++i) {
    const QByteArray nom = "Produit " + QByteArray::number(i), bc = "BC" + QByteArray::number(100000 + i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    pasCaisse(db, st);
  }
  sqlite3_finalize(st);
  std::mt19937 alea(7);
  st = preparerCaisse(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, tva, remise, devise, status, idm, "
      "id_suc, facture, date_operation, etat) VALUES (?, ?, 1, 10, 10, 0, 0, ?, '0', 'M1', 'S1', "
      "?, '2024-05-01', 'ok')");
  for (int i = 0; i < kLignesCaisse; ++i) {
    const int p = int(alea() % kProduitsCaisse);
    const QByteArray nom = "Produit " + QByteArray::number(p), bc = "BC" + QByteArray::number(100000 + p);
    const QByteArray facture = "FAC" + QByteArray::number(i / 5).rightJustified(6, '0');
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, alea() % 3 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, facture.constData(), -1, SQLITE_TRANSIENT);
    pasCaisse(db, st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

void panierOuvert(Executor& db) {
  for (int i = 0; i < kPanierCaisse; ++i)
    db.insert(QStringLiteral("ventes"), {{"produit", QStringLiteral("Produit %1").arg(i)},
                                         {"barcode", QStringLiteral("BC%1").arg(100000 + i)},
                                         {"qte", 1},
                                         {"pv", 10},
                                         {"tot_pv", 10},
                                         {"devise", i % 2 ? "USD" : "FC"},
                                         {"status", "3"},
                                         {"idm", "M1"},
                                         {"id_suc", "S1"},
                                         {"facture", "U1"}});
}

QCoro::Task<> mesurerCaisse(int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  auto& service = DatabaseService::instance();
  const ContextePanier c = ContextePanier::depuisPreferences();
  const PreferencesVente p = PreferencesVente::depuisStore();
  std::vector<double> ouverture, finalisation;
  double controle = 0;
  for (int i = 0; i < kPassesCaisse; ++i) {
    panierOuvert(*db);
    const auto t0 = std::chrono::steady_clock::now();
    const auto o =
        panierCaisse::ouvrir(service, *db, c, c.devise, QStringLiteral("FAC"), horloge::maintenant());
    ouverture.push_back(msDepuisBench(t0));
    const Rows& lignes = o.lignes;
    const TotauxPanier& totaux = o.totaux;
    EtatFinalisation etat;
    etat.numeroFacture = o.numeroFacture;
    const auto t1 = std::chrono::steady_clock::now();
    SaisieVente s;
    s.client = QStringLiteral("Client %1").arg(i);
    s.montant = QStringLiteral("100");
    s.remise = QStringLiteral("1");
    const auto r = FinalisationVente(service).enregistrer(p, lignes, totaux, s, etat, QStringLiteral("FAC"));
    finalisation.push_back(msDepuisBench(t1));
    controle += double(lignes.size()) + (r.enregistre ? 1 : 0);
  }

  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);
  std::vector<double> compteNu, panierNu, prisNu, deviseNu;
  for (int i = 0; i < kPassesCaisse; ++i) {
    compteNu.push_back(nuSqlBench(brut, kSqlCompteCaisse, {"M1", "S1", "3"}));
    panierNu.push_back(nuSqlBench(brut, kSqlPanierCaisse, {"3", "M1", "S1", "U1"}));
    prisNu.push_back(nuSqlBench(brut, kSqlNumeroPrisCaisse, {"M1", "S1", "FAC999999", "3"}));
    deviseNu.push_back(nuSqlBench(brut, kSqlDeviseCaisse, {"USD", "M1", ""}));
  }
  std::printf(
      "ouverture (panier de %d lignes, totaux, compte des factures sur %d lignes) : médiane %.2f ms\n",
      kPanierCaisse, kLignesCaisse, medianeBench(ouverture));
  std::printf("  SQL nu : compte des factures %.2f ms, panier %.3f ms, lignes sans devise %.2f ms\n",
              medianeBench(compteNu), medianeBench(panierNu), medianeBench(deviseNu));
  std::printf("finalisation d'un panier de %d lignes (PHARMACIE, remise, fiche client) : médiane %.2f ms\n",
              kPanierCaisse, medianeBench(finalisation));
  std::printf("  SQL nu : numéro déjà pris ? %.2f ms\n", medianeBench(prisNu));
  std::printf(
      "plan compte      : %s\nplan numéro pris : %s\nplan panier      : %s\nplan sans devise : %s\n"
      "(contrôle %.0f)\n",
      planSqlBench(brut, kSqlCompteCaisse).toUtf8().constData(),
      planSqlBench(brut, kSqlNumeroPrisCaisse).toUtf8().constData(),
      planSqlBench(brut, kSqlPanierCaisse).toUtf8().constData(),
      planSqlBench(brut, kSqlDeviseCaisse).toUtf8().constData(), controle);
  sqlite3_close(brut);
  code = 0;
  if (medianeBench(ouverture) >= kObjectifOuvertureMs) {
    std::printf("ÉCHEC : ouverture au-delà de %.0f ms\n", kObjectifOuvertureMs);
    code = 1;
  }
  if (medianeBench(finalisation) >= kObjectifFinalisationMs) {
    std::printf("ÉCHEC : finalisation au-delà de %.0f ms\n", kObjectifFinalisationMs);
    code = 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune,
                                       {{"idm", "M1"},
                                        {"idsuc", "S1"},
                                        {"id", "U1"},
                                        {"secteur", "PHARMACIE"},
                                        {"devise", "USD"},
                                        {"taux", "2500"}},
                                       {.remplir = remplirCaisse}, mesurerCaisse,
                                       QStringLiteral("bench_caisse"));
}
