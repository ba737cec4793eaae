#pragma once

#include "core/schema/etape_schema.h"

// The rows a once-only event writes together (a seat, its ticket's sale lines and passenger; a card's
// pay-out) keep the event's key, so that a refusal of the event reaches all of them.
MERUVA_ETAPE_SCHEMA(128)
