/*
 * Runs schema steps 1 to 19 on SQLite files and compares the resulting tables, columns, defaults,
 * indexes and rows with written expectations. Two constant tables hold the expected columns and
 * indexes, and helpers turn them into the same form as what outils_schema reads from the live
 * database. The SchemaTest fixture owns the connection and gives two ways in: migrer goes through
 * MigrationService, which records the version and logs a failed step, while executerEtapes calls
 * the upgrades directly and lets exceptions out. Tests about old data or obstacles put them in
 * place before the step concerned runs. PreferencesStore is shared, so tests that depend on the
 * currency set or remove it first.
 */
#include <QRegularExpression>
#include <QSet>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/schema/etapes.h"
#include "outils_schema.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {

// The declared tables of steps 1 to 18, in a compact column notation, then the columns
// later steps up to 19 append to them.
struct TableDeclaree {
  // The name is used as is, case included: operationsCoopec has a capital letter.
  const char* table;
  // Step that creates the table. It appears in failure messages and is not itself checked, so a
  // wrong number here would mislead a reader without failing a test.
  int etape;
  // Columns in table order, separated by semicolons. A bare name stands for a TEXT column without
  // a default, and names before "(each ...)" share what the parentheses say: "`pa`, `pv` (each
  // REAL)" means two REAL columns. The id column is left out of the notation.
  const char* colonnes;
  // Columns added to the table after its creation, or nullptr when there are none. They are kept
  // apart from colonnes because SQLite's ADD COLUMN puts a new column at the end, so they must be
  // read after the others.
  const char* ajouts = nullptr;
};

// clang-format off
const TableDeclaree kTablesDeclarees[] = {
    {"clients", 1, R"~(`client`, `tel` (each TEXT NOT NULL DEFAULT 'inconnu'); `idm` TEXT NOT NULL DEFAULT '0'; `id_suc`, `email` (each TEXT NOT NULL DEFAULT 'inconnu'); `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_depot`, `date_retrait` (each TEXT NOT NULL DEFAULT 'inconnu'); `montant`, `montant_paye`, `montant_restant` (each REAL NOT NULL DEFAULT 0.00); `status_commande` TEXT NOT NULL DEFAULT '0'; `numero_ticket` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `description`, `iu`, `date_debut`, `date_fin` (each TEXT NOT NULL DEFAULT 'inconnu'); `garantie`, `prix_loyer` (each REAL NOT NULL DEFAULT 0.00); `description_garantie`, `nature_garantie`, `frequence`, `bien`, `heure_debut`, `heure_fin`, `iutable`, `adresse` (each TEXT NOT NULL DEFAULT 'inconnu'); `devise`)~"},
    {"depenses", 1, R"~(`motif`; `categorie`; `montant` REAL; `mois`; `annee`; `date_operation`; `beneficiaire`; `user`; `status`; `delete_user`, `delete_time` (each TEXT NOT NULL DEFAULT 'no'); `id_user`; `idm` TEXT DEFAULT NULL; `etat` TEXT DEFAULT "no"; `id_enligne` INTEGER NOT NULL DEFAULT 0; `iu` TEXT DEFAULT NULL; `devise`; `id_suc` TEXT DEFAULT NULL; `type_depense`; `mode_paiement`)~"},
    {"gestion_fidelite", 1, R"~(`client`; `date_operation`; `facture`; `status`; `idm`; `id_suc`; `iu`; `type`; `user`; `etat`; `telephone`; `point` REAL)~"},
    {"produits", 1, R"~(`produit`; `barcode`; `pa`, `pv`, `prix_gros`, `remise` (each REAL); `id_categorie`; `qte`, `point` (each REAL); `idm`; `id_suc`; `tot_pa`, `tot_pv` (each REAL); `stoc_risque` INTEGER; `dateexp`; `tva` REAL; `nature`; `etat`; `emplacement`; `fournisseur`; `devise`; `unite_base`; `unite_gros`; `qte_par_gros` REAL; `status` INTEGER)~", R"~(`iu` TEXT DEFAULT '')~"},
    {"ventes", 1, R"~(`produit`; `id_produit`; `qte` REAL NOT NULL DEFAULT 0; `pa`, `pv` (each REAL NOT NULL DEFAULT 0.00); `mois`, `annee`, `id_categorie`, `categorie_rired`, `heure` (each TEXT DEFAULT NULL); `delete_user`, `delete_time` (each TEXT NOT NULL DEFAULT 'no'); `facture`, `client`, `date_operation` (each TEXT DEFAULT NULL); `remise`, `tva` (each REAL NOT NULL DEFAULT 0.00); `user` TEXT DEFAULT NULL; `status`; `idm`, `id_suc` (each TEXT DEFAULT NULL); `tot_pa`, `tot_pv` (each REAL NOT NULL DEFAULT 0.00); `mode_paiement` TEXT NOT NULL DEFAULT 'Cash'; `tel_client` TEXT DEFAULT NULL; `operation` TEXT NOT NULL DEFAULT 'Sortie'; `id_user`, `barcode` (each TEXT DEFAULT NULL); `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `tableid`, `serveur`, `print_rired`, `iu`, `devise` (each TEXT DEFAULT NULL); `unite_vente` TEXT NOT NULL DEFAULT 'detail'; `qte_vente`, `qte_par_gros` (each REAL); `date_expiration`; `numero_lot`; `pv_gros` REAL; `nature`, `vendre_sans_stock` (each TEXT DEFAULT NULL); `controle_stock` TEXT DEFAULT 'oui'; `vente_stock_insuffisant` TEXT DEFAULT 'non')~"},
    {"entre_sorties", 1, R"~(`produit`; `id_produit`; `operation`; `qte` REAL; `user`; `date_operation`; `pa`, `pv` (each REAL); `provenance`; `destination`; `delete_user`, `delete_time` (each TEXT NOT NULL DEFAULT 'no'); `barcode`; `status`; `id_user`; `idm`, `id_suc`, `num` (each TEXT DEFAULT NULL); `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `iu` TEXT DEFAULT NULL; `type_entree`; `qte_gros`, `new_qte`, `qte_detail`, `qte_par_gros` (each REAL); `numero_facture`; `date_expiration`; `numero_lot`; `fournisseur` TEXT DEFAULT NULL; `devise`)~"},
    {"journaliers", 1, R"~(`client`; `facture`; `mode_paiement`; `iduser`; `user`; `idm`, `id_suc` (each TEXT DEFAULT NULL); `montant` REAL NOT NULL DEFAULT 0.00; `etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `status` TEXT NOT NULL DEFAULT '0'; `iu`; `devise`; `date_operation`)~"},
    {"unite_mesure", 1, R"~(`unite`; `contenant`; `idm`; `status` INTEGER DEFAULT 0)~"},
    {"produits_attente", 1, R"~(`barcode`; `id_suc`; `idm`; `date_operation`; `status_vente`, `status_produit`, `status_entree`, `status_apprenant`, `status_client`, `status_journalier` (each INTEGER DEFAULT 0))~"},
    {"login", 1, R"~(`nom`; `role`; `email`; `password`; `entreprise`; `idm`; `idsuc`; `adresse`; `vendre_sans_stock`; `telephone`; `info`; `taux`; `mdp`; `message`; `tva`; `convertir_enfc`; `devise`; `modifier_vente`; `modifier_date`; `mention_facture`; `secteur`; `nomsuccursale`; `mention_proforma`; `civilite`; `supprimer_vente`; `voir_rapport_vente`; `annee`; `exporter`; `logo`; `voir_vente_jour`; `ajouter_stock`; `ajouter_produit`; `caisser`; `meruva`)~", R"~(`sms_sendername` TEXT DEFAULT '')~"},
    {"approvisionner_caisse", 1, R"~(`date_operation`; `montant` REAL; `devise`; `caisse`; `nom_caissier`; `provenance`; `nom_provenance`; `libelle`; `idm`; `id_suc`; `client`; `iu`; `status`; `etat`; `mode_paiement`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"solde_caisse", 1, R"~(`montant` REAL; `devise`; `caisse`; `date_operation`; `idm`; `id_suc`; `iu`; `status`; `etat`; `mode_paiement`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"libelle_caisse", 1, R"~(`libelle`; `idm`; `id_suc`; `status`; `iu`)~"},
    {"categories", 1, R"~(`categorie`; `id_enligne`; `idm`; `etat`; `status` TEXT DEFAULT '0')~", R"~(`iu` TEXT DEFAULT '')~"},
    {"fournisseurs", 1, R"~(`nom`; `tel`; `idm`, `id_suc`, `email` (each TEXT DEFAULT NULL); `etat` TEXT DEFAULT 'no'; `status` TEXT DEFAULT NULL; `id_enligne` INTEGER NOT NULL DEFAULT 0; `iu`, `adresse` (each TEXT DEFAULT NULL))~"},
    {"emplacement_produits", 1, R"~(`code`; `idm`; `id_suc`; `iu`; `status`)~"},
    {"compte_tresorerie", 1, R"~(`compte`; `idm`; `status` INTEGER DEFAULT 0)~"},
    {"succursal", 1, R"~(`nom_succursal`; `secteur`; `idm`; `id_suc`)~"},
    {"devises", 1, R"~(`devise`; `idm`; `status` TEXT NOT NULL DEFAULT '0')~"},
    {"produit_epargne", 1, R"~(`produit`; `iu`; `categorie`; `pourcentage_dat`, `pourcentage_retrait`, `montant_cotisation` (each REAL); `devise`; `frequence_interet`; `date_debut`; `sys`; `idm`; `id_suc`; `status`)~"},
    {"produit_credit", 1, R"~(`produit`; `iu`; `categorie`; `taux`, `pourcentage_penalite` (each REAL); `mode_remboursement`; `sys`; `idm`; `id_suc`; `status`)~"},
    {"membres_epargne", 1, R"~(`nom`; `postnom`; `prenom`; `civilite`; `date_naissance`; `telephone`; `adresse`; `commune`; `ville`; `type_membre`; `piece_identite`; `numero_piece`; `date_entree`; `sys`; `idm`; `id_suc`; `iu`; `status`)~"},
    {"comptes_epargne", 1, R"~(`iu_membre`; `iu_produit`; `nom_produit`; `numero_compte`; `devise`; `entree`, `sortie`, `interet` (each REAL); `sys`; `idm`; `id_suc`; `status`)~"},
    {"comptes_credit", 1, R"~(`iu_membre`; `iu_produit`; `nom_produit`; `numero_compte`; `numero_epargne`; `devise`; `octroi`, `rembours`, `penalite` (each REAL); `taux`, `taux_interet` (each REAL DEFAULT 0); `sys`; `idm`; `id_suc`; `status`)~"},
    {"operations", 1, R"~(`iu_membre`; `iu_produit`; `nom_produit`; `numero_compte`; `type`; `montant` REAL; `devise`; `operation`; `sys`; `id_user`; `date_operation`; `telephone`; `depose_par`; `idm`; `id_suc`; `iu`; `mode_paiement`; `status`)~"},
    {"solde_epargne", 1, R"~(`idmemb` INTEGER; `devise`; `depot`, `retrait`, `transfert` (each REAL); `idm`; `idsuc`; `id_produit` INTEGER; `categorie`; `type`; `montant_min` REAL; `delete_status`, `id_agent` (each INTEGER); `date_operation`; `compta`; `compta_principal`; `compta_secondaire`; `compta_indiv`; `duree_interet`; `type_epargne`; `role`; `solde`, `nbre_mois`, `interet_cumule` (each REAL); `typo`; `mode_interet`; `iu`; `type_interet`; `sys`)~"},
    {"solde_credit", 1, R"~(`idmemb` INTEGER; `octroi`, `taux_interet`, `rembours` (each REAL); `idm`; `idsuc`; `duree` INTEGER; `date_octroi`; `date_fin`; `id_produit` INTEGER; `devise`; `categorie`; `interet` REAL; `num_compte`; `trans`; `compte_principal`; `compte_secondaire`; `compte_indiv`; `id_demande`; `duree_jour`, `duree_annee`, `nbre_echeance` (each INTEGER); `id_epargne`; `periode_sans_interet`; `frequence_remboursement`; `nbre_remboursement` INTEGER; `strategie_remboursement`; `num_pv_commission`; `id_caution`, `id_compte_caution` (each INTEGER); `categorie_caution`; `id_agent`; `delete_status`, `status` (each INTEGER); `date_cloture`; `libelle_credit`; `typo`; `secteur_activite`; `iu`; `sys`)~"},
    {"membres", 1, R"~(`nom`; `postnom`; `prenom`; `civilite`; `lieu_naissance`; `date_naissance`; `etat_civil`; `profession`; `nationalite`; `telephone`; `adresse`; `email`; `idm`; `idsuc`; `compte`; `categorie`; `nbre_parts` INTEGER; `mdp`; `date_entree`; `photo`; `piece_identite`; `fichier_piece`; `numero_piece`; `id_agent`; `tmp`; `paye` REAL; `delete_status` INTEGER; `ville`; `commune`; `zone`; `province`; `type_compte`; `credit_accorde`, `taux_interet` (each REAL); `credit_devise`; `date_octroi_credit`; `date_limite_credit`; `devise`; `montant` REAL; `role`; `fichier_pc_ident`; `signature_membre`; `fiche_membre`; `exercice`; `compte_fc`; `compte_usd`; `type_membre`; `image_name`; `sys`)~"},
    {"credit_produit", 1, R"~(`nom`; `taux_interet` REAL; `duree` INTEGER; `categorie`; `idm`; `sous_compte_credit_produit_credit`; `sous_compte_credit_interet_produit_credit`; `penalite_credit` REAL; `sous_compte_credit_pourcent_penalite`; `frais_etude` REAL; `devise_frais_etude`; `sous_compte_credit_frais_etude`; `mode_remboursement`; `type_frais_etude`; `modalite_application_penalite`; `type_credit`; `commentaire`; `origine_fonds`; `compte_secondaire_credit`; `compte_interet_secondaire`; `compte_interet_indiv`; `compte_penalite`; `compte_penalite_indiv`; `iu`; `delete_status` INTEGER; `sys`)~"},
    {"epargne_produit", 1, R"~(`nom`; `type`; `taux_interet`, `pourcentage_retrait` (each REAL); `categorie`; `idm`; `duree_interet`, `delete_status` (each INTEGER); `unite_taux_interet`; `sous_compte_credit_taux_interet`; `type_epargne`; `penalite_rupture` REAL; `unite_penalite`; `sous_compte_credit_penalite`; `sous_compte_credit_pourcent_retrait`; `sous_compte_credit_produit_epargne`; `modalite_application_taux_interet`; `role`; `iu`; `sys`)~"},
    {"operationsCoopec", 1, R"~(`idmemb`; `id_produit`; `type`; `operation`; `devise`; `montant` REAL; `idm`; `idsuc`; `id_agent`; `date_operation`; `categorie`; `idtrans`; `mode_paiement`; `status_retrait` INTEGER; `mois`; `annee`; `id_exercice`; `id_sous_compte`; `compte_secondaire`; `compte_indiv`; `classe_compta`; `compte_principal`; `id_demande_credit`; `id_echeance`; `id_guichet`; `libelle`; `delete_status` INTEGER; `op_groupe`; `date_update`; `montant_update` REAL; `sys`)~"},
    {"livre_compta", 1, R"~(`compte`; `libelle`; `debit`, `credit` (each REAL DEFAULT 0.00); `devise`; `id_compta`; `idm`; `idsuc`; `mois`; `annee`; `date_operation`; `user`; `delete_status` INTEGER DEFAULT 0; `auto` TEXT DEFAULT '0'; `mode_paiement` TEXT DEFAULT 'ESPECES'; `role`; `lettrage`; `code_journal`; `exercice`; `montant_reel` REAL DEFAULT 0.00; `compte_secondaire`; `compta_indiv`; `compta_individ`; `classe_compta`; `idmemb`; `taux_applique` REAL DEFAULT 0.000; `type_journal`; `op`; `numero_piece`; `montant_tva`, `montant_ht` (each REAL DEFAULT 0.00); `fournisseur`; `periode` INTEGER DEFAULT 0; `date_cloture_periode`; `taux_cloture_periode`, `montant_cloture_periode_debit`, `montant_cloture_periode_credit` (each REAL DEFAULT 0.00); `date_cloture_exercice`; `taux_cloture_exercice`, `montant_cloture_exercice_debit` (each REAL DEFAULT 0.00); `montant_cloture_exercice_credit` INTEGER DEFAULT 0; `sys` TEXT DEFAULT CURRENT_TIMESTAMP; `montant_debit` REAL DEFAULT 0.00; `id_retard`; `montant_credit` REAL DEFAULT 0.00; `typo` TEXT DEFAULT 'individuel'; `libelle_credit`; `secteur_activite`)~"},
    {"serveurs", 1, R"~(`nom`; `idm`; `id_suc`; `status`)~", R"~(`etat` TEXT DEFAULT 'no'; `iu` TEXT DEFAULT '')~"},
    {"formules", 1, R"~(`description`; `prix` REAL; `frequence`; `devise`; `idm`; `id_suc`; `iu`; `status`)~"},
    {"prestations_abonnes", 1, R"~(`description`; `prix`, `qte` (each REAL); `date_operation`; `iu_formule`; `formule`; `iu_client`; `client`; `mode`; `user`; `id_user`; `date_retrait`; `idm`; `id_suc`; `categorie`; `iu`; `etat`; `status`)~"},
    {"passagers", 1, R"~(`nom`; `telephone`; `adresse`; `destination`; `idm`; `id_suc`; `iu`; `status`; `siege`; `montant` REAL; `heure`; `mode_paiement`; `date_operation`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"sieges_engins", 1, R"~(`nom`; `etat`; `idm`; `id_suc`; `iu`; `status`; `occupant`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"chauffeurs", 1, R"~(`nom`; `idm`; `id_suc`; `iu`; `status`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"destination_libelle", 1, R"~(`libelle`; `montant` REAL; `devise`; `idm`; `id_suc`; `iu`; `status`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"bus", 1, R"~(`immatriculation`; `marque`; `modele`; `idm`; `id_suc`; `iu`; `nb_places` INTEGER; `status` TEXT DEFAULT '0')~"},
    {"medecins", 1, R"~(`nom`; `prenom`; `tel`; `genre`; `email`; `idm`; `id_suc`; `specialisation`; `codehoraire`; `etat`; `status`; `id_enligne`; `salaire` REAL; `iu`; `adresse`)~"},
    {"patients", 1, R"~(`nom`; `prenom`; `date_naissance`; `genre`; `idm`; `id_suc`; `adresse`, `telephone`, `email`, `groupe_sanguin`, `historique` (each TEXT NOT NULL DEFAULT no); `total_facture`, `total_paye`, `total_paye_hospit`, `total_hospit` (each REAL NOT NULL DEFAULT 0.00); `code_chambre`, `code_lit` (each TEXT NOT NULL DEFAULT no); `nbre_jours` INTEGER NOT NULL DEFAULT 0; `type`, `date_debut`, `date_sortie`, `tutaire`, `tel_tutaire`, `derniere_consultation`, `iu_hospital` (each TEXT NOT NULL DEFAULT no); `iu`; `status` TEXT NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"loc_items", 1, R"~(`code`; `designation`; `categorie` (commented "VEHICULE / MATERIEL / ENGINS / EVENEMENTIEL"); `type_tarification` (commented "HEURE / JOUR / SEMAINE / MOIS"); `prix_unitaire`, `caution_defaut` (each REAL); `devise`; `etat` (commented "DISPONIBLE / LOUE / MAINTENANCE"); `idm`; `id_suc`; `iu`; `status`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"loc_contrats", 1, R"~(`numero_contrat`; `id_client`; `nom_client`; `tel`; `adresse`; `piece_identite`; `numero_piece`; `civilite`; `type` (commented "societe ou individu"); `id_item` INTEGER; `date_debut`; `date_fin_prevue`; `date_retour_reelle`; `prix_unitaire` REAL; `quantite` INTEGER DEFAULT 1; `total_prevu`, `caution` (each REAL); `montant_paye`, `penalite` (each REAL DEFAULT 0); `total_final` REAL; `statut`; `etat_retour` (commented "BON / ENDOMMAGE / PERDU"); `km_depart`, `km_retour` (each REAL); `idm`; `id_suc`; `iu`; `date_operation`; `etat` (commented "en cours / clos"); `status`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"anneescolaire", 1, R"~(`code`; `nom`; `idm`; `id_suc`; `iu`; `status` TEXT DEFAULT '0')~", R"~(`etat` TEXT DEFAULT 'no')~"},
    {"apprenants", 1, R"~(`nom`, `postnom`, `prenom`, `sexe`, `lieu_naissance`, `date_naissance`, `classe`, `section`, `optiona`, `nom_pere`, `nom_mere`, `tel_mere`, `tel_pere`, `tutaire`, `tel_tutaire`, `adresse`, `photo`, `idm`, `id_suc`, `email`, `iu`, `code`, `date_entree`, `annee_entree` (each TEXT NOT NULL DEFAULT 'no'); `tot_frais`, `paye` (each REAL NOT NULL DEFAULT 0.00); `status` INTEGER NOT NULL DEFAULT 0)~", R"~(`etat` TEXT DEFAULT 'no'; `id_enligne` INTEGER DEFAULT 0)~"},
    {"apprenants_attente", 1, R"~(`matricule`; `id_suc`; `idm`; `date_operation`; `status` INTEGER DEFAULT 0)~"},
    {"services_salon", 1, R"~(`nom_service`; `categorie`; `prix` REAL; `pourcentage_coiffeur`, `pourcentage_proprietaire` (each REAL DEFAULT 0.0); `idm`; `id_suc`; `status` TEXT DEFAULT '0'; `created_at` TIMESTAMP DEFAULT CURRENT_TIMESTAMP; `devise` TEXT DEFAULT 'USD'; `iu`)~"},
    {"coiffeurs", 1, R"~(`nom` TEXT NOT NULL; `telephone`; `pourcentage_defaut` REAL DEFAULT 0.0; `idm`; `id_suc`; `iu`; `status`; `created_at` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"paiementcoiffeurs", 1, R"~(`id_coiffeur`; `montant` REAL NOT NULL; `date_paiement` TEXT NOT NULL; `devise` TEXT DEFAULT 'USD'; `idm` TEXT NOT NULL; `id_suc` INTEGER; `user`; `iu`; `coiffeur`; `created_at` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"resaux", 1, R"~(`libelle`; `iu`; `idm`; `pourcentage_retrait` REAL NOT NULL DEFAULT 0.0000; `status` TEXT NOT NULL DEFAULT '0')~"},
    {"operations_mobile_money", 1, R"~(`reseau`; `date_operation`; `operation`; `montant` REAL NOT NULL DEFAULT 0.0000; `devise`; `id_reseau`; `iu`; `user`; `nom_user`; `idm`; `idtrans_reseau`; `montant_retrait`, `pourcentage_retrait` (each REAL); `iu_retrait`; `id_suc`; `client`; `tel_client`; `status` TEXT NOT NULL DEFAULT '0')~"},
    {"produits_change", 1, R"~(`provenance`; `restituer`; `taux_achat`, `taux_vente` (each REAL NOT NULL DEFAULT 0.0000); `iu`; `idm`; `id_suc`; `type_taux`; `operation`; `status` TEXT NOT NULL DEFAULT '0')~"},
    {"operations_changes", 1, R"~(`date_operation`; `provenance`; `restituer`; `montant_recu`, `montant_remis`, `taux_applique`, `profit` (each REAL NOT NULL DEFAULT 0.0000); `devise_profit`; `user`; `nom_user`; `idm`; `id_suc`; `status` TEXT NOT NULL DEFAULT '0'; `iu`; `client`; `tel_client`; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"abonnes_service", 2, R"~(`categorie`; `nom`; `telephone`; `adresse`; `nombre_prestation`, `cout_unit_prestation` (each REAL NOT NULL DEFAULT 0.00); `devise`; `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `iu`, `date_creation` (each TEXT NOT NULL DEFAULT 'inconnu'); `status_sync` TEXT NOT NULL DEFAULT 'no'; `password`; `email`; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0)~", R"~(`zone` TEXT NOT NULL DEFAULT ''; `photo` TEXT DEFAULT ''; `photo_url` TEXT DEFAULT '')~"},
    {"prestation_abonnes", 2, R"~(`iu_client`; `nom_client`; `date_operation`; `heure_operation`; `montant` REAL NOT NULL DEFAULT 0.00; `devise`; `observation`; `email_user`; `nom_user`; `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `iu` TEXT NOT NULL DEFAULT 'inconnu'; `status_sync` TEXT NOT NULL DEFAULT 'no'; `status_paie` TEXT NOT NULL DEFAULT 'pending'; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_creation`)~", R"~(`iu_vente` TEXT DEFAULT ''; `montant_reduit` REAL DEFAULT 0)~"},
    {"abonnes_salle", 3, R"~(`nom`; `telephone`; `sexe`; `date_naissance`; `adresse`; `profession`; `qr_token`; `coaching` TEXT NOT NULL DEFAULT 'non'; `date_inscription`; `montant_acces`, `montant_coaching` (each REAL NOT NULL DEFAULT 0.00); `devise`; standard row block; `date_creation`)~"},
    {"abonnements_salle", 3, R"~(`iu_abonne`; `nom_abonne`; `categorie` TEXT NOT NULL DEFAULT 'ACCES'; `montant` REAL NOT NULL DEFAULT 0.00; `devise`; `date_debut`; `date_echeance`; `date_paiement`; `heure`; `mode_paiement` TEXT NOT NULL DEFAULT 'Cash'; `statut` TEXT NOT NULL DEFAULT 'actif'; `iu_vente`; `user`; standard row block)~"},
    {"presences_gym", 3, R"~(`iu_abonne`; `nom_abonne`; `date_presence`; `heure`; `jour_semaine`; `source` TEXT NOT NULL DEFAULT 'manuel'; standard row block)~"},
    {"tests_niveau_salle", 3, R"~(`iu_abonne`; `nom_abonne`; `date_test`; `moyenne` REAL NOT NULL DEFAULT 0.00; `observation`; `coach`; standard row block)~", R"~(`iu_coach`)~"},
    {"presences_ecole", 4, R"~(`matricule` TEXT NOT NULL DEFAULT 'no'; `nom_complet`; `classe`; `section`; `optiona`; `annee_scolaire`; `date_presence` TEXT NOT NULL DEFAULT 'no'; `heure_arrivee`; `heure_sortie`; `source_arrivee`; `source_sortie`; `user`; standard row block; `date_creation`)~", R"~(`motif_sortie`; `sortie_prematuree` TEXT DEFAULT 'non')~"},
    {"membres_epargnes_cartes", 5, R"~(`nom`; `prenom`; `telephone`; `profession`; `adresse`; `civilite`; `etat_civil`; `axe`; `nom_parrain`; `relation_parrain`; `iu` TEXT NOT NULL DEFAULT 'inconnu'; `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `user`; `nom_user`; `sys`)~"},
    {"cartes_membres", 5, R"~(`iu_membre` TEXT NOT NULL DEFAULT 'inconnu'; `date_operation`; `mise` REAL NOT NULL DEFAULT 0; `devise`; `numero`; `mois`; `annee`; `user`; `nom_user`; `iu` TEXT NOT NULL DEFAULT 'inconnu'; `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `status_retrait` TEXT NOT NULL DEFAULT 'en cours'; `sys`)~"},
    {"operations_epargne_carte", 5, R"~(`date_operation`; `montant` REAL NOT NULL DEFAULT 0; `devise`; `mise` REAL NOT NULL DEFAULT 0; `nombre_case` INTEGER NOT NULL DEFAULT 0; `iu_carte`, `iu_membre` (each TEXT NOT NULL DEFAULT 'inconnu'); `membre`; `operation` TEXT NOT NULL DEFAULT 'depot'; `iu` TEXT NOT NULL DEFAULT 'inconnu'; `status`, `idm` (each TEXT NOT NULL DEFAULT '0'); `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `sys`; `user`; `nom_user`)~"},
    {"services_taxes", 6, R"~(`nom_service` TEXT NOT NULL; `iu` TEXT NOT NULL UNIQUE; `idm` TEXT NOT NULL; `status` TEXT DEFAULT '0')~"},
    {"libelles_taxes", 6, R"~(`libelle` TEXT NOT NULL; `iu_service_taxe` TEXT DEFAULT ''; `montant` REAL DEFAULT 0; `devise` TEXT DEFAULT 'FC'; `iu` TEXT NOT NULL UNIQUE; `idm` TEXT NOT NULL; `id_suc` TEXT DEFAULT ''; `status` TEXT DEFAULT '0')~"},
    {"contribuables", 6, R"~(`nom_contribuable` TEXT NOT NULL; `categorie` TEXT DEFAULT ''; `code_contribuable` TEXT NOT NULL; `telephone`, `adresse` (each TEXT DEFAULT ''); `idm` TEXT NOT NULL; `id_suc` TEXT DEFAULT ''; `status` TEXT DEFAULT '0'; `iu` TEXT NOT NULL UNIQUE)~"},
    {"operations_paiement_taxes", 6, R"~(`date_operation` TEXT NOT NULL; `heure`, `libelle_taxes`, `iu_libelle_taxes`, `iu_service_taxes` (each TEXT DEFAULT ''); `idm` TEXT NOT NULL; `id_suc` TEXT DEFAULT ''; `montant` REAL DEFAULT 0; `devise` TEXT DEFAULT 'FC'; `user`, `nom_user` (each TEXT DEFAULT ''); `mode_paiement` TEXT DEFAULT 'Cash'; `iu` TEXT NOT NULL UNIQUE; `code_contribuable`, `nom_contribuable`, `tel_contribuable` (each TEXT DEFAULT ''); `status` TEXT DEFAULT '0')~"},
    {"coachs_salle", 7, R"~(`nom`; `telephone`; `sexe`; `adresse`; `specialite`; `qr_token`; `date_embauche`; `actif` TEXT NOT NULL DEFAULT 'oui'; `montant_salaire` REAL NOT NULL DEFAULT 0.00; `devise`; standard row block; `date_creation`)~"},
    {"presences_coach", 7, R"~(`iu_coach`; `nom_coach`; `date_presence`; `heure`; `jour_semaine`; `source` TEXT NOT NULL DEFAULT 'manuel'; standard row block)~"},
    {"horaires_service", 8, R"~(`jour`; `heure_debut`; `heure_fin`; `actif` TEXT NOT NULL DEFAULT 'oui'; `minutes_tolere` INTEGER NOT NULL DEFAULT 0; standard row block; `date_creation`)~"},
    {"presences_travailleur", 8, R"~(`iu_travailleur`; `nom_travailleur`; `telephone`; `date_presence`; `jour_semaine`; `heure_arrivee`; `heure_arrivee_reelle`; `heure_retour`; `heure_debut_prevue`; `heure_fin_prevue`; `minutes_tolere` INTEGER NOT NULL DEFAULT 0; `statut_arrivee`; `minutes_ecart_arrivee` INTEGER NOT NULL DEFAULT 0; `statut_depart`; `minutes_ecart_depart` INTEGER NOT NULL DEFAULT 0; `source` TEXT NOT NULL DEFAULT 'manuel'; standard row block; `date_creation`)~"},
    {"parking_tarifs", 11, R"~(`libelle`; `type_vehicule`; `mode`; `prix` REAL DEFAULT 0; `devise`; `unite`; `tranche_minutes` INTEGER DEFAULT 60; `franchise_minutes` INTEGER DEFAULT 0; `plafond_jour`, `penalite_perte` (each REAL DEFAULT 0); `idm`; `id_suc`; `iu`; `status` TEXT DEFAULT '0'; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"parking_places", 11, R"~(`code_place`; `zone`; `niveau`; `type_vehicule`; `statut` TEXT DEFAULT 'libre'; `abonne_id`; `idm`; `id_suc`; `iu`; `status` TEXT DEFAULT '0'; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"parking_abonnes", 11, R"~(`nom`; `telephone`; `plaque`; `type_vehicule`; `badge`; `tarif_id`; `place_id`; `date_debut`; `date_fin`; `montant` REAL DEFAULT 0; `devise`; `statut` TEXT DEFAULT 'actif'; `photo` TEXT DEFAULT 'no'; `idm`; `id_suc`; `iu`; `status` TEXT DEFAULT '0'; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"parking_tickets", 11, R"~(`code_ticket`; `plaque`; `type_vehicule`; `place_id`; `tarif_id`; `abonne_id`; `heure_entree`; `heure_sortie`; `date_operation`; `duree_minutes` INTEGER DEFAULT 0; `montant_du`, `montant_paye` (each REAL DEFAULT 0); `devise`; `mode_paiement`; `etat` TEXT DEFAULT 'en_cours'; `agent_entree`; `agent_sortie`; `idm`; `id_suc`; `iu`; `status` TEXT DEFAULT '0'; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"parking_encaissements", 11, R"~(`ticket_id`; `code_ticket`; `abonne_id`; `type_operation`; `libelle`; `plaque`; `montant` REAL DEFAULT 0; `devise`; `mode_paiement`; `date_operation`; `heure`; `user`; `idm`; `id_suc`; `iu`; `status` TEXT DEFAULT '0'; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"caisse_change", 12, R"~(`iu`; `idm`; `id_suc`; `caissier_iu`; `caissier_nom`; `devise`; `sens`; `montant` REAL DEFAULT 0; `type`; `reference`; `contrepartie_iu`; `libelle`; `date_operation`; `heure`; `user`; `status` TEXT DEFAULT '0'; `sys` TIMESTAMP DEFAULT CURRENT_TIMESTAMP)~"},
    {"sorties_travailleur", 15, R"~(`iu_travailleur`; `nom_travailleur`; `telephone`; `date_sortie`; `motif`; `heure_sortie`; `heure_retour`; `source` TEXT NOT NULL DEFAULT 'manuel'; `statut` TEXT NOT NULL DEFAULT 'sortie'; standard row block; `date_creation`)~"},
    {"zones_abonnes", 16, R"~(`nom`; `idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL DEFAULT '0'; `iu` TEXT NOT NULL DEFAULT 'inconnu'; `status_sync`, `etat` (each TEXT NOT NULL DEFAULT 'no'); `id_enligne` INTEGER NOT NULL DEFAULT 0; `date_creation`)~"},
};
// clang-format on

const char* const kBlocLigneStandard =
    "`idm` TEXT NOT NULL DEFAULT '0'; `id_suc` TEXT NOT NULL DEFAULT 'inconnu'; `status` TEXT NOT NULL "
    "DEFAULT '0'; "
    "`iu` TEXT NOT NULL DEFAULT 'inconnu'; `etat` TEXT NOT NULL DEFAULT 'no'; `id_enligne` INTEGER NOT NULL "
    "DEFAULT 0";

// Expands the phrase "standard row block" into its six columns before reading the notation. For
// horaires_service that gives five columns of its own, then idm, id_suc, status, iu, etat and
// id_enligne, then date_creation: twelve in all. The place of the phrase in the text decides where
// the six columns fall. Tests also use this helper for the shorter tables they describe by hand.
QStringList colonnesDeclareesV1(const QString& texte) {
  return outils_schema::colonnesDeclarees(
      texte, {{QStringLiteral("standard row block"), QString::fromUtf8(kBlocLigneStandard)}});
}

// Compares the live columns of every table in kTablesDeclarees with its declaration. EXPECT_EQ
// lets the loop go on after a mismatch, so one run names all the tables that differ. Tables
// outside the list are not looked at here; the test on a new database compares the table names
// separately.
void verifierToutesLesDeclarations(Executor& db) {
  for (const auto& t : kTablesDeclarees) {
    QString texte = QString::fromUtf8(t.colonnes);
    // The separator has to be added by hand: produits ends with "`status` INTEGER" and its
    // addition begins with "`iu` TEXT", which would otherwise run together as one entry.
    if (t.ajouts) texte += QStringLiteral("; ") + QString::fromUtf8(t.ajouts);
    EXPECT_EQ(outils_schema::colonnesReelles(db, QString::fromUtf8(t.table)), colonnesDeclareesV1(texte))
        << t.table << " (step " << t.etape << ")";
  }
}

// Holds one connection that a test may point at several files in turn, and the helpers that
// migrate it and read it back. It works on conn directly, so the steps can be stopped at a chosen
// version.
class SchemaTest : public TestDonnees {
 protected:
  // Opens schema.db with no step applied: each test decides how far to migrate and what to put in
  // the file first.
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirConnexion(QStringLiteral("schema.db"));
  }
  // Switches conn to another file of the test folder. Loops call it with a numbered name, such as
  // ancienne1.db then ancienne2.db, so that a case does not inherit the tables or the recorded
  // version of the one before.
  void ouvrirConnexion(const QString& fichier) {
    conn.fermer();
    conn.ouvrir(dossier() + QLatin1Char('/') + fichier);
  }
  // Runs the steps' upgrades straight on the connection, without the runner's on-demand tables.
  void executerEtapes(int de, int a) {
    // The list is built from step 1 and the steps below de are skipped, so executerEtapes(10, 10)
    // runs step 10 alone and executerEtapes(1, 9) prepares the ground for it. The helper records
    // no version and catches nothing: a step that throws stops the loop and the exception reaches
    // the test, which the tests on failing steps rely on.
    for (const auto& e : outils_schema::etapesEntre(1, a))
      if (e->version() >= de) e->upgrade(conn, PreferencesStore::instance());
  }
  // Builds a new runner at each call with the steps from 1 to jusqua. A test can call it with 18,
  // write rows, then call it with 19 to see what the last step does to them. A step that fails
  // inside the runner is logged, so callers check the recorded version to know how far it went.
  void migrer(int jusqua = 19) { MigrationService(outils_schema::etapesEntre(1, jusqua)).migrate(conn); }
  // Returns the first column of the first row as text. An empty result gives "<aucune ligne>",
  // which keeps a table without rows apart from a row holding an empty value. Further rows are
  // ignored, so a query over several rows has to gather them itself, for example with
  // group_concat.
  QString texte(const QString& sql, const QVariantList& args = {}) {
    const Rows r = conn.rawQuery(sql, args);
    return r.isEmpty() ? QStringLiteral("<aucune ligne>") : outils_schema::valeurTexte(r.first().first());
  }
  // Lists real tables by name. The filter on type leaves views out, which matters for the tests
  // that put a view where a table should be. SQLite's own sqlite_sequence is part of the result,
  // as it exists once a table uses AUTOINCREMENT.
  QStringList tables() {
    QStringList l;
    for (const Row& r :
         conn.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")))
      l << r.value(QStringLiteral("name")).toString();
    return l;
  }
  ConnexionSqlite conn;
};

}  // namespace

namespace {

// One index a migration to step 19 must leave, with the table it belongs to and its key columns.
struct IndexAttendu {
  const char* nom;
  const char* table;
  // Key columns joined by commas without spaces, in index order. The order is part of the check:
  // "idm,status,barcode" and "idm,barcode,status" would be two different indexes.
  const char* colonnes;
};

// clang-format off
const IndexAttendu kIndexAttendus[] = {
  {"idx_presg_suc_date", "presences_gym", "idm,id_suc,date_presence"},
  {"idx_presg_abonne_date", "presences_gym", "idm,iu_abonne,date_presence"},
  {"idx_abons_echeance", "abonnements_salle", "idm,id_suc,categorie,date_echeance"},
  {"idx_tests_abonne_date", "tests_niveau_salle", "idm,iu_abonne,date_test"},
  {"idx_abonnes_salle_suc", "abonnes_salle", "idm,id_suc,status"},
  {"idx_prese_suc_date", "presences_ecole", "idm,id_suc,date_presence"},
  {"idx_prese_classe_date", "presences_ecole", "idm,classe,date_presence"},
  {"idx_prese_matricule_date", "presences_ecole", "idm,matricule,date_presence"},
  {"idx_apprenants_suc", "apprenants", "idm,id_suc,status"},
  {"idx_apprenants_code", "apprenants", "idm,code"},
  {"idx_mec_suc", "membres_epargnes_cartes", "idm,id_suc,status"},
  {"idx_mec_iu", "membres_epargnes_cartes", "idm,iu"},
  {"idx_cmb_membre", "cartes_membres", "idm,id_suc,iu_membre,status"},
  {"idx_cmb_iu", "cartes_membres", "idm,iu"},
  {"idx_cmb_retrait", "cartes_membres", "idm,id_suc,status_retrait,status"},
  {"idx_oec_carte", "operations_epargne_carte", "idm,id_suc,iu_carte,operation,status"},
  {"idx_oec_date", "operations_epargne_carte", "idm,id_suc,date_operation,status"},
  {"idx_oec_user", "operations_epargne_carte", "idm,id_suc,user,date_operation"},
  {"idx_services_taxes_idm", "services_taxes", "idm,status"},
  {"idx_libelles_taxes_idm", "libelles_taxes", "idm,id_suc,status"},
  {"idx_contribuables_idm", "contribuables", "idm,status"},
  {"idx_contribuables_code", "contribuables", "code_contribuable,idm"},
  {"idx_ops_taxes_idm", "operations_paiement_taxes", "idm,id_suc,date_operation,status"},
  {"idx_ops_taxes_iu", "operations_paiement_taxes", "iu,idm"},
  {"idx_coachs_salle_suc", "coachs_salle", "idm,id_suc,status"},
  {"idx_coachs_salle_qr", "coachs_salle", "idm,qr_token"},
  {"idx_presc_suc_date", "presences_coach", "idm,id_suc,date_presence"},
  {"idx_presc_coach_date", "presences_coach", "idm,iu_coach,date_presence"},
  {"idx_horaires_suc", "horaires_service", "idm,id_suc,jour"},
  {"idx_prest_suc_date", "presences_travailleur", "idm,id_suc,date_presence"},
  {"idx_prest_trav_date", "presences_travailleur", "idm,iu_travailleur,date_presence"},
  {"idx_ventes_idm_date", "ventes", "idm,status,date_operation"},
  {"idx_ventes_idm_bc", "ventes", "idm,status,barcode"},
  {"idx_ventes_idm_suc_date", "ventes", "idm,status,id_suc,date_operation"},
  {"idx_journ_idm_date", "journaliers", "idm,status,date_operation"},
  {"idx_produits_idm_nom", "produits", "idm,status,produit"},
  {"idx_produits_idm_bc", "produits", "idm,status,barcode"},
  {"idx_pk_tickets_etat", "parking_tickets", "idm,id_suc,etat"},
  {"idx_pk_tickets_code", "parking_tickets", "idm,code_ticket"},
  {"idx_pk_enc_date", "parking_encaissements", "idm,id_suc,date_operation"},
  {"idx_pk_abonnes_badge", "parking_abonnes", "idm,badge"},
  {"idx_cc_solde", "caisse_change", "idm,id_suc,caissier_iu,devise,date_operation"},
  {"idx_cc_suc", "caisse_change", "idm,id_suc,devise,date_operation"},
  {"idx_cc_iu", "caisse_change", "idm,iu"},
  {"idx_sorties_trav", "sorties_travailleur", "idm,id_suc,date_sortie"},
  {"idx_zones_ab", "zones_abonnes", "idm,id_suc,status"},
  {"idx_ab_zone", "abonnes_service", "idm,zone"},
  {"idx_prest_vente", "prestation_abonnes", "idm,iu_vente"},
  // Step 19, on the wave-1 tables that exist by then; categories has no id_suc.
  {"idx_categories_sync", "categories", "idm,etat"},
  {"idx_produits_sync", "produits", "idm,id_suc,etat"},
  {"idx_ventes_sync", "ventes", "idm,id_suc,etat"},
  {"idx_entre_sorties_sync", "entre_sorties", "idm,id_suc,etat"},
  {"idx_depenses_sync", "depenses", "idm,id_suc,etat"},
  {"idx_clients_sync", "clients", "idm,id_suc,etat"},
  {"idx_fournisseurs_sync", "fournisseurs", "idm,id_suc,etat"},
  {"idx_journaliers_sync", "journaliers", "idm,id_suc,etat"},
  {"idx_approvisionner_caisse_sync", "approvisionner_caisse", "idm,id_suc,etat"},
  {"idx_solde_caisse_sync", "solde_caisse", "idm,id_suc,etat"},
  {"idx_serveurs_sync", "serveurs", "idm,id_suc,etat"},
  {"idx_anneescolaire_sync", "anneescolaire", "idm,id_suc,etat"},
  {"idx_apprenants_sync", "apprenants", "idm,id_suc,etat"},
  {"idx_medecins_sync", "medecins", "idm,id_suc,etat"},
  {"idx_patients_sync", "patients", "idm,id_suc,etat"},
};
// clang-format on

QStringList indexAttendus() {
  // Writes each expected index as name, table and columns separated by spaces, for example
  // "idx_mec_iu membres_epargnes_cartes idm,iu". The comparison with indexReels is then a plain
  // comparison of two lists of strings.
  QStringList out;
  for (const auto& i : kIndexAttendus)
    out << QString::fromUtf8(i.nom) + QLatin1Char(' ') + QString::fromUtf8(i.table) + QLatin1Char(' ') +
               QString::fromUtf8(i.colonnes);
  // The constants follow the steps, not the alphabet, and list equality depends on order. Sorting
  // here means a new index can be added next to its own step without disturbing the result.
  out.sort();
  return out;
}

// Migrates an empty file to 19 through the runner and checks the whole result: version, log, table
// names, columns and indexes. Equality is asked in both directions, so an extra table or index
// fails the test just as a missing one does.
TEST_F(SchemaTest, BaseNeuveOuverteEnV19AvecLesDeclarationsExactes) {
  // The capture has to exist before the migration starts, since the checks below read the lines
  // the steps write while they run.
  CaptureJournal j;
  migrer();
  EXPECT_EQ(MigrationService::lireVersionBase(conn), 19);
  // The version is held in two places, the database file and the preferences, and both must say
  // 19. A test that changes to another file has to think of the second one.
  EXPECT_EQ(PreferencesStore::instance().getInt(QStringLiteral("database_version")).value_or(0), 19);
  // The list of steps stops at 19, below the version the application aims for, so the runner
  // reports a partial migration. The line is expected here and does not mean that a step failed.
  EXPECT_TRUE(
      j.contient(QStringLiteral("ℹ️ Migration partielle : base en v19 (reprise au prochain lancement)")));
  // Steps that fail inside the runner are logged and not thrown, so the log has to be searched for
  // them.
  EXPECT_FALSE(j.contient(QStringLiteral("échouée")));

  // Exactly the declared tables, the runner's own and nothing else.
  QStringList attendues{QStringLiteral("_meruva_meta"), QStringLiteral("sqlite_sequence"),
                        QStringLiteral("travailleurs")};
  for (const auto& t : kTablesDeclarees) attendues << QString::fromUtf8(t.table);
  // Both lists are in character order, where a capital comes before an underscore and an
  // underscore before small letters: operations, then operationsCoopec, then operations_changes.
  // The query in tables() sorts by name in the same way.
  attendues.sort();
  EXPECT_EQ(tables(), attendues);
  verifierToutesLesDeclarations(conn);
  // The lists are compared whole, so an index created under another name, on other columns or in
  // addition to the expected ones shows up here.
  EXPECT_EQ(outils_schema::indexReels(conn), indexAttendus());

  // What the steps say of a new database: the on-demand tables are already there, the tables
  // not yet created by any step are passed over.
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table abonnes_service existe déjà")));
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table devises existe déjà")));  // step 13
  // The declaration of abonnes_salle already contains profession, so the attempt to add it finds
  // the column and leaves the table as it is.
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Colonne profession existe déjà dans abonnes_salle")));
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table bons_commandes absente : ajout de etat ignoré")));
  // produits is declared by step 1 without iu, so this time the column is really added, as the
  // additions in kTablesDeclarees say.
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Colonne iu ajoutée à produits")));
}

TEST_F(SchemaTest, EtapesSansLesTablesALaDemandeDonnentLeMemeSchema) {
  // A database whose runner predates the on-demand tables: steps 2, 8, 15 and 16 create them
  // with their own declarations, and the later columns land at the same places.
  CaptureJournal j;
  // Calls the nineteen upgrades one after the other without the runner. The result is then
  // compared with the same declarations as the migrated database, which is how the test shows that
  // the two paths end in the same columns.
  executerEtapes(1, 19);
  verifierToutesLesDeclarations(conn);
  // With the runner the same table is reported as already existing. The different line proves that
  // this run really took the other path, where the step creates the table itself.
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Table abonnes_service créée")));
  // No step from 1 to 19 creates travailleurs, which the test on a new database expects beside the
  // declared tables. Without the runner it is absent, and the step must pass over it instead of
  // failing on ALTER TABLE.
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table travailleurs absente : ajout de photo ignoré")));
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Colonne sortie_prematuree ajoutée à presences_ecole")));
}

// Fixes the number and the description of each step. The position in the list gives the version:
// the entry at index 0 belongs to v1 and the one at index 18 to v19, so a description inserted in
// the middle shifts those after it.
TEST_F(SchemaTest, DescriptionsDesEtapes) {
  const QStringList attendues = {
      QStringLiteral("Création des tables initiales"),
      QStringLiteral("Tables abonnes_service et prestation_abonnes (secteur SERVICE ABONNEMENT)"),
      QStringLiteral("Tables abonnes_salle, abonnements_salle, presences_gym, tests_niveau_salle (secteur "
                     "SALLE DE SPORT)"),
      QStringLiteral("Table presences_ecole + colonnes sync apprenants (secteur ECOLE)"),
      QStringLiteral("Tables membres_epargnes_cartes + cartes_membres + operations_epargne_carte (secteur "
                     "EPARGNE A LA CARTE)"),
      QStringLiteral("Tables secteur COLLECTE DES TAXES"),
      QStringLiteral("Tables coachs_salle, presences_coach + colonne iu_coach (secteur SALLE DE SPORT)"),
      QStringLiteral(
          "Tables horaires_service + presences_travailleur (présence des travailleurs, tous secteurs)"),
      QStringLiteral("Colonne photo travailleurs + motif/retour prématuré presences_ecole"),
      QStringLiteral("Index d'analyse ventes/journaliers/produits (dashboard analytique)"),
      QStringLiteral("Tables du secteur PARKING"),
      QStringLiteral("Solde de caisse (secteur CHANGE ET MOBILE MONEY) — table caisse_change"),
      QStringLiteral("Rattrapage tables secteur CHANGE ET MOBILE MONEY (resaux, operations_*, "
                     "produits_change, devises, bus)"),
      QStringLiteral("Colonne sms_sendername (nom expéditeur SMS) sur la table login"),
      QStringLiteral("Table sorties_travailleur (sorties/déplacements pendant le service)"),
      QStringLiteral("Table zones_abonnes + colonne zone sur abonnes_service (gestion par zone)"),
      QStringLiteral("Colonne photo sur abonnes_service (cartes abonnés)"),
      QStringLiteral("Colonnes iu_vente + montant_reduit sur prestation_abonnes (annulation d'un paiement)"),
      QStringLiteral("Auto-sync : colonnes etat/iu + index (idm, id_suc, etat) sur les tables Vague 1"),
  };
  const auto etapes = outils_schema::etapesEntre(1, 19);
  // This has to be an ASSERT: the loop below indexes up to 18 and would read past the end of a
  // shorter list.
  ASSERT_EQ(etapes.size(), 19);
  for (int i = 0; i < 19; ++i) {
    // The versions must follow one another from 1 without a gap or a repeat, and in this order,
    // since the loop checks each position against its own number.
    EXPECT_EQ(etapes[i]->version(), i + 1);
    EXPECT_EQ(etapes[i]->description(), attendues[i]) << "v" << i + 1;
  }
}

// Old, shorter tables as a database from before schema versions holds them.
void creerAnciennesTables(ConnexionSqlite& c) {
  // Creates five short tables and a few rows before any step runs, so that step 1 finds them and
  // leaves their columns as they are. The rows cover the blanks the steps must fill: produits has
  // a NULL currency, one made of spaces, an empty one and a real USD, and ventes has a row without
  // identifier or state. The ids start at 1 in insertion order, which makes the later identifiers
  // LEG1, LEG2 and so on predictable.
  for (const char* sql : {
           "CREATE TABLE ventes (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, qte REAL, iu TEXT, etat "
           "TEXT)",
           "CREATE TABLE produits (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, barcode TEXT, devise "
           "TEXT, "
           "etat TEXT)",
           "CREATE TABLE clients (id INTEGER PRIMARY KEY AUTOINCREMENT, client TEXT)",
           "CREATE TABLE login (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT)",
           "CREATE TABLE serveurs (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT, id_suc TEXT)",
           "INSERT INTO ventes (produit, qte, iu, etat) VALUES ('Riz', 2, 'ZEV-a', 'ok'), ('Sel', 1, NULL, "
           "NULL)",
           "INSERT INTO produits (produit, barcode, devise, etat) VALUES ('Riz', '111', NULL, NULL), "
           "('Sel', '222', '   ', 'ok'), ('Huile', '333', 'USD', NULL), ('Sucre', '444', '', '')",
           "INSERT INTO clients (client) VALUES ('Mbuyi')",
           "INSERT INTO login (nom, idm) VALUES ('Kasongo', '7')",
           "INSERT INTO serveurs (nom, idm, id_suc) VALUES ('Ilunga', '7', '3')",
       })
    c.execute(QString::fromUtf8(sql));
}

// Runs the whole migration on the old tables once for each currency preference, and checks that
// columns and rows survive and that the blanks are filled.
TEST_F(SchemaTest, AnciennesTablesGagnentLesColonnesEtGardentLeursLignes) {
  struct Cas {
    // nullopt means that the preference is removed, which is not the same as an empty one: the
    // first gives the default FC, the second leaves the currency empty.
    std::optional<QString> preference;
    QString devise;  // what the blank currencies become
  };
  // The third value contains both kinds of quotes, a semicolon and a whole SQL statement. It must
  // come back character for character, which requires the steps to pass it as a value: pasted into
  // the text of an UPDATE, its quotes would break the statement.
  const QList<Cas> cas = {
      {std::nullopt, QStringLiteral("FC")},
      {QStringLiteral("CDF"), QStringLiteral("CDF")},
      {QStringLiteral("F'C\"; DROP TABLE ventes; --"), QStringLiteral("F'C\"; DROP TABLE ventes; --")},
      {QString(), QString()},  // an empty preference is the firm's choice, used as is
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.devise.toStdString());
    // Each case needs a file that has not been migrated, hence a new name for each turn of the
    // loop.
    ouvrirConnexion(QStringLiteral("ancienne%1.db").arg(++n));
    // The case before has left 19 in this preference while the new file is at no version at all.
    // Removing it makes both places agree that nothing has run yet.
    PreferencesStore::instance().remove(QStringLiteral("database_version"));
    // Both branches are needed because the preferences outlive the turn of the loop: without the
    // removal, a case that wants no currency would inherit one set earlier.
    if (c.preference)
      PreferencesStore::instance().setString(QStringLiteral("devise"), *c.preference);
    else
      PreferencesStore::instance().remove(QStringLiteral("devise"));
    creerAnciennesTables(conn);
    CaptureJournal j;
    migrer();
    EXPECT_EQ(MigrationService::lireVersionBase(conn), 19);

    // The old tables keep their columns and rows, and gain only what the steps and every opening add
    // (the reward a discount line gives).
    EXPECT_EQ(
        outils_schema::colonnesReelles(conn, QStringLiteral("ventes")),
        colonnesDeclareesV1(QStringLiteral("`produit`; `qte` REAL; `iu`; `etat`; `recompense` TEXT DEFAULT "
                                           "''; `iu_recompense` TEXT DEFAULT ''; `devise`")));
    // The old table gains iu at its end and nothing else. The prices, stock and tax columns that
    // step 1 gives to a new produits table are not added to one that already exists, so code
    // reading an old file cannot count on them.
    EXPECT_EQ(
        outils_schema::colonnesReelles(conn, QStringLiteral("produits")),
        colonnesDeclareesV1(QStringLiteral("`produit`; `barcode`; `devise`; `etat`; `iu` TEXT DEFAULT ''")));
    // login shows the same rule with a single addition: two old columns stay first and
    // sms_sendername follows with its empty default.
    EXPECT_EQ(outils_schema::colonnesReelles(conn, QStringLiteral("login")),
              colonnesDeclareesV1(QStringLiteral("`nom`; `idm`; `sms_sendername` TEXT DEFAULT ''")));
    // serveurs gains etat before iu. The order is checked along with the defaults, and it is the
    // same as in the additions declared for a new serveurs table.
    EXPECT_EQ(outils_schema::colonnesReelles(conn, QStringLiteral("serveurs")),
              colonnesDeclareesV1(
                  QStringLiteral("`nom`; `idm`; `id_suc`; `etat` TEXT DEFAULT 'no'; `iu` TEXT DEFAULT ''")));
    // The two lines go together: step 1 reports that it did not create ventes, and the missing
    // currency column is then added to the table found.
    EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table ventes existe déjà")));
    EXPECT_TRUE(j.contient(QStringLiteral("✅ Colonne devise ajoutée à ventes")));

    // Currency backfill: blank or spaces get the firm's currency, USD stays.
    EXPECT_EQ(texte(QStringLiteral(
                  "SELECT group_concat(devise, '|') FROM (SELECT devise FROM ventes ORDER BY id)")),
              c.devise + QLatin1Char('|') + c.devise);
    // Gathers one line per product with its currency, state and identifier separated by slashes,
    // so that a single comparison covers four rows and three columns filled in by different rules.
    QStringList produits;
    for (const Row& r :
         conn.rawQuery(QStringLiteral("SELECT produit, devise, etat, iu FROM produits ORDER BY id")))
      produits << QStringList{r.value("produit").toString(), r.value("devise").toString(),
                              r.value("etat").toString(), r.value("iu").toString()}
                      .join(QLatin1Char('/'));
    // With CDF as preference the rows read Riz/CDF/no/LEG1, Sel/CDF/ok/LEG2, Huile/USD/no/LEG3 and
    // Sucre/CDF/no/LEG4. A NULL or empty state becomes no, while the ok of Sel is kept. The
    // identifier is LEG followed by the row's own id, which makes it unique within the table.
    EXPECT_EQ(produits, (QStringList{QStringLiteral("Riz/%1/no/LEG1").arg(c.devise),
                                     QStringLiteral("Sel/%1/ok/LEG2").arg(c.devise),
                                     QStringLiteral("Huile/USD/no/LEG3"),
                                     QStringLiteral("Sucre/%1/no/LEG4").arg(c.devise)}));
    // The old clients table had a single column besides its id, so this value shows that devise
    // was added and that the existing row was filled as well.
    EXPECT_EQ(texte(QStringLiteral("SELECT devise FROM clients")), c.devise);
    // depenses was created by the migration and has no row. The query still proves that its devise
    // column exists, since SQLite would refuse an unknown column.
    EXPECT_EQ(texte(QStringLiteral("SELECT devise FROM depenses")), QStringLiteral("<aucune ligne>"));
    // A NULL on either side would make the whole concatenation NULL. Getting "Kasongo/" therefore
    // shows that the old row received the empty default.
    EXPECT_EQ(texte(QStringLiteral("SELECT nom || '/' || sms_sendername FROM login")),
              QStringLiteral("Kasongo/"));
    // The server existed before the step, so it is given LEG1 and the state no. The column's
    // default alone would have left its identifier empty.
    EXPECT_EQ(texte(QStringLiteral("SELECT etat || '/' || iu FROM serveurs")), QStringLiteral("no/LEG1"));
  }
}

// Runs each upgrade twice in a row and asks that the second run leave the database as the first
// one did. This matters because a step interrupted halfway is run again from its beginning at the
// next opening.
TEST_F(SchemaTest, ChaqueEtapeRejoueeNeChangeRien) {
  creerAnciennesTables(conn);
  // A fixed currency gives the steps that fill blanks something definite to write on the first
  // run, so that the second run can be seen to leave it alone.
  PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("CDF"));
  for (const auto& e : outils_schema::etapesEntre(1, 19)) {
    // The insert has to wait for step 2 because it names devise, which the old ventes table does
    // not have until step 1 has run. The rows carry an identifier of 0 and an empty one, a NULL
    // state and a NULL currency, so the steps that correct data have something to correct.
    if (e->version() == 2)  // rows written after step 1, for the later steps to meet
      semis(conn).execute(
          QStringLiteral("INSERT INTO ventes (produit, qte, iu, etat, devise) VALUES ('Pain', 1, '0', NULL, "
                         "'USD'), ('Lait', 1, '', 'no', NULL)"));
    e->upgrade(conn, PreferencesStore::instance());
    // The snapshot is taken after the first run, not before it: the first run is allowed to change
    // the database, the second is not.
    const QStringList avant = outils_schema::instantane(conn);
    e->upgrade(conn, PreferencesStore::instance());
    // Comparing the text of the differences with an empty string, instead of testing a flag, makes
    // a failure print what the second run changed.
    EXPECT_EQ(outils_schema::differences(avant, outils_schema::instantane(conn)).toStdString(), "")
        << "v" << e->version();
  }
}

// Stops at 18, writes rows with each mix of identifier and state, then lets step 19 decide on
// them. ventes and entre_sorties follow one rule, and the other tables filled here a simpler one.
TEST_F(SchemaTest, Etape19MarqueEtIdentifieLesAnciennesLignes) {
  // The rows must be in place before step 19 runs, as rows written after it get the column
  // defaults and are not corrected.
  migrer(18);
  struct Ligne {
    // NULL and the empty string are two separate inputs, and both have to be recognised as blank.
    const char* iu;  // nullptr: NULL
    const char* etat;
    QString iuFinal;  // "LEG": LEG followed by the row's id
    QString etatFinal;
  };
  // Two decisions meet in this table. A NULL or empty identifier becomes LEG plus the id, while
  // the old fillers no and 0 are kept. A row without a real identifier ends as ok whatever its
  // state was, so it is not sent. A row with a real one keeps its ok or no, and a blank state
  // becomes no. For instance (NULL, no) gives (LEG2, ok), whereas the third row, a real identifier
  // with an empty state, gives no.
  const QList<Ligne> lignes = {
      {"no", nullptr, QStringLiteral("no"), QStringLiteral("ok")},
      {nullptr, "no", QStringLiteral("LEG"), QStringLiteral("ok")},
      {"ZEV7A1700000000000K3F9", "", QStringLiteral("ZEV7A1700000000000K3F9"), QStringLiteral("no")},
      {"0", "no", QStringLiteral("0"), QStringLiteral("ok")},
      {"", nullptr, QStringLiteral("LEG"), QStringLiteral("ok")},
      {"ZEV7A1700000000001X2Y3", "ok", QStringLiteral("ZEV7A1700000000001X2Y3"), QStringLiteral("ok")},
      {"ZEV7A1700000000002Q8R1", "no", QStringLiteral("ZEV7A1700000000002Q8R1"), QStringLiteral("no")},
  };
  // The same seven rows go into both tables, because the step has to treat sales and stock
  // movements alike.
  for (const char* table : {"ventes", "entre_sorties"})
    for (const auto& l : lignes)
      conn.rawInsert(
          QStringLiteral("INSERT INTO %1 (produit, iu, etat) VALUES ('x', ?, ?)").arg(QLatin1String(table)),
          {l.iu ? QVariant(QString::fromUtf8(l.iu)) : QVariant(),
           l.etat ? QVariant(QString::fromUtf8(l.etat)) : QVariant()});
  // Other wave-1 tables: only blank states and identifiers are filled.
  conn.execute(QStringLiteral(
      "INSERT INTO depenses (motif, iu, etat) VALUES ('loyer', NULL, NULL), ('eau', 'ZEVd', 'ok')"));
  // In clients both columns have a default, so the blanks must be written explicitly. iu is NOT
  // NULL there, which leaves the empty string as the one blank it can hold.
  conn.execute(QStringLiteral("INSERT INTO clients (client, iu, etat) VALUES ('Mbuyi', '', '')"));
  // iu is not named here because categories is declared without it and receives it later as an
  // addition.
  conn.execute(QStringLiteral("INSERT INTO categories (categorie, etat) VALUES ('Boissons', NULL)"));
  // This row sets a name and nothing more: iu is declared without a default and so starts as NULL.
  conn.execute(QStringLiteral("INSERT INTO patients (nom) VALUES ('Tshala')"));

  // The runner takes up the file at 18, so the rows above meet step 19 as data from an earlier
  // version.
  migrer(19);
  for (const char* table : {"ventes", "entre_sorties"}) {
    const Rows r =
        conn.rawQuery(QStringLiteral("SELECT id, iu, etat FROM %1 ORDER BY id").arg(QLatin1String(table)));
    // Stops the test if a row was lost or added, since the loop below reads r and lignes with the
    // same index.
    ASSERT_EQ(r.size(), lignes.size());
    for (int i = 0; i < r.size(); ++i) {
      // The expected identifier uses the id read from the row and not the loop index, which starts
      // at 0. The second line of the list, at index 1, has id 2 and must give LEG2.
      const QString iu = lignes[i].iuFinal == QStringLiteral("LEG")
                             ? QStringLiteral("LEG") + r[i].value("id").toString()
                             : lignes[i].iuFinal;
      EXPECT_EQ(r[i].value("iu").toString(), iu) << table << " ligne " << i;
      // The state is checked for each row beside its identifier, because the two are decided
      // together: the same starting state no ends as ok for a row without a real identifier and
      // stays no for one that has it.
      EXPECT_EQ(r[i].value("etat").toString(), lignes[i].etatFinal) << table << " ligne " << i;
    }
  }
  // Here the row without an identifier becomes no, so it will be sent, whereas in ventes a row
  // with both values blank ends as ok. The second expense has both values already and keeps them.
  EXPECT_EQ(texte(QStringLiteral("SELECT group_concat(iu || '/' || etat, ' ') FROM depenses")),
            QStringLiteral("LEG1/no ZEVd/ok"));
  // The empty strings of clients are filled just as the NULL values of depenses are.
  EXPECT_EQ(texte(QStringLiteral("SELECT iu || '/' || etat FROM clients")), QStringLiteral("LEG1/no"));
  // categories had no iu column when the row was written, so the identifier was given to a row
  // that existed before its column did.
  EXPECT_EQ(texte(QStringLiteral("SELECT iu || '/' || etat FROM categories")), QStringLiteral("LEG1/no"));
  // patients declared iu without a default: NULL becomes LEG; etat is new with its default.
  EXPECT_EQ(texte(QStringLiteral("SELECT iu || '/' || etat FROM patients")), QStringLiteral("LEG1/no"));
  // A row written afterwards gets the new column's default.
  conn.execute(QStringLiteral("INSERT INTO serveurs (nom) VALUES ('Ilunga')"));
  // quote() shows an empty string as '' and a NULL as the word NULL, which a plain reading could
  // confuse. The new row has an empty identifier: LEG values go to rows present when the step
  // runs, not to later ones.
  EXPECT_EQ(texte(QStringLiteral("SELECT quote(iu) || '/' || etat FROM serveurs")), QStringLiteral("''/no"));
}

// Checks on a migrated database the details that a list of column names would not prove: defaults
// as really stored, types, comments kept in the definitions, and constraints.
TEST_F(SchemaTest, DeclarationsParticulieres) {
  migrer();
  // The row gives a name and nothing else, so each value read below comes from a default.
  conn.execute(QStringLiteral("INSERT INTO patients (nom) VALUES ('Tshala')"));
  // Fourteen columns joined must give no fourteen times. One NULL among them would turn the whole
  // result into NULL. The declaration writes this default as a bare word without quotes, which
  // SQLite takes as text.
  EXPECT_EQ(
      texte(QStringLiteral(
          "SELECT adresse||telephone||email||groupe_sanguin||historique||code_chambre||code_lit||type||"
          "date_debut||date_sortie||tutaire||tel_tutaire||derniere_consultation||iu_hospital FROM patients")),
      QStringLiteral("no").repeated(14));
  // The four totals and the number of days are added as numbers, so a single non-zero default
  // would change the sum and a NULL one would make it NULL.
  EXPECT_EQ(texte(QStringLiteral(
                "SELECT total_facture + total_paye + total_paye_hospit + total_hospit + nbre_jours "
                "FROM patients")),
            QStringLiteral("0"));
  // The default is written as the number 0 but the column is TEXT, so SQLite stores it as the text
  // 0. Code that compares status with a string depends on this.
  EXPECT_EQ(texte(QStringLiteral("SELECT typeof(status) || ':' || status FROM patients")),
            QStringLiteral("text:0"));

  conn.execute(QStringLiteral("INSERT INTO apprenants (nom) VALUES ('Kabila')"));
  // Six of the columns that share the default no are sampled, iu and code among them, so an
  // unfilled identifier reads no here and not an empty string.
  EXPECT_EQ(texte(QStringLiteral("SELECT postnom||sexe||classe||iu||code||annee_entree FROM apprenants")),
            QStringLiteral("no").repeated(6));
  // The concatenation is done by SQLite, where a REAL zero is written 0.0. status is an INTEGER in
  // this table, unlike in patients, and typeof shows the difference.
  EXPECT_EQ(texte(QStringLiteral("SELECT tot_frais || '/' || paye || '/' || typeof(status) FROM apprenants")),
            QStringLiteral("0.0/0.0/integer"));

  conn.execute(QStringLiteral("INSERT INTO depenses (motif) VALUES ('loyer')"));
  // The declaration gives this default in double quotes, which SQL normally keeps for names.
  // SQLite takes it as the text no, and this line makes sure of it.
  EXPECT_EQ(texte(QStringLiteral("SELECT etat FROM depenses")), QStringLiteral("no"));

  // An INTEGER column keeps a fractional amount.
  conn.execute(QStringLiteral("INSERT INTO livre_compta (montant_cloture_exercice_credit) VALUES (12.5)"));
  // SQLite converts a number to an integer in such a column only when nothing is lost: 12.0 would
  // be stored as 12, while 12.5 stays a REAL.
  EXPECT_EQ(texte(QStringLiteral("SELECT montant_cloture_exercice_credit FROM livre_compta")),
            QStringLiteral("12.5"));

  // The comments of the rental tables stay in their stored definition.
  EXPECT_TRUE(texte(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'loc_items'"))
                  .contains(QStringLiteral("-- VEHICULE / MATERIEL / ENGINS / EVENEMENTIEL")));
  // SQLite keeps the text of CREATE TABLE in sqlite_master, comments included. This makes the
  // wording of the declaration part of what the test checks, beyond its columns.
  EXPECT_TRUE(texte(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'loc_contrats'"))
                  .contains(QStringLiteral("-- en cours / clos")));

  // Required columns and unique identifiers are refused by the database.
  for (const char* sql : {
           "INSERT INTO coiffeurs (telephone) VALUES ('0810000000')",
           "INSERT INTO paiementcoiffeurs (date_paiement, idm) VALUES ('2024-01-01', '7')",
           "INSERT INTO paiementcoiffeurs (montant, idm) VALUES (5, '7')",
           "INSERT INTO paiementcoiffeurs (montant, date_paiement) VALUES (5, '2024-01-01')",
       })
    EXPECT_THROW(conn.execute(QString::fromUtf8(sql)), ErreurMeruva) << sql;
  // This insert has to succeed, as it fills in the required columns and takes the identifier ZEV1.
  // If it failed, the refusal expected next would prove nothing.
  conn.execute(
      QStringLiteral("INSERT INTO contribuables (nom_contribuable, code_contribuable, idm, iu) "
                     "VALUES ('A', 'C1', '7', 'ZEV1')"));
  // The name and the code differ from the first row and no required column is missing, so the
  // repeated ZEV1 is what causes the refusal.
  EXPECT_THROW(
      conn.execute(QStringLiteral("INSERT INTO contribuables (nom_contribuable, code_contribuable, idm, iu) "
                                  "VALUES ('B', 'C2', '7', 'ZEV1')")),
      ErreurMeruva);
}

// Puts an object in the way of one index or table, runs the step concerned and checks that it ends
// normally. It also checks what the step still creates and what it gives up after the obstacle.
TEST_F(SchemaTest, IndexOuTableEnEchecNeBloquePasLesEtapesGardees) {
  // One obstacle for one step, with the log line expected and the indexes that must or must not
  // exist afterwards.
  struct Cas {
    int etape;
    const char* obstacle;  // created before the step, under the name the step wants
    const char* ligne;     // the one line logged, or nullptr for none
    // Indexes the step must still create in spite of the obstacle.
    QStringList presents;
    // Indexes that are given up because they come after the obstacle within the same guard.
    QStringList absents;
  };
  // Tables and indexes share one set of names in SQLite, so a table called idx_cc_suc makes the
  // creation of that index fail. Steps 3 and 16 guard their indexes as a group: the first failure
  // leaves out the rest. Steps 6, 10 and 12 guard them one by one, so the others exist, those
  // after the obstacle included. Step 11 meets a view in the place of a table and goes on with its
  // other tables and indexes.
  const QList<Cas> cas = {
      {3,
       "CREATE TABLE idx_presg_suc_date (x)",
       "ℹ️ Index SALLE DE SPORT: ",
       {},
       {"idx_presg_abonne_date", "idx_abons_echeance", "idx_tests_abonne_date", "idx_abonnes_salle_suc"}},
      {6,
       "CREATE TABLE idx_contribuables_idm (x)",
       nullptr,
       {"idx_services_taxes_idm", "idx_libelles_taxes_idm", "idx_contribuables_code", "idx_ops_taxes_idm",
        "idx_ops_taxes_iu"},
       {}},
      {10,
       "CREATE TABLE idx_ventes_idm_bc (x)",
       "ℹ️ Index analytique ignoré : ",
       {"idx_ventes_idm_date", "idx_ventes_idm_suc_date", "idx_journ_idm_date", "idx_produits_idm_nom",
        "idx_produits_idm_bc"},
       {}},
      {11,
       "CREATE VIEW parking_places AS SELECT 1 AS x",
       "ℹ️ Migration PARKING (V11) — étape ignorée : ",
       {"idx_pk_tickets_etat", "idx_pk_tickets_code", "idx_pk_enc_date", "idx_pk_abonnes_badge"},
       {}},
      {12,
       "CREATE TABLE idx_cc_suc (x)",
       "ℹ️ Migration CAISSE CHANGE (V12) — étape ignorée : ",
       {"idx_cc_solde", "idx_cc_iu"},
       {}},
      {16, "CREATE TABLE idx_zones_ab (x)", nullptr, {}, {"idx_ab_zone"}},
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.etape);
    // Each obstacle gets its own file, as one left by an earlier case would disturb the steps that
    // follow it.
    ouvrirConnexion(QStringLiteral("obstacle%1.db").arg(++n));
    // The steps before the one tested must have run without the obstacle. For step 10 that means 1
    // to 9, which create the tables its indexes are built on.
    executerEtapes(1, c.etape - 1);
    conn.execute(QString::fromUtf8(c.obstacle));
    // The capture starts after the preparation, so the count below covers the lines of the step
    // tested and not those of the steps before it.
    CaptureJournal j;
    // The upgrade is called without the runner, which would have turned a failure into a log line.
    // An exception leaving the step is therefore seen here.
    EXPECT_NO_THROW(executerEtapes(c.etape, c.etape));
    // Exactly one line is expected, even in step 3 where five indexes are missing, because the
    // failure ends the group. For the cases without a line, the search is for a word of SQLite's
    // own message about a name already in use.
    if (c.ligne)
      EXPECT_EQ(j.compte(QString::fromUtf8(c.ligne)), 1);
    else
      EXPECT_FALSE(j.contient(QStringLiteral("already")));  // ignored without a line
    // Each index takes one line that begins with its name and a space, so the lists below can be
    // checked by searching a single text.
    const QString indexPresents = outils_schema::indexReels(conn).join(QLatin1Char('\n'));
    // The added space ends the name, so that an index whose name merely begins in the same way is
    // not taken for the one expected.
    for (const QString& i : c.presents)
      EXPECT_TRUE(indexPresents.contains(i + QLatin1Char(' '))) << i.toStdString();
    // The absent indexes are listed as firmly as the present ones: they record that a group stops
    // at its first failure, so a change in how a step guards its indexes will show here.
    for (const QString& i : c.absents)
      EXPECT_FALSE(indexPresents.contains(i + QLatin1Char(' '))) << i.toStdString();
    if (c.etape == 11) {  // the other parking tables are still created
      // The view parking_places is not part of tables(), which lists real tables, so the four
      // names checked are the ones the step created around it.
      for (const char* t : {"parking_tarifs", "parking_abonnes", "parking_tickets", "parking_encaissements"})
        EXPECT_TRUE(tables().contains(QString::fromUtf8(t))) << t;
    }
  }
}

// Shows the other kind of failure, where a table cannot be created: the step fails, the version
// does not move, and a later run completes the work once the obstacle is gone.
TEST_F(SchemaTest, TableImpossibleFaitEchouerLEtapeQuiReprendEnsuite) {
  // Step 1 stops at the table it cannot create; the tables before it stay and the next run goes on.
  semis(conn).execute(QStringLiteral("CREATE VIEW ventes AS SELECT 1 AS x"));
  CaptureJournal j;
  // The runner swallows the failure, so this call returns normally and what happened has to be
  // read from the version and the log.
  migrer();
  // Step 1 did not finish, so the version stays at 0 and steps 2 to 19 are not recorded either,
  // although they were on the list.
  EXPECT_EQ(MigrationService::lireVersionBase(conn), 0);
  EXPECT_TRUE(j.contient(QStringLiteral("⚠️ Migration v1 échouée (non bloquant) : ")));
  // The work done before the failure is not undone: serveurs is there, while entre_sorties, which
  // comes after ventes, is not. Step 1 must therefore accept tables it has already created when it
  // runs again.
  EXPECT_TRUE(tables().contains(QStringLiteral("serveurs")));
  EXPECT_FALSE(tables().contains(QStringLiteral("entre_sorties")));
  // Removing the view frees the name ventes. The next run begins again at step 1, passes over the
  // tables already there and creates the missing ones.
  semis(conn).execute(QStringLiteral("DROP VIEW ventes"));
  migrer();
  EXPECT_EQ(MigrationService::lireVersionBase(conn), 19);
  // The full check shows that the interrupted run left no table short of a column compared with a
  // migration done in one go.
  verifierToutesLesDeclarations(conn);

  // Steps 15 and 16 fail on their table; their guarded indexes never fail them.
  for (int etape : {15, 16}) {
    // A separate file for each of the two steps, since the first one leaves a view behind.
    ouvrirConnexion(QStringLiteral("echec%1.db").arg(etape));
    // Runs the steps up to the one before, so 1 to 14 or 1 to 15, while the name of the table
    // concerned is still free.
    executerEtapes(1, etape - 1);
    // The view takes the name of the table that the step has to create: sorties_travailleur for
    // step 15 and zones_abonnes for step 16.
    semis(conn).execute(
        QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS x")
            .arg(etape == 15 ? QStringLiteral("sorties_travailleur") : QStringLiteral("zones_abonnes")));
    // The upgrade is called directly, so the exception comes out here; through the runner it would
    // be a log line, as for step 1 above. Step 16 thus behaves in two ways: a blocked index is
    // passed over, a blocked table stops it.
    EXPECT_THROW(executerEtapes(etape, etape), ErreurMeruva) << etape;
  }
}

}  // namespace
