#include "serveur_essai/endpoints.h"

#include <initializer_list>

void enregistrerEndpoints(ServeurEssai& serveur) {
  for (auto enregistrer :
       {&enregistrerPing, &enregistrerAuth, &enregistrerAutoSync, &enregistrerOptionsTenant,
        &enregistrerReglagesEntreprise, &enregistrerSession, &enregistrerUtilisateursMobile,
        &enregistrerInscription, &enregistrerTresorerie, &enregistrerPulls, &enregistrerRecus,
        &enregistrerReferences, &enregistrerAccueil, &enregistrerSuccursales, &enregistrerEnvoisRecu})
    enregistrer(serveur);
}
