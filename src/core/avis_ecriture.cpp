#include "core/avis_ecriture.h"

#include <QCoreApplication>

AvisEcriture& AvisEcriture::instance() {
  // Never destroyed, as the engine that listens: a write told while the process ends still finds it.
  static auto* avis = [] {
    auto* a = new AvisEcriture;
    // Workers tell through it: it must live where the listeners do.
    if (QCoreApplication::instance()) a->moveToThread(QCoreApplication::instance()->thread());
    return a;
  }();
  return *avis;
}
