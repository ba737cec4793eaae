#pragma once

#include "core/schema/etape_schema.h"

// What the screens and services used to create or alter themselves at run time, so that a table's
// columns no longer depend on which screens a firm opened, nor race the schema worker.
// The late columns of the sale lines, products, payment lines and stock journal.
MERUVA_ETAPE_SCHEMA(120)
// The user table's permission columns.
MERUVA_ETAPE_SCHEMA(121)
// The shop's own tables: the ones no step made, and those rebuilt without an old constraint.
MERUVA_ETAPE_SCHEMA(122)
// The sectors' late columns.
MERUVA_ETAPE_SCHEMA(123)
// The indexes the screens made, each under one name, one per column list.
MERUVA_ETAPE_SCHEMA(124)
