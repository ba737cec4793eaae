#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

#include "core/types.h"

class ServeurEssai;

// The endpoints of the stand-in server, one group per file (endpoint_<group>.cpp), each with its
// function that registers its paths and creates the tables it keeps in the stand-in's database.
// A new group: declare its function here and add it to the list in endpoints.cpp.
void enregistrerPing(ServeurEssai& serveur);           // /meruva/mob/ping.php
void enregistrerAutoSync(ServeurEssai& serveur);       // /meruva/mob/api_auto_sync.php
void enregistrerOptionsTenant(ServeurEssai& serveur);  // /meruva/mob/api_options_tenant.php
void enregistrerReglagesEntreprise(
    ServeurEssai& serveur);  // api_journee_commerciale.php, api_facture_reglages.php
// What an administrator saved for the firm, as signin.php and the reference pull hand it over: the
// invoice settings (`devise`, `convertir_enfc`) and the business day under `journee_reglages`.
QJsonObject reglagesEntrepriseEssai(ServeurEssai& serveur, const QString& idm);
void enregistrerSession(ServeurEssai& serveur);  // api_email_verification.php, recuperation_mdp.php,
                                                 // process_payment_sms.php, transactionid_brivexpos.php
void enregistrerUtilisateursMobile(ServeurEssai& serveur);  // /meruva/mob/api_utilisateurs_mobile.php
void enregistrerAuth(ServeurEssai& serveur);                // signin.php, recuperer_categories(100).php,
                                                            // api_geolocation.php, api_securite_admin.php

void enregistrerInscription(ServeurEssai& serveur);  // signup.php, api_inscription_otp.php
// get_payment_modes.php, api_comptes_paiement.php, api_tresorerie.php
void enregistrerTresorerie(ServeurEssai& serveur);
void enregistrerRecus(ServeurEssai& serveur);  // api_imprimer.php

void enregistrerPulls(ServeurEssai& serveur);  // api_dashboard_import.php, api_refs_sync.php
// recuperer_abonnes_service.php, recuperer_prestation_abonnes.php
void enregistrerImportBranche(ServeurEssai& serveur);
// api_hotel_mobile.php: the hotel's reads and writes over the import's store
void enregistrerHotel(ServeurEssai& serveur);

void enregistrerReferences(ServeurEssai& serveur);  // sync_categories.php, api_unites.php
// The locations of a branch the online routes give, `colonnes` of each (an SQL list), the live ones only
// unless `supprimes`.
class ConnexionSqlite;
// The firm's live units the online routes give, `colonnes` of each, ordered by `ordre` (SQL).
Rows unitesEssai(ConnexionSqlite& b, const QString& idm, const QString& colonnes, const QString& ordre);
Rows emplacementsEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& colonnes,
                       bool supprimes = false);

void enregistrerAccueil(ServeurEssai& serveur);  // /meruva/mob/api_dashboard_stats.php
void enregistrerAjoutProduit(
    ServeurEssai& serveur);  // api_ajout_produit.php, api_fournisseurs.php, api_produits.php

void enregistrerSuccursales(ServeurEssai& serveur);  // api_succursal.php, ..._liste_, ..._status
void enregistrerVentes(ServeurEssai& serveur);       // api_ventes.php
// api_produits.php "get_lots": one path served by several groups, answered through the add-product one.
class ConnexionSqlite;
struct RequeteHttp;
struct ReponseHttp;
ReponseHttp produitsVentesEssai(ConnexionSqlite& b, const RequeteHttp& r);
// The device tables, with the columns they read, behind the lots' reckoning: get_lots and
// get_lots_expirants read them as lignes_poussees_essai::TablesDuPoste gives them.
const QList<std::pair<QString, QStringList>>& lotsVentesEssai();
// The products the sale routes offer, as a relation: the stand-in's own, then those the devices pushed
// (negative ids, their stock less what the open baskets hold).
QString produitsEnVenteEssai();
void enregistrerFidelite(ServeurEssai& serveur);  // api_fidelite_comptes.php, api_fidelite_reglages.php
// The loyalty settings a firm saved, for signin.php.
class QJsonObject;
class QString;
QJsonObject fideliteReglagesEssai(ServeurEssai& serveur, const QString& idm);
// The exchange desk's rules a firm saved, for signin.php and the reference pull.
QJsonObject changeReglagesEssai(ServeurEssai& serveur, const QString& idm);
void enregistrerCaisse(ServeurEssai& serveur);  // api_appercu_ventes.php, process_payment_brivexpos.php
// /prelk/mob/transactions_brivexpos.php: the payments the gateway's request endpoint received
void enregistrerMobileMoney(ServeurEssai& serveur);
// Keeps one payment request (its JSON body) under its transaction id, for the list above.
void inscrireTransactionMobileEssai(ConnexionSqlite& b, const QJsonObject& corps, const QString& id);

void enregistrerProfil(ServeurEssai& serveur);  // signup10.php, upload_logo.php, carte_positions.php...
void enregistrerModifierProduit(ServeurEssai& serveur);  // api_produit_update.php, api_import_produits.php
void enregistrerCaisseBureau(ServeurEssai& serveur);     // api_caisse.php (the desktop till)

void enregistrerEnvoisRecu(ServeurEssai& serveur);  // sync_ventes.php ..., api_imprimer_encore.php
void enregistrerChange(ServeurEssai& serveur);      // api_change_reglages.php, api_devises.php
// api_parking_mobile.php: the car park's actions over its own tables
void enregistrerParking(ServeurEssai& serveur);
void enregistrerTaxes(ServeurEssai& serveur);  // api_taxes_mobile.php
// api_salle_sport_mobile.php: the gym's members and subscription payments over tables of its own
void enregistrerSalleSport(ServeurEssai& serveur);
void enregistrerHopital(ServeurEssai& serveur);     // sync_patients.php, sync_medecins.php ... (nine)
void enregistrerHopital(ServeurEssai& serveur);     // sync_patients.php, sync_medecins.php ... (nine)
void enregistrerBanqueCoop(ServeurEssai& serveur);  // sync_operations_coopec.php, sync_livre_compta.php
ReponseHttp devisesEssai(ServeurEssai& serveur, const RequeteHttp& r);  // api_devises.php

void enregistrerInventaire(ServeurEssai& serveur);  // api_inventaire.php
// api_produits.php stock lists (get_produits, search_produits, get_ruptures, get_lots_expirants,
// get_succursales), answered through the add-product group; none for another action.
std::optional<ReponseHttp> produitsStockEssai(ServeurEssai& serveur, const RequeteHttp& r);
// api_produits.php catalogue actions (infos_suppression, delete_produit, update_produit, get_mouvements),
// answered through the add-product group; none for another action.
std::optional<ReponseHttp> produitsCatalogueEssai(ServeurEssai& serveur, const RequeteHttp& r);
std::optional<ReponseHttp> produitsOutilsEssai(ServeurEssai& serveur, const RequeteHttp& r);
namespace ajoutProduitEssai {
// A new product under its key (produit's iu) with its opening entry (`mouvement`, the entry form's JSON;
// empty: none), as a device's push brings them, together; sent again, it is there already. A refusal
// answers as the add-product form's.
ReponseHttp ajouterPousse(ConnexionSqlite& b, QJsonObject produit, const QString& mouvement);
}  // namespace ajoutProduitEssai

void enregistrerEntretienStock(ServeurEssai& serveur);  // reancrer_baseline.php, maintenance_coherence.php...

void enregistrerHistorique(ServeurEssai& serveur);  // api_historique.php, api_factures.php, sync_produits.php
// api_imprimer_encore.php "get_facture_info", answered through the duplicate's handler.
ReponseHttp infoFactureEssai(ConnexionSqlite& b, const RequeteHttp& r);
// The members "get_ventes" writes into its answer `corps` for the firm's paid lines of the period:
// "ventes", their objects, when `colonnes` is empty; else "colonnes" (those of them the lines have)
// and "lignes", one array of values per line.
void ventesHistoriqueEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& debut,
                           const QString& fin, const QStringList& colonnes, QByteArray& corps);
void enregistrerRapports(ServeurEssai& serveur);       // api_dashboard_analytics.php, api_chartprofit.php
void enregistrerRapportVentes(ServeurEssai& serveur);  // api_rapport_ventes.php
void enregistrerClients(ServeurEssai& serveur);  // api_get_clients.php, api_clients.php, sync_clients.php
void enregistrerRapportsClients(ServeurEssai& serveur);  // api_fidelite_mobile.php, api_ca_clients.php
void enregistrerCredit(ServeurEssai& serveur);           // api_credit.php
void enregistrerRapports(ServeurEssai& serveur);         // api_dashboard_analytics.php, api_chartprofit.php
void enregistrerPagesWeb(ServeurEssai& serveur);         // /essai/pages/... (embedded web views)
void enregistrerPhotos(ServeurEssai& serveur);  // /meruva/images_apprenants|travailleurs|abonnes/<name>
void enregistrerPhotosService(ServeurEssai& serveur);  // upload_photo of api_personnel.php, api_abonnes.php
// api_zones.php, sync_abonnes_service.php, sync_prestation_abonnes.php over the import's store
void enregistrerAbonnesService(ServeurEssai& serveur);
// sync_formules.php, recuperer_formules.php, sync_prestations.php, recuperer_prestations.php
void enregistrerFormules(ServeurEssai& serveur);
// api_abonnes.php's actions other than upload_photo
ReponseHttp abonnesServiceEssai(ServeurEssai& serveur, const RequeteHttp& r);
// sync_travailleurs.php, recuperer_travailleurs.php; personnelEssai answers api_personnel.php's other actions
void enregistrerPersonnel(ServeurEssai& serveur);
// api_presence_travailleur.php: service hours and card scans over the stand-in's own rows
void enregistrerPresenceTravailleur(ServeurEssai& serveur);
struct RequeteHttp;
struct ReponseHttp;
ReponseHttp personnelEssai(ServeurEssai& serveur, const RequeteHttp& r);
// api_rapport_caisse.php, api_epargne_credit_mobile.php, api_rapport_categorie.php, *_comptetreso.php
void enregistrerRapportCaisse(ServeurEssai& serveur);
void enregistrerEntrees(ServeurEssai& serveur);   // api_entrees.php, api_historique_entree.php
void enregistrerPush(ServeurEssai& serveur);      // api_push.php, sms.php
void enregistrerProforma(ServeurEssai& serveur);  // api_proforma.php, sync_proformas.php
// api_saas_notifications.php; pushParentsEssai answers api_push.php's push_tel and push_all_parents
void enregistrerSaasNotifications(ServeurEssai& serveur);
std::optional<ReponseHttp> pushParentsEssai(ServeurEssai& serveur, const RequeteHttp& r);
// api_depenses.php, sync_depenses.php, api_categories_depenses.php, api_caisse_change.php
void enregistrerDepenses(ServeurEssai& serveur);
// api_produits_change.php, api_operations_change.php
void enregistrerChangeServices(ServeurEssai& serveur);
void enregistrerApprovisionCaisse(ServeurEssai& serveur);  // api_approvision_caisse.php, sync_*_caisse.php
// recuperer_ventes.php, recuperer_journaliers.php, restaurer*.php
void enregistrerEchangeVentes(ServeurEssai& serveur);
void enregistrerAnnonces(ServeurEssai& serveur);  // /prelk/mob/publicite.php and its pictures
// api_ecole_mobile.php, api_card_templates.php, /meruva/images_apprenants/<name>
// and the school structure and fee pushes (sync_annees_scolaires.php...), checkanne.php
void enregistrerEcole(ServeurEssai& serveur);
// api_ecole_presence_mobile.php: the day's attendance over rows of its own, the pupils of api_ecole_mobile
void enregistrerPresenceEcole(ServeurEssai& serveur);
// sync_apprenants.php, api_import_apprenants.php
void enregistrerEcoleApprenants(ServeurEssai& serveur);

// api_caisse_rired.php, recuperer_tables.php, recuperer_serveurs.php
void enregistrerRestaurant(ServeurEssai& serveur);
// api_ventes_rired_mobile.php, over the tables of the restaurant group (registered after it)
void enregistrerVentesRiredMobile(ServeurEssai& serveur);
// sync_membres.php, recuperer_comptes_membres.php, sync_images_*.php and, registered after the cash
// report group, api_epargne_credit_mobile.php "get_membres" (other actions: an empty list)
// and sync_produits_{epargne,credit}.php, recuperer_produits_{epargne,credit}.php over tables of its own
void enregistrerCooperative(ServeurEssai& serveur);
// api_epargne_credit_mobile.php "save_operation", "get_situation_membre", "get_stats_membre" (nothing for
// any other action), over the server's own operations table
std::optional<ReponseHttp> operationsCooperativeEssai(ServeurEssai& serveur, const RequeteHttp& r);
void creerTableOperationsCooperative(ConnexionSqlite& b);
ReponseHttp syncOperationsCooperative(ServeurEssai& serveur,
                                      const RequeteHttp& r);  // sync_operationsFinances.php
ReponseHttp recupererOperationsCooperative(ServeurEssai& serveur,
                                           const RequeteHttp& r);  // recuperer_operations.php
// sync_coiffeurs.php, recuperer_coiffeurs.php, sync_services_salon.php, recuperer_services_salon.php
void enregistrerSalon(ServeurEssai& serveur);
// api_epargne_carte_mobile.php: the savings-card sector's actions over its own three tables
void enregistrerEpargneCartes(ServeurEssai& serveur);
// api_transport_mobile.php, api_chauffeurs.php, sync_<table>.php and recuperer_<table>.php of transport
void enregistrerTransport(ServeurEssai& serveur);
// api_dashboard_bus.php, sync_bus.php and recuperer_bus.php of the bus-hire firm
void enregistrerLocationBus(ServeurEssai& serveur);
// api_passagers.php and the stand-in's sales and expenses behind the transport home's figures
void enregistrerTransportAccueil(ServeurEssai& serveur);
// api_courses.php: the trip page's seats, sales and closing
void enregistrerCourses(ServeurEssai& serveur);

// api_brivexbarcode.php: the label tool's card backup, keyed by account
void enregistrerBrivexBareCode(ServeurEssai& serveur);

void enregistrerGuidePublic(ServeurEssai& serveur);  // /guidePublic (the help server's guide)
// /medias/:nom and /medias/sans-longueur/:nom (lesson media), /boutique/ (the maker's shop page)
void enregistrerMediasGuide(ServeurEssai& serveur);
// /meruva/mob/contact_groupevorsa.php (the maker's contact details) and /ticketDemandeMeruva (help server)
void enregistrerContactMeruva(ServeurEssai& serveur);

// Registers every group above; ServeurEssai calls it once.
void enregistrerEndpoints(ServeurEssai& serveur);
// api_parent_mobile.php (the parents' portal over its own parents, children, codes and tokens) and
// api_communiques_ecole.php (the schools' announcements, read back by the portal)
void enregistrerPortailParents(ServeurEssai& serveur);
