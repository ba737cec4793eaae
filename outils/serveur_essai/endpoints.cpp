#include "serveur_essai/endpoints.h"
#include "serveur_essai/endpoint_postes.h"

#include <initializer_list>

// The braced list becomes a std::initializer_list of function pointers, which needs its header and
// one common type: an entry that is not a void function taking a ServeurEssai& stops the loop from
// compiling.
void enregistrerEndpoints(ServeurEssai& serveur) {
  // One group per line, so that adding one touches one line.
  // clang-format off
  for (auto enregistrer : {
           &enregistrerPing,
           &enregistrerAuth,
           &enregistrerAutoSync,
           &enregistrerOptionsTenant,
           &enregistrerReglagesEntreprise,
           &enregistrerSession,
           &enregistrerUtilisateursMobile,
           &enregistrerInscription,
           &enregistrerTresorerie,
           &enregistrerPulls,
           &enregistrerRecus,
           &enregistrerReferences,
           &enregistrerAccueil,
           &enregistrerSuccursales,
           &enregistrerVentes,
           &enregistrerFidelite,
           &enregistrerCaisse,
           &enregistrerCaisseBureau,
           &enregistrerAjoutProduit,
           &enregistrerProfil,
           &enregistrerModifierProduit,
           &enregistrerEnvoisRecu,
           &enregistrerChange,
           &enregistrerInventaire,
           &enregistrerEntretienStock,
           &enregistrerHistorique,
           &enregistrerRapports,
           &enregistrerRapportVentes,
           &enregistrerCatalogue,
           &enregistrerCredit,
           &enregistrerClients,
           &enregistrerRapportsClients,
           &enregistrerPagesWeb,
           &enregistrerPhotos,
           &enregistrerRapportCaisse,
           &enregistrerPostes,
           &enregistrerEntrees,
           &enregistrerImportBranche,
           &enregistrerHotel,
           &enregistrerPush,
           &enregistrerProforma,
           &enregistrerDepenses,
           &enregistrerEchangeVentes,
           &enregistrerSaasNotifications,
           &enregistrerAnnonces,
           &enregistrerEcole,
           &enregistrerApprovisionCaisse,
           &enregistrerRestaurant,
           &enregistrerHopital,
           &enregistrerCooperative,
           &enregistrerParking,
           &enregistrerSalon,
           &enregistrerEpargneCartes,
           &enregistrerBanqueCoop,
           &enregistrerTaxes,
           &enregistrerTransport,
           &enregistrerBrivexBareCode})
    enregistrer(serveur);
  // clang-format on
}
