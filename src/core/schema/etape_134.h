#pragma once

#include "core/schema/etape_schema.h"

// An exchange at the counter, an expense and the exit that pays it, a till's opening and the account's
// exit that funds it are one event each: their rows carry the event's key, so that an exit the firm
// refuses takes the rest. The counter's hand-back also says when the firm lets the day's till go short.
MERUVA_ETAPE_SCHEMA(134)
