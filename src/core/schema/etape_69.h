#pragma once

#include "core/schema/etape_schema.h"

// The exchange desk's branch index widened to hold what a branch's treasury level sums.
MERUVA_ETAPE_SCHEMA(69)
