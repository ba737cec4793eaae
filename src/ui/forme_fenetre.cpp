/*
 * Compares height with width to tell portrait from landscape; the caller decides what a square
 * counts as.
 */
#include "ui/forme_fenetre.h"

#include <QWidget>

namespace forme {
bool estPortrait(QSize taille, Carre carre) {
  if (taille.height() == taille.width()) return carre == Carre::Portrait;
  return taille.height() > taille.width();
}

bool estPortrait(const QWidget* w, Carre carre) {
  if (!w) return false;
  return estPortrait(w->window()->size(), carre);
}
}  // namespace forme
