/*
 * Supplies the SQLite tables of the trade sectors as name and column-list pairs, for a caller to
 * create; no SQL is run here. Every table carries idm, and all but resaux carry id_suc as well, so
 * a query on resaux cannot filter by branch. Links between rows are plain columns, such as
 * iu_client or id_item, with no foreign key declared: SQLite will accept a row whose parent does
 * not exist, and deleting a parent leaves its children in place. Take care with
 * prestations_abonnes, which is a different table from the prestation_abonnes defined in
 * schema_ouverture.cpp.
 */
#include "core/schema/schema_base.h"

// The base tables of the sectors other than the co-operatives. The comments inside the rental
// tables belong to their stored definitions; the unquoted defaults of patients store the text no.
// clang-format off
const QList<DefinitionTable>& tablesBaseSecteurs() {
  // The line breaks inside the rental definitions are part of the SQL: a "--" comment runs to the
  // next one. Drop the break after "PERDU" and km_depart is swallowed by the comment; flatten the
  // whole text to one line and everything after the first comment goes, closing bracket included.
  // In patients and apprenants a NOT NULL column with a default accepts being left out, but
  // refuses an explicit NULL. A missing telephone is therefore the text no, which an IS NULL test
  // does not find. In paiementcoiffeurs, montant, date_paiement and idm have no default, so an
  // insert must give them.
  static const QList<DefinitionTable> tables = {
    // Restaurant and client formulas
    {"serveurs", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT, id_suc TEXT, status TEXT)"},
    {"formules", "(id INTEGER PRIMARY KEY AUTOINCREMENT, description TEXT, prix REAL, frequence TEXT, "
     "devise TEXT, idm TEXT, id_suc TEXT, iu TEXT, status TEXT)"},
    {"prestations_abonnes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, description TEXT, prix REAL, qte REAL, "
     "date_operation TEXT, iu_formule TEXT, formule TEXT, iu_client TEXT, client TEXT, mode TEXT, user TEXT, "
     "id_user TEXT, date_retrait TEXT, idm TEXT, id_suc TEXT, categorie TEXT, iu TEXT, etat TEXT, status TEXT)"},
    // Passenger transport and bus hire
    {"passagers", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, telephone TEXT, adresse TEXT, "
     "destination TEXT, idm TEXT, id_suc TEXT, iu TEXT, status TEXT, siege TEXT, montant REAL, heure TEXT, "
     "mode_paiement TEXT, date_operation TEXT, sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"sieges_engins", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, etat TEXT, idm TEXT, id_suc TEXT, "
     "iu TEXT, status TEXT, occupant TEXT, sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"chauffeurs", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT, id_suc TEXT, iu TEXT, "
     "status TEXT, sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"destination_libelle", "(id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT, montant REAL, devise TEXT, "
     "idm TEXT, id_suc TEXT, iu TEXT, status TEXT, sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"bus", "(id INTEGER PRIMARY KEY AUTOINCREMENT, immatriculation TEXT, marque TEXT, modele TEXT, idm TEXT, "
     "id_suc TEXT, iu TEXT, nb_places INTEGER, status TEXT DEFAULT '0')"},
    // Hospital
    {"medecins", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, prenom TEXT, tel TEXT, genre TEXT, "
     "email TEXT, idm TEXT, id_suc TEXT, specialisation TEXT, codehoraire TEXT, etat TEXT, status TEXT, "
     "id_enligne TEXT, salaire REAL, iu TEXT, adresse TEXT)"},
    {"patients", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, prenom TEXT, date_naissance TEXT, "
     "genre TEXT, idm TEXT, id_suc TEXT, adresse TEXT NOT NULL DEFAULT no, telephone TEXT NOT NULL DEFAULT no, "
     "email TEXT NOT NULL DEFAULT no, groupe_sanguin TEXT NOT NULL DEFAULT no, "
     "historique TEXT NOT NULL DEFAULT no, total_facture REAL NOT NULL DEFAULT 0.00, "
     "total_paye REAL NOT NULL DEFAULT 0.00, total_paye_hospit REAL NOT NULL DEFAULT 0.00, "
     "total_hospit REAL NOT NULL DEFAULT 0.00, code_chambre TEXT NOT NULL DEFAULT no, "
     "code_lit TEXT NOT NULL DEFAULT no, nbre_jours INTEGER NOT NULL DEFAULT 0, "
     "type TEXT NOT NULL DEFAULT no, date_debut TEXT NOT NULL DEFAULT no, date_sortie TEXT NOT NULL DEFAULT no, "
     "tutaire TEXT NOT NULL DEFAULT no, tel_tutaire TEXT NOT NULL DEFAULT no, "
     "derniere_consultation TEXT NOT NULL DEFAULT no, iu_hospital TEXT NOT NULL DEFAULT no, iu TEXT, "
     "status TEXT NOT NULL DEFAULT 0)"},
    // Rental of goods
    {"loc_items", "(id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "code TEXT,\n"
     "designation TEXT,\n"
     "categorie TEXT, -- VEHICULE / MATERIEL / ENGINS / EVENEMENTIEL\n"
     "type_tarification TEXT, -- HEURE / JOUR / SEMAINE / MOIS\n"
     "prix_unitaire REAL,\n"
     "caution_defaut REAL,\n"
     "devise TEXT,\n"
     "etat TEXT, -- DISPONIBLE / LOUE / MAINTENANCE\n"
     "idm TEXT,\n"
     "id_suc TEXT,\n"
     "iu TEXT,\n"
     "status TEXT,\n"
     "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"loc_contrats", "(id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "numero_contrat TEXT,\n"
     "id_client TEXT,\n"
     "nom_client TEXT,\n"
     "tel TEXT,\n"
     "adresse TEXT,\n"
     "piece_identite TEXT,\n"
     "numero_piece TEXT,\n"
     "civilite TEXT,\n"
     "type TEXT, -- societe ou individu\n"
     "id_item INTEGER,\n"
     "date_debut TEXT,\n"
     "date_fin_prevue TEXT,\n"
     "date_retour_reelle TEXT,\n"
     "prix_unitaire REAL,\n"
     "quantite INTEGER DEFAULT 1,\n"
     "total_prevu REAL,\n"
     "caution REAL,\n"
     "montant_paye REAL DEFAULT 0,\n"
     "penalite REAL DEFAULT 0,\n"
     "total_final REAL,\n"
     "statut TEXT,\n"
     "etat_retour TEXT, -- BON / ENDOMMAGE / PERDU\n"
     "km_depart REAL,\n"
     "km_retour REAL,\n"
     "idm TEXT,\n"
     "id_suc TEXT,\n"
     "iu TEXT,\n"
     "date_operation TEXT,\n"
     "etat TEXT, -- en cours / clos\n"
     "status TEXT,\n"
     "sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    // School
    {"anneescolaire", "(id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT, nom TEXT, idm TEXT, id_suc TEXT, "
     "iu TEXT, status TEXT DEFAULT '0')"},
    {"apprenants", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL DEFAULT 'no', "
     "postnom TEXT NOT NULL DEFAULT 'no', prenom TEXT NOT NULL DEFAULT 'no', sexe TEXT NOT NULL DEFAULT 'no', "
     "lieu_naissance TEXT NOT NULL DEFAULT 'no', date_naissance TEXT NOT NULL DEFAULT 'no', "
     "classe TEXT NOT NULL DEFAULT 'no', section TEXT NOT NULL DEFAULT 'no', optiona TEXT NOT NULL DEFAULT 'no', "
     "nom_pere TEXT NOT NULL DEFAULT 'no', nom_mere TEXT NOT NULL DEFAULT 'no', "
     "tel_mere TEXT NOT NULL DEFAULT 'no', tel_pere TEXT NOT NULL DEFAULT 'no', "
     "tutaire TEXT NOT NULL DEFAULT 'no', tel_tutaire TEXT NOT NULL DEFAULT 'no', "
     "adresse TEXT NOT NULL DEFAULT 'no', photo TEXT NOT NULL DEFAULT 'no', idm TEXT NOT NULL DEFAULT 'no', "
     "id_suc TEXT NOT NULL DEFAULT 'no', email TEXT NOT NULL DEFAULT 'no', iu TEXT NOT NULL DEFAULT 'no', "
     "code TEXT NOT NULL DEFAULT 'no', date_entree TEXT NOT NULL DEFAULT 'no', "
     "annee_entree TEXT NOT NULL DEFAULT 'no', tot_frais REAL NOT NULL DEFAULT 0.00, "
     "paye REAL NOT NULL DEFAULT 0.00, status INTEGER NOT NULL DEFAULT 0)"},
    {"apprenants_attente", "(id INTEGER PRIMARY KEY AUTOINCREMENT, matricule TEXT, id_suc TEXT, idm TEXT, "
     "date_operation TEXT, status INTEGER DEFAULT 0)"},
    // Hair salon
    {"services_salon", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom_service TEXT, categorie TEXT, prix REAL, "
     "pourcentage_coiffeur REAL DEFAULT 0.0, pourcentage_proprietaire REAL DEFAULT 0.0, idm TEXT, id_suc TEXT, "
     "status TEXT DEFAULT '0', created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, devise TEXT DEFAULT 'USD', "
     "iu TEXT)"},
    {"coiffeurs", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT NOT NULL, telephone TEXT, "
     "pourcentage_defaut REAL DEFAULT 0.0, idm TEXT, id_suc TEXT, iu TEXT, status TEXT, "
     "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"paiementcoiffeurs", "(id INTEGER PRIMARY KEY AUTOINCREMENT, id_coiffeur TEXT, montant REAL NOT NULL, "
     "date_paiement TEXT NOT NULL, devise TEXT DEFAULT 'USD', idm TEXT NOT NULL, id_suc INTEGER, user TEXT, "
     "iu TEXT, coiffeur TEXT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    // Currency exchange and mobile money
    {"resaux", "(id INTEGER PRIMARY KEY AUTOINCREMENT, libelle TEXT, iu TEXT, idm TEXT, "
     "pourcentage_retrait REAL NOT NULL DEFAULT 0.0000, status TEXT NOT NULL DEFAULT '0')"},
    {"operations_mobile_money", "(id INTEGER PRIMARY KEY AUTOINCREMENT, reseau TEXT, date_operation TEXT, "
     "operation TEXT, montant REAL NOT NULL DEFAULT 0.0000, devise TEXT, id_reseau TEXT, iu TEXT, user TEXT, "
     "nom_user TEXT, idm TEXT, idtrans_reseau TEXT, montant_retrait REAL, pourcentage_retrait REAL, "
     "iu_retrait TEXT, id_suc TEXT, client TEXT, tel_client TEXT, status TEXT NOT NULL DEFAULT '0')"},
    {"produits_change", "(id INTEGER PRIMARY KEY AUTOINCREMENT, provenance TEXT, restituer TEXT, "
     "taux_achat REAL NOT NULL DEFAULT 0.0000, taux_vente REAL NOT NULL DEFAULT 0.0000, iu TEXT, idm TEXT, "
     "id_suc TEXT, type_taux TEXT, operation TEXT, status TEXT NOT NULL DEFAULT '0')"},
    {"operations_changes", "(id INTEGER PRIMARY KEY AUTOINCREMENT, date_operation TEXT, provenance TEXT, "
     "restituer TEXT, montant_recu REAL NOT NULL DEFAULT 0.0000, montant_remis REAL NOT NULL DEFAULT 0.0000, "
     "taux_applique REAL NOT NULL DEFAULT 0.0000, profit REAL NOT NULL DEFAULT 0.0000, devise_profit TEXT, "
     "user TEXT, nom_user TEXT, idm TEXT, id_suc TEXT, status TEXT NOT NULL DEFAULT '0', iu TEXT, client TEXT, "
     "tel_client TEXT, sys TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
  };
  // Status columns differ from table to table, which matters to a filter. A bus inserted without a
  // status gets '0' and is found by status = '0'; a serveurs row inserted the same way holds NULL
  // and is not. The id_suc of paiementcoiffeurs is INTEGER where the other tables use TEXT, so
  // branch '01' is stored there as 1, though a non-numeric branch name stays text.
  // CURRENT_TIMESTAMP fills sys and created_at in UTC, which can fall on another day than a local
  // date_operation. A table added above needs a name unused elsewhere in the database; SQLite
  // ignores letter case when comparing names.
  return tables;
}
// clang-format on
