#pragma once

#include "core/schema/etape_schema.h"

// A discharge takes the patient's bill and care lines out of the stay by their own column: marked in
// the send state, the discharge never left the device, and the others kept billing and nursing them.
MERUVA_ETAPE_SCHEMA(143)
