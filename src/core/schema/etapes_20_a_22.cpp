/*
 * Carries stock over to a journal of movements and adds the tables of the physical inventory.
 * Steps 20 and 21 both run executerBascule, which adds the missing columns, then the indexes, then
 * writes one opening balance per stocked product in a single INSERT. That order matters, because
 * the INSERT fills some of the new columns and its sums read others. The stockSchema functions
 * return SQL text, not results: each is a fragment correlated with the product row whose alias it
 * is given. Step 22 shares nothing with the switch-over.
 */
#include "core/schema/etapes_20_a_22.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"

namespace {

// One column to add. The field defaut holds the whole SQL clause, leading space and DEFAULT
// keyword included, because it is passed on as text.
struct ColonneBascule {
  const char* table;
  const char* colonne;
  const char* type;
  const char* defaut;
};

// clang-format off
const ColonneBascule kColonnesBascule[] = {
    {"entre_sorties", "motif", "TEXT", " DEFAULT ''"},
    {"entre_sorties", "new_qte", "REAL", " DEFAULT 0"},
    {"entre_sorties", "numero_lot", "TEXT", " DEFAULT ''"},
    {"entre_sorties", "date_expiration", "TEXT", " DEFAULT ''"},
    {"entre_sorties", "iu", "TEXT", " DEFAULT ''"},
    {"entre_sorties", "etat", "TEXT", " DEFAULT 'no'"},
    {"entre_sorties", "type_entree", "TEXT", " DEFAULT ''"},
    {"entre_sorties", "numero_facture", "TEXT", " DEFAULT ''"},
    {"entre_sorties", "fournisseur", "TEXT", " DEFAULT ''"},
    {"entre_sorties", "qte_gros", "REAL", " DEFAULT 0"},
    {"entre_sorties", "qte_detail", "REAL", " DEFAULT 0"},
    {"entre_sorties", "qte_par_gros", "REAL", " DEFAULT 0"},
    {"ventes", "vendre_sans_stock", "TEXT", " DEFAULT ''"},
    {"ventes", "numero_lot", "TEXT", " DEFAULT ''"},
    {"ventes", "date_expiration", "TEXT", " DEFAULT ''"},
};

// Column list only: the table name is given at creation. An inventory and its lines share idm,
// id_suc and code, with no foreign key or unique constraint behind them.
const char* const kInventairesV22 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL DEFAULT '', idm TEXT NOT NULL DEFAULT '0', "
    "id_suc TEXT NOT NULL DEFAULT '0', user TEXT DEFAULT '', date_operation TEXT DEFAULT '', "
    "statut TEXT NOT NULL DEFAULT 'en_cours', nb_produits INTEGER NOT NULL DEFAULT 0, "
    "nb_ecarts INTEGER NOT NULL DEFAULT 0, valeur_ecart REAL NOT NULL DEFAULT 0, note TEXT DEFAULT '', "
    "iu TEXT NOT NULL DEFAULT '', etat TEXT NOT NULL DEFAULT 'no', status TEXT NOT NULL DEFAULT '0')";
const char* const kInventaireLignesV22 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL DEFAULT '', idm TEXT NOT NULL DEFAULT '0', "
    "id_suc TEXT NOT NULL DEFAULT '0', barcode TEXT NOT NULL DEFAULT '', produit TEXT DEFAULT '', "
    "stock_theorique REAL NOT NULL DEFAULT 0, stock_compte REAL NOT NULL DEFAULT 0, pa REAL NOT NULL DEFAULT 0, "
    "date_operation TEXT DEFAULT '')";
// clang-format on

}  // namespace

const QString stockSchema::kMotifBascule =
    QStringLiteral("Report de solde a la bascule stock par mouvements");

// Entries of 10 with a Sortie of 3 and a Transfert of 2 give 5; an operation in neither list
// counts 0. The alias passed must not be j, which the subquery uses itself.
QString stockSchema::soldeJournal(const QString& p) {
  return QStringLiteral(
             "(SELECT COALESCE(SUM(CASE WHEN j.operation IN ('Entree', 'Retour', 'Report initial', "
             "'Inventaire') THEN j.qte WHEN j.operation IN ('Sortie', 'Perdu', 'Avarie', 'Transfert') "
             "THEN -j.qte ELSE 0 END), 0) FROM entre_sorties j WHERE j.idm = %1.idm AND j.id_suc = %1.id_suc "
             "AND j.barcode = %1.barcode AND CAST(j.status AS TEXT) = '0')")
      .arg(p);
}

// A NULL vendre_sans_stock counts as an ordinary sale, but a NULL nature or status drops the line,
// since a comparison with NULL is not true. The cast lets a status stored as number or text
// compare alike.
QString stockSchema::quantiteVendue(const QString& p) {
  return QStringLiteral(
             "(SELECT COALESCE(SUM(v.qte), 0) FROM ventes v WHERE v.idm = %1.idm AND v.id_suc = %1.id_suc "
             "AND v.barcode = %1.barcode AND v.nature <> 'Service' AND CAST(v.status AS TEXT) <> '1' "
             "AND (v.vendre_sans_stock IS NULL OR v.vendre_sans_stock <> 'oui'))")
      .arg(p);
}

// A product without firm or branch belongs to no stock: its opening balance could never be found
// again by the guard, and each run would add one more.
QString stockSchema::produitConcerne(const QString& p) {
  return QStringLiteral(
             "%1.nature <> 'Service' AND CAST(%1.status AS TEXT) = '0' AND %1.barcode IS NOT NULL "
             "AND %1.barcode <> '' AND %1.idm IS NOT NULL AND %1.id_suc IS NOT NULL")
      .arg(p);
}

QString MigrationV20::description() const {
  return QStringLiteral("Stock par mouvements : Report initial par produit + index de recalcul");
}

void MigrationV20::upgrade(Executor& db, PreferencesStore&) { executerBascule(db); }

void MigrationV20::executerBascule(Executor& db) {
  // Columns come first: the INSERT below writes motif, new_qte, iu and etat, and quantiteVendue
  // reads vendre_sans_stock.
  for (const auto& c : kColonnesBascule)
    ajouterColonneSchema(db, QString::fromUtf8(c.table), QString::fromUtf8(c.colonne),
                         QString::fromUtf8(c.type), QString::fromUtf8(c.defaut));
  try {
    // The first three columns are those both sums compare for equality.
    creerIndexSchema(db, {"idx_es_recalc", "entre_sorties", "idm, id_suc, barcode, status"});
    creerIndexSchema(db, {"idx_v_recalc", "ventes", "idm, id_suc, barcode, status"});
  } catch (const std::exception&) {
    // The sums of a recomputation work without them, only slower.
  }
  // One statement for every firm and branch: the opening balance makes the journal reproduce the
  // stored quantity, and its num marks the product as switched over. The guard is a NOT IN over the
  // marks, which SQLite builds once: num has no index, and a lookup per product would scan the
  // whole branch's journal each time.
  const QString stocke = QStringLiteral("COALESCE(p.qte, 0)");
  // Barcode 123 in branch 4 gives REPINIT_123_4. The firm is not in the text, so the guard
  // compares idm beside it. Changing this format would make switched products look new and add a
  // second balance.
  const QString num = QStringLiteral("'REPINIT_' || p.barcode || '_' || p.id_suc");
  try {
    // With a stored quantity of 12, a journal of 20 and 5 sold, the balance is 12 - 20 + 5 = -3;
    // afterwards 17 - 5 gives 12 again. The guard's subquery leaves out NULLs because one in a NOT
    // IN list could keep the test from ever being true.
    db.rawUpdate(
        QStringLiteral(
            "INSERT INTO entre_sorties (produit, pa, pv, qte, status, barcode, date_operation, num, "
            "id_produit, user, id_user, operation, provenance, destination, idm, id_suc, iu, new_qte, etat, "
            "motif) SELECT p.produit, p.pa, p.pv, %1 - %2 + %3, '0', p.barcode, date('now'), %4, p.id, "
            "'SYSTEME', 'SYSTEME', 'Report initial', '', '', p.idm, p.id_suc, %4, %1, 'ok', ? "
            "FROM produits p WHERE %5 AND (p.idm, p.id_suc, %4) NOT IN (SELECT idm, id_suc, num FROM "
            "entre_sorties WHERE idm IS NOT NULL AND id_suc IS NOT NULL AND num IS NOT NULL)")
            .arg(stocke, stockSchema::soldeJournal(QStringLiteral("p")),
                 stockSchema::quantiteVendue(QStringLiteral("p")), num,
                 stockSchema::produitConcerne(QStringLiteral("p"))),
        {stockSchema::kMotifBascule});
  } catch (const std::exception& e) {
    // A failed INSERT leaves no partial balances, so products without a mark can still be taken by
    // a later run.
    qWarning().noquote() << QStringLiteral("Bascule stock report initial (non bloquant) : ") + texteErreur(e);
  }
}

QString MigrationV21::description() const {
  return QStringLiteral("Réparation bascule stock par mouvements (colonnes + reports manquants)");
}

void MigrationV21::upgrade(Executor& db, PreferencesStore&) { MigrationV20::executerBascule(db); }

QString MigrationV22::description() const {
  return QStringLiteral("Module Inventaire physique : tables inventaires + inventaire_lignes");
}

void MigrationV22::upgrade(Executor& db, PreferencesStore&) {
  // The tables are created outside the try, so an exception here leaves the step, whereas one from
  // the indexes does not.
  creerTableSchema(db, QString::fromUtf8(kInventairesV22), QStringLiteral("inventaires"));
  creerTableSchema(db, QString::fromUtf8(kInventaireLignesV22), QStringLiteral("inventaire_lignes"));
  try {
    // The three share one try: if one throws, those after it are not attempted.
    creerIndexSchema(db, {"idx_inv_sync", "inventaires", "idm, id_suc, etat"});
    creerIndexSchema(db, {"idx_inv_code", "inventaires", "idm, id_suc, code"});
    creerIndexSchema(db, {"idx_invl_code", "inventaire_lignes", "idm, id_suc, code, barcode"});
  } catch (const std::exception&) {
    // Inventories are found without them, only slower.
  }
}
