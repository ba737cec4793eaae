#include "serveur_essai/endpoints.h"

#include <initializer_list>

void enregistrerEndpoints(ServeurEssai& serveur) {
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
           &enregistrerVentes})
  for (auto enregistrer : {&enregistrerPing, &enregistrerAuth, &enregistrerAutoSync,
                           &enregistrerOptionsTenant, &enregistrerReglagesEntreprise, &enregistrerSession,
                           &enregistrerUtilisateursMobile, &enregistrerInscription, &enregistrerTresorerie,
                           &enregistrerPulls, &enregistrerRecus, &enregistrerReferences, &enregistrerAccueil, &enregistrerFidelite})
                           &enregistrerPulls, &enregistrerRecus, &enregistrerReferences, &enregistrerAccueil,
                           &enregistrerCaisse})
                           &enregistrerPulls, &enregistrerRecus, &enregistrerReferences, &enregistrerAccueil,
                           &enregistrerAjoutProduit})
    enregistrer(serveur);
  // clang-format on
}
