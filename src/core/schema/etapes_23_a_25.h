#pragma once

#include <QStringList>

#include "core/schema/etape_schema.h"

// Tables otherwise made on demand by their modules, then the sync state and row identifier on
// them and on the sector tables: etat and iu, or a dedicated etat_sync where etat is a business
// state.
MERUVA_ETAPE_SCHEMA(23)
MERUVA_ETAPE_SCHEMA(24)
MERUVA_ETAPE_SCHEMA(25)

// The tables each step prepares, in its order.
const QStringList& tablesALaDemandeV23();
const QStringList& tablesVague2();
const QStringList& tablesVague3();
