/*
 * Holds one child list and sets its geometry by hand, without a layout, at construction and at
 * each resize.
 */
#include "ui/liste_responsive.h"

#include <QResizeEvent>

ListeResponsive::ListeResponsive(QWidget* liste, QWidget* parent) : QWidget(parent), _liste(liste) {
  setObjectName(QStringLiteral("listeResponsive"));
  _liste->setParent(this);
  _liste->show();  // re-parenting hides it
  setSizePolicy(_liste->sizePolicy());
  placer();
}

QSize ListeResponsive::sizeHint() const {
  const QSize s = _liste->sizeHint();
  return {qMin(s.width(), kLargeurMax), s.height()};
}

QSize ListeResponsive::minimumSizeHint() const { return _liste->minimumSizeHint(); }

void ListeResponsive::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  placer();
}

void ListeResponsive::placer() {
  // A width of 1000 gives the list 760 starting at x = 120; a width of 600 gives it all 600 at x =
  // 0.
  const int largeur = qMin(width(), kLargeurMax);
  _liste->setGeometry((width() - largeur) / 2, 0, largeur, height());
}
