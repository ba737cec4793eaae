#pragma once

#include "core/schema/etape_schema.h"

// Sector tables of subscription services, gym, school attendance, savings cards, tax collection
// and workforce attendance, then the indexes of the sales analytics.
MERUVA_ETAPE_SCHEMA(2)
MERUVA_ETAPE_SCHEMA(3)
MERUVA_ETAPE_SCHEMA(4)
MERUVA_ETAPE_SCHEMA(5)
MERUVA_ETAPE_SCHEMA(6)
MERUVA_ETAPE_SCHEMA(7)
MERUVA_ETAPE_SCHEMA(8)
MERUVA_ETAPE_SCHEMA(9)
MERUVA_ETAPE_SCHEMA(10)
