#pragma once

#include "core/schema/etape_schema.h"

// Stock audit repairs (the repair of step 39 again, de-duplication indexes, barcode clean-up,
// duplicate products and opening balances), the transport journal of trips and missing columns.
MERUVA_ETAPE_SCHEMA(40)
MERUVA_ETAPE_SCHEMA(41)
MERUVA_ETAPE_SCHEMA(42)
MERUVA_ETAPE_SCHEMA(43)
MERUVA_ETAPE_SCHEMA(44)
MERUVA_ETAPE_SCHEMA(45)
MERUVA_ETAPE_SCHEMA(46)
MERUVA_ETAPE_SCHEMA(47)
