#pragma once

#include "core/schema/etape_schema.h"

// The open basket lines of one product, which the shop's other tills ask the serving post for.
MERUVA_ETAPE_SCHEMA(72)
