#include "serveur_essai/endpoints.h"

void enregistrerEndpoints(ServeurEssai& serveur) {
  for (auto enregistrer : {&enregistrerPing, &enregistrerAuth, &enregistrerAutoSync, &enregistrerOptionsTenant, &enregistrerReglagesEntreprise}) enregistrer(serveur);
}
