#pragma once

#include "core/schema/etape_schema.h"

// An expense and the exit that pays it, and a till's opening and the account's exit that funds it, are
// one event each: their rows carry the event's key, so that an exit the firm refuses takes the rest.
MERUVA_ETAPE_SCHEMA(134)
