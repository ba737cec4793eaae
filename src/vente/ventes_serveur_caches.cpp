#include "vente/ventes_serveur_caches.h"

#include <QDebug>

VentesServeurCaches& VentesServeurCaches::instance() {
  static VentesServeurCaches c;
  return c;
}

void VentesServeurCaches::resetAllCaches() {
  auto& c = instance();
  c.produitsParCle.clear();
  c.ventesStats.clear();
  c.derniersChargements.clear();
  c.produitsEnChargement.clear();
  qInfo().noquote() << QStringLiteral("Tous les caches de VentesServeurScreen ont été réinitialisés");
}
