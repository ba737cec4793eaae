/*
 * Brings older files up to the present shape in five schema steps: late columns, user permissions,
 * tables, repairs of old definitions, and indexes. The constant tables hold what to add, and the
 * schema helpers apply it only where it is missing. SQLite cannot drop a UNIQUE constraint or
 * change a column's type in place, so step 122 copies such tables into new ones under the same
 * name. Order between steps counts: 124 indexes columns from 120 and a table from 122, and a
 * rebuild in 122 drops the indexes its table had.
 */
#include "core/schema/etapes_120_a_124.h"

#include <QDebug>
#include <QSet>

#include "core/colonnes_tables.h"
#include "core/erreur.h"
#include "core/executor.h"

namespace etapes120a124 {
namespace {

QSet<QString> colonnes(Executor& db, const QString& table) {
  QSet<QString> noms;
  for (const Row& r : db.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
    noms.insert(r.value(QStringLiteral("name")).toString());
  return noms;
}

// clang-format off
const ColonneSchema kColonnesV120[] = {
    {"ventes", "delete_time", "TEXT DEFAULT 'no'"},
    {"ventes", "delete_user", "TEXT DEFAULT 'no'"},
    {"ventes", "unite_vente", "TEXT"},
    {"ventes", "qte_vente", "REAL"},
    {"ventes", "pv_gros", "REAL"},
    {"ventes", "qte_par_gros", "REAL"},
    {"ventes", "date_expiration", "TEXT"},
    {"ventes", "numero_lot", "TEXT"},
    {"ventes", "devise", "TEXT"},
    {"ventes", "vendre_sans_stock", "TEXT DEFAULT NULL"},
    {"produits", "remise", "REAL DEFAULT 0"},
    {"produits", "devise", "TEXT"},
    {"produits", "fournisseur", "TEXT"},
    {"produits", "point", "REAL"},
    {"produits", "unite_base", "TEXT"},
    {"produits", "emplacement", "TEXT"},
    {"produits", "unite_gros", "TEXT"},
    {"produits", "qte_par_gros", "REAL"},
    {"journaliers", "devise", "TEXT"},
    {"journaliers", "mode_paiement", "TEXT"},
    {"journaliers", "iduser", "TEXT"},
    {"journaliers", "user", "TEXT"},
    {"entre_sorties", "date_expiration", "TEXT"},
    {"entre_sorties", "numero_lot", "TEXT"},
    {"entre_sorties", "type_entree", "TEXT"},
    {"entre_sorties", "numero_facture", "TEXT"},
    {"entre_sorties", "fournisseur", "TEXT"},
    {"entre_sorties", "qte_gros", "REAL"},
    {"entre_sorties", "qte_par_gros", "REAL"},
    {"entre_sorties", "qte_detail", "REAL"},
    {"entre_sorties", "motif", "TEXT"},
    {"entre_sorties", "new_qte", "REAL"},
    {"entre_sorties", "delete_time", "TEXT DEFAULT 'no'"},
    {"entre_sorties", "delete_user", "TEXT DEFAULT 'no'"},
    {"gestion_fidelite", "telephone", "TEXT"},
};

// Permissions are stored as the texts 'oui' and 'non', and the point and percentage settings are
// text too. The default decides what existing accounts may do as soon as the column appears:
// faire_vente gives 'oui', while ec_supprimer_membre gives 'non' until someone changes it.
// Altering a default here does nothing on files that already have the column.
const ColonneSchema kColonnesV121[] = {
    {"login", "exporter", "TEXT DEFAULT 'non'"},
    {"login", "logo", "TEXT DEFAULT 'non'"},
    {"login", "voir_vente_jour", "TEXT DEFAULT 'non'"},
    {"login", "ajouter_stock", "TEXT DEFAULT 'non'"},
    {"login", "ajouter_produit", "TEXT DEFAULT 'non'"},
    {"login", "caisser", "TEXT DEFAULT 'non'"},
    {"login", "meruva", "TEXT DEFAULT 'non'"},
    {"login", "vente_perte", "TEXT DEFAULT 'non'"},
    {"login", "afficher_stock", "TEXT DEFAULT 'non'"},
    {"login", "gerer_emplacement", "TEXT DEFAULT 'non'"},
    {"login", "gestion_client", "TEXT DEFAULT 'non'"},
    {"login", "gerer_fidelite_client", "TEXT DEFAULT 'non'"},
    {"login", "gerer_produit_par_fournisseur", "TEXT DEFAULT 'non'"},
    {"login", "vente_gros_detail", "TEXT DEFAULT 'non'"},
    {"login", "nombre_point", "TEXT DEFAULT '0'"},
    {"login", "equivalent_point", "TEXT DEFAULT '0'"},
    {"login", "points_par_montant", "TEXT DEFAULT '1'"},
    {"login", "pourcentage_remise", "TEXT DEFAULT '0'"},
    {"login", "pourcentage_coiffeur", "TEXT DEFAULT '0'"},
    {"login", "sender_sms", "TEXT DEFAULT 'non'"},
    {"login", "tel_agent", "TEXT DEFAULT ''"},
    {"login", "sms_sendername", "TEXT DEFAULT ''"},
    {"login", "acces_caisse", "TEXT DEFAULT 'non'"},
    {"login", "faire_vente", "TEXT DEFAULT 'oui'"},
    // The savings-card sector's permissions, each with its default.
    {"login", "ec_voir_tous_membres", "TEXT DEFAULT 'oui'"},
    {"login", "ec_voir_toutes_operations", "TEXT DEFAULT 'oui'"},
    {"login", "ec_ajouter_membre", "TEXT DEFAULT 'oui'"},
    {"login", "ec_modifier_membre", "TEXT DEFAULT 'oui'"},
    {"login", "ec_supprimer_membre", "TEXT DEFAULT 'non'"},
    {"login", "ec_vendre_carte", "TEXT DEFAULT 'oui'"},
    {"login", "ec_depot", "TEXT DEFAULT 'oui'"},
    {"login", "ec_retrait", "TEXT DEFAULT 'oui'"},
    {"login", "ec_historique", "TEXT DEFAULT 'oui'"},
    {"login", "ec_rapports", "TEXT DEFAULT 'oui'"},
    {"login", "ec_archives", "TEXT DEFAULT 'oui'"},
    {"login", "ec_supprimer_operation", "TEXT DEFAULT 'non'"},
};

// Each definition starts at its parenthesis, since the helper puts the CREATE TABLE and the name
// before it. A table already in the file keeps its own columns; a column added to one of these
// texts later would not reach it. stock_ecarts has to exist before step 124 indexes it.
const TableSchema kTablesV122[] = {
    {"stock_ecarts", "(id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT NOT NULL, id_suc TEXT NOT NULL, "
     "barcode TEXT NOT NULL, produit TEXT DEFAULT '', local REAL DEFAULT 0, serveur REAL DEFAULT 0, "
     "date_calcul TEXT DEFAULT '')"},
    {"commandes_palettes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, description TEXT, client TEXT, iu TEXT, "
     "idm TEXT, id_suc TEXT, user TEXT, status TEXT)"},
    // The register stays on this device: it is neither sent nor pulled.
    {"immobilisations", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom_bien TEXT NOT NULL DEFAULT 'no', "
     "categorie TEXT NOT NULL DEFAULT 'no', date_acquisition TEXT NOT NULL DEFAULT 'no', "
     "type_amortissement TEXT NOT NULL DEFAULT 'no', duree_amortissement INTEGER NOT NULL DEFAULT 0, "
     "valeur_acquisition REAL NOT NULL DEFAULT 0.00, valeur_residuelle REAL NOT NULL DEFAULT 0.00, "
     "amortissement_annuel REAL NOT NULL DEFAULT 0.00, valeur_comptable REAL NOT NULL DEFAULT 0.00, idm TEXT, "
     "id_suc TEXT, status TEXT NOT NULL DEFAULT '0', etat TEXT NOT NULL DEFAULT '0', iu TEXT)"},
};

// Added before the rebuild of categories in the same step, so status is already among the old
// table's columns and is copied with the rows.
const ColonneSchema kColonnesV122[] = {
    {"categories", "status", "TEXT DEFAULT '0'"},
    {"devises", "etat", "TEXT DEFAULT 'no'"},
    {"devises", "iu", "TEXT DEFAULT ''"},
    {"depenses", "delete_user", "TEXT DEFAULT 'no'"},
    {"depenses", "delete_time", "TEXT DEFAULT 'no'"},
    {"depenses", "devise", "TEXT DEFAULT ''"},
};

// Entries without a DEFAULT leave NULL in the rows already stored. For produits_change the
// defaults give old rates a meaning: they are read as 'multiplier' and 'achat'.
const ColonneSchema kColonnesV123[] = {
    {"paiementcoiffeurs", "status", "TEXT DEFAULT '0'"},
    {"membres_epargne", "image_name", "TEXT"},
    {"produit_epargne", "montant_cotisation", "REAL"},
    {"produit_epargne", "devise", "TEXT"},
    {"loc_items", "occupant", "TEXT DEFAULT ''"},
    {"loc_contrats", "date_operation", "TEXT"},
    {"passagers", "date_operation", "TEXT"},
    {"fraisAutres", "devise", "TEXT"},
    {"produits_change", "operation", "TEXT DEFAULT 'multiplier'"},
    {"produits_change", "type_taux", "TEXT DEFAULT 'achat'"},
    {"operations_changes", "client", "TEXT"},
    {"operations_changes", "tel_client", "TEXT"},
    {"biens", "devise", "TEXT"},
    {"paiementloyer", "devise", "TEXT"},
};

// The third text goes into the index as written, so it may hold a sort order, a collation or an
// expression such as date(date_presence); SQLite uses that last one only for queries written with
// the same expression. A fourth text makes the index partial, and a query benefits only if its own
// condition implies it. Column order matters: idx_produits_grille_ventes fixes firm, branch and
// status, then yields rows already sorted by falling quantity and by name.
const IndexSchema kIndexV124[] = {
    // The sale screens' product grid and the local-network server's product list and open baskets.
    {"idx_produits_grille_ventes", "produits", "idm, id_suc, status, qte DESC, produit COLLATE NOCASE"},
    {"idx_produits_liste_serveur", "produits", "idm, id_suc, status, produit"},
    {"idx_ventes_panier_serveur", "ventes", "status, idm, id_suc, facture, id_produit"},
    {"idx_produits_idm_suc_status_nature", "produits", "idm, id_suc, status, nature"},
    // The category repair reads a category's products and lines.
    {"idx_produits_categorie_m", "produits", "id_categorie, idm"},
    {"idx_ventes_categorie_m", "ventes", "id_categorie, idm"},
    // A creation's duplicate-name check.
    {"idx_produits_nom_casse", "produits", "idm, id_suc, produit COLLATE NOCASE"},
    // The stock search and the journal's days.
    {"idx_produits_search", "produits", "idm, id_suc, status, nature, produit, barcode"},
    {"idx_entre_sorties_jour", "entre_sorties", "id_produit, date_operation, operation, status"},
    {"idx_entre_sorties_idm", "entre_sorties", "idm, id_suc, date_operation, operation, status"},
    // A validated count looks for its own earlier movement of each product; the expiring lots read
    // only the rows that carry a lot, with what their sums need.
    {"idx_es_inventaire_num", "entre_sorties", "idm, id_suc, num", "operation = 'Inventaire'"},
    {"idx_es_lots_exp", "entre_sorties", "idm, id_suc, barcode, numero_lot, status, date_expiration, operation, qte",
     "numero_lot IS NOT NULL AND numero_lot <> ''"},
    {"idx_v_lots_exp", "ventes", "idm, id_suc, barcode, numero_lot, status, nature, vendre_sans_stock, qte",
     "numero_lot IS NOT NULL AND numero_lot <> ''"},
    // The restaurant's free-number test looks a number up in every branch.
    {"idx_ventes_numero", "ventes", "facture"},
    // The restaurant's opening stock carried over.
    {"idx_es_report_initial", "entre_sorties", "idm, id_suc, barcode", "operation = 'Report initial'"},
    // The pro forma basket and history.
    {"idx_proforma_panier", "proforma", "facture, status, idm, id_suc, id_produit"},
    {"idx_proforma_historique", "proforma", "idm, id_suc, status, facture, client, date_operation"},
    {"idx_bons_commandes_num", "bons_commandes", "idm, id_suc, num"},
    // The branch import looks each line and customer up by its key.
    {"idx_ventes_iu", "ventes", "iu, idm, id_suc"},
    {"idx_entre_sorties_iu", "entre_sorties", "iu, idm, id_suc"},
    {"idx_clients_iu", "clients", "iu, idm"},
    {"idx_stock_ecarts", "stock_ecarts", "idm, id_suc, barcode"},
    // A customer's sales of a period and payment lines.
    {"idx_ventes_client_date", "ventes", "client, idm, id_suc, date_operation"},
    {"idx_journaliers_client", "journaliers", "idm, client"},
    // The tills' cash top-ups and balances, the rentals' tables, by their send mark.
    {"idx_approvisionner_caisse_sync", "approvisionner_caisse", "idm, id_suc, etat"},
    {"idx_solde_caisse_sync", "solde_caisse", "idm, id_suc, etat"},
    {"idx_biens_sync", "biens", "idm, id_suc, etat"},
    {"idx_paiementloyer_sync", "paiementloyer", "idm, id_suc, etat"},
    // The gym's due dates per member, the period's check-ins and each member's latest one.
    {"idx_abons_resume", "abonnements_salle", "idm, id_suc, status, iu_abonne, categorie, date_echeance"},
    {"idx_presg_periode", "presences_gym", "idm, id_suc, date(date_presence), status"},
    {"idx_presg_derniere", "presences_gym", "idm, iu_abonne, status, date_presence"},
    // The savings cards' totals; the co-operative's member pages and look-up by number.
    {"idx_oec_epargne", "operations_epargne_carte", "idm, id_suc, status, devise, operation, montant, user"},
    {"idx_membres_epargne_page", "membres_epargne", "idm, id_suc, status, id"},
    {"idx_membres_epargne_iu", "membres_epargne", "iu"},
};
// clang-format on

// A table whose single-column UNIQUE constraint (on `colonne`) an old file kept is rebuilt without it,
// by the columns both have.
void reconstruireSansUnique(Executor& db, const QString& table, const QString& definition,
                            const QStringList& gardees) {
  // Removes a half-filled copy that an interrupted run may have left, which would make the CREATE
  // below fail.
  db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table + QStringLiteral("_new"));
  db.execute(QStringLiteral("CREATE TABLE ") + table + QStringLiteral("_new ") + definition);
  // Only columns that the old table really has can be selected. Those in gardees but not in the
  // file take the new definition's default, and those in the file but not in gardees are lost. For
  // example, a categories table with id, categorie, idm and status copies these four; id_enligne
  // becomes NULL, etat 'no' and iu ''. Each name in gardees must also exist in the definition.
  const QSet<QString> presentes = colonnes(db, table);
  QStringList communes;
  for (const QString& c : gardees)
    if (presentes.contains(c)) communes << c;
  const QString liste = communes.join(QStringLiteral(", "));
  // Naming the columns on both sides makes the copy independent of their order in the old file. As
  // id is among them, rows keep their numbers and references to them still hold.
  db.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral("_new (") + liste +
             QStringLiteral(") SELECT ") + liste + QStringLiteral(" FROM ") + table);
  // The old table goes only after the copy, so a copy that throws leaves it in place. Its indexes
  // and triggers go with it and are not made again here; step 124 creates those of proforma that
  // it lists.
  db.execute(QStringLiteral("DROP TABLE ") + table);
  db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral("_new RENAME TO ") + table);
}

// Tells whether some unique index covers this one column and nothing else. UNIQUE (categorie)
// gives an index with one column and returns true; UNIQUE (categorie, idm) gives two and does not
// count, since it already lets two firms use one name. A missing table has no index and returns
// false.
bool uniqueSurColonne(Executor& db, const QString& table, const QString& colonne) {
  for (const Row& index : db.rawQuery(QStringLiteral("PRAGMA index_list('") + table + QStringLiteral("')"))) {
    if (index.value(QStringLiteral("unique")).toInt() != 1) continue;
    QString cite = index.value(QStringLiteral("name")).toString();
    // The index name comes from the file and goes between single quotes, so a quote inside it is
    // doubled: l'index becomes l''index.
    cite.replace(QLatin1Char('\''), QStringLiteral("''"));
    const Rows c = db.rawQuery(QStringLiteral("PRAGMA index_info('") + cite + QStringLiteral("')"));
    if (c.size() == 1 && c.first().value(QStringLiteral("name")).toString() == colonne) return true;
  }
  return false;
}

// Shared shape of the rebuilt pro forma table. Its columns must stay in step with the list of
// names in proformaQuantitesReelles: a column missing from that list would be created but never
// copied.
const char* const kProformaV122 =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, id_produit TEXT, "
    "qte REAL NOT NULL DEFAULT 0.0, pa REAL NOT NULL DEFAULT 0.00, pv REAL NOT NULL DEFAULT 0.00, "
    "mois TEXT DEFAULT NULL, annee TEXT DEFAULT NULL, id_categorie TEXT DEFAULT NULL, "
    "facture TEXT DEFAULT NULL, client TEXT DEFAULT NULL, date_operation TEXT DEFAULT NULL, "
    "remise REAL NOT NULL DEFAULT 0.00, tva REAL NOT NULL DEFAULT 0.00, user TEXT DEFAULT NULL, "
    "status TEXT, idm TEXT DEFAULT NULL, id_suc TEXT DEFAULT NULL, tot_pa REAL NOT NULL DEFAULT 0.00, "
    "tot_pv REAL NOT NULL DEFAULT 0.00, mode_paiement TEXT NOT NULL DEFAULT 'Cash', "
    "tel_client TEXT DEFAULT NULL, operation TEXT NOT NULL DEFAULT 'Sortie', id_user TEXT DEFAULT NULL, "
    "barcode TEXT DEFAULT NULL, etat TEXT DEFAULT 'no', iu TEXT DEFAULT NULL, "
    "id_enligne INTEGER NOT NULL DEFAULT 0, nature TEXT DEFAULT NULL, devise TEXT DEFAULT '')";

// An old pro forma table kept whole-number quantities: rebuilt with REAL ones, by column names.
void proformaQuantitesReelles(Executor& db) {
  // Gathered only to learn whether the table exists; the rebuild reads the columns again for
  // itself.
  QStringList presentes;
  bool qteReel = false;
  for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(proforma)"))) {
    const QString nom = c.value(QStringLiteral("name")).toString();
    presentes << nom;
    // The declared type is compared whole but without regard to case: 'real' passes, while INTEGER
    // leads to a rebuild. A table with no qte column at all is rebuilt too.
    if (nom == QLatin1String("qte"))
      qteReel =
          c.value(QStringLiteral("type")).toString().compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0;
  }
  // Once rebuilt, qte is declared REAL, so another run stops here and the copy happens only once.
  if (presentes.isEmpty() || qteReel) return;
  static const QStringList noms =
      QStringLiteral(
          "id produit id_produit qte pa pv mois annee id_categorie facture client "
          "date_operation remise tva user status idm id_suc tot_pa tot_pv "
          "mode_paiement tel_client operation id_user barcode etat iu id_enligne "
          "nature devise")
          .split(QLatin1Char(' '));
  // The helper is used here for the change of type; whether the old table had a UNIQUE constraint
  // plays no part.
  reconstruireSansUnique(db, QStringLiteral("proforma"), QString::fromUtf8(kProformaV122), noms);
}

// Rows written before a column existed take the value its writers give since, and go to be sent.
void remplirSiNouvelle(Executor& db, const QString& table, const QString& colonne, const QString& type,
                       const QString& valeur) {
  // The filling happens only in the run that adds the column. Where it already exists nothing is
  // touched, so later edits are neither overwritten nor marked for sending again. An empty set
  // means there is no table to fill.
  const QSet<QString> presentes = colonnes(db, table);
  if (presentes.isEmpty() || presentes.contains(colonne)) return;
  // Added without a default in the calls made here, so rows already stored read NULL and the
  // UPDATE below reaches them.
  db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + colonne +
             QLatin1Char(' ') + type);
  // etat is reset only where the table has that column; naming it elsewhere would make the UPDATE
  // fail.
  const QString envoi =
      presentes.contains(QStringLiteral("etat")) ? QStringLiteral(", etat = 'no'") : QString();
  // For depenses with an etat column this becomes SET mode_paiement = ?, etat = 'no', with 'Cash'
  // bound as the value. Table and column names are spliced in and must be literals from the code.
  db.rawUpdate(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + colonne +
                   QStringLiteral(" = ?") + envoi + QStringLiteral(" WHERE ") + colonne +
                   QStringLiteral(" IS NULL OR ") + colonne + QStringLiteral(" = ''"),
               {valeur});
}

}  // namespace
}  // namespace etapes120a124

QString MigrationV120::description() const {
  return QStringLiteral("Colonnes tardives des ventes, produits, paiements et mouvements de stock");
}

void MigrationV120::upgrade(Executor& db, PreferencesStore&) {
  // A product starts with a wholesale price equal to its sale price.
  const QSet<QString> produits = etapes120a124::colonnes(db, QStringLiteral("produits"));
  // The copy of pv is tied to the creation of the column: run again on a file that has prix_gros,
  // it would replace wholesale prices set since then.
  if (!produits.isEmpty() && !produits.contains(QStringLiteral("prix_gros"))) {
    db.execute(QStringLiteral("ALTER TABLE produits ADD COLUMN prix_gros REAL DEFAULT 0"));
    db.rawUpdate(QStringLiteral("UPDATE produits SET prix_gros = pv"));
  }
  // prix_gros is not in this list because a fixed default cannot take its value from another
  // column.
  ajouterColonnesSchema(db, etapes120a124::kColonnesV120);
}

QString MigrationV121::description() const { return QStringLiteral("Colonnes des droits des utilisateurs"); }

void MigrationV121::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonnesSchema(db, etapes120a124::kColonnesV121);
}

QString MigrationV122::description() const {
  return QStringLiteral("Tables de la boutique créées jusqu'ici par leurs écrans");
}

// Creates the missing tables, adds plain columns, fills those that need a value sent on, then
// rebuilds the tables whose old definition gets in the way. Each part tests the file first, so a
// file already in shape passes through without being rewritten.
void MigrationV122::upgrade(Executor& db, PreferencesStore&) {
  using namespace etapes120a124;
  creerTablesSchema(db, kTablesV122);
  ajouterColonnesSchema(db, kColonnesV122);
  // These columns go through remplirSiNouvelle instead of the list above because a DEFAULT alone
  // would not change etat, and the rows would not be marked to be sent with their new value.
  for (const char* table : {"approvisionner_caisse", "solde_caisse"})
    remplirSiNouvelle(db, QString::fromUtf8(table), QStringLiteral("mode_paiement"), QStringLiteral("TEXT"),
                      QStringLiteral("Cash"));
  remplirSiNouvelle(db, QStringLiteral("depenses"), QStringLiteral("mode_paiement"), QStringLiteral("TEXT"),
                    QStringLiteral("Cash"));
  remplirSiNouvelle(db, QStringLiteral("depenses"), QStringLiteral("type_depense"), QStringLiteral("TEXT"),
                    QStringLiteral("Charge"));
  // Two categories or two accounts of one name in two firms: an old file's UNIQUE refused the second.
  if (uniqueSurColonne(db, QStringLiteral("categories"), QStringLiteral("categorie")))
    reconstruireSansUnique(
        db, QStringLiteral("categories"),
        QStringLiteral("(id INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, id_enligne TEXT, "
                       "idm TEXT, etat TEXT DEFAULT 'no', status TEXT DEFAULT '0', iu TEXT "
                       "DEFAULT '')"),
        QStringLiteral("id categorie id_enligne idm etat status iu").split(QLatin1Char(' ')));
  // This test reads the stored CREATE TABLE text and accepts UNIQUE in upper or lower case,
  // anywhere in it, so a constraint over several columns also leads to a rebuild. The new
  // definition holds no UNIQUE, so a second run leaves the table alone.
  const Rows compte = db.rawQuery(QStringLiteral(
      "SELECT sql FROM sqlite_master WHERE type='table' AND name='compte_tresorerie' LIMIT 1"));
  if (!compte.isEmpty() &&
      compte.first().value(QStringLiteral("sql")).toString().toUpper().contains(QLatin1String("UNIQUE")))
    reconstruireSansUnique(
        db, QStringLiteral("compte_tresorerie"),
        QStringLiteral("(id INTEGER PRIMARY KEY AUTOINCREMENT, compte TEXT, idm TEXT, status "
                       "INTEGER DEFAULT 0)"),
        QStringLiteral("id compte idm status").split(QLatin1Char(' ')));
  proformaQuantitesReelles(db);
  // Comes last, when the columns have taken their final form, so that no column list remembered
  // from before the additions and rebuilds stays in use.
  ColonnesTables::viderCacheColonnes();
}

QString MigrationV123::description() const { return QStringLiteral("Colonnes tardives des secteurs"); }

// Sector tables that the file lacks are passed over, so a shop without rentals or savings gets
// none of their columns.
void MigrationV123::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonnesSchema(db, etapes120a124::kColonnesV123);
}

QString MigrationV124::description() const { return QStringLiteral("Index des écrans, un nom chacun"); }

// Clears away duplicate and ambiguous indexes before creating the listed ones, as CREATE INDEX IF
// NOT EXISTS looks at the name alone and would keep an old index whatever its columns.
void MigrationV124::upgrade(Executor& db, PreferencesStore&) {
  // Same columns as another index under another name: idx_ventes_produit_statut and
  // idx_produits_idm_suc_barcode keep the look-ups.
  db.execute(QStringLiteral("DROP INDEX IF EXISTS idx_ventes_idproduit_status"));
  // Dropping an index removes no row, only a way to reach the rows, and IF EXISTS lets files that
  // never had it pass.
  db.execute(QStringLiteral("DROP INDEX IF EXISTS idx_produits_suc_bc"));
  // One name held two indexes, whichever screen came first: the one on the number alone goes (it
  // comes back as idx_ventes_numero), the opening makes the branch's one again.
  const Rows facture = db.rawQuery(
      QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name='idx_ventes_facture'"));
  // The stored SQL tells the two apart: an index on ventes (facture) does not mention idm and is
  // dropped, one on (idm, id_suc, facture) does and stays. Without any index of that name the
  // query returns no row and nothing is dropped.
  if (!facture.isEmpty() &&
      !facture.first().value(QStringLiteral("sql")).toString().contains(QLatin1String("idm")))
    db.execute(QStringLiteral("DROP INDEX idx_ventes_facture"));
  // Runs after the drops and relies on steps 120 and 122 having added the columns and the
  // stock_ecarts table that the list names.
  creerIndexesSchema(db, etapes120a124::kIndexV124, 124);
}
