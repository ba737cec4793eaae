#pragma once

#include "core/schema/etape_schema.h"

// An exit from an exchange drawer or a treasury account says when the firm lets it go below the
// balance: the firm's ceiling then keeps it wherever it is judged.
MERUVA_ETAPE_SCHEMA(133)
