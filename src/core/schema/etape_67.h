#pragma once

#include "core/schema/etape_schema.h"

// Read indexes that the reports, homes and merges measured without: each one lets a read touch the
// rows it shows instead of a firm's whole history.
MERUVA_ETAPE_SCHEMA(67)
