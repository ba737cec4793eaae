#pragma once

#include "core/schema/etape_schema.h"

// A received product is found by its key before its barcode: a code changed on another device must
// not make it a second product here.
MERUVA_ETAPE_SCHEMA(139)
