#pragma once

#include "core/schema/etape_schema.h"

// The bank co-op's members, savings accounts, products and ledger go to the firm's other devices:
// each row gets a key and a mark to send, a member the key of its server number.
MERUVA_ETAPE_SCHEMA(142)
