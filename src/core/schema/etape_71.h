#pragma once

#include "core/schema/etape_schema.h"

// The passengers of a period, read by their branch and date instead of the whole table; an exchange
// cash holder's balance in one currency; the car park's open tickets across branches.
MERUVA_ETAPE_SCHEMA(71)
