#pragma once

#include "core/schema/etape_schema.h"

// Treasury accounts and movements of the exchange sector, loyalty points per product and the
// follow-up of Central Bank licences. Every action is guarded: none of these steps can fail.
MERUVA_ETAPE_SCHEMA(57)
MERUVA_ETAPE_SCHEMA(58)
MERUVA_ETAPE_SCHEMA(59)
