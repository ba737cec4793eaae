#pragma once

#include "core/schema/etape_schema.h"

// Every stored row of a synchronised table gets a merge key of its own: those stored without one, and
// all but the first of the rows of one firm sharing one, get a new key and go to the server again.
MERUVA_ETAPE_SCHEMA(76)
