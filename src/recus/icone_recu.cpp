/*
 * Draws a grey outlined receipt from fractions of the side given to the constructor, so the same
 * shape fits whatever square the widget is fixed to.
 */
#include "recus/icone_recu.h"

#include <QPainter>
#include <QPainterPath>

IconeRecu::IconeRecu(int taille, QWidget* parent) : QWidget(parent), _taille(taille) {
  setFixedSize(taille, taille);
}

void IconeRecu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double t = _taille;
  const QColor gris(0x9E, 0x9E, 0x9E);
  // A slip with a torn lower edge and a few printed lines.
  QPainterPath feuille;
  const double g = t * 0.22, d = t * 0.78, h = t * 0.08, b = t * 0.92;
  feuille.moveTo(g, h);
  feuille.lineTo(d, h);
  feuille.lineTo(d, b);
  const int dents = 5;
  // The torn edge runs from right to left. With a side of 100, g is 22 and d is 78: the first
  // tooth rises to (72.4, 87) and ends at (66.8, 92).
  for (int i = 1; i <= dents; ++i) {
    const double x = d - (d - g) * i / dents;
    feuille.lineTo(x + (d - g) / dents / 2, b - t * 0.05);
    feuille.lineTo(x, b);
  }
  feuille.closeSubpath();
  p.setPen(QPen(gris, qMax(1.5, t / 28)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(feuille);
  for (int i = 0; i < 4; ++i) {
    const double y = t * (0.26 + 0.13 * i);
    p.drawLine(QPointF(g + t * 0.1, y), QPointF(i == 3 ? t * 0.5 : d - t * 0.1, y));
  }
}
