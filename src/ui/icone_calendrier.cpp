#include "ui/icone_calendrier.h"

#include <QPainter>
#include <functional>

#include "ui/icone_theme.h"

namespace iconeCalendrier {
namespace {
QIcon calendrier(std::function<void(QPainter&, double w, double h)> dedans) {
  return iconeTheme([dedans](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = t.width(), h = t.height();
    p.setPen(QPen(c, w * 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w * 0.15, h * 0.22, w * 0.7, h * 0.62), w * 0.06, w * 0.06);
    p.fillRect(QRectF(w * 0.15, h * 0.22, w * 0.7, h * 0.16), c);
    dedans(p, w, h);
  });
}
}  // namespace
}  // namespace iconeCalendrier

namespace iconeCalendrier {
QIcon jours(double gauche, double droite) {
  return calendrier([gauche, droite](QPainter& p, double w, double h) {
    p.drawLine(QPointF(w * gauche, h * 0.12), QPointF(w * gauche, h * 0.28));
    p.drawLine(QPointF(w * droite, h * 0.12), QPointF(w * droite, h * 0.28));
  });
}

QIcon plage() {
  return calendrier([](QPainter& p, double w, double h) {
    p.drawLine(QPointF(w * 0.3, h * 0.6), QPointF(w * 0.7, h * 0.6));
  });
}

QIcon filaire() {
  return iconeTheme([](QPainter& g, const QSizeF& t, const QColor& c) {
    g.scale(t.width() / 20, t.height() / 20);
    g.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawRoundedRect(QRectF(3, 4.5, 14, 12.5), 2, 2);
    g.drawLine(QPointF(3, 8.5), QPointF(17, 8.5));
    g.drawLine(QPointF(7, 2.5), QPointF(7, 6));
    g.drawLine(QPointF(13, 2.5), QPointF(13, 6));
  });
}
}  // namespace iconeCalendrier
