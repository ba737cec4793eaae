#pragma once

#include <QString>

// Sector predicates read by the registry and the screens.
bool isEcoleSector(const QString& secteur);
