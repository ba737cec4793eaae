#!/usr/bin/env bash
# Puts the names a newcomer meets first (src/core, src/ui, src/caisse, src/vente, src/recus) in French.
# Usage: outils_noms/renommer.sh <tree>   (a git work tree; run it again: nothing left to do, nothing changes)
# Files are moved with git mv, then every listed name is replaced word-bounded in src/, tests/, bench/, outils/,
# cmake/ and README.md. Only the names below are touched, so edits made elsewhere meanwhile survive.
set -euo pipefail

# Files: old stem -> new stem (.h and .cpp move together; a test named after its file follows it).
read -r -d '' FICHIERS <<'TABLE' || true
src/core/receipt_handover -> src/core/transmission_recu
src/core/sector_terms -> src/core/termes_secteur
src/core/sync_registry -> src/core/registre_sync
src/ui/theme_provider -> src/ui/fournisseur_theme
src/ui/succursale_picker -> src/ui/choix_succursale
src/ui/succursales_status_icones -> src/ui/icones_statut_succursales
src/ui/whatsapp_phone_field -> src/ui/champ_telephone_whatsapp
src/vente/modify_product_dialog -> src/vente/dialogue_modifier_produit
src/vente/vente_par_total_sheet -> src/vente/feuille_vente_par_total
src/recus/facture_context -> src/recus/donnees_facture
tests/core/test_sector_terms -> tests/core/test_termes_secteur
tests/notifications/test_whatsapp_phone_field -> tests/notifications/test_champ_telephone_whatsapp
TABLE

# Classes, namespaces and methods: old -> new (file names above are added to this table by the script).
read -r -d '' NOMS <<'TABLE' || true
ReceiptHandover -> TransmissionRecu
Terms -> TermesSecteur
SyncRegistry -> registreSync
SyncSpec -> FicheSync
ThemeProvider -> FournisseurTheme
SuccursaleChoice -> SuccursaleChoisie
WhatsappPhoneField -> ChampTelephoneWhatsapp
CountryPickerSheet -> FeuillePays
Country -> PaysTelephone
ModifyProductDialog -> DialogueModifierProduit
VenteParTotalSheet -> FeuilleVenteParTotal
venteParTotalSheet -> feuilleVenteParTotal
FactureContext -> DonneesFacture
_applyFilters -> appliquerFiltres
_applyQuickRange -> appliquerPeriodeRapide
_buildNumberButton -> construireBoutonChiffre
_buildVenteItem -> construireElementVente
_calculateQuantity -> calculerQuantite
_computeTotaux -> calculerTotauxVentes
_deleteVenteOffline -> supprimerVenteHorsLigne
_deleteVenteOnline -> supprimerVenteEnLigne
_fetchVentesEnLigne -> chercherVentesEnLigne
_fetchVentesWithLoading -> chargerVentesAvecAttente
_generateAndShowPdfA4 -> genererEtMontrerPdfA4
_generatePdf10 -> genererPdf10
_generatePdfA4 -> genererPdfA4
_generatePdfThermal -> genererPdfThermique
_getAppStorageDirectory -> dossierStockageAppli
_getBulkVentesStats -> statsVentesGroupees
_getDateRangeText -> texteIntervalle
_handleIgnore -> traiterIgnorer
_handleProductTap -> traiterToucheProduit
_isProcessing -> enTraitement
_isService -> estService
_loadBonsWithDateRange -> chargerBonsSurPeriode
_loadFactureContext -> chargerDonneesFacture
_loadFactureContextLocal -> chargerDonneesFactureLocal
_loadFactureContextOnline -> chargerDonneesFactureEnLigne
_loadInitialProduits -> chargerProduitsInitiaux
_loadProduitsOnline -> chargerProduitsEnLigne
_loadTotalsEnLigne -> chargerTotauxEnLigne
_loadVentes -> rechargerVentes
_onAddPressed -> surAjouter
_onDeletePressed -> surSupprimer
_onKeyPressed -> surTouche
_onValiderEditeur -> surValiderEditeur
_printA4 -> imprimerA4
_readDbVersion -> lireVersionBase
_writeDbVersion -> ecrireVersionBase
_refreshStatsSilently -> rafraichirStatsEnSilence
_searchFacture -> rechercherFacture
_searchProduits -> chercherProduits
_setProcessing -> marquerTraitement
_showConfirmationDialog -> montrerConfirmation
_showIconClickAnimation -> animerClicIcone
_showPdfViewer -> montrerVisionneusePdf
_showPrintOptionsDialog -> montrerOptionsImpression
_showResult -> montrerResultat
_showSearchDialog -> montrerRecherche
_showToast -> montrerAvis
_showVenteDetails -> montrerDetailsVente
_togglePrice -> basculerPrix
checkMontant -> verifierMontant
getIsMontantInferieur -> montantInferieur
refreshFidelite -> chargerFidelite
scheduleFidelite -> programmerFidelite
fetchProduitsFromServer -> chargerProduitsDuServeur
handleVente -> traiterVente
resetAllCaches -> viderCaches
getTotalVentesParDevise -> chercherTotauxParDevise
getSecteur -> chargerSecteur
getTotalPaye -> chercherTotalPaye
applyInitial -> appliquerInitial
onSearch -> surRecherche
pickCountry -> ouvrirChoixPays
ensureIndexesLecture -> assurerIndexLecture
ensureLazyTables -> assurerTablesDifferees
showSuccursalePicker -> montrerChoixSuccursale
isEcoleSector -> estSecteurEcole
isHotelSector -> estSecteurHotel
isUniversite -> estUniversite
toggleTheme -> basculerTheme
_playClickSound10 -> jouerSonClic10
_playClickSound -> jouerSonClic
_confirmDelete -> demanderConfirmationSuppression
_getSalesCount -> lireNombreVentes
_handleSave -> traiterEnregistrement
_showModifyModal -> montrerFenetreModification
_selectDateRange -> choisirPlageDates
searchClients -> rechercherClients
deleteRows -> supprimerLignes
_loadTotalVentes -> chargerTotalVentes
_showFormatDialog -> montrerChoixFormat
refreshData -> rafraichirDonnees
_showError -> montrerMessageErreur
_getMontantEtNombreVentes -> lireMontantEtNombreVentes
selectClient -> selectionnerClient
_showModal -> montrerFenetre
_loadPaymentModes -> chargerModesPaiement
deleteZeroQuantityVentes -> supprimerVentesQuantiteZero
_openScanner -> ouvrirScanner
loadLogo -> chargerLogoEntreprise
_loadBusinessName -> chargerNomEntreprise
_saveModifiedProduct -> enregistrerProduitModifie
handleDismiss -> traiterFermeture
_showServerUrlDialog -> montrerAdresseServeur
_savePdf -> enregistrerPdf
_loadMoreData -> chargerPlusDeDonnees
_loadInitialData -> chargerDonneesInitiales
_getRole -> lireRole
_fetchVentes -> chercherVentes
_buildProductItem -> construireElementProduit
generateQr -> genererQr
checkServer -> verifierServeur
_loadVentesStatsForIds -> chargerStatsVentesPourIds
_loadServerUrl -> chargerAdresseServeur
_loadSettingsAndData -> chargerReglagesEtDonnees
_loadProduits -> chargerProduits
_loadMoreProduits -> chargerSuiteProduits
_loadInfos -> chargerInfos
_initDatabaseAndData -> initialiserBaseEtDonnees
_showPrintDialog -> montrerImpression
showPrintDialog -> montrerDialogueImpression
_resetToCurrentMonth -> revenirAuMoisCourant
_printThermal -> imprimerThermique
_deleteVente -> supprimerVenteChoisie
_applyQuick -> appliquerRapide
_applyLocalTotalsDelta -> appliquerEcartTotauxLocaux
validateAndSubmit -> validerEtEnvoyer
getUserEmail -> lireEmailUtilisateur
generateA4 -> genererA4
_navigateTo -> naviguerVers
_loadPrefs -> chargerPrefs
_loadPreferences -> chargerPreferences
_handleKeyEvent -> traiterTouche
_affichermodalScillage -> afficherModalSciage
_ajouterComptesAuxSuggestions -> ajouterComptesAuxSuggestions
_appliquerDeltaProduits -> appliquerDeltaProduits
_areListsEqual -> listesEgales
_calculerRendu -> calculerRendu
_callApi -> appelerLeServeur
_choisirIntervalle -> choisirIntervalle
_choixMonnaieEnPoints -> choixMonnaieEnPoints
_comptesFidelite -> comptesFidelite
_convertirRemisePourAffichage -> convertirRemisePourAffichage
_deviseAffichageTotal -> deviseAffichageTotal
_genererNumeroFactureEnLigne -> genererNumeroFactureEnLigne
_gereStock -> gereStock
_initialize -> initialiserEcran
_initializeData -> initialiserDonnees
_joli -> joli
_lireFidelite -> lireFidelite
_lotsRestantsEnLigne -> lotsRestantsEnLigne
_modifierDateFacture -> modifierDateFacture
_ouvrirCompteDepuisVente -> ouvrirCompteDepuisVente
_ouvrirModalRemise -> ouvrirModalRemise
_patcherListes -> patcherListes
_payerAvecLesPoints -> payerAvecLesPoints
_performSearch -> rechercherMaintenant
_peutAjouter -> peutAjouter
_prixNet -> prixNet
_prixValide -> prixValide
_rechercherproduit -> rechercherLeProduit
_redirectToPrintScreen -> ouvrirImpression
_relireFigures -> relireFigures
_retirerPaiementPoints -> retirerPaiementPoints
_revenirEnArriere -> revenirEnArriere
_sharePdf -> partagerLePdf
_silentRefresh -> rafraichirEnSilence
_statsFor -> chiffresPour
_stockInsuffisant -> stockInsuffisant
_supprimerArticle -> supprimerArticle
_surGrille -> surGrille
_surViewport -> surViewport
_ticketAProteger -> ticketAProteger
_toucherPanier -> toucherPanier
_callApiFidelite -> appelerApiFidelite
_filterBons -> filtrerBons
_filterProduits -> filtrerLesProduits
_onSearchChanged -> surRechercheModifiee
_partagerTicket -> partagerTicket
_rangEnLigne -> rangEnLigne
_rangLocal -> rangLocal
TABLE

arbre=${1:?"usage: $0 <arbre>"}
cd "$arbre"
git rev-parse --is-inside-work-tree >/dev/null

paires=()
while IFS= read -r ligne; do
  [ -z "$ligne" ] && continue
  ancien=${ligne%% -> *}; nouveau=${ligne##* -> }
  for ext in h cpp; do
    if [ -e "$ancien.$ext" ] && [ ! -e "$nouveau.$ext" ]; then
      git mv "$ancien.$ext" "$nouveau.$ext"
    elif [ -e "$ancien.$ext" ]; then
      echo "renommer.sh: $ancien.$ext et $nouveau.$ext existent tous deux, laissé tel quel" >&2
    fi
  done
  paires+=("$(basename "$ancien") $(basename "$nouveau")")
done <<< "$FICHIERS"
while IFS= read -r ligne; do
  [ -z "$ligne" ] && continue
  paires+=("${ligne%% -> *} ${ligne##* -> }")
done <<< "$NOMS"

carte=$(mktemp); trap 'rm -f "$carte"' EXIT
printf '%s\n' "${paires[@]}" > "$carte"
motif=$(cut -d' ' -f1 "$carte" | paste -sd'|')

# Only files that hold an old name are rewritten: the others keep their date and stay out of the rebuild.
mapfile -t cibles < <(git grep -lwE -I -e "$motif" -- src tests bench outils cmake README.md \
  ':!outils_noms/renommer.sh' 2>/dev/null || true)
[ ${#cibles[@]} -eq 0 ] && { echo "renommer.sh: rien à renommer"; exit 0; }
CARTE="$carte" perl -pi -e '
  BEGIN { open my $f, "<", $ENV{CARTE} or die; while (<$f>) { chomp; my ($a, $b) = split / /; $n{$a} = $b; }
          $re = join "|", map { quotemeta } sort { length $b <=> length $a } keys %n; }
  s/\b($re)\b/$n{$1}/g;' "${cibles[@]}"
echo "renommer.sh: ${#cibles[@]} fichiers réécrits"
