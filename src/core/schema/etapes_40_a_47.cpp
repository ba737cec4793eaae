/*
 * Repairs and extends stock, sales and related tables in steps 40 to 47. Data repairs go through
 * helpers that swallow a failed statement, so a database lacking one of the tables still gets
 * through, while table creation and columns added with ajouterColonneSchema are not caught and can
 * stop a step. Step 45 is the one whose statements depend on each other: duplicates go first, then
 * keys are rewritten, stock is recomputed from movements and sales, and stock values follow. It is
 * also the only step here that writes a preference, the flag stock_rebase_requis.
 */
#include "core/schema/etapes_40_a_47.h"

#include <QDebug>
#include <optional>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/schema/etape_39.h"

namespace {

// Runs one statement whose failure the step ignores (a missing table, a column already there).
void essayerV40a47(Executor& db, const QString& sql) {
  try {
    db.execute(sql);
  } catch (const std::exception&) {
    // Expected on a missing table or a column already there.
  }
}

// Same, giving the number of rows changed, or nothing when the statement failed.
std::optional<int> essayerCompteV40a47(Executor& db, const QString& sql) {
  // Zero and nothing mean different things to step 45: zero is a statement that ran and changed no
  // row, nothing is one that failed, and the statements depending on it are then skipped.
  try {
    return db.rawUpdate(sql);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Unlike the index helpers of other steps, this one prints nothing when the index cannot be
// created.
void indexIgnoreV40a47(Executor& db, const IndexSchema& index) {
  try {
    creerIndexSchema(db, index);
  } catch (const std::exception&) {
    // Expected on a missing table: the index comes with it.
  }
}

// Drops the ".0" that a numeric reading of the barcode once appended, in one table.
QString sqlNettoyageCodeBarreV43(const char* table) {
  // '123.0' has length 5, so substr keeps 3 characters and gives '123'. The GLOB test leaves out a
  // code holding anything but digits and dots, so 'AB1.0' stays as it is, and the length test
  // keeps '.0' from becoming empty.
  return QStringLiteral("UPDATE ") + QString::fromUtf8(table) +
         QStringLiteral(
             " SET barcode = substr(barcode, 1, length(barcode) - 2) WHERE barcode LIKE '%.0' "
             "AND barcode NOT GLOB '*[^0-9.]*' AND length(barcode) > 2");
}

// clang-format off
const char* const kCoursesTransportV44 =
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu TEXT NOT NULL DEFAULT '', numero_course TEXT NOT NULL DEFAULT '', "
  "destination_iu TEXT DEFAULT '', destination TEXT DEFAULT '', tarif REAL DEFAULT 0, devise TEXT DEFAULT '', "
  "chauffeur_iu TEXT DEFAULT '', chauffeur TEXT DEFAULT '', bus_iu TEXT DEFAULT '', bus TEXT DEFAULT '', "
  "km_depart REAL DEFAULT 0, km_retour REAL DEFAULT 0, date_depart TEXT DEFAULT '', date_retour TEXT DEFAULT '', "
  "date_operation TEXT DEFAULT '', statut TEXT DEFAULT 'en_cours', user TEXT DEFAULT '', "
  "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT '0', status TEXT NOT NULL DEFAULT '0', "
  "etat TEXT DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0)";

// In each group of products sharing barcode, firm, branch and status, the oldest row stays.
// NULL keys never match, so such rows are never deleted.
const char* const kDoublonsProduitsV45 =
  "DELETE FROM produits WHERE barcode IS NOT NULL AND barcode <> '' AND idm IS NOT NULL AND id_suc IS NOT NULL "
  "AND status IS NOT NULL AND id NOT IN (SELECT MIN(id) FROM produits WHERE barcode IS NOT NULL "
  "AND barcode <> '' AND idm IS NOT NULL AND id_suc IS NOT NULL AND status IS NOT NULL "
  "GROUP BY barcode, idm, id_suc, CAST(status AS TEXT))";

// The LIKE underscore matches any character: adjusting balances ("REPINITAJUST_") are in the groups too.
const char* const kDoublonsReportsV45 =
  "DELETE FROM entre_sorties WHERE operation = 'Report initial' AND num LIKE 'REPINIT_%' "
  "AND idm IS NOT NULL AND id_suc IS NOT NULL AND barcode IS NOT NULL AND id NOT IN (SELECT MIN(id) "
  "FROM entre_sorties WHERE operation = 'Report initial' AND num LIKE 'REPINIT_%' AND idm IS NOT NULL "
  "AND id_suc IS NOT NULL AND barcode IS NOT NULL GROUP BY idm, id_suc, barcode)";

// For barcode 123 in branch 4 both num and iu become 'REPINIT_123_4'. Adjusting balances are left
// out by the NOT LIKE, and rows whose key already has this form are not touched. A NULL barcode or
// id_suc makes the joined text NULL, the comparison then does not hold, and the row keeps its key.
const char* const kClesCanoniquesV45 =
  "UPDATE entre_sorties SET num = 'REPINIT_' || barcode || '_' || id_suc, "
  "iu = 'REPINIT_' || barcode || '_' || id_suc WHERE operation = 'Report initial' AND num LIKE 'REPINIT_%' "
  "AND num NOT LIKE 'REPINITAJUST_%' AND num <> 'REPINIT_' || barcode || '_' || id_suc";

// Stock is incoming minus outgoing movements, minus sales. With an initial balance of 10, a return
// of 2, a loss of 1 and sales of 4, qte becomes 10 + 2 - 1 - 4 = 7. Only movements of status 0
// count, sales marked 'oui' in vendre_sans_stock are left out, and COALESCE turns a sum over no
// rows into 0. The EXISTS condition protects products without any active movement: they keep their
// present qte instead of being set from sales alone.
const char* const kRecalculStockV45 =
  "UPDATE produits SET qte = "
  "COALESCE((SELECT SUM(CASE WHEN e.operation IN ('Entree', 'Retour', 'Report initial', 'Inventaire') THEN e.qte "
  "WHEN e.operation IN ('Sortie', 'Perdu', 'Avarie', 'Transfert') THEN -e.qte ELSE 0 END) "
  "FROM entre_sorties e WHERE e.idm = produits.idm AND e.id_suc = produits.id_suc "
  "AND e.barcode = produits.barcode AND CAST(e.status AS TEXT) = '0'), 0) - "
  "COALESCE((SELECT SUM(v.qte) FROM ventes v WHERE v.idm = produits.idm AND v.id_suc = produits.id_suc "
  "AND v.barcode = produits.barcode AND v.nature <> 'Service' AND CAST(v.status AS TEXT) <> '1' "
  "AND (v.vendre_sans_stock IS NULL OR v.vendre_sans_stock <> 'oui')), 0) "
  "WHERE nature <> 'Service' AND barcode IS NOT NULL AND barcode <> '' AND EXISTS (SELECT 1 FROM entre_sorties e "
  "WHERE e.idm = produits.idm AND e.id_suc = produits.id_suc AND e.barcode = produits.barcode "
  "AND CAST(e.status AS TEXT) = '0')";

// Reads the qte already stored, so it has to run after the recalculation.
const char* const kValeursStockV45 =
  "UPDATE produits SET tot_pa = pa * qte, tot_pv = pv * qte WHERE nature <> 'Service'";
// clang-format on

}  // namespace

QString MigrationV40::description() const {
  return QStringLiteral("Rattrapage réparation stock (idempotent, builds V39 antérieurs)");
}
void MigrationV40::upgrade(Executor& db, PreferencesStore&) {
  // A database repaired by step 39 earlier in this run is not repaired twice.
  MigrationV39::executerReparationStock(db);
}

QString MigrationV41::description() const {
  return QStringLiteral("Colonne nom_service sur operations_paiement_taxes (paiement taxe hybride)");
}
void MigrationV41::upgrade(Executor& db, PreferencesStore&) {
  // SQLite has no IF NOT EXISTS for ADD COLUMN, so a second run fails with a duplicate column and
  // the helper ignores it.
  essayerV40a47(
      db, QStringLiteral("ALTER TABLE operations_paiement_taxes ADD COLUMN nom_service TEXT DEFAULT ''"));
}

QString MigrationV42::description() const {
  return QStringLiteral("Index locaux dédup iu/barcode + purge paniers (étape 5 stock)");
}
void MigrationV42::upgrade(Executor& db, PreferencesStore&) {
  const IndexSchema index[] = {
      {"idx_v_iu_bc", "ventes", "idm, iu, barcode"},
      {"idx_v_panier", "ventes", "idm, id_suc, status, date_operation"},
      {"idx_es_iu", "entre_sorties", "idm, id_suc, iu, barcode"},
  };
  // Each index is tried on its own, so a missing ventes table does not prevent the one on
  // entre_sorties.
  for (const auto& i : index) indexIgnoreV40a47(db, i);
}

QString MigrationV43::description() const {
  return QStringLiteral("produits.etat NULL → ok ; codes-barres « .0 » nettoyés (audit stock)");
}
void MigrationV43::upgrade(Executor& db, PreferencesStore&) {
  essayerV40a47(db, QStringLiteral("UPDATE produits SET etat = 'ok' WHERE etat IS NULL OR etat = ''"));
  // The three tables get the same cleaning because stock is matched by equal barcodes across them:
  // a product '123' would not find its movements under '123.0'. This also has to precede step 45,
  // which groups and joins on barcode.
  for (const char* table : {"produits", "ventes", "entre_sorties"})
    essayerV40a47(db, sqlNettoyageCodeBarreV43(table));
}

QString MigrationV44::description() const {
  return QStringLiteral("Journal de course transport (courses_transport, depenses.numero_course)");
}
void MigrationV44::upgrade(Executor& db, PreferencesStore&) {
  // Comes before the indexes, whose failures are silent: tried first, they would fail on the
  // missing table and nothing would report it.
  creerTableSchema(db, QString::fromUtf8(kCoursesTransportV44), QStringLiteral("courses_transport"));
  const IndexSchema index[] = {
      {"idx_courses_transport", "courses_transport", "idm, id_suc, date_operation"},
      {"idx_courses_transport_num", "courses_transport", "idm, numero_course"},
      {"idx_courses_transport_sync", "courses_transport", "idm, id_suc, etat"},
  };
  for (const auto& i : index) indexIgnoreV40a47(db, i);
  ajouterColonneSchema(db, QStringLiteral("depenses"), QStringLiteral("numero_course"),
                       QStringLiteral("TEXT"), QStringLiteral(" DEFAULT ''"));
}

QString MigrationV45::description() const {
  return QStringLiteral("Dédoublonnage fiches produits / baselines + rebase serveur (audit stock n°3)");
}
void MigrationV45::upgrade(Executor& db, PreferencesStore& prefs) {
  const int produits = essayerCompteV40a47(db, QString::fromUtf8(kDoublonsProduitsV45)).value_or(0);
  // The oldest initial balance of each firm, branch and barcode is kept. This precedes the
  // recalculation, which would otherwise add the same opening quantity once per copy.
  const std::optional<int> reports = essayerCompteV40a47(db, QString::fromUtf8(kDoublonsReportsV45));
  // Runs only if the duplicates were removed, since two balances of one barcode and branch would
  // be given the same key.
  if (reports) essayerV40a47(db, QString::fromUtf8(kClesCanoniquesV45));
  // An outcome of zero changed rows still counts as success here; only a failed statement skips
  // the stock values.
  if (essayerCompteV40a47(db, QString::fromUtf8(kRecalculStockV45)))
    essayerV40a47(db, QString::fromUtf8(kValeursStockV45));
  // The server's stock is rebuilt from this device's at the next synchronisation pass.
  prefs.setBool(QStringLiteral("stock_rebase_requis"), true);
  qInfo().noquote() << QStringLiteral(
                           "MigrationV45 : %1 fiche(s) en double, %2 baseline(s) en double supprimée(s)")
                           .arg(produits)
                           .arg(reports.value_or(0));
}

QString MigrationV46::description() const {
  return QStringLiteral(
      "Colonnes manquantes : ventes.controle_stock / vente_stock_insuffisant, comptes_credit.taux");
}
void MigrationV46::upgrade(Executor& db, PreferencesStore&) {
  // Each row holds table, column, type and default, in the order ajouterColonneSchema takes them.
  // The default keeps its leading space, as it is an SQL fragment.
  const char* const colonnes[][4] = {
      {"ventes", "controle_stock", "TEXT", " DEFAULT 'oui'"},
      {"ventes", "vente_stock_insuffisant", "TEXT", " DEFAULT 'non'"},
      {"ventes", "vendre_sans_stock", "TEXT", " DEFAULT ''"},
      {"comptes_credit", "taux", "REAL", " DEFAULT 0"},
      {"comptes_credit", "taux_interet", "REAL", " DEFAULT 0"},
  };
  for (const auto& c : colonnes)
    ajouterColonneSchema(db, QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                         QString::fromUtf8(c[3]));
}

QString MigrationV47::description() const {
  return QStringLiteral("Inventaire : lignes comptées synchronisables (iu + etat)");
}
void MigrationV47::upgrade(Executor& db, PreferencesStore&) {
  // Both columns are added before the try because the updates and the index below name them.
  ajouterColonneSchema(db, QStringLiteral("inventaire_lignes"), QStringLiteral("iu"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT ''"));
  ajouterColonneSchema(db, QStringLiteral("inventaire_lignes"), QStringLiteral("etat"),
                       QStringLiteral("TEXT"), QStringLiteral(" DEFAULT 'no'"));
  try {
    // A line with code INV7 and barcode 123 gets iu 'INV7_123'. Lines that already have an iu keep
    // it, so running this again changes nothing for them. If code or barcode is NULL the result is
    // NULL, and the line stays without an identifier.
    db.execute(QStringLiteral(
        "UPDATE inventaire_lignes SET iu = code || '_' || barcode WHERE iu IS NULL OR iu = ''"));
    db.execute(QStringLiteral("UPDATE inventaire_lignes SET etat = 'no' WHERE etat IS NULL OR etat = ''"));
    // Shares the try with the updates, so a failure in either of them skips the index too.
    creerIndexSchema(db, {"idx_invl_sync", "inventaire_lignes", "idm, id_suc, etat"});
  } catch (const std::exception&) {
    // Without the inventory tables there is nothing to identify yet.
  }
}
