/*
 * Supplies, purely as data, the SQLite tables for member savings and credit: a table name paired
 * with the bracketed column list that a CREATE TABLE needs. Nothing is run here; the caller must
 * create the tables before schemaOuverture::assurerIndexesLecture runs, since that pass skips an
 * index whose table it does not find. Two families share the list. One, around membres_epargne and
 * operations, links rows by iu_membre and iu_produit and names the branch id_suc; the other,
 * around membres and operationsCoopec, uses idmemb and id_produit and writes idsuc. A query must
 * keep to the spelling of its own family.
 */
#include "core/schema/schema_base.h"

// The savings-and-credit co-operative and the co-operative bank ledger. Their declarations are the
// server's own, odd ones included (idmemb INTEGER here and TEXT there, an INTEGER closing credit).
// clang-format off
const QList<DefinitionTable>& tablesBaseCooperative() {
  // Adjacent literals are joined into one string, so a fragment must end with its comma and space.
  // Without the comma after "taux REAL", SQLite would read "pourcentage_penalite REAL" as more
  // words of the type of taux, and the column would vanish with no error. No column here is NOT
  // NULL, so an omitted one without a default holds NULL: in comptes_epargne, entree 100 minus an
  // unset sortie gives NULL, not 100, unless the query uses COALESCE. In livre_compta an omitted
  // debit becomes 0, but a NULL bound explicitly is stored as NULL.
  static const QList<DefinitionTable> tables = {
    {"produit_epargne", "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, iu TEXT, categorie TEXT, "
     "pourcentage_dat REAL, pourcentage_retrait REAL, montant_cotisation REAL, devise TEXT, "
     "frequence_interet TEXT, date_debut TEXT, sys TEXT, idm TEXT, id_suc TEXT, status TEXT)"},
    {"produit_credit", "(id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, iu TEXT, categorie TEXT, taux REAL, "
     "pourcentage_penalite REAL, mode_remboursement TEXT, sys TEXT, idm TEXT, id_suc TEXT, status TEXT)"},
    {"membres_epargne", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, postnom TEXT, prenom TEXT, "
     "civilite TEXT, date_naissance TEXT, telephone TEXT, adresse TEXT, commune TEXT, ville TEXT, "
     "type_membre TEXT, piece_identite TEXT, numero_piece TEXT, date_entree TEXT, sys TEXT, idm TEXT, "
     "id_suc TEXT, iu TEXT, status TEXT)"},
    {"comptes_epargne", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_membre TEXT, iu_produit TEXT, "
     "nom_produit TEXT, numero_compte TEXT, devise TEXT, entree REAL, sortie REAL, interet REAL, sys TEXT, "
     "idm TEXT, id_suc TEXT, status TEXT)"},
    {"comptes_credit", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_membre TEXT, iu_produit TEXT, "
     "nom_produit TEXT, numero_compte TEXT, numero_epargne TEXT, devise TEXT, octroi REAL, rembours REAL, "
     "penalite REAL, taux REAL DEFAULT 0, taux_interet REAL DEFAULT 0, sys TEXT, idm TEXT, id_suc TEXT, "
     "status TEXT)"},
    {"operations", "(id INTEGER PRIMARY KEY AUTOINCREMENT, iu_membre TEXT, iu_produit TEXT, nom_produit TEXT, "
     "numero_compte TEXT, type TEXT, montant REAL, devise TEXT, operation TEXT, sys TEXT, id_user TEXT, "
     "date_operation TEXT, telephone TEXT, depose_par TEXT, idm TEXT, id_suc TEXT, iu TEXT, "
     "mode_paiement TEXT, status TEXT)"},
    {"solde_epargne", "(id INTEGER PRIMARY KEY AUTOINCREMENT, idmemb INTEGER, devise TEXT, depot REAL, "
     "retrait REAL, transfert REAL, idm TEXT, idsuc TEXT, id_produit INTEGER, categorie TEXT, type TEXT, "
     "montant_min REAL, delete_status INTEGER, id_agent INTEGER, date_operation TEXT, compta TEXT, "
     "compta_principal TEXT, compta_secondaire TEXT, compta_indiv TEXT, duree_interet TEXT, type_epargne TEXT, "
     "role TEXT, solde REAL, nbre_mois REAL, interet_cumule REAL, typo TEXT, mode_interet TEXT, iu TEXT, "
     "type_interet TEXT, sys TEXT)"},
    {"solde_credit", "(id INTEGER PRIMARY KEY AUTOINCREMENT, idmemb INTEGER, octroi REAL, taux_interet REAL, "
     "rembours REAL, idm TEXT, idsuc TEXT, duree INTEGER, date_octroi TEXT, date_fin TEXT, id_produit INTEGER, "
     "devise TEXT, categorie TEXT, interet REAL, num_compte TEXT, trans TEXT, compte_principal TEXT, "
     "compte_secondaire TEXT, compte_indiv TEXT, id_demande TEXT, duree_jour INTEGER, duree_annee INTEGER, "
     "nbre_echeance INTEGER, id_epargne TEXT, periode_sans_interet TEXT, frequence_remboursement TEXT, "
     "nbre_remboursement INTEGER, strategie_remboursement TEXT, num_pv_commission TEXT, id_caution INTEGER, "
     "id_compte_caution INTEGER, categorie_caution TEXT, id_agent TEXT, delete_status INTEGER, status INTEGER, "
     "date_cloture TEXT, libelle_credit TEXT, typo TEXT, secteur_activite TEXT, iu TEXT, sys TEXT)"},
    {"membres", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, postnom TEXT, prenom TEXT, civilite TEXT, "
     "lieu_naissance TEXT, date_naissance TEXT, etat_civil TEXT, profession TEXT, nationalite TEXT, "
     "telephone TEXT, adresse TEXT, email TEXT, idm TEXT, idsuc TEXT, compte TEXT, categorie TEXT, "
     "nbre_parts INTEGER, mdp TEXT, date_entree TEXT, photo TEXT, piece_identite TEXT, fichier_piece TEXT, "
     "numero_piece TEXT, id_agent TEXT, tmp TEXT, paye REAL, delete_status INTEGER, ville TEXT, commune TEXT, "
     "zone TEXT, province TEXT, type_compte TEXT, credit_accorde REAL, taux_interet REAL, credit_devise TEXT, "
     "date_octroi_credit TEXT, date_limite_credit TEXT, devise TEXT, montant REAL, role TEXT, "
     "fichier_pc_ident TEXT, signature_membre TEXT, fiche_membre TEXT, exercice TEXT, compte_fc TEXT, "
     "compte_usd TEXT, type_membre TEXT, image_name TEXT, sys TEXT)"},
    {"credit_produit", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, taux_interet REAL, duree INTEGER, "
     "categorie TEXT, idm TEXT, sous_compte_credit_produit_credit TEXT, "
     "sous_compte_credit_interet_produit_credit TEXT, penalite_credit REAL, "
     "sous_compte_credit_pourcent_penalite TEXT, frais_etude REAL, devise_frais_etude TEXT, "
     "sous_compte_credit_frais_etude TEXT, mode_remboursement TEXT, type_frais_etude TEXT, "
     "modalite_application_penalite TEXT, type_credit TEXT, commentaire TEXT, origine_fonds TEXT, "
     "compte_secondaire_credit TEXT, compte_interet_secondaire TEXT, compte_interet_indiv TEXT, "
     "compte_penalite TEXT, compte_penalite_indiv TEXT, iu TEXT, delete_status INTEGER, sys TEXT)"},
    {"epargne_produit", "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, type TEXT, taux_interet REAL, "
     "pourcentage_retrait REAL, categorie TEXT, idm TEXT, duree_interet INTEGER, delete_status INTEGER, "
     "unite_taux_interet TEXT, sous_compte_credit_taux_interet TEXT, type_epargne TEXT, penalite_rupture REAL, "
     "unite_penalite TEXT, sous_compte_credit_penalite TEXT, sous_compte_credit_pourcent_retrait TEXT, "
     "sous_compte_credit_produit_epargne TEXT, modalite_application_taux_interet TEXT, role TEXT, iu TEXT, "
     "sys TEXT)"},
    {"operationsCoopec", "(id INTEGER PRIMARY KEY AUTOINCREMENT, idmemb TEXT, id_produit TEXT, type TEXT, "
     "operation TEXT, devise TEXT, montant REAL, idm TEXT, idsuc TEXT, id_agent TEXT, date_operation TEXT, "
     "categorie TEXT, idtrans TEXT, mode_paiement TEXT, status_retrait INTEGER, mois TEXT, annee TEXT, "
     "id_exercice TEXT, id_sous_compte TEXT, compte_secondaire TEXT, compte_indiv TEXT, classe_compta TEXT, "
     "compte_principal TEXT, id_demande_credit TEXT, id_echeance TEXT, id_guichet TEXT, libelle TEXT, "
     "delete_status INTEGER, op_groupe TEXT, date_update TEXT, montant_update REAL, sys TEXT)"},
    {"livre_compta", "(id INTEGER PRIMARY KEY AUTOINCREMENT, compte TEXT, libelle TEXT, "
     "debit REAL DEFAULT 0.00, credit REAL DEFAULT 0.00, devise TEXT, id_compta TEXT, idm TEXT, idsuc TEXT, "
     "mois TEXT, annee TEXT, date_operation TEXT, user TEXT, delete_status INTEGER DEFAULT 0, "
     "auto TEXT DEFAULT '0', mode_paiement TEXT DEFAULT 'ESPECES', role TEXT, lettrage TEXT, code_journal TEXT, "
     "exercice TEXT, montant_reel REAL DEFAULT 0.00, compte_secondaire TEXT, compta_indiv TEXT, "
     "compta_individ TEXT, classe_compta TEXT, idmemb TEXT, taux_applique REAL DEFAULT 0.000, "
     "type_journal TEXT, op TEXT, numero_piece TEXT, montant_tva REAL DEFAULT 0.00, "
     "montant_ht REAL DEFAULT 0.00, fournisseur TEXT, periode INTEGER DEFAULT 0, date_cloture_periode TEXT, "
     "taux_cloture_periode REAL DEFAULT 0.00, montant_cloture_periode_debit REAL DEFAULT 0.00, "
     "montant_cloture_periode_credit REAL DEFAULT 0.00, date_cloture_exercice TEXT, "
     "taux_cloture_exercice REAL DEFAULT 0.00, montant_cloture_exercice_debit REAL DEFAULT 0.00, "
     "montant_cloture_exercice_credit INTEGER DEFAULT 0, sys TEXT DEFAULT CURRENT_TIMESTAMP, "
     "montant_debit REAL DEFAULT 0.00, id_retard TEXT, montant_credit REAL DEFAULT 0.00, "
     "typo TEXT DEFAULT 'individuel', libelle_credit TEXT, secteur_activite TEXT)"},
  };
  // The reference is to the function's own static list, built on the first call and shared by
  // later ones, so it stays valid after the return. The declared types steer SQLite's conversions:
  // member '007' is kept as 7 in solde_epargne.idmemb but as '007' in operationsCoopec.idmemb;
  // joining the two columns still matches, because the text side is compared as a number, while
  // comparing them as strings in C++ does not. The INTEGER closing credit loses no decimals
  // either: 12.5 stays 12.5, and 12.0 becomes 12. Changing a definition does not alter a table
  // already created; that takes an ALTER TABLE.
  return tables;
}
// clang-format on
