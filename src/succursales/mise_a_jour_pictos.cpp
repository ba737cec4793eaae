/*
 * Draws each picture as lines on a 24 by 24 grid that is scaled to the widget's side. The
 * constructor fixes the square size, and paintEvent chooses the colour and then the shape from
 * _sorte, keeping nothing between two paints.
 */
#include "succursales/mise_a_jour_pictos.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "ui/theme.h"

PictoMaj::PictoMaj(Sorte sorte, QWidget* parent, int cote) : QWidget(parent), _sorte(sorte) {
  setFixedSize(cote, cote);
}

void PictoMaj::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& c = theme::couleurs();
  // The accent colour holds for every kind not overridden below.
  QColor couleur = theme::accent();
  if (_sorte == Sorte::Coche) couleur = c.succes;
  if (_sorte == Sorte::NuageCoupe) couleur = c.erreur;
  if (_sorte == Sorte::Historique) couleur = c.discret;
  // At the default side of 22 the scale is about 0.92, and the pen of 2 units shrinks with it to
  // about 1.8 pixels.
  const double s = width() / 24.0;
  p.scale(s, s);
  p.setPen(QPen(couleur, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (_sorte) {
    case Sorte::MiseAJour:
      p.drawRoundedRect(QRectF(5, 2, 14, 20), 2.5, 2.5);
      p.drawLine(QPointF(12, 7), QPointF(12, 15));
      p.drawPolyline(QPolygonF{QPointF(8.5, 11.5), QPointF(12, 15), QPointF(15.5, 11.5)});
      break;
    case Sorte::Telecharge:
      p.drawLine(QPointF(12, 3), QPointF(12, 14));
      p.drawPolyline(QPolygonF{QPointF(7.5, 9.5), QPointF(12, 14), QPointF(16.5, 9.5)});
      p.drawPolyline(QPolygonF{QPointF(4, 16), QPointF(4, 20), QPointF(20, 20), QPointF(20, 16)});
      break;
    case Sorte::Info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      p.setBrush(couleur);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
      break;
    case Sorte::Coche:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawPolyline(QPolygonF{QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)});
      break;
    case Sorte::Nouveau: {
      // A rosette: the badge of a release not installed yet.
      QPainterPath r;
      // Sixteen points, 22.5 degrees apart, alternate between radius 9.5 and 7, which gives eight
      // tips. Point 0 at (21.5, 12) opens the path and the others extend it.
      for (int i = 0; i < 16; ++i) {
        const double a = i * std::numbers::pi / 8;
        const double rayon = i % 2 ? 7.0 : 9.5;
        const QPointF pt(12 + rayon * std::cos(a), 12 + rayon * std::sin(a));
        i ? r.lineTo(pt) : r.moveTo(pt);
      }
      r.closeSubpath();
      p.drawPath(r);
      p.drawLine(QPointF(12, 8.5), QPointF(12, 13));
      // With the round cap, a single point comes out as a dot as wide as the pen.
      p.drawPoint(QPointF(12, 15.8));
      break;
    }
    case Sorte::Historique:
      // Starts at 200 degrees and runs 320 degrees clockwise, leaving a gap of 40 degrees in the
      // circle.
      p.drawArc(QRectF(3, 3, 18, 18), 200 * 16, -320 * 16);
      p.drawPolyline(QPolygonF{QPointF(2, 9), QPointF(3.6, 12.5), QPointF(6.8, 10.5)});
      p.drawPolyline(QPolygonF{QPointF(12, 7.5), QPointF(12, 12), QPointF(15, 14)});
      break;
    case Sorte::NuageCoupe: {
      QPainterPath n;
      n.moveTo(7, 18);
      n.cubicTo(2, 18, 2, 11, 7, 11);
      n.cubicTo(8, 5, 16, 5, 17, 10);
      n.cubicTo(22, 10, 22, 18, 17, 18);
      n.closeSubpath();
      p.drawPath(n);
      p.drawLine(QPointF(4, 4), QPointF(20, 21));
      break;
    }
  }
}
