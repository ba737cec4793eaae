#pragma once

#include <QStringList>

class Executor;

// What the schema runner keeps up at every opening, besides the numbered steps.
namespace schemaOuverture {
// The runner's own table: the schema version and the settings the triggers read.
void creerTableMeta(Executor& db);
// The tables a later feature added beside the steps, made when missing, and their late columns.
void assurerTablesALaDemande(Executor& db);
// Indexes that only speed up reads, on every opening of a complete schema.
void assurerIndexesLecture(Executor& db);
QStringList nomsIndexesLecture();
}  // namespace schemaOuverture
