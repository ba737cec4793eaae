#pragma once

#include <QStringList>

#include "core/schema/etape_schema.h"

// The sync state etat and the row identifier iu on the wave-1 tables, filled on old rows and indexed.
MERUVA_ETAPE_SCHEMA(19)

// The wave-1 tables, in the order the step processes them.
const QStringList& tablesVague1();
