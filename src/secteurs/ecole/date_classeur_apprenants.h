#pragma once

#include <QString>
#include <optional>

// A date cell of the pupil workbook, as a spreadsheet gives it: a day serial, "yyyy-mm-dd" or
// "dd/mm/yyyy" (any of / . - between), or an ISO date and time. Read without touching anything.
namespace dateClasseurApprenants {
// "yyyy-MM-dd", empty for an empty cell, nothing when the cell is no real date.
std::optional<QString> lire(const QString& texte);
// Empty when no such day exists.
QString formater(int annee, int mois, int jour);
}  // namespace dateClasseurApprenants
