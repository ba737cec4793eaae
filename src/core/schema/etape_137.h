#pragma once

#include "core/schema/etape_schema.h"

// A pro forma's validation is one event: its lines carry its key, so that they stand or fall together
// when another device validated the same number first.
MERUVA_ETAPE_SCHEMA(137)
