#include "serveur_essai/endpoints.h"

void enregistrerEndpoints(ServeurEssai& serveur) {
  for (auto enregistrer : {&enregistrerPing, &enregistrerOptionsTenant, &enregistrerReglagesEntreprise}) enregistrer(serveur);
}
