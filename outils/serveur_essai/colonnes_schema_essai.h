#pragma once

#include <QString>

// Which columns of a synced table hold numbers, as the devices' own schema declares them: the
// stand-in checks what it stores against the bounds the devices' pull keeps (core/bornes_colonnes.h),
// on the same columns. The schema is built once per process in memory; a question is a lookup.
namespace colonnes_schema_essai {
bool colonneNombre(const QString& table, const QString& colonne);
// Whether the name holds a number in every table of the devices that has it: a field named so, in
// whatever request, is read as that number.
bool nomNombre(const QString& colonne);
}  // namespace colonnes_schema_essai
