#include "serveur_essai/endpoints.h"

void enregistrerEndpoints(ServeurEssai& serveur) {
  for (auto enregistrer : {&enregistrerPing, &enregistrerAutoSync, &enregistrerOptionsTenant, &enregistrerReglagesEntreprise}) enregistrer(serveur);
}
