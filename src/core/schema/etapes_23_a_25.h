#pragma once

#include <QStringList>

class Executor;

#include "core/schema/etape_schema.h"

// Tables otherwise made on demand by their modules, then the sync state and row identifier on
// them and on the sector tables: etat and iu, or a dedicated etat_sync where etat is a business
// state.
MERUVA_ETAPE_SCHEMA(23)
MERUVA_ETAPE_SCHEMA(24)
MERUVA_ETAPE_SCHEMA(25)

// The column list step 23 gives one of its tables; a module that recreates a missing table uses it.
// Throws ErreurMeruva for a table that step 23 does not declare.
QString definitionTableV23(const QString& table);
// What the sync steps add to a table: etat and iu where missing, and idx_<table>_sync.
void ajouterSuiviSync(Executor& db, const QString& table);

// The tables each step prepares, in its order.
const QStringList& tablesALaDemandeV23();
const QStringList& tablesVague2();
const QStringList& tablesVague3();
