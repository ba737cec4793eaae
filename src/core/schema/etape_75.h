#pragma once

#include "core/schema/etape_schema.h"

// One entry per invoice number of a branch, kept by triggers on ventes, and those numbers in a trigram
// full-text index: a search for a piece of a number reads the invoices that hold it instead of every
// collected line.
MERUVA_ETAPE_SCHEMA(75)
