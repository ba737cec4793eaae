/*
 * Sizes a floating button to its content, then measures its corner position from that new size.
 */
#include "ui/bouton_flottant.h"

#include <QWidget>

namespace boutonFlottant {
void placer(QWidget* bouton, const QWidget* ecran, int marge) {
  bouton->adjustSize();
  bouton->move(ecran->width() - bouton->width() - marge, ecran->height() - bouton->height() - marge);
  bouton->raise();
}
}  // namespace boutonFlottant
