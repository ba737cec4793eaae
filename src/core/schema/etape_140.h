#pragma once

#include "core/schema/etape_schema.h"

// Payment accounts a device already holds take the firm-and-name key before their first push, so the
// defaults every device seeded are one account each for the server.
MERUVA_ETAPE_SCHEMA(140)
