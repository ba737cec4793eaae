/*
 * Steps 2 to 10 create the tables of several business sectors, add columns to older tables and
 * index them, and the file also provides the index helpers that other steps call. Within a step,
 * tables come first, then added columns, then indexes, because an index needs its table and
 * columns to exist. Errors from creating tables or adding columns are not caught here and stop the
 * step, whereas index errors are logged or ignored, since an index affects speed and not content.
 */
#include "core/schema/etapes_2_a_10.h"

#include <QDebug>
#include <initializer_list>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"

// Builds and runs one CREATE INDEX, letting errors through so that each caller decides what a
// failure costs. The column list and the condition enter the statement as written, being lists and
// expressions; only the two names go through verifierIdentifiant. A null condition gives an index
// over all rows, without WHERE.
void creerIndexSchema(Executor& db, const IndexSchema& index) {
  // With IF NOT EXISTS, an index already there under this name is kept even if its columns differ.
  // Changing a column list therefore has no effect on databases that have the index, unless it
  // gets a new name or is dropped first.
  db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
             verifierIdentifiant(QString::fromUtf8(index.nom)) + QStringLiteral(" ON ") +
             verifierIdentifiant(QString::fromUtf8(index.table)) + QStringLiteral(" (") +
             QString::fromUtf8(index.colonnes) + QLatin1Char(')') +
             (index.condition ? QStringLiteral(" WHERE ") + QString::fromUtf8(index.condition) : QString()));
}

// Tries each index on its own; version only serves the log line.
void creerIndexesSchema(Executor& db, std::span<const IndexSchema> indexes, int version) {
  // A table an old file lacks is skipped: the steps that make it also rerun this one.
  for (const IndexSchema& index : indexes) {
    if (!DatabaseService::colonnesDe(db, QString::fromUtf8(index.table))) continue;
    // The try is inside the loop, so an index whose column is missing costs only itself.
    try {
      creerIndexSchema(db, index);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("ℹ️ Index ") + QString::fromUtf8(index.nom) +
                                  QStringLiteral(" non créé (v%1) : ").arg(version) + texteErreur(e);
    }
  }
}

namespace {

// A table name and its full column list, parentheses included. Both point to string literals, so
// nothing is owned or freed.
struct TableEtape2a10 {
  const char* nom;
  const char* colonnes;
};

// Creates the tables in the order given and lets the first error out. creerTableSchema takes the
// columns before the name, the reverse of the struct; both are strings, so the compiler would not
// notice a swap.
void creerTablesEtape2a10(Executor& db, std::initializer_list<TableEtape2a10> tables) {
  for (const auto& t : tables) creerTableSchema(db, QString::fromUtf8(t.colonnes), QString::fromUtf8(t.nom));
}

// The first index that fails ends the group, with one line for the whole group.
void creerGroupeIndexEtape2a10(Executor& db, std::initializer_list<IndexSchema> index, const char* prefixe) {
  // The try surrounds the whole loop, so order counts: indexes made before the failure stay, those
  // after it are not attempted. A group should therefore begin with the tables most sure to exist.
  try {
    for (const auto& i : index) creerIndexSchema(db, i);
  } catch (const std::exception& e) {
    qWarning().noquote() << QString::fromUtf8(prefixe) + texteErreur(e);
  }
}

// Here each index has its own try, so one failure does not hold back the rest.
void creerIndexSilencieuxEtape2a10(Executor& db, std::initializer_list<IndexSchema> index) {
  for (const auto& i : index) {
    try {
      creerIndexSchema(db, i);
    } catch (const std::exception&) {
      // Tax indexes only speed lists up: a missing one is not worth a line.
    }
  }
}

// clang-format off
const TableEtape2a10 kAbonnesServiceV2 = {"abonnes_service",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, nom TEXT, telephone TEXT, adresse TEXT, "
  "nombre_prestation REAL NOT NULL DEFAULT 0.00, cout_unit_prestation REAL NOT NULL DEFAULT 0.00, devise TEXT, "
  "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT '0', "
  "iu TEXT NOT NULL DEFAULT 'inconnu', date_creation TEXT NOT NULL DEFAULT 'inconnu', "
  "status_sync TEXT NOT NULL DEFAULT 'no', password TEXT, email TEXT, etat TEXT NOT NULL DEFAULT 'no', "
  "id_enligne INTEGER NOT NULL DEFAULT 0)"};
// iu_client refers to a subscriber by identifier only. None of the tables in this file declares a
// foreign key, so SQLite does not check such links and deleting the target leaves these rows in
// place.
const TableEtape2a10 kPrestationAbonnesV2 = {"prestation_abonnes",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_client TEXT, nom_client TEXT, date_operation TEXT, "
  "heure_operation TEXT, montant REAL NOT NULL DEFAULT 0.00, devise TEXT, observation TEXT, email_user TEXT, "
  "nom_user TEXT, idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
  "status TEXT NOT NULL DEFAULT '0', iu TEXT NOT NULL DEFAULT 'inconnu', status_sync TEXT NOT NULL DEFAULT 'no', "
  "status_paie TEXT NOT NULL DEFAULT 'pending', etat TEXT NOT NULL DEFAULT 'no', "
  "id_enligne INTEGER NOT NULL DEFAULT 0, date_creation TEXT)"};

// MERUVA_BLOC_LIGNE_STANDARD is joined to the neighbouring literals by the compiler, so the commas
// around it belong to those literals. It brings the idm, id_suc and status columns that the
// indexes of step 3 use but this list does not spell out.
const TableEtape2a10 kAbonnesSalleV3 = {"abonnes_salle",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, telephone TEXT, sexe TEXT, date_naissance TEXT, "
  "adresse TEXT, profession TEXT, qr_token TEXT, coaching TEXT NOT NULL DEFAULT 'non', date_inscription TEXT, "
  "montant_acces REAL NOT NULL DEFAULT 0.00, montant_coaching REAL NOT NULL DEFAULT 0.00, devise TEXT, "
  MERUVA_BLOC_LIGNE_STANDARD ", date_creation TEXT)"};
// statut, 'actif' by default, is separate from the status column of the standard block; a query
// must pick the right one.
const TableEtape2a10 kAbonnementsSalleV3 = {"abonnements_salle",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_abonne TEXT, nom_abonne TEXT, "
  "categorie TEXT NOT NULL DEFAULT 'ACCES', montant REAL NOT NULL DEFAULT 0.00, devise TEXT, date_debut TEXT, "
  "date_echeance TEXT, date_paiement TEXT, heure TEXT, mode_paiement TEXT NOT NULL DEFAULT 'Cash', "
  "statut TEXT NOT NULL DEFAULT 'actif', iu_vente TEXT, user TEXT, " MERUVA_BLOC_LIGNE_STANDARD ")"};
const TableEtape2a10 kPresencesGymV3 = {"presences_gym",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_abonne TEXT, nom_abonne TEXT, date_presence TEXT, heure TEXT, "
  "jour_semaine TEXT, source TEXT NOT NULL DEFAULT 'manuel', " MERUVA_BLOC_LIGNE_STANDARD ")"};
// The coach is a plain text here; step 7 adds iu_coach to this table.
const TableEtape2a10 kTestsNiveauSalleV3 = {"tests_niveau_salle",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_abonne TEXT, nom_abonne TEXT, date_test TEXT, "
  "moyenne REAL NOT NULL DEFAULT 0.00, observation TEXT, coach TEXT, " MERUVA_BLOC_LIGNE_STANDARD ")"};

// Arrival and departure share one row, each with its own time and source. annee_scolaire may be
// NULL, and step 26 fills such rows. The reason for leaving and the early departure mark come with
// step 9.
const TableEtape2a10 kPresencesEcoleV4 = {"presences_ecole",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, matricule TEXT NOT NULL DEFAULT 'no', nom_complet TEXT, classe TEXT, "
  "section TEXT, optiona TEXT, annee_scolaire TEXT, date_presence TEXT NOT NULL DEFAULT 'no', "
  "heure_arrivee TEXT, heure_sortie TEXT, source_arrivee TEXT, source_sortie TEXT, user TEXT, "
  MERUVA_BLOC_LIGNE_STANDARD ", date_creation TEXT)"};

// The three tables of step 5 spell out idm, id_suc, status and iu instead of using the standard
// block, and have no etat or id_enligne column.
const TableEtape2a10 kMembresEpargnesCartesV5 = {"membres_epargnes_cartes",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, prenom TEXT, telephone TEXT, profession TEXT, "
  "adresse TEXT, civilite TEXT, etat_civil TEXT, axe TEXT, nom_parrain TEXT, relation_parrain TEXT, "
  "iu TEXT NOT NULL DEFAULT 'inconnu', idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
  "status TEXT NOT NULL DEFAULT '0', user TEXT, nom_user TEXT, sys TEXT)"};
// status_retrait follows the withdrawal, 'en cours' at first, apart from the status of the row
// itself.
const TableEtape2a10 kCartesMembresV5 = {"cartes_membres",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_membre TEXT NOT NULL DEFAULT 'inconnu', date_operation TEXT, "
  "mise REAL NOT NULL DEFAULT 0, devise TEXT, numero TEXT, mois TEXT, annee TEXT, user TEXT, nom_user TEXT, "
  "iu TEXT NOT NULL DEFAULT 'inconnu', idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
  "status TEXT NOT NULL DEFAULT '0', status_retrait TEXT NOT NULL DEFAULT 'en cours', sys TEXT)"};
// Each operation stores both the card and the member, so it can be tied to a member without
// reading the card.
const TableEtape2a10 kOperationsEpargneCarteV5 = {"operations_epargne_carte",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, date_operation TEXT, montant REAL NOT NULL DEFAULT 0, devise TEXT, "
  "mise REAL NOT NULL DEFAULT 0, nombre_case INTEGER NOT NULL DEFAULT 0, "
  "iu_carte TEXT NOT NULL DEFAULT 'inconnu', iu_membre TEXT NOT NULL DEFAULT 'inconnu', membre TEXT, "
  "operation TEXT NOT NULL DEFAULT 'depot', iu TEXT NOT NULL DEFAULT 'inconnu', "
  "status TEXT NOT NULL DEFAULT '0', idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', "
  "sys TEXT, user TEXT, nom_user TEXT)"};

// In the tables of step 6, iu is required, unique and without default: an insert that omits it or
// repeats one fails, whereas the tables of step 5 fall back on 'inconnu'. SQLite makes an index of
// its own for each UNIQUE.
const TableEtape2a10 kServicesTaxesV6 = {"services_taxes",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom_service TEXT NOT NULL, iu TEXT NOT NULL UNIQUE, "
  "idm TEXT NOT NULL, status TEXT DEFAULT '0')"};
// Defaults such as 'FC' or '0' apply only when the insert leaves the column out. An explicit NULL
// is stored as NULL, since these columns are not NOT NULL.
const TableEtape2a10 kLibellesTaxesV6 = {"libelles_taxes",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT NOT NULL, iu_service_taxe TEXT DEFAULT '', "
  "montant REAL DEFAULT 0, devise TEXT DEFAULT 'FC', iu TEXT NOT NULL UNIQUE, idm TEXT NOT NULL, "
  "id_suc TEXT DEFAULT '', status TEXT DEFAULT '0')"};
// Only iu is unique. code_contribuable is required, but the table accepts the same code twice.
const TableEtape2a10 kContribuablesV6 = {"contribuables",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom_contribuable TEXT NOT NULL, categorie TEXT DEFAULT '', "
  "code_contribuable TEXT NOT NULL, telephone TEXT DEFAULT '', adresse TEXT DEFAULT '', idm TEXT NOT NULL, "
  "id_suc TEXT DEFAULT '', status TEXT DEFAULT '0', iu TEXT NOT NULL UNIQUE)"};
// The label, the taxpayer's name and the telephone are copied beside their identifiers, so a
// payment keeps the wording it was recorded with when the source row changes. The service link is
// iu_service_taxes here but iu_service_taxe in libelles_taxes.
const TableEtape2a10 kOperationsPaiementTaxesV6 = {"operations_paiement_taxes",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, date_operation TEXT NOT NULL, heure TEXT DEFAULT '', "
  "libelle_taxes TEXT DEFAULT '', iu_libelle_taxes TEXT DEFAULT '', iu_service_taxes TEXT DEFAULT '', "
  "idm TEXT NOT NULL, id_suc TEXT DEFAULT '', montant REAL DEFAULT 0, devise TEXT DEFAULT 'FC', "
  "user TEXT DEFAULT '', nom_user TEXT DEFAULT '', mode_paiement TEXT DEFAULT 'Cash', iu TEXT NOT NULL UNIQUE, "
  "code_contribuable TEXT DEFAULT '', nom_contribuable TEXT DEFAULT '', tel_contribuable TEXT DEFAULT '', "
  "status TEXT DEFAULT '0')"};

// actif holds the text 'oui' by default and is independent of status.
const TableEtape2a10 kCoachsSalleV7 = {"coachs_salle",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, telephone TEXT, sexe TEXT, adresse TEXT, specialite TEXT, "
  "qr_token TEXT, date_embauche TEXT, actif TEXT NOT NULL DEFAULT 'oui', "
  "montant_salaire REAL NOT NULL DEFAULT 0.00, devise TEXT, " MERUVA_BLOC_LIGNE_STANDARD ", date_creation TEXT)"};
// Same layout as presences_gym, with the coach in place of the subscriber; a change to one
// probably concerns the other.
const TableEtape2a10 kPresencesCoachV7 = {"presences_coach",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_coach TEXT, nom_coach TEXT, date_presence TEXT, heure TEXT, "
  "jour_semaine TEXT, source TEXT NOT NULL DEFAULT 'manuel', " MERUVA_BLOC_LIGNE_STANDARD ")"};

const TableEtape2a10 kHorairesServiceV8 = {"horaires_service",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, jour TEXT, heure_debut TEXT, heure_fin TEXT, "
  "actif TEXT NOT NULL DEFAULT 'oui', minutes_tolere INTEGER NOT NULL DEFAULT 0, "
  MERUVA_BLOC_LIGNE_STANDARD ", date_creation TEXT)"};
// The planned hours and the tolerance are stored with each attendance, so editing horaires_service
// later does not alter the rows already recorded.
const TableEtape2a10 kPresencesTravailleurV8 = {"presences_travailleur",
  "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_travailleur TEXT, nom_travailleur TEXT, telephone TEXT, "
  "date_presence TEXT, jour_semaine TEXT, heure_arrivee TEXT, heure_arrivee_reelle TEXT, heure_retour TEXT, "
  "heure_debut_prevue TEXT, heure_fin_prevue TEXT, minutes_tolere INTEGER NOT NULL DEFAULT 0, "
  "statut_arrivee TEXT, minutes_ecart_arrivee INTEGER NOT NULL DEFAULT 0, statut_depart TEXT, "
  "minutes_ecart_depart INTEGER NOT NULL DEFAULT 0, source TEXT NOT NULL DEFAULT 'manuel', "
  MERUVA_BLOC_LIGNE_STANDARD ", date_creation TEXT)"};
// clang-format on

}  // namespace

QString MigrationV2::description() const {
  return QStringLiteral("Tables abonnes_service et prestation_abonnes (secteur SERVICE ABONNEMENT)");
}
void MigrationV2::upgrade(Executor& db, PreferencesStore&) {
  creerTablesEtape2a10(db, {kAbonnesServiceV2, kPrestationAbonnesV2});
}

QString MigrationV3::description() const {
  return QStringLiteral(
      "Tables abonnes_salle, abonnements_salle, presences_gym, tests_niveau_salle (secteur SALLE DE SPORT)");
}
void MigrationV3::upgrade(Executor& db, PreferencesStore&) {
  creerTablesEtape2a10(db, {kAbonnesSalleV3, kAbonnementsSalleV3, kPresencesGymV3, kTestsNiveauSalleV3});
  // profession is already in kAbonnesSalleV3, so this line matters for an abonnes_salle table that
  // existed before without that column.
  ajouterColonneSchema(db, QStringLiteral("abonnes_salle"), QStringLiteral("profession"),
                       QStringLiteral("TEXT"));
  // These indexes form one group: if idx_abons_echeance fails, the two that follow it are not
  // tried, while the two on presences_gym remain.
  creerGroupeIndexEtape2a10(
      db,
      {
          {"idx_presg_suc_date", "presences_gym", "idm, id_suc, date_presence"},
          {"idx_presg_abonne_date", "presences_gym", "idm, iu_abonne, date_presence"},
          {"idx_abons_echeance", "abonnements_salle", "idm, id_suc, categorie, date_echeance"},
          {"idx_tests_abonne_date", "tests_niveau_salle", "idm, iu_abonne, date_test"},
          {"idx_abonnes_salle_suc", "abonnes_salle", "idm, id_suc, status"},
      },
      "ℹ️ Index SALLE DE SPORT: ");
}

QString MigrationV4::description() const {
  return QStringLiteral("Table presences_ecole + colonnes sync apprenants (secteur ECOLE)");
}
void MigrationV4::upgrade(Executor& db, PreferencesStore&) {
  creerTablesEtape2a10(db, {kPresencesEcoleV4});
  // This step does not create apprenants, it only extends it. The defaults also apply to pupils
  // already recorded, who read as 'no' and 0.
  ajouterColonneSchema(db, QStringLiteral("apprenants"), QStringLiteral("etat"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT 'no'"));
  ajouterColonneSchema(db, QStringLiteral("apprenants"), QStringLiteral("id_enligne"),
                       QStringLiteral("INTEGER"), QStringLiteral(" DEFAULT 0"));
  // The indexes on apprenants come last, so that their failure does not cost those on
  // presences_ecole, the table made just above.
  creerGroupeIndexEtape2a10(
      db,
      {
          {"idx_prese_suc_date", "presences_ecole", "idm, id_suc, date_presence"},
          {"idx_prese_classe_date", "presences_ecole", "idm, classe, date_presence"},
          {"idx_prese_matricule_date", "presences_ecole", "idm, matricule, date_presence"},
          {"idx_apprenants_suc", "apprenants", "idm, id_suc, status"},
          {"idx_apprenants_code", "apprenants", "idm, code"},
      },
      "ℹ️ Index ECOLE: ");
}

QString MigrationV5::description() const {
  return QStringLiteral(
      "Tables membres_epargnes_cartes + cartes_membres + operations_epargne_carte (secteur EPARGNE A LA "
      "CARTE)");
}
void MigrationV5::upgrade(Executor& db, PreferencesStore&) {
  creerTablesEtape2a10(db, {kMembresEpargnesCartesV5, kCartesMembresV5, kOperationsEpargneCarteV5});
  // SQLite uses an index from its leftmost column on. idm and id_suc, compared for equality,
  // therefore come before date_operation, on which a range can then be searched; putting the date
  // first would make the later columns far less useful.
  creerGroupeIndexEtape2a10(
      db,
      {
          {"idx_mec_suc", "membres_epargnes_cartes", "idm, id_suc, status"},
          {"idx_mec_iu", "membres_epargnes_cartes", "idm, iu"},
          {"idx_cmb_membre", "cartes_membres", "idm, id_suc, iu_membre, status"},
          {"idx_cmb_iu", "cartes_membres", "idm, iu"},
          {"idx_cmb_retrait", "cartes_membres", "idm, id_suc, status_retrait, status"},
          {"idx_oec_carte", "operations_epargne_carte", "idm, id_suc, iu_carte, operation, status"},
          {"idx_oec_date", "operations_epargne_carte", "idm, id_suc, date_operation, status"},
          {"idx_oec_user", "operations_epargne_carte", "idm, id_suc, user, date_operation"},
      },
      "ℹ️ Index EPARGNE A LA CARTE: ");
}

QString MigrationV6::description() const { return QStringLiteral("Tables secteur COLLECTE DES TAXES"); }
void MigrationV6::upgrade(Executor& db, PreferencesStore&) {
  creerTablesEtape2a10(db,
                       {kServicesTaxesV6, kLibellesTaxesV6, kContribuablesV6, kOperationsPaiementTaxesV6});
  // No log line appears if one of these fails, so a slow tax list calls for a look at the indexes
  // actually present.
  creerIndexSilencieuxEtape2a10(
      db, {
              {"idx_services_taxes_idm", "services_taxes", "idm, status"},
              {"idx_libelles_taxes_idm", "libelles_taxes", "idm, id_suc, status"},
              {"idx_contribuables_idm", "contribuables", "idm, status"},
              {"idx_contribuables_code", "contribuables", "code_contribuable, idm"},
              {"idx_ops_taxes_idm", "operations_paiement_taxes", "idm, id_suc, date_operation, status"},
              {"idx_ops_taxes_iu", "operations_paiement_taxes", "iu, idm"},
          });
}

QString MigrationV7::description() const {
  return QStringLiteral("Tables coachs_salle, presences_coach + colonne iu_coach (secteur SALLE DE SPORT)");
}
void MigrationV7::upgrade(Executor& db, PreferencesStore&) {
  creerTablesEtape2a10(db, {kCoachsSalleV7, kPresencesCoachV7});
  // tests_niveau_salle comes from step 3, so this step has to run after it. Tests recorded earlier
  // get NULL in iu_coach and keep only the coach's text.
  ajouterColonneSchema(db, QStringLiteral("tests_niveau_salle"), QStringLiteral("iu_coach"),
                       QStringLiteral("TEXT"));
  creerGroupeIndexEtape2a10(db,
                            {
                                {"idx_coachs_salle_suc", "coachs_salle", "idm, id_suc, status"},
                                {"idx_coachs_salle_qr", "coachs_salle", "idm, qr_token"},
                                {"idx_presc_suc_date", "presences_coach", "idm, id_suc, date_presence"},
                                {"idx_presc_coach_date", "presences_coach", "idm, iu_coach, date_presence"},
                            },
                            "ℹ️ Index COACHS SALLE: ");
}

QString MigrationV8::description() const {
  return QStringLiteral(
      "Tables horaires_service + presences_travailleur (présence des travailleurs, tous secteurs)");
}
void MigrationV8::upgrade(Executor& db, PreferencesStore&) {
  // Both tables precede the indexes below, which all refer to them.
  creerTablesEtape2a10(db, {kHorairesServiceV8, kPresencesTravailleurV8});
  creerGroupeIndexEtape2a10(
      db,
      {
          {"idx_horaires_suc", "horaires_service", "idm, id_suc, jour"},
          {"idx_prest_suc_date", "presences_travailleur", "idm, id_suc, date_presence"},
          {"idx_prest_trav_date", "presences_travailleur", "idm, iu_travailleur, date_presence"},
      },
      "ℹ️ Index PRESENCE TRAVAILLEUR: ");
}

QString MigrationV9::description() const {
  return QStringLiteral("Colonne photo travailleurs + motif/retour prématuré presences_ecole");
}
void MigrationV9::upgrade(Executor& db, PreferencesStore&) {
  // The negative value differs between the columns of this step: 'no' for photo, 'non' for
  // sortie_prematuree. motif_sortie has no default and reads as NULL on older rows.
  ajouterColonneSchema(db, QStringLiteral("travailleurs"), QStringLiteral("photo"), QStringLiteral("TEXT"),
                       QStringLiteral(" DEFAULT 'no'"));
  ajouterColonneSchema(db, QStringLiteral("presences_ecole"), QStringLiteral("motif_sortie"),
                       QStringLiteral("TEXT"));
  ajouterColonneSchema(db, QStringLiteral("presences_ecole"), QStringLiteral("sortie_prematuree"),
                       QStringLiteral("TEXT"), QStringLiteral(" DEFAULT 'non'"));
}

QString MigrationV10::description() const {
  return QStringLiteral("Index d'analyse ventes/journaliers/produits (dashboard analytique)");
}
// Only adds indexes, to tables that the steps in this file do not create.
void MigrationV10::upgrade(Executor& db, PreferencesStore&) {
  // ventes has a date index both with and without id_suc. With only the former, a date range over
  // all id_suc values could not use the date directly, because id_suc stands before it.
  const IndexSchema index[] = {
      {"idx_ventes_idm_date", "ventes", "idm, status, date_operation"},
      {"idx_ventes_idm_bc", "ventes", "idm, status, barcode"},
      {"idx_ventes_idm_suc_date", "ventes", "idm, status, id_suc, date_operation"},
      {"idx_journ_idm_date", "journaliers", "idm, status, date_operation"},
      {"idx_produits_idm_nom", "produits", "idm, status, produit"},
      {"idx_produits_idm_bc", "produits", "idm, status, barcode"},
  };
  // Each failure is logged and the loop goes on: if journaliers is missing, only
  // idx_journ_idm_date is lost and the two indexes on produits are still tried.
  for (const auto& i : index) {
    try {
      creerIndexSchema(db, i);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("ℹ️ Index analytique ignoré : ") + texteErreur(e);
    }
  }
}
