#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>

#include "core/migration_service.h"

class Executor;

// What the schema tests compare: declarations read from a compact column notation, the columns and
// indexes SQLite reports, and whole-database snapshots for the "run twice" checks.
namespace outils_schema {
// The registered steps whose version lies in [de, a], in version order.
MigrationService::ListeEtapes etapesEntre(int de, int a);
QString valeurTexte(const QVariant& v);
// One column as PRAGMA table_info reports it: name|type|notnull|default ("-" for none).
QString colonne(const QString& nom, const QString& type, bool nonNul, const QString& defaut);
// Reads "`a`, `b` (each TYPE ...); `c` TYPE ...; `d`": a name alone is TEXT; the type runs up to its
// first constraint ("TEXT INTEGER" stays two words, as SQLite keeps it). Each key of `blocs` found
// in the text is replaced by its value first (named groups of columns).
QStringList colonnesDeclarees(const QString& texte, const QHash<QString, QString>& blocs = {},
                              bool avecId = true);
QStringList colonnesReelles(Executor& db, const QString& table);
// "name table col1,col2" for every index but SQLite's own, by name.
QStringList indexReels(Executor& db);
// The whole database as text: schema objects and every row (columns named one by one, so that
// a column a step adds is seen).
QStringList instantane(Executor& db);
// The lines that differ between two snapshots, for a readable failure.
QString differences(const QStringList& avant, const QStringList& apres);
}  // namespace outils_schema
