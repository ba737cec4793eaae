#include "app/demarrage.h"
#include "app/service_locator.h"
#include "ui/navigateur.h"

void raccorderDomaines() {
  static bool fait = false;
  if (fait) return;
  fait = true;
}
