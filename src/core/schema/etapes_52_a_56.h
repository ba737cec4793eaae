#pragma once

#include <QList>

#include "core/schema/etape_schema.h"

// Loyalty ledger identity, loyalty accounts and their ledger columns, the queue of position
// readings, and the re-run of earlier steps that completes a database missing sector tables.
MERUVA_ETAPE_SCHEMA(52)
MERUVA_ETAPE_SCHEMA(53)
MERUVA_ETAPE_SCHEMA(54)
MERUVA_ETAPE_SCHEMA(55)
MERUVA_ETAPE_SCHEMA(56)

// The versions step 56 runs again, in order.
QList<int> versionsRejoueesV56();
