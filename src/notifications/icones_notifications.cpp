/*
 * Draws the notification icons as strokes whose coordinates are fractions of the box, so one
 * drawing serves every size. dessinerIconeNotif sets the pen and picks the shape, sharing
 * clocheNotif between the plain bell and the struck-out one. iconeNotif wraps that drawing in a
 * QIcon through iconeTheme, and iconeRoute chooses the shape for a message's route.
 */
#include "notifications/icones_notifications.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/icone_theme.h"

namespace {
// Strokes with the pen and brush the caller has set. closeSubpath draws the bell's lower edge; the
// arc under it starts at 180 degrees and turns 180 more counter-clockwise, which gives the lower
// half of an ellipse. Qt counts arc angles in sixteenths of a degree, hence the factor 16.
void clocheNotif(QPainter& p, const QSizeF& t) {
  const double w = t.width(), h = t.height();
  QPainterPath c;
  c.moveTo(w * 0.22, h * 0.72);
  c.lineTo(w * 0.28, h * 0.62);
  c.lineTo(w * 0.28, h * 0.42);
  c.cubicTo(w * 0.28, h * 0.24, w * 0.38, h * 0.16, w * 0.5, h * 0.16);
  c.cubicTo(w * 0.62, h * 0.16, w * 0.72, h * 0.24, w * 0.72, h * 0.42);
  c.lineTo(w * 0.72, h * 0.62);
  c.lineTo(w * 0.78, h * 0.72);
  c.closeSubpath();
  p.drawPath(c);
  p.drawArc(QRectF(w * 0.42, h * 0.72, w * 0.16, h * 0.14), 180 * 16, 180 * 16);
  p.drawLine(QPointF(w * 0.5, h * 0.1), QPointF(w * 0.5, h * 0.16));
}
}  // namespace

void dessinerIconeNotif(QPainter& p, IconeNotif icone, const QSizeF& t, const QColor& couleur) {
  const double w = t.width(), h = t.height();
  // The stroke grows with the box but keeps a floor of 1.4: a width of 22 gives about 1.7, while a
  // width of 16 would give 1.23 and gets 1.4.
  QPen trait(couleur, qMax(1.4, w / 13.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(trait);
  // Outlines only: a brush left by the caller would fill the closed shapes. This pen and brush
  // stay on the painter afterwards.
  p.setBrush(Qt::NoBrush);
  switch (icone) {
    case IconeNotif::Cloche:
      clocheNotif(p, t);
      break;
    case IconeNotif::ClocheBarree:
      clocheNotif(p, t);
      p.drawLine(QPointF(w * 0.14, h * 0.12), QPointF(w * 0.86, h * 0.88));
      break;
    case IconeNotif::Megaphone: {
      QPainterPath m;
      m.moveTo(w * 0.16, h * 0.4);
      m.lineTo(w * 0.36, h * 0.4);
      m.lineTo(w * 0.78, h * 0.18);
      m.lineTo(w * 0.78, h * 0.78);
      m.lineTo(w * 0.36, h * 0.58);
      m.lineTo(w * 0.16, h * 0.58);
      m.closeSubpath();
      p.drawPath(m);
      p.drawLine(QPointF(w * 0.3, h * 0.58), QPointF(w * 0.36, h * 0.84));
      break;
    }
    case IconeNotif::Liste:
      for (int i = 0; i < 3; ++i) {
        // Rows at 0.26, 0.50 and 0.74 of the height, each a two-stroke tick followed by a line.
        const double y = h * (0.26 + 0.24 * i);
        p.drawLine(QPointF(w * 0.16, y), QPointF(w * 0.22, y + h * 0.06));
        p.drawLine(QPointF(w * 0.22, y + h * 0.06), QPointF(w * 0.32, y - h * 0.06));
        p.drawLine(QPointF(w * 0.42, y), QPointF(w * 0.84, y));
      }
      break;
    case IconeNotif::Paiements:
      p.drawRoundedRect(QRectF(w * 0.12, h * 0.26, w * 0.76, h * 0.48), w * 0.06, w * 0.06);
      p.drawEllipse(QPointF(w * 0.5, h * 0.5), w * 0.1, w * 0.1);
      p.drawLine(QPointF(w * 0.2, h * 0.82), QPointF(w * 0.8, h * 0.82));
      break;
    case IconeNotif::Enveloppe:
      p.drawRoundedRect(QRectF(w * 0.12, h * 0.24, w * 0.76, h * 0.52), w * 0.05, w * 0.05);
      p.drawPolyline(
          QPolygonF({QPointF(w * 0.14, h * 0.28), QPointF(w * 0.5, h * 0.54), QPointF(w * 0.86, h * 0.28)}));
      break;
    case IconeNotif::Chevron:
      p.drawPolyline(
          QPolygonF({QPointF(w * 0.38, h * 0.22), QPointF(w * 0.64, h * 0.5), QPointF(w * 0.38, h * 0.78)}));
      break;
    case IconeNotif::Ouvrir:
      p.drawPolyline(
          QPolygonF({QPointF(w * 0.46, h * 0.2), QPointF(w * 0.2, h * 0.2), QPointF(w * 0.2, h * 0.8),
                     QPointF(w * 0.8, h * 0.8), QPointF(w * 0.8, h * 0.54)}));
      p.drawLine(QPointF(w * 0.44, h * 0.56), QPointF(w * 0.82, h * 0.18));
      p.drawPolyline(
          QPolygonF({QPointF(w * 0.6, h * 0.18), QPointF(w * 0.82, h * 0.18), QPointF(w * 0.82, h * 0.4)}));
      break;
    case IconeNotif::Balai:
      p.drawLine(QPointF(w * 0.8, h * 0.12), QPointF(w * 0.5, h * 0.5));
      p.drawPolygon(QPolygonF({QPointF(w * 0.42, h * 0.44), QPointF(w * 0.6, h * 0.6),
                               QPointF(w * 0.44, h * 0.88), QPointF(w * 0.14, h * 0.7)}));
      p.drawLine(QPointF(w * 0.3, h * 0.8), QPointF(w * 0.42, h * 0.62));
      break;
    case IconeNotif::Actualiser: {
      const QRectF r(w * 0.2, h * 0.2, w * 0.6, h * 0.6);
      // Runs counter-clockwise from 60 to 340 degrees, leaving a gap on the right; the arrow head
      // sits by the 60-degree end, near (0.65, 0.24) of the box.
      p.drawArc(r, 60 * 16, 280 * 16);
      p.drawPolyline(
          QPolygonF({QPointF(w * 0.62, h * 0.14), QPointF(w * 0.68, h * 0.26), QPointF(w * 0.54, h * 0.3)}));
      break;
    }
  }
}

QIcon iconeNotif(IconeNotif icone, std::function<QColor()> couleur) {
  return iconeTheme(
      [icone](QPainter& p, const QSizeF& t, const QColor& c) { dessinerIconeNotif(p, icone, t, c); },
      std::move(couleur));
}

// The match is exact and case-sensitive; an empty or unknown route gets the bell.
IconeNotif iconeRoute(const QString& route) {
  if (route == QLatin1String("communiques")) return IconeNotif::Megaphone;
  if (route == QLatin1String("presence")) return IconeNotif::Liste;
  if (route == QLatin1String("paiement")) return IconeNotif::Paiements;
  return IconeNotif::Cloche;
}
