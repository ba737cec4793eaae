#pragma once

#include "core/schema/etape_schema.h"

// An exchange at the counter keeps its key on its cash entry and its hand-back, which also says when
// the firm lets the day's till go short: the firm's ceiling then keeps it wherever it is judged.
MERUVA_ETAPE_SCHEMA(134)
