#pragma once

#include <functional>

#include "core/schema/etape_schema.h"

class QString;

// Merging of duplicate categories, repair of negative opening balances, the per-product cost-price
// charges and the transport sector's catalogue of additional services.
MERUVA_ETAPE_SCHEMA(48)
MERUVA_ETAPE_SCHEMA(49)
MERUVA_ETAPE_SCHEMA(50)
MERUVA_ETAPE_SCHEMA(51)

// Repairs one firm's negative opening balances and gives how many it repaired. The stock engine,
// above this library, hands it over at start-up; without it step 49 repairs nothing.
using ReparationReportsNegatifs = std::function<qsizetype(Executor& db, const QString& idm)>;
void setReparationReportsNegatifs(ReparationReportsNegatifs reparation);
