/*
 * Prepares the sector tables for synchronisation by giving them a flag column, a row identifier iu
 * and an index led by the firm. Step 23 first creates its tables from kTablesV23, while steps 24
 * and 25 only alter the tables named in their lists. For each table the columns come first, then
 * the UPDATEs that fill old rows, then the index, since the later statements name the columns
 * added before them. Most of these statements go through essayerEtape23a25, so one that fails does
 * not stop the others.
 */
#include "core/schema/etapes_23_a_25.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"

namespace {

// A table name with its parenthesised column list. The array of these entries feeds the creation
// in step 23, the list from tablesALaDemandeV23 and the lookup in definitionTableV23, so an entry
// added there reaches all three.
struct TableV23 {
  const char* nom;
  const char* definition;
};

// The declarations as the modules that create these tables on demand write them, bare word
// defaults included (SQLite reads DEFAULT no as the text 'no').
// clang-format off
const TableV23 kTablesV23[] = {
    {"biens",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT, id_suc TEXT, categorie TEXT, "
     "frequence TEXT, composition TEXT, prix REAL NOT NULL DEFAULT 0.00, tva REAL NOT NULL DEFAULT 0.00, "
     "valeur REAL NOT NULL DEFAULT 0.00, client TEXT NOT NULL DEFAULT no, "
     "date_debut TEXT NOT NULL DEFAULT no, date_fin TEXT NOT NULL DEFAULT no, "
     "heure_debut TEXT NOT NULL DEFAULT no, heure_fin TEXT NOT NULL DEFAULT no, iu TEXT, devise TEXT, "
     "status TEXT NOT NULL DEFAULT 0)"},
    {"paiementloyer",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, client TEXT, idm TEXT, id_suc TEXT, frequence TEXT, "
     "facture TEXT, user TEXT, id_user TEXT, mois TEXT, annee TEXT, prix REAL NOT NULL DEFAULT 0.00, "
     "tva REAL NOT NULL DEFAULT 0.00, paye REAL NOT NULL DEFAULT 0.00, solde REAL NOT NULL DEFAULT 0.00, "
     "date_operation TEXT NOT NULL DEFAULT no, idbien TEXT NOT NULL DEFAULT no, iu TEXT, devise TEXT, "
     "status TEXT NOT NULL DEFAULT 0)"},
    {"proforma",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, id_produit TEXT, "
     "qte REAL NOT NULL DEFAULT 0.0, pa REAL NOT NULL DEFAULT 0.00, pv REAL NOT NULL DEFAULT 0.00, "
     "mois TEXT DEFAULT NULL, annee TEXT DEFAULT NULL, id_categorie TEXT DEFAULT NULL, "
     "facture TEXT DEFAULT NULL, client TEXT DEFAULT NULL, date_operation TEXT DEFAULT NULL, "
     "remise REAL NOT NULL DEFAULT 0.00, tva REAL NOT NULL DEFAULT 0.00, user TEXT DEFAULT NULL, "
     "status TEXT, idm TEXT DEFAULT NULL, id_suc TEXT DEFAULT NULL, tot_pa REAL NOT NULL DEFAULT 0.00, "
     "tot_pv REAL NOT NULL DEFAULT 0.00, mode_paiement TEXT NOT NULL DEFAULT 'Cash', "
     "tel_client TEXT DEFAULT NULL, operation TEXT NOT NULL DEFAULT 'Sortie', id_user TEXT DEFAULT NULL, "
     "barcode TEXT DEFAULT NULL, etat TEXT DEFAULT 'no', iu TEXT DEFAULT NULL, "
     "id_enligne INTEGER NOT NULL DEFAULT 0, nature TEXT DEFAULT NULL)"},
    {"bons_commandes",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, id_produit TEXT, operation TEXT, qte INTEGER, "
     "user TEXT, date_operation TEXT, pa REAL, pv REAL, provenance TEXT, destination TEXT, barcode TEXT, "
     "status TEXT, id_user TEXT, idm TEXT DEFAULT NULL, id_suc TEXT DEFAULT NULL, num TEXT DEFAULT NULL, "
     "etat TEXT DEFAULT 'no', id_enligne INTEGER NOT NULL DEFAULT 0, iu TEXT DEFAULT NULL, "
     "fournisseur TEXT DEFAULT NULL)"},
    {"tbl",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom_tbl TEXT, idm TEXT, id_suc TEXT, status TEXT, etat TEXT, "
     "serveur TEXT, iu TEXT)"},
    {"classes",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL DEFAULT no, idm TEXT NOT NULL DEFAULT no, "
     "id_suc TEXT NOT NULL DEFAULT no, iu TEXT NOT NULL DEFAULT no, code TEXT NOT NULL DEFAULT no, "
     "optiona TEXT NOT NULL DEFAULT no, status TEXT NOT NULL DEFAULT 0)"},
    {"sections",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL DEFAULT no, idm TEXT NOT NULL DEFAULT no, "
     "id_suc TEXT NOT NULL DEFAULT no, iu TEXT NOT NULL DEFAULT no, code TEXT NOT NULL DEFAULT no, "
     "status TEXT NOT NULL DEFAULT 0)"},
    {"optionsEcole",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL DEFAULT no, idm TEXT NOT NULL DEFAULT no, "
     "id_suc TEXT NOT NULL DEFAULT no, iu TEXT NOT NULL DEFAULT no, code TEXT NOT NULL DEFAULT no, "
     "section TEXT NOT NULL DEFAULT no, status TEXT NOT NULL DEFAULT 0)"},
    {"fraisAutres",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL DEFAULT no, idm TEXT NOT NULL DEFAULT no, "
     "id_suc TEXT NOT NULL DEFAULT no, iu TEXT NOT NULL DEFAULT no, code TEXT NOT NULL DEFAULT no, "
     "montant REAL NOT NULL DEFAULT 0.00, devise TEXT, status TEXT NOT NULL DEFAULT 0)"},
    {"chambresHopital",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, description TEXT NOT NULL DEFAULT no, "
     "type TEXT NOT NULL DEFAULT no, idm TEXT NOT NULL DEFAULT no, id_suc TEXT NOT NULL DEFAULT no, "
     "iu TEXT NOT NULL DEFAULT no, code TEXT NOT NULL DEFAULT no, nombre_max INTEGER NOT NULL DEFAULT 0, "
     "etat TEXT NOT NULL DEFAULT no, tarif REAL NOT NULL DEFAULT 0.00, status TEXT NOT NULL DEFAULT 0)"},
    {"admissionHopital",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, description TEXT NOT NULL DEFAULT no, "
     "type TEXT NOT NULL DEFAULT no, idm TEXT NOT NULL DEFAULT no, id_suc TEXT NOT NULL DEFAULT no, "
     "codechambre TEXT NOT NULL DEFAULT no, codepatient TEXT NOT NULL DEFAULT no, "
     "nompatient TEXT NOT NULL DEFAULT no, date_debut TEXT NOT NULL DEFAULT no, "
     "date_sortie TEXT NOT NULL DEFAULT no, nombrejour INTEGER NOT NULL DEFAULT 0, "
     "iu TEXT NOT NULL DEFAULT no, code TEXT NOT NULL DEFAULT no, iu_hospital TEXT NOT NULL DEFAULT no, "
     "status TEXT NOT NULL DEFAULT 0)"},
    {"personnelsHopital",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, prenom TEXT, tel TEXT, genre TEXT, "
     "email TEXT DEFAULT 'no', idm TEXT DEFAULT NULL, id_suc TEXT DEFAULT NULL, "
     "fonction TEXT DEFAULT NULL, codehoraire TEXT DEFAULT NULL, etat TEXT DEFAULT 'no', "
     "status TEXT NOT NULL DEFAULT 0, id_enligne INTEGER NOT NULL DEFAULT 0, "
     "salaire REAL NOT NULL DEFAULT 0.00, iu TEXT DEFAULT NULL, adresse TEXT DEFAULT NULL)"},
    {"soins",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, description TEXT NOT NULL DEFAULT no, "
     "idpatient TEXT NOT NULL DEFAULT no, idmedecin TEXT NOT NULL DEFAULT no, "
     "patient TEXT NOT NULL DEFAULT no, medecin TEXT NOT NULL DEFAULT no, "
     "date_admi TEXT NOT NULL DEFAULT no, heures TEXT NOT NULL DEFAULT no, "
     "codechambre TEXT NOT NULL DEFAULT no, codelit TEXT NOT NULL DEFAULT no, "
     "cout REAL NOT NULL DEFAULT 0.00, paye REAL NOT NULL DEFAULT 0.00, "
     "prix_unitaire REAL NOT NULL DEFAULT 0.00, sous_total REAL NOT NULL DEFAULT 0.00, "
     "quantite INTEGER DEFAULT 0, duree INTEGER DEFAULT 0, date_debut TEXT DEFAULT no, "
     "date_fin TEXT DEFAULT no, frequence TEXT DEFAULT no, dosage TEXT DEFAULT no, "
     "forme_pharmac TEXT DEFAULT no, etat TEXT DEFAULT no, iu TEXT, type TEXT NOT NULL DEFAULT no, "
     "idm TEXT, id_suc TEXT, status TEXT NOT NULL DEFAULT no)"},
    {"facturepatient",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, patient TEXT NOT NULL DEFAULT no, "
     "idpatient TEXT NOT NULL DEFAULT no, medecin TEXT NOT NULL DEFAULT no, "
     "date_operation TEXT NOT NULL DEFAULT no, designation TEXT NOT NULL DEFAULT no, "
     "prix REAL NOT NULL DEFAULT 0.00, paye REAL NOT NULL DEFAULT 0.00, idm TEXT, id_suc TEXT, "
     "status TEXT NOT NULL DEFAULT 0, etat TEXT NOT NULL DEFAULT 0, iu TEXT)"},
    {"consultations",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL DEFAULT no, "
     "prenom TEXT NOT NULL DEFAULT no, idm TEXT NOT NULL DEFAULT no, id_suc TEXT NOT NULL DEFAULT no, "
     "iu TEXT NOT NULL DEFAULT no, id_patient TEXT NOT NULL DEFAULT no, "
     "id_medecin TEXT NOT NULL DEFAULT no, medecin TEXT NOT NULL DEFAULT no, "
     "date_consultation TEXT NOT NULL DEFAULT no, motif_consultation TEXT NOT NULL DEFAULT no, "
     "antecedents TEXT NOT NULL DEFAULT no, symptomes TEXT NOT NULL DEFAULT no, "
     "examens_cliniques TEXT NOT NULL DEFAULT no, examens_physique TEXT NOT NULL DEFAULT no, "
     "diagnostic TEXT NOT NULL DEFAULT no, traitement TEXT NOT NULL DEFAULT no, "
     "examens_complementaires TEXT NOT NULL DEFAULT no, type_consultation TEXT NOT NULL DEFAULT no, "
     "cout_consultation REAL NOT NULL DEFAULT 0.00, montant_paye REAL NOT NULL DEFAULT 0.00, "
     "statut_paiement TEXT NOT NULL DEFAULT no, mode_paiement TEXT NOT NULL DEFAULT no, "
     "heure_prochain TEXT NOT NULL DEFAULT no, observations TEXT NOT NULL DEFAULT no, "
     "catego TEXT NOT NULL DEFAULT no, telephone TEXT NOT NULL DEFAULT no, user TEXT NOT NULL DEFAULT no, "
     "iduser TEXT NOT NULL DEFAULT no, prochaine_consultation TEXT NOT NULL DEFAULT no, "
     "status TEXT NOT NULL DEFAULT 0)"},
    {"litigeHopital",
     "(id INTEGER PRIMARY KEY AUTOINCREMENT, date_debut TEXT NOT NULL DEFAULT 'no', "
     "date_sortie TEXT NOT NULL DEFAULT 'no', iu_hospital TEXT NOT NULL DEFAULT 'no', "
     "montant REAL NOT NULL DEFAULT 0.00, paye REAL NOT NULL DEFAULT 0.00, "
     "patient TEXT NOT NULL DEFAULT 'no', telephone TEXT NOT NULL DEFAULT 'no', "
     "idpatient TEXT NOT NULL DEFAULT 'no', nbrejours INTEGER NOT NULL DEFAULT 0, user TEXT, "
     "status TEXT INTEGER NOT NULL DEFAULT '0', "
     "id_user TEXT, idm TEXT DEFAULT NULL, etat TEXT DEFAULT 'no', iu TEXT DEFAULT NULL, "
     "id_suc TEXT DEFAULT NULL)"},
};
// clang-format on

void essayerEtape23a25(Executor& db, const QString& sql) {
  // Whatever the cause of the error, nothing is logged or returned, so the caller cannot tell
  // whether the statement ran. Only statements whose loss the step can bear belong here.
  try {
    db.execute(sql);
  } catch (const std::exception&) {
    // Expected on a missing table or a column already there.
  }
}

// The flag's column name is a parameter because steps 23 and 24 use etat while step 25 uses
// etat_sync. When SQLite adds a column with a default, the rows already present read that default,
// so they show 'no' at once. A column that was there before keeps its own values, which is why
// steps 24 and 25 follow with an UPDATE for NULL and empty flags.
void ajouterColonnesSync(Executor& db, const QString& table, const char* etat) {
  ajouterColonneSchema(db, table, QString::fromUtf8(etat), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT 'no'"));
  // The empty default is what the steps' UPDATE looks for: a row that gets the column here is then
  // given its identifier there.
  ajouterColonneSchema(db, table, QStringLiteral("iu"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT ''"));
}

// "idx_<table>_sync" on (idm, id_suc, etat); a table without id_suc is indexed per firm only, a table
// without idm not at all.
void indexSyncEtape23a25(Executor& db, const QString& table) {
  // For biens this begins CREATE INDEX IF NOT EXISTS idx_biens_sync ON biens. SQLite tests only
  // the name, so an index already bearing it stays as it is, even on other columns.
  const QString index =
      QStringLiteral("CREATE INDEX IF NOT EXISTS idx_") + table + QStringLiteral("_sync ON ") + table;
  try {
    db.execute(index + QStringLiteral(" (idm, id_suc, etat)"));
  } catch (const std::exception&) {
    // Reached after any failure of the first form, not only a missing id_suc. On a missing table
    // this second try fails too, and that error is dropped.
    essayerEtape23a25(db, index + QStringLiteral(" (idm, etat)"));
  }
}

// Counts real tables only, not views. The name is bound as a value and compared with its case,
// unlike a table name inside a statement, which SQLite matches without regard to case.
bool tableExisteEtape25(Executor& db, const QString& table) {
  return !db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table})
              .isEmpty();
}

}  // namespace

// Returns the column list without the table name, which the caller must supply. The comparison
// respects case: optionsEcole is found, optionsecole throws.
QString definitionTableV23(const QString& table) {
  for (const auto& t : kTablesV23)
    if (table == QLatin1String(t.nom)) return QString::fromUtf8(t.definition);
  throw ErreurMeruva(QStringLiteral("Table inconnue de l'étape 23 : ") + table);
}

// Gives one table the columns and index of step 23 without its UPDATE, so rows whose iu is NULL or
// empty stay that way.
void ajouterSuiviSync(Executor& db, const QString& table) {
  // Checked before any SQL is built: a table name cannot be bound as a parameter and is joined
  // into the statement's text.
  verifierIdentifiant(table);
  ajouterColonnesSync(db, table, "etat");
  indexSyncEtape23a25(db, table);
}

// Built from kTablesV23 on the first call, in the array's order, then kept until the program ends,
// so the reference stays valid for callers.
const QStringList& tablesALaDemandeV23() {
  static const QStringList tables = [] {
    QStringList l;
    for (const auto& t : kTablesV23) l << QString::fromUtf8(t.nom);
    return l;
  }();
  return tables;
}

// Tables that step 24 alters but does not create: a name added here gains the flag, identifier and
// index only where the table exists. The order has no effect, as each table is handled alone.
const QStringList& tablesVague2() {
  static const QStringList tables = {
      QStringLiteral("abonnes_salle"),
      QStringLiteral("abonnements_salle"),
      QStringLiteral("presences_gym"),
      QStringLiteral("tests_niveau_salle"),
      QStringLiteral("coachs_salle"),
      QStringLiteral("presences_coach"),
      QStringLiteral("parking_tarifs"),
      QStringLiteral("parking_places"),
      QStringLiteral("parking_abonnes"),
      QStringLiteral("parking_encaissements"),
      QStringLiteral("services_taxes"),
      QStringLiteral("libelles_taxes"),
      QStringLiteral("contribuables"),
      QStringLiteral("operations_paiement_taxes"),
      QStringLiteral("operations_changes"),
      QStringLiteral("produits_change"),
      QStringLiteral("operations_mobile_money"),
      QStringLiteral("resaux"),
      QStringLiteral("devises"),
      QStringLiteral("caisse_change"),
      QStringLiteral("membres_epargnes_cartes"),
      QStringLiteral("cartes_membres"),
      QStringLiteral("operations_epargne_carte"),
      QStringLiteral("travailleurs"),
      QStringLiteral("presences_travailleur"),
      QStringLiteral("sorties_travailleur"),
      QStringLiteral("horaires_service"),
      QStringLiteral("presences_ecole"),
      QStringLiteral("bus"),
      QStringLiteral("chauffeurs"),
      QStringLiteral("passagers"),
      QStringLiteral("destination_libelle"),
  };
  return tables;
}

// Tables whose flag is etat_sync. They stay apart from the second list because step 24 would add
// etat to them and turn its empty values into 'no'.
const QStringList& tablesVague3() {
  static const QStringList tables = {QStringLiteral("parking_tickets"), QStringLiteral("sieges_engins"),
                                     QStringLiteral("loc_items"), QStringLiteral("loc_contrats")};
  return tables;
}

QString MigrationV23::description() const {
  return QStringLiteral("Création anticipée des tables « à la demande » (biens, proforma, école, santé...)");
}

void MigrationV23::upgrade(Executor& db, PreferencesStore&) {
  // All the tables are created before the second loop alters them.
  for (const auto& t : kTablesV23)
    creerTableSchema(db, QString::fromUtf8(t.definition), QString::fromUtf8(t.nom));
  for (const QString& nom : tablesALaDemandeV23()) {
    const QString table = verifierIdentifiant(nom);
    // Needed even for a table just created: the declarations of biens and classes, for example,
    // have no etat. Unlike step 24, this step does not rewrite a NULL or empty etat that was
    // already stored.
    ajouterColonnesSync(db, table, "etat");
    // Identifiers already set stay, "no" and "inconnu" included: other devices may know them.
    essayerEtape23a25(db, QStringLiteral("UPDATE ") + table +
                              QStringLiteral(" SET iu = 'LEG' || id WHERE iu IS NULL OR iu = ''"));
    // Comes last because it names etat, which the table may have gained only just above. The
    // declared tables all have idm and id_suc; an older table without id_suc gets the shorter
    // index.
    indexSyncEtape23a25(db, table);
  }
}

QString MigrationV24::description() const {
  return QStringLiteral(
      "Auto-sync Vague 2 : colonnes etat/iu + index (idm, id_suc, etat) sur les tables sectorielles");
}

// Can run again without changing rows it has already filled, since each UPDATE takes only values
// still missing.
void MigrationV24::upgrade(Executor& db, PreferencesStore&) {
  for (const QString& nom : tablesVague2()) {
    const QString table = verifierIdentifiant(nom);
    // A column already present is not given the default again, so the UPDATE that follows turns
    // its NULL or empty flags into 'no'.
    ajouterColonnesSync(db, table, "etat");
    essayerEtape23a25(db, QStringLiteral("UPDATE ") + table +
                              QStringLiteral(" SET etat = 'no' WHERE etat IS NULL OR etat = ''"));
    // Row 42 gets 'LEG42', which no longer matches the condition on another run. Here 'inconnu' is
    // replaced as well, where step 23 keeps it; an iu of 'no' stays in both. The number is the
    // row's id in this table, so the same text can appear in another table.
    essayerEtape23a25(
        db, QStringLiteral("UPDATE ") + table +
                QStringLiteral(" SET iu = 'LEG' || id WHERE iu IS NULL OR iu = '' OR iu = 'inconnu'"));
    // Built after the flags are filled, so the rows are indexed once with their final values.
    indexSyncEtape23a25(db, table);
  }
}

QString MigrationV25::description() const {
  return QStringLiteral(
      "Auto-sync Vague 3 : colonne etat_sync dédiée sur parking_tickets, sieges_engins, loc_items, "
      "loc_contrats");
}

void MigrationV25::upgrade(Executor& db, PreferencesStore&) {
  for (const QString& nom : tablesVague3()) {
    const QString table = verifierIdentifiant(nom);
    // A missing table is passed over before any column is added; the loop goes on with the next
    // name.
    if (!tableExisteEtape25(db, table)) continue;
    // The flag has a column of its own, so whatever these tables keep in etat is neither read nor
    // changed by this step.
    ajouterColonnesSync(db, table, "etat_sync");
    essayerEtape23a25(db,
                      QStringLiteral("UPDATE ") + table +
                          QStringLiteral(" SET etat_sync = 'no' WHERE etat_sync IS NULL OR etat_sync = ''"));
    // Same rule as in step 24: NULL, empty and 'inconnu' give way to 'LEG' and the row's id, and
    // any other identifier stays.
    essayerEtape23a25(
        db, QStringLiteral("UPDATE ") + table +
                QStringLiteral(" SET iu = 'LEG' || id WHERE iu IS NULL OR iu = '' OR iu = 'inconnu'"));
    // The suffix differs from the _sync of the other steps. With the same name, IF NOT EXISTS
    // would keep an index already built on etat, and etat_sync would go without one. There is no
    // second form here: a table lacking id_suc gets no index from this step.
    essayerEtape23a25(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_") + table +
                              QStringLiteral("_syncflag ON ") + table +
                              QStringLiteral(" (idm, id_suc, etat_sync)"));
  }
}
