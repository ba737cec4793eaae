#pragma once

#include "core/schema/etape_schema.h"

// The hairdressers' payments get their status column at creation of the base, and a subscriber
// payment remembers the share it took from each line, so that any payment can be given back; salon
// sale lines keep their total before the discount, as the shop's do.
MERUVA_ETAPE_SCHEMA(68)
