#pragma once

#include "core/schema/etape_schema.h"

// Basket indexes of the till, the customer columns of the server's copy, the school calendar
// (timetable profiles, public holidays, vacations, previous school) and the expense categories.
MERUVA_ETAPE_SCHEMA(30)
MERUVA_ETAPE_SCHEMA(31)
MERUVA_ETAPE_SCHEMA(32)
MERUVA_ETAPE_SCHEMA(33)
MERUVA_ETAPE_SCHEMA(34)
MERUVA_ETAPE_SCHEMA(35)
