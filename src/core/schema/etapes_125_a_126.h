#pragma once

#include "core/schema/etape_schema.h"

// Data the screens used to mend each time they opened, mended once when the file is upgraded.
// Products, sale lines and day-book rows written before they kept a currency take the firm's.
MERUVA_ETAPE_SCHEMA(125)
// Day-book rows written before they kept a payment means were cash.
MERUVA_ETAPE_SCHEMA(126)
