#pragma once

#include "core/schema/etape_schema.h"

// A payment the user recorded above what was owed, once asked, says so: the firm's ceiling keeps it
// wherever it is judged.
MERUVA_ETAPE_SCHEMA(131)
