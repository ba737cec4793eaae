/*
 * Holds the shop group of base table definitions and step 1, which creates the base tables of all
 * three groups. Definitions are looked up by name in an index merged from the groups, while a
 * separate list fixes which tables step 1 creates and in what order. Once the tables stand, the
 * step fills blank currencies in six of them from the devise preference. The index and the lists
 * are built once and shared by reference for the life of the process.
 */
#include <QHash>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/schema/etape_schema.h"
#include "core/schema/schema_base.h"

// clang-format off
const QList<DefinitionTable>& tablesBaseBoutique() {
  // A column added to a definition reaches only files where the table is still to be created,
  // since creerTableSchema leaves an existing one alone; other files need a later step that adds
  // it. That is how gestion_fidelite, declared here without montant, gains it in step 61. A new
  // table must also be named in kOrdreTablesV1, or step 1 will not create it. The migration runner
  // reads this list too: a file known only through the preferences that lacks one of these tables
  // is rebuilt from v0.
  static const QList<DefinitionTable> tables = {
    {"clients", "(id INTEGER PRIMARY KEY AUTOINCREMENT, client TEXT NOT NULL DEFAULT 'inconnu', "
     "tel TEXT NOT NULL DEFAULT 'inconnu', idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
     "email TEXT NOT NULL DEFAULT 'inconnu', etat TEXT DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
     "date_depot TEXT NOT NULL DEFAULT 'inconnu', date_retrait TEXT NOT NULL DEFAULT 'inconnu', "
     "montant REAL NOT NULL DEFAULT 0.00, montant_paye REAL NOT NULL DEFAULT 0.00, "
     "montant_restant REAL NOT NULL DEFAULT 0.00, status_commande TEXT NOT NULL DEFAULT '0', "
     "numero_ticket TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', "
     "description TEXT NOT NULL DEFAULT 'inconnu', iu TEXT NOT NULL DEFAULT 'inconnu', "
     "date_debut TEXT NOT NULL DEFAULT 'inconnu', date_fin TEXT NOT NULL DEFAULT 'inconnu', "
     "garantie REAL NOT NULL DEFAULT 0.00, prix_loyer REAL NOT NULL DEFAULT 0.00, "
     "description_garantie TEXT NOT NULL DEFAULT 'inconnu', nature_garantie TEXT NOT NULL DEFAULT 'inconnu', "
     "frequence TEXT NOT NULL DEFAULT 'inconnu', bien TEXT NOT NULL DEFAULT 'inconnu', "
     "heure_debut TEXT NOT NULL DEFAULT 'inconnu', heure_fin TEXT NOT NULL DEFAULT 'inconnu', "
     "iutable TEXT NOT NULL DEFAULT 'inconnu', adresse TEXT NOT NULL DEFAULT 'inconnu', devise TEXT)"},
    {"depenses", "(id INTEGER PRIMARY KEY AUTOINCREMENT, motif TEXT, categorie TEXT, montant REAL, mois TEXT, "
     "annee TEXT, date_operation TEXT, beneficiaire TEXT, user TEXT, status TEXT, "
     "delete_user TEXT NOT NULL DEFAULT 'no', delete_time TEXT NOT NULL DEFAULT 'no', id_user TEXT, "
     "idm TEXT DEFAULT NULL, etat TEXT DEFAULT \"no\", id_enligne INTEGER NOT NULL DEFAULT 0, "
     "iu TEXT DEFAULT NULL, devise TEXT, id_suc TEXT DEFAULT NULL, type_depense TEXT, mode_paiement TEXT)"},
    {"gestion_fidelite", "(id INTEGER PRIMARY KEY AUTOINCREMENT, client TEXT, date_operation TEXT, facture TEXT, "
     "status TEXT, idm TEXT, id_suc TEXT, iu TEXT, type TEXT, user TEXT, etat TEXT, telephone TEXT, point REAL)"},
    {"produits", "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, barcode TEXT, pa REAL, pv REAL, "
     "prix_gros REAL, remise REAL, id_categorie TEXT, qte REAL, point REAL, idm TEXT, id_suc TEXT, "
     "tot_pa REAL, tot_pv REAL, stoc_risque INTEGER, dateexp TEXT, tva REAL, nature TEXT, etat TEXT, "
     "emplacement TEXT, fournisseur TEXT, devise TEXT, unite_base TEXT, unite_gros TEXT, qte_par_gros REAL, "
     "status INTEGER)"},
    {"ventes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, id_produit TEXT, "
     "qte REAL NOT NULL DEFAULT 0, pa REAL NOT NULL DEFAULT 0.00, pv REAL NOT NULL DEFAULT 0.00, "
     "mois TEXT DEFAULT NULL, annee TEXT DEFAULT NULL, id_categorie TEXT DEFAULT NULL, "
     "categorie_rired TEXT DEFAULT NULL, heure TEXT DEFAULT NULL, delete_user TEXT NOT NULL DEFAULT 'no', "
     "delete_time TEXT NOT NULL DEFAULT 'no', facture TEXT DEFAULT NULL, client TEXT DEFAULT NULL, "
     "date_operation TEXT DEFAULT NULL, remise REAL NOT NULL DEFAULT 0.00, tva REAL NOT NULL DEFAULT 0.00, "
     "user TEXT DEFAULT NULL, status TEXT, idm TEXT DEFAULT NULL, id_suc TEXT DEFAULT NULL, "
     "tot_pa REAL NOT NULL DEFAULT 0.00, tot_pv REAL NOT NULL DEFAULT 0.00, "
     "mode_paiement TEXT NOT NULL DEFAULT 'Cash', tel_client TEXT DEFAULT NULL, "
     "operation TEXT NOT NULL DEFAULT 'Sortie', id_user TEXT DEFAULT NULL, barcode TEXT DEFAULT NULL, "
     "etat TEXT DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, tableid TEXT DEFAULT NULL, "
     "serveur TEXT DEFAULT NULL, print_rired TEXT DEFAULT NULL, iu TEXT DEFAULT NULL, devise TEXT DEFAULT NULL, "
     "unite_vente TEXT NOT NULL DEFAULT 'detail', qte_vente REAL, qte_par_gros REAL, date_expiration TEXT, "
     "numero_lot TEXT, pv_gros REAL, nature TEXT DEFAULT NULL, vendre_sans_stock TEXT DEFAULT NULL, "
     "controle_stock TEXT DEFAULT 'oui', vente_stock_insuffisant TEXT DEFAULT 'non')"},
    {"entre_sorties", "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, id_produit TEXT, operation TEXT, "
     "qte REAL, user TEXT, date_operation TEXT, pa REAL, pv REAL, provenance TEXT, destination TEXT, "
     "delete_user TEXT NOT NULL DEFAULT 'no', delete_time TEXT NOT NULL DEFAULT 'no', barcode TEXT, status TEXT, "
     "id_user TEXT, idm TEXT DEFAULT NULL, id_suc TEXT DEFAULT NULL, num TEXT DEFAULT NULL, "
     "etat TEXT DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, iu TEXT DEFAULT NULL, type_entree TEXT, "
     "qte_gros REAL, new_qte REAL, qte_detail REAL, qte_par_gros REAL, numero_facture TEXT, "
     "date_expiration TEXT, numero_lot TEXT, fournisseur TEXT DEFAULT NULL, devise TEXT)"},
    {"journaliers", "(id INTEGER PRIMARY KEY AUTOINCREMENT, client TEXT, facture TEXT, mode_paiement TEXT, "
     "iduser TEXT, user TEXT, idm TEXT DEFAULT NULL, id_suc TEXT DEFAULT NULL, "
     "montant REAL NOT NULL DEFAULT 0.00, etat TEXT DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, "
     "status TEXT NOT NULL DEFAULT '0', iu TEXT, devise TEXT, date_operation TEXT)"},
    {"unite_mesure", "(id INTEGER PRIMARY KEY AUTOINCREMENT, unite TEXT, contenant TEXT, idm TEXT, "
     "status INTEGER DEFAULT 0)"},
    {"produits_attente", "(id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT, id_suc TEXT, idm TEXT, "
     "date_operation TEXT, status_vente INTEGER DEFAULT 0, status_produit INTEGER DEFAULT 0, "
     "status_entree INTEGER DEFAULT 0, status_apprenant INTEGER DEFAULT 0, status_client INTEGER DEFAULT 0, "
     "status_journalier INTEGER DEFAULT 0)"},
    {"login", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, role TEXT, email TEXT, password TEXT, "
     "entreprise TEXT, idm TEXT, idsuc TEXT, adresse TEXT, vendre_sans_stock TEXT, telephone TEXT, info TEXT, "
     "taux TEXT, mdp TEXT, message TEXT, tva TEXT, convertir_enfc TEXT, devise TEXT, modifier_vente TEXT, "
     "modifier_date TEXT, mention_facture TEXT, secteur TEXT, nomsuccursale TEXT, mention_proforma TEXT, "
     "civilite TEXT, supprimer_vente TEXT, voir_rapport_vente TEXT, annee TEXT, exporter TEXT, logo TEXT, "
     "voir_vente_jour TEXT, ajouter_stock TEXT, ajouter_produit TEXT, caisser TEXT, meruva TEXT)"},
    {"approvisionner_caisse", "(id INTEGER PRIMARY KEY AUTOINCREMENT, date_operation TEXT, montant REAL, "
     "devise TEXT, caisse TEXT, nom_caissier TEXT, provenance TEXT, nom_provenance TEXT, libelle TEXT, idm TEXT, "
     "id_suc TEXT, client TEXT, iu TEXT, status TEXT, etat TEXT, mode_paiement TEXT, "
     "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"solde_caisse", "(id INTEGER PRIMARY KEY AUTOINCREMENT, montant REAL, devise TEXT, caisse TEXT, "
     "date_operation TEXT, idm TEXT, id_suc TEXT, iu TEXT, status TEXT, etat TEXT, mode_paiement TEXT, "
     "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"libelle_caisse", "(id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT, idm TEXT, id_suc TEXT, status TEXT, "
     "iu TEXT)"},
    {"categories", "(id INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, id_enligne TEXT, idm TEXT, etat TEXT, "
     "status TEXT DEFAULT '0')"},
    {"fournisseurs", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, tel TEXT, idm TEXT DEFAULT NULL, "
     "id_suc TEXT DEFAULT NULL, email TEXT DEFAULT NULL, etat TEXT DEFAULT 'no', status TEXT DEFAULT NULL, "
     "id_enligne INTEGER NOT NULL DEFAULT 0, iu TEXT DEFAULT NULL, adresse TEXT DEFAULT NULL)"},
    {"emplacement_produits", "(id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT, idm TEXT, id_suc TEXT, iu TEXT, "
     "status TEXT)"},
    {"compte_tresorerie", "(id INTEGER PRIMARY KEY AUTOINCREMENT, compte TEXT, idm TEXT, "
     "status INTEGER DEFAULT 0)"},
    {"succursal", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom_succursal TEXT, secteur TEXT, idm TEXT, "
     "id_suc TEXT)"},
    {"devises", "(id INTEGER PRIMARY KEY AUTOINCREMENT, devise TEXT, idm TEXT, "
     "status TEXT NOT NULL DEFAULT '0')"},
  };
  return tables;
}

namespace {

// The order in which step 1 creates the base tables of the three groups.
const char* const kOrdreTablesV1[] = {
  "clients", "depenses", "gestion_fidelite", "produits", "serveurs", "ventes", "entre_sorties", "journaliers",
  "unite_mesure", "produits_attente", "apprenants_attente", "prestations_abonnes", "login",
  "approvisionner_caisse", "produit_epargne", "produit_credit", "membres_epargne", "comptes_epargne",
  "comptes_credit", "operations", "solde_caisse", "passagers", "sieges_engins", "chauffeurs", "medecins",
  "destination_libelle", "patients", "loc_items", "loc_contrats", "libelle_caisse", "categories", "fournisseurs",
  "emplacement_produits", "formules", "compte_tresorerie", "anneescolaire", "succursal", "apprenants",
  "solde_epargne", "solde_credit", "membres", "credit_produit", "epargne_produit", "operationsCoopec",
  "livre_compta", "services_salon", "coiffeurs", "paiementcoiffeurs", "operations_mobile_money",
  "operations_changes", "produits_change", "bus", "devises", "resaux",
};

// The money tables whose blank currency gets the firm's currency.
const char* const kTablesDeviseV1[] = {"produits", "ventes", "journaliers", "clients", "depenses",
                                      "entre_sorties"};
// clang-format on

const QHash<QString, QString>& definitionsBaseParTable() {
  // Built on the first call, and C++ guarantees that a local static is initialised once even when
  // several threads arrive together.
  static const QHash<QString, QString> defs = [] {
    QHash<QString, QString> h;
    // Pointers are used because the groups come back as references: a braced list of the QList
    // values themselves would hold copies. Table names must be unique across the three groups, as
    // insert replaces an earlier entry and the last group read would win.
    for (const auto* groupe : {&tablesBaseBoutique(), &tablesBaseCooperative(), &tablesBaseSecteurs()})
      for (const DefinitionTable& d : *groupe)
        h.insert(QString::fromUtf8(d.table), QString::fromUtf8(d.colonnes));
    return h;
  }();
  return defs;
}

}  // namespace

// Gives step 1 and any later step that declares a base table again the same text, so an edit to a
// definition changes what all of its users create. The name must match exactly, capitals included:
// operationsCoopec is found, operationscoopec is not.
QString definitionTableBase(const QString& table) {
  const auto& defs = definitionsBaseParTable();
  const auto it = defs.constFind(table);
  // An unknown name is an error rather than an empty definition, which would otherwise surface as
  // a malformed CREATE TABLE. In step 1 it is thrown while the arguments are being evaluated,
  // before creerTableSchema is entered, so that function's own catch does not log it.
  if (it == defs.constEnd()) throw ErreurMeruva(QStringLiteral("Table de base inconnue : ") + table);
  return it.value();
}

// migrate writes this text to the log and publishes it as the progress label while the step runs.
QString MigrationV1::description() const { return QStringLiteral("Création des tables initiales"); }

// Works in two passes, tables first and currencies second, because the second updates tables that
// the first creates. It can also run on a file that already holds data, when the runner starts
// again from v0 or replays steps to restore a missing table: existing tables are kept and only
// blank currencies are written. Nothing is caught here, so an error ends the step and reaches
// lancerEtape.
void MigrationV1::upgrade(Executor& db, PreferencesStore& prefs) {
  // Each name listed needs a definition in one of the three groups: clients comes from the shop
  // list above, while a name such as bus has to come from one of the other two.
  for (const char* nom : kOrdreTablesV1) {
    const QString table = QString::fromUtf8(nom);
    // A failure is rethrown by the helper, so the remaining tables are not created and the
    // currency pass is not reached. Tables made before it stay unless the caller undoes them, and
    // the next run passes over them as existing.
    creerTableSchema(db, definitionTableBase(table), table);
  }

  // An empty preference is the firm's choice and is used as it stands; only an absent one means francs.
  const QString devise = prefs.getString(QStringLiteral("devise")).value_or(QStringLiteral("FC"));
  // The preference is read once before the loop, so the six tables receive the same currency.
  for (const char* nom : kTablesDeviseV1) {
    const QString table = verifierIdentifiant(QString::fromUtf8(nom));
    // The definitions above already declare devise for these six tables, so on a newly created one
    // this only logs that the column exists. It matters for a table that was there before the step
    // without that column, where the UPDATE below would fail for want of it. Since the helper
    // swallows its errors, a refused addition shows up only at that UPDATE.
    ajouterColonneSchema(db, table, QStringLiteral("devise"), QStringLiteral("TEXT"));
    // Only rows with no currency are touched. With the preference absent, devise is FC: a row
    // holding NULL or two spaces becomes FC, because TRIM reduces the spaces to nothing, while a
    // row holding USD keeps it. The table name is joined into the text because SQL cannot bind it,
    // whereas the currency is bound, so a quote inside the preference cannot break the statement.
    db.rawUpdate(QStringLiteral("UPDATE ") + table +
                     QStringLiteral(" SET devise = ? WHERE devise IS NULL OR TRIM(devise) = ''"),
                 {devise});
  }
}
