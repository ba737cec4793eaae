#pragma once

#include "core/schema/etape_schema.h"

// A credit invoice's payments read by the invoice: what every payment checks against what is owed.
MERUVA_ETAPE_SCHEMA(127)
