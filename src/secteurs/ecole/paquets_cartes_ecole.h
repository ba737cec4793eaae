#pragma once

#include "cartes/paquet_modeles.h"

// The card screens reach the firm's saved template bundles through the school data service, for every
// card kind ("ecole" or "service").
cartes::ServeurPaquets serveurPaquetsCartes();
