#pragma once

#include "core/schema/etape_schema.h"

// The treasury balance index made covering: the balances are summed without reading the rows.
MERUVA_ETAPE_SCHEMA(65)
