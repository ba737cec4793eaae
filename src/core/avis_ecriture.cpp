#include "core/avis_ecriture.h"

AvisEcriture& AvisEcriture::instance() {
  // Never destroyed, as the engine that listens: a write told while the process ends still finds it.
  static auto* avis = new AvisEcriture;
  return *avis;
}
