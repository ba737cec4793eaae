#pragma once

#include "core/schema/etape_schema.h"

// A stay's check-out is one event with the money it settles: its row carries the event's key.
MERUVA_ETAPE_SCHEMA(132)
