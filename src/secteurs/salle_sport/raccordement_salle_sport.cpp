#include "secteurs/salle_sport/raccordement_salle_sport.h"

#include "ui/navigateur.h"

void raccorderSalleSport() {}
