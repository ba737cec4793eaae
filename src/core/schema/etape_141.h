#pragma once

#include "core/schema/etape_schema.h"

// A rental contract names its item by the item's key too: the item's id differs from one device to
// another and on the server, so a contract received from elsewhere found no item by it.
MERUVA_ETAPE_SCHEMA(141)
