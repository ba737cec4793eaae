#pragma once

#include "core/schema/etape_schema.h"

// The exchange cash holders' index and the cash entries' list index, once made by their pages.
MERUVA_ETAPE_SCHEMA(70)
