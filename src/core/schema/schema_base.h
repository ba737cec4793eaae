#pragma once

#include <QList>
#include <QString>

#include "core/migration.h"

// One table of the base schema: its name and its parenthesised column list.
struct DefinitionTable {
  const char* table;
  const char* colonnes;
};

// The base tables by group; step 1 creates them in its own order, across the groups.
const QList<DefinitionTable>& tablesBaseBoutique();
const QList<DefinitionTable>& tablesBaseCooperative();
const QList<DefinitionTable>& tablesBaseSecteurs();
// The column list step 1 gives a base table; later steps declare some again with it.
// Throws ErreurMeruva for a table that is not a base table.
QString definitionTableBase(const QString& table);

class MigrationV1 : public Migration {
 public:
  int version() const override { return 1; }
  QString description() const override;
  void upgrade(Executor& db, PreferencesStore& prefs) override;
};
