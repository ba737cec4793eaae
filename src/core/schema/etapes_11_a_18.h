#pragma once

#include "core/schema/etape_schema.h"

// Parking, the exchange desk's till, a catch-up of the exchange tables, workers' exits, subscriber
// zones and single columns on login, abonnes_service and prestation_abonnes.
MERUVA_ETAPE_SCHEMA(11)
MERUVA_ETAPE_SCHEMA(12)
MERUVA_ETAPE_SCHEMA(13)
MERUVA_ETAPE_SCHEMA(14)
MERUVA_ETAPE_SCHEMA(15)
MERUVA_ETAPE_SCHEMA(16)
MERUVA_ETAPE_SCHEMA(17)
MERUVA_ETAPE_SCHEMA(18)
