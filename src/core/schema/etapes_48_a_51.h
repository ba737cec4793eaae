#pragma once

#include "core/schema/etape_schema.h"

// Merging of duplicate categories, repair of negative opening balances, the per-product cost-price
// charges and the transport sector's catalogue of additional services.
MERUVA_ETAPE_SCHEMA(48)
MERUVA_ETAPE_SCHEMA(49)
MERUVA_ETAPE_SCHEMA(50)
MERUVA_ETAPE_SCHEMA(51)
