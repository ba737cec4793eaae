#pragma once

#include "core/schema/etape_schema.h"

// Units of measure are synced under a key made of the firm and the name: the units a device already
// holds take it, so that the defaults every device seeded meet as one row on the server.
MERUVA_ETAPE_SCHEMA(138)
