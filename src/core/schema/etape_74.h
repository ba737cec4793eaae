#pragma once

#include "core/schema/etape_schema.h"

// The bus-hire "Payées" list reads a page of collected invoices, newest first, from an index alone.
MERUVA_ETAPE_SCHEMA(74)
