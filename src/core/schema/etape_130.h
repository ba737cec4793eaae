#pragma once

#include "core/schema/etape_schema.h"

// The other once-only events keep their key on every row they write (a bill line and its sale, a
// parking exit and its takings, an invoice settled and its instalment, a rent month and its money, a
// rental and its months).
MERUVA_ETAPE_SCHEMA(130)
