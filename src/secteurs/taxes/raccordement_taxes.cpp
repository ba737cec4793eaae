#include "secteurs/taxes/raccordement_taxes.h"

void raccorderTaxes() {}
