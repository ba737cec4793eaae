#pragma once

#include "core/schema/etape_schema.h"

// A co-op member's account opened with its first operation is one event: the account and the
// operation stand or fall together when another device opened the member's account first.
MERUVA_ETAPE_SCHEMA(136)
