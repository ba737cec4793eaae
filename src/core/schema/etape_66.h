#pragma once

#include "core/schema/etape_schema.h"

// Product names and barcodes in a trigram full-text index kept by triggers, so that a substring
// search reads the matching products instead of every product.
MERUVA_ETAPE_SCHEMA(66)
