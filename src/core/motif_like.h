#pragma once

#include <QString>

// What a person types in a search, as a LIKE pattern that matches it anywhere: '%' and '_' typed
// are letters, not wildcards. The SQL writes `col LIKE ? ESCAPE '\'` with kEchappement.
namespace motifLike {
inline constexpr char kEchappement[] = " ESCAPE '\\'";
QString contient(const QString& texte);
}  // namespace motifLike
