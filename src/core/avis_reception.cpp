/*
 * Builds the one shared notifier on the first call to instance().
 */
#include "core/avis_reception.h"

AvisReception& AvisReception::instance() {
  static AvisReception avis;
  return avis;
}
