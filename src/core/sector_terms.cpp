/*
 * Matches two sector codes in any letter case; "école" with its accent fails.
 */
#include "core/sector_terms.h"

bool isEcoleSector(const QString& secteur) {
  const QString s = secteur.toUpper();
  return s == QLatin1String("ECOLE") || s == QLatin1String("UNIVERSITE");
}
