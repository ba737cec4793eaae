#pragma once

#include <QStringList>

class Executor;

// The file's own tables, in name order: neither SQLite's nor the virtual tables (the product
// search index) and the shadow tables they keep, some WITHOUT ROWID, which only their module reads
// and writes. Code that walks every table of the file reads this list.
namespace tablesOrdinaires {

// A subquery giving the names, to use as "name IN (...)".
inline constexpr const char* kNoms =
    "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' AND name NOT LIKE "
    "'sqlite_%'";

QStringList liste(Executor& db);

}  // namespace tablesOrdinaires
