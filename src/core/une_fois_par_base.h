#pragma once

#include <QString>

// For the checks an opening screen makes of the schema (missing columns, indexes): true the first time
// `etape` asks while the current database file is open, false after. A file closed and opened again,
// the same or another, is checked again.
bool premiereFoisParBase(const QString& etape);
