/*
 * Paints single-colour line icons with a QPainter and wraps them as QIcon. Coordinates are
 * fractions of the width and height received, so one drawing serves any size. The drawing function
 * sets the pen and clears the brush first, then picks the strokes by enum value; the small helpers
 * draw shapes shared by several icons and rely on that pen being set. The factories hand this same
 * function to the theme's icon builder, together with a colour source.
 */
#include "documents/icones_documents.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/icone_theme.h"
#include "ui/icones_action.h"

namespace {
// The circle is centred on 0.38 with radius 0.26, so its edge meets the diagonal at 0.38 + 0.26 x
// 0.707 = 0.56, where the handle starts. The signs drawn inside it by the callers are centred on
// 0.38 too; move them together.
void loupeDocument(QPainter& p, double w, double h) {
  p.drawEllipse(QRectF(w * 0.12, h * 0.12, w * 0.52, h * 0.52));
  p.drawLine(QPointF(w * 0.56, h * 0.56), QPointF(w * 0.88, h * 0.88));
}

void barreObliqueDocument(QPainter& p, double w, double h) {
  p.drawLine(QPointF(w * 0.1, h * 0.1), QPointF(w * 0.9, h * 0.9));
}

void nuageDocument(QPainter& p, double w, double h) {
  QPainterPath n;
  n.moveTo(w * 0.25, h * 0.75);
  // Qt angles are in degrees, anticlockwise from three o'clock, so the negative sweeps run
  // clockwise: up the left side, over the top, then down the right side. arcTo joins each arc to
  // the previous point with a straight line, and closing the path draws the flat base at 0.75.
  n.arcTo(QRectF(w * 0.06, h * 0.42, w * 0.34, h * 0.33), 270, -180);
  n.arcTo(QRectF(w * 0.26, h * 0.22, w * 0.42, h * 0.42), 160, -150);
  n.arcTo(QRectF(w * 0.6, h * 0.42, w * 0.33, h * 0.33), 90, -180);
  n.closeSubpath();
  p.drawPath(n);
}

// The tip lies at x1 and both ends at x0, so swapping which one is smaller turns the arrow round.
// With butee a bar is added 0.1 beyond the tip: tip at 0.36 and bar at 0.26 when pointing left.
void flecheDocument(QPainter& p, double w, double h, bool versGauche, bool butee) {
  const double x0 = versGauche ? w * 0.62 : w * 0.38;
  const double x1 = versGauche ? w * 0.36 : w * 0.64;
  p.drawPolyline(QPolygonF{{x0, h * 0.22}, {x1, h * 0.5}, {x0, h * 0.78}});
  if (butee) {
    const double xb = versGauche ? w * 0.26 : w * 0.74;
    p.drawLine(QPointF(xb, h * 0.22), QPointF(xb, h * 0.78));
  }
}
}  // namespace

void dessinerIconeDocument(IconeDocument icone, QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width(), h = t.height();
  // The stroke grows with the width but never goes under 1.4, which keeps small icons legible: a
  // width of 48 gives 4, while 12 would give 1 and gets 1.4. The round caps also turn each
  // drawPoint below into a visible dot.
  p.setPen(QPen(c, std::max(1.4, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (icone) {
    case IconeDocument::zoomMoins:
    case IconeDocument::zoomPlus:
      loupeDocument(p, w, h);
      p.drawLine(QPointF(w * 0.26, h * 0.38), QPointF(w * 0.5, h * 0.38));
      if (icone == IconeDocument::zoomPlus)
        p.drawLine(QPointF(w * 0.38, h * 0.26), QPointF(w * 0.38, h * 0.5));
      break;
    case IconeDocument::ajuster:
      for (const auto& coin :
           {QPointF(0.15, 0.15), QPointF(0.85, 0.15), QPointF(0.85, 0.85), QPointF(0.15, 0.85)}) {
        // Both arms must run inwards from the corner, hence the signs. For the corner (0.85, 0.15)
        // dx is -0.22 and dy is 0.22, which gives the points (0.85, 0.37), (0.85, 0.15) and (0.63,
        // 0.15).
        const double dx = coin.x() < 0.5 ? 0.22 : -0.22, dy = coin.y() < 0.5 ? 0.22 : -0.22;
        p.drawPolyline(QPolygonF{{w * coin.x(), h * (coin.y() + dy)},
                                 {w * coin.x(), h * coin.y()},
                                 {w * (coin.x() + dx), h * coin.y()}});
      }
      p.drawRect(QRectF(w * 0.36, h * 0.36, w * 0.28, h * 0.28));
      break;
    case IconeDocument::partager:
      for (const auto& q : {QPointF(0.72, 0.2), QPointF(0.28, 0.5), QPointF(0.72, 0.8)})
        p.drawEllipse(QPointF(w * q.x(), h * q.y()), w * 0.11, h * 0.11);
      p.drawLine(QPointF(w * 0.38, h * 0.45), QPointF(w * 0.62, h * 0.26));
      p.drawLine(QPointF(w * 0.38, h * 0.55), QPointF(w * 0.62, h * 0.74));
      break;
    case IconeDocument::imprimer:
      p.drawRect(QRectF(w * 0.28, h * 0.12, w * 0.44, h * 0.22));
      p.drawRoundedRect(QRectF(w * 0.1, h * 0.34, w * 0.8, h * 0.34), w * 0.06, w * 0.06);
      p.drawRect(QRectF(w * 0.28, h * 0.56, w * 0.44, h * 0.32));
      break;
    case IconeDocument::pdf: {
      QPainterPath d;
      d.moveTo(w * 0.2, h * 0.06);
      d.lineTo(w * 0.6, h * 0.06);
      d.lineTo(w * 0.82, h * 0.28);
      d.lineTo(w * 0.82, h * 0.94);
      d.lineTo(w * 0.2, h * 0.94);
      d.closeSubpath();
      p.drawPath(d);
      p.drawPolyline(QPolygonF{{w * 0.6, h * 0.06}, {w * 0.6, h * 0.28}, {w * 0.82, h * 0.28}});
      QFont f = p.font();
      f.setBold(true);
      // Sized in pixels from the icon's height so that the text scales with the page outline, with
      // a floor of 6: a height of 56 gives 12, a height of 24 would give 5 and gets 6.
      f.setPixelSize(std::max(6, int(h * 0.22)));
      p.setFont(f);
      p.drawText(QRectF(w * 0.2, h * 0.46, w * 0.62, h * 0.3), Qt::AlignCenter, QStringLiteral("PDF"));
      break;
    }
    case IconeDocument::rafraichir:
      // drawArc counts in sixteenths of a degree, hence the factor 16. The arc runs anticlockwise
      // from 60 to 350 degrees and leaves a 70 degree gap at the upper right for the arrow head.
      p.drawArc(QRectF(w * 0.18, h * 0.18, w * 0.64, h * 0.64), 60 * 16, 290 * 16);
      p.drawPolyline(QPolygonF{{w * 0.56, h * 0.14}, {w * 0.68, h * 0.24}, {w * 0.56, h * 0.36}});
      break;
    case IconeDocument::premiere:
      flecheDocument(p, w, h, true, true);
      break;
    case IconeDocument::precedente:
      flecheDocument(p, w, h, true, false);
      break;
    case IconeDocument::suivante:
      flecheDocument(p, w, h, false, false);
      break;
    case IconeDocument::derniere:
      flecheDocument(p, w, h, false, true);
      break;
    case IconeDocument::recherche:
      loupeDocument(p, w, h);
      break;
    case IconeDocument::rechercheBarree:
      loupeDocument(p, w, h);
      // Goes against the handle's direction, from lower left to upper right, so that the two
      // strokes don't merge into one line.
      p.drawLine(QPointF(w * 0.2, h * 0.56), QPointF(w * 0.56, h * 0.2));
      break;
    case IconeDocument::poubelle:
      dessinerCorbeille(p, t, c);
      break;
    case IconeDocument::ordinateur:
      p.drawRoundedRect(QRectF(w * 0.08, h * 0.14, w * 0.84, h * 0.54), w * 0.04, w * 0.04);
      p.drawLine(QPointF(w * 0.5, h * 0.68), QPointF(w * 0.5, h * 0.84));
      p.drawLine(QPointF(w * 0.3, h * 0.86), QPointF(w * 0.7, h * 0.86));
      break;
    case IconeDocument::camera:
      p.drawRoundedRect(QRectF(w * 0.08, h * 0.28, w * 0.84, h * 0.56), w * 0.08, w * 0.08);
      p.drawPolyline(
          QPolygonF{{w * 0.32, h * 0.28}, {w * 0.4, h * 0.16}, {w * 0.6, h * 0.16}, {w * 0.68, h * 0.28}});
      p.drawEllipse(QPointF(w * 0.5, h * 0.56), w * 0.16, h * 0.16);
      break;
    case IconeDocument::video:
    case IconeDocument::cameraBarree:
      p.drawRoundedRect(QRectF(w * 0.08, h * 0.28, w * 0.58, h * 0.44), w * 0.06, w * 0.06);
      p.drawPolygon(
          QPolygonF{{w * 0.66, h * 0.44}, {w * 0.92, h * 0.3}, {w * 0.92, h * 0.7}, {w * 0.66, h * 0.56}});
      if (icone == IconeDocument::cameraBarree) barreObliqueDocument(p, w, h);
      break;
    case IconeDocument::galerie:
      p.drawRoundedRect(QRectF(w * 0.1, h * 0.16, w * 0.8, h * 0.68), w * 0.06, w * 0.06);
      p.drawPolyline(QPolygonF{{w * 0.1, h * 0.74},
                               {w * 0.38, h * 0.46},
                               {w * 0.58, h * 0.66},
                               {w * 0.7, h * 0.54},
                               {w * 0.9, h * 0.74}});
      p.drawEllipse(QPointF(w * 0.66, h * 0.34), w * 0.06, h * 0.06);
      break;
    case IconeDocument::accueil:
      p.drawPolyline(QPolygonF{{w * 0.1, h * 0.5}, {w * 0.5, h * 0.14}, {w * 0.9, h * 0.5}});
      p.drawPolyline(
          QPolygonF{{w * 0.22, h * 0.4}, {w * 0.22, h * 0.86}, {w * 0.78, h * 0.86}, {w * 0.78, h * 0.4}});
      p.drawRect(QRectF(w * 0.42, h * 0.6, w * 0.16, h * 0.26));
      break;
    case IconeDocument::serveur:
      for (double y : {0.14, 0.4, 0.66}) {
        p.drawRoundedRect(QRectF(w * 0.14, h * y, w * 0.72, h * 0.2), w * 0.04, w * 0.04);
        p.drawPoint(QPointF(w * 0.28, h * (y + 0.1)));
      }
      break;
    case IconeDocument::cadenas:
      p.drawRoundedRect(QRectF(w * 0.2, h * 0.44, w * 0.6, h * 0.46), w * 0.06, w * 0.06);
      // The upper half of an ellipse centred at height 0.38. Its ends stop there, so the two short
      // lines below carry them down to the body's top edge at 0.44.
      p.drawArc(QRectF(w * 0.32, h * 0.12, w * 0.36, h * 0.52), 0, 180 * 16);
      p.drawLine(QPointF(w * 0.32, h * 0.38), QPointF(w * 0.32, h * 0.44));
      p.drawLine(QPointF(w * 0.68, h * 0.38), QPointF(w * 0.68, h * 0.44));
      break;
    case IconeDocument::wifiBarre:
      // Three arcs around the same centre (0.5, 0.8), each spanning 45 to 135 degrees. The dot
      // below sits on that centre, so the 0.8 must change in both places.
      for (double r : {0.4, 0.27, 0.14})
        p.drawArc(QRectF(w * (0.5 - r), h * (0.8 - r), w * 2 * r, h * 2 * r), 45 * 16, 90 * 16);
      p.drawPoint(QPointF(w * 0.5, h * 0.8));
      barreObliqueDocument(p, w, h);
      break;
    case IconeDocument::chronoBarre:
      p.drawEllipse(QRectF(w * 0.16, h * 0.2, w * 0.68, h * 0.68));
      p.drawLine(QPointF(w * 0.4, h * 0.1), QPointF(w * 0.6, h * 0.1));
      p.drawLine(QPointF(w * 0.5, h * 0.54), QPointF(w * 0.5, h * 0.36));
      barreObliqueDocument(p, w, h);
      break;
    case IconeDocument::nuageBarre:
      nuageDocument(p, w, h);
      barreObliqueDocument(p, w, h);
      break;
    case IconeDocument::erreur:
      p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
      p.drawLine(QPointF(w * 0.5, h * 0.28), QPointF(w * 0.5, h * 0.56));
      p.drawPoint(QPointF(w * 0.5, h * 0.7));
      break;
  }
}

QIcon iconeDocument(IconeDocument icone, std::function<QColor()> couleur) {
  // The icon value is captured by copy because the painting happens later, after this function has
  // returned.
  return iconeTheme(
      [icone](QPainter& p, const QSizeF& t, const QColor& c) { dessinerIconeDocument(icone, p, t, c); },
      std::move(couleur));
}

QIcon iconeDocumentBlanche(IconeDocument icone) {
  return iconeDocument(icone, [] { return QColor(Qt::white); });
}
