#include "serveur_essai/serveur_essai.h"
