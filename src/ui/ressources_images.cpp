#include "ui/ressources_images.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a global function: it cannot stand inside a namespace.
static void ressourcesImagesInitialiser() { Q_INIT_RESOURCE(meruva_images); }

namespace ressourcesImages {
void charger() {
  static const bool fait = (ressourcesImagesInitialiser(), true);
  Q_UNUSED(fait);
}
}  // namespace ressourcesImages
