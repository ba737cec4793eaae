#pragma once

#include "core/schema/etape_schema.h"

// A hairdresser's payment keeps its branch as text, as every other row does: the column was declared a
// number, so the server refused the branch keys a device sends.
MERUVA_ETAPE_SCHEMA(129)
