#pragma once

#include "core/schema/etape_schema.h"

// The business day of sales and expenses with its triggers, then money-entry columns: loyalty
// point purchases, the deposit reference, hotel consumptions paid in advance, pro-forma currency.
MERUVA_ETAPE_SCHEMA(60)
MERUVA_ETAPE_SCHEMA(61)
MERUVA_ETAPE_SCHEMA(62)
MERUVA_ETAPE_SCHEMA(63)
MERUVA_ETAPE_SCHEMA(64)
