#include "ui/icones_action.h"

#include <QPainter>
#include <algorithm>

void dessinerCrayon(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width(), h = t.height();
  p.setPen(QPen(c, std::max(1.5, w / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(QPolygonF{QPointF(0.72 * w, 0.12 * h), QPointF(0.88 * w, 0.28 * h),
                          QPointF(0.34 * w, 0.82 * h), QPointF(0.14 * w, 0.86 * h),
                          QPointF(0.18 * w, 0.66 * h)});
  p.drawLine(QPointF(0.62 * w, 0.22 * h), QPointF(0.78 * w, 0.38 * h));
}

void dessinerCorbeille(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width(), h = t.height();
  p.setPen(QPen(c, std::max(1.4, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(w * 0.14, h * 0.24), QPointF(w * 0.86, h * 0.24));
  p.drawPolyline(
      QPolygonF{{w * 0.38, h * 0.24}, {w * 0.4, h * 0.12}, {w * 0.6, h * 0.12}, {w * 0.62, h * 0.24}});
  p.drawPolyline(
      QPolygonF{{w * 0.22, h * 0.24}, {w * 0.28, h * 0.9}, {w * 0.72, h * 0.9}, {w * 0.78, h * 0.24}});
  p.drawLine(QPointF(w * 0.42, h * 0.38), QPointF(w * 0.42, h * 0.76));
  p.drawLine(QPointF(w * 0.58, h * 0.38), QPointF(w * 0.58, h * 0.76));
}
