#pragma once

#include "core/schema/etape_schema.h"

// The products' search index keeps names folded (lower case, no accents), so "cable" finds "Câble".
MERUVA_ETAPE_SCHEMA(73)
