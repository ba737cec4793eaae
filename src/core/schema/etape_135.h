#pragma once

#include "core/schema/etape_schema.h"

// A bed's admission is one event with the patient's record and the consultation that gives it: they
// stand or fall together when another device gave the bed first.
MERUVA_ETAPE_SCHEMA(135)
