/*
 * Draws the magnifier in fractions of the requested size, so that it keeps its proportions at any
 * resolution, and takes the calendar from the shared icon.
 */
#include "depenses/retrait_icones.h"

#include <QPainter>

#include "ui/icone_calendrier.h"
#include "ui/icone_theme.h"

namespace retraitIcones {
QIcon loupe() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = t.width(), h = t.height();
    p.setPen(QPen(c, w * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(w * 0.18, h * 0.18, w * 0.46, h * 0.46));
    // The handle starts on the rim: centre 0.41 plus 0.23 × 0.707 gives about 0.57 on both axes.
    p.drawLine(QPointF(w * 0.57, h * 0.57), QPointF(w * 0.82, h * 0.82));
  });
}

QIcon calendrier() { return iconeCalendrier::jours(0.32, 0.68); }
}  // namespace retraitIcones
