#pragma once

#include <QString>
#include <span>

#include "core/migration.h"

// Declares the class of one numbered schema step; its description and upgrade live in the step's file.
#define MERUVA_ETAPE_SCHEMA(N)                                    \
  class MigrationV##N : public Migration {                        \
   public:                                                        \
    int version() const override { return N; }                    \
    QString description() const override;                         \
    void upgrade(Executor& db, PreferencesStore& prefs) override; \
  };

// The six synchronised row columns that many sector tables declare together, in this order.
#define MERUVA_BLOC_LIGNE_STANDARD                                                                       \
  "idm TEXT NOT NULL DEFAULT '0', id_suc TEXT NOT NULL DEFAULT 'inconnu', status TEXT NOT NULL DEFAULT " \
  "'0', "                                                                                                \
  "iu TEXT NOT NULL DEFAULT 'inconnu', etat TEXT NOT NULL DEFAULT 'no', id_enligne INTEGER NOT NULL "    \
  "DEFAULT 0"

// The sales trend's covering index, also the month of invoices' (numbers, totals, taxes).
inline constexpr const char* kColonnesTendanceVentes =
    "idm, id_suc, status, date_operation, devise, tot_pv, remise, qte, facture, tva";

class Executor;

// CREATE TABLE table definition when the file lacks it, with a console line either way; throws when the
// creation fails.
void creerTableSchema(Executor& db, const QString& definition, const QString& table);
// ALTER TABLE ... ADD COLUMN when the table has no such column; a table not there is left (its creation
// holds the column) and a failure is logged, not thrown. `defaut` is the SQL after the type.
void ajouterColonneSchema(Executor& db, const QString& table, const QString& colonne, const QString& type,
                          const QString& defaut = {});

// A column a later step adds, its type with what follows it ("TEXT DEFAULT 'no'").
struct ColonneSchema {
  const char* table;
  const char* colonne;
  const char* type;
};
// Those missing from their tables, one read of each table's columns, no console line per column.
void ajouterColonnesSchema(Executor& db, std::span<const ColonneSchema> colonnes);

// A table a later step makes when the file lacks it: CREATE TABLE IF NOT EXISTS nom definition.
struct TableSchema {
  const char* nom;
  const char* definition;
};
void creerTablesSchema(Executor& db, std::span<const TableSchema> tables);

// A plain index of a step: CREATE INDEX IF NOT EXISTS name ON table (columns).
struct IndexSchema {
  const char* nom;
  const char* table;
  const char* colonnes;
  const char* condition = nullptr;  // a partial index's WHERE
};
void creerIndexSchema(Executor& db, const IndexSchema& index);
// Those of the tables the file holds; one that fails is logged and the others still made.
void creerIndexesSchema(Executor& db, std::span<const IndexSchema> indexes, int version);
