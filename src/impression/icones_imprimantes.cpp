/*
 * Draws the line icons of the printer screens with QPainter and wraps them as QIcon or as a small
 * fixed-size widget. An icon value and a tint go into iconeImprimante, which hands iconeTheme a
 * drawing function and a colour function. The widget keeps the resulting icon and paints it over
 * its whole area. Every shape uses fractions of the target size, so one drawing serves all sizes.
 */
#include "impression/icones_imprimantes.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/icone_theme.h"
#include "ui/theme.h"

namespace {
void dessinerIconeImprimante(IconeImprimante icone, QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width(), h = t.height();
  // The line is a fourteenth of the width but never thinner than 1.2, so small icons stay
  // readable: about 2.1 at width 30, 1.2 at width 14.
  QPen stylo(c, std::max(1.2, w / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(stylo);
  p.setBrush(Qt::NoBrush);
  // Feed tray, body and output sheet, shared by the plain, print and crossed-out printer icons.
  auto imprimante = [&] {
    p.drawRect(QRectF(w * 0.28, h * 0.12, w * 0.44, h * 0.24));
    p.drawRoundedRect(QRectF(w * 0.12, h * 0.36, w * 0.76, h * 0.32), w * 0.06, w * 0.06);
    p.drawRect(QRectF(w * 0.28, h * 0.58, w * 0.44, h * 0.3));
  };
  // There is no default case: a new enumerator needs a case here and in nomIcone, or it draws
  // nothing and has an empty name.
  switch (icone) {
    case IconeImprimante::recu: {
      QPainterPath r;
      r.moveTo(w * 0.25, h * 0.1);
      r.lineTo(w * 0.75, h * 0.1);
      r.lineTo(w * 0.75, h * 0.9);
      // The torn lower edge, from right to left: four teeth, each 0.125 wide. The last point is x
      // = 0.75 - 0.0625 * 8 = 0.25, right below the start, so closing the path draws the left
      // edge.
      for (int i = 0; i < 4; ++i) {
        r.lineTo(w * (0.75 - 0.0625 * (2 * i + 1)), h * 0.82);
        r.lineTo(w * (0.75 - 0.0625 * (2 * i + 2)), h * 0.9);
      }
      r.closeSubpath();
      p.drawPath(r);
      for (double y : {0.3, 0.45, 0.6}) p.drawLine(QPointF(w * 0.35, h * y), QPointF(w * 0.65, h * y));
      break;
    }
    case IconeImprimante::document: {
      QPainterPath d;
      d.moveTo(w * 0.22, h * 0.08);
      d.lineTo(w * 0.58, h * 0.08);
      d.lineTo(w * 0.78, h * 0.28);
      d.lineTo(w * 0.78, h * 0.92);
      d.lineTo(w * 0.22, h * 0.92);
      d.closeSubpath();
      p.drawPath(d);
      // These two lines make the folded corner inside the cut of the outline.
      p.drawLine(QPointF(w * 0.58, h * 0.08), QPointF(w * 0.58, h * 0.28));
      p.drawLine(QPointF(w * 0.58, h * 0.28), QPointF(w * 0.78, h * 0.28));
      for (double y : {0.45, 0.6, 0.75}) p.drawLine(QPointF(w * 0.34, h * y), QPointF(w * 0.66, h * y));
      break;
    }
    case IconeImprimante::qr: {
      p.setBrush(c);
      // Three corner squares, each a hollow frame with a filled centre, so the brush changes twice
      // per turn. It is left filled for the two loose squares after the loop.
      for (const QPointF o : {QPointF(0.12, 0.12), QPointF(0.58, 0.12), QPointF(0.12, 0.58)}) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(w * o.x(), h * o.y(), w * 0.3, h * 0.3));
        p.setBrush(c);
        p.drawRect(QRectF(w * (o.x() + 0.1), h * (o.y() + 0.1), w * 0.1, h * 0.1));
      }
      p.drawRect(QRectF(w * 0.62, h * 0.62, w * 0.1, h * 0.1));
      p.drawRect(QRectF(w * 0.78, h * 0.78, w * 0.1, h * 0.1));
      break;
    }
    case IconeImprimante::imprimante:
    case IconeImprimante::imprimer:
      imprimante();
      break;
    case IconeImprimante::imprimanteBarree:
      imprimante();
      p.drawLine(QPointF(w * 0.1, h * 0.1), QPointF(w * 0.9, h * 0.9));
      break;
    case IconeImprimante::wifi:
    case IconeImprimante::rechercheWifi: {
      // Common centre of the three arcs and of the dot beneath them.
      const QPointF centre(w * 0.5, h * 0.82);
      for (double r : {0.22, 0.42, 0.62}) {
        const QRectF boite(centre.x() - w * r, centre.y() - h * r, 2 * w * r, 2 * h * r);
        // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock: the
        // arc runs from 45 to 135 degrees, the top quarter of the circle.
        p.drawArc(boite, 45 * 16, 90 * 16);
      }
      p.setBrush(c);
      p.drawEllipse(centre, w * 0.05, w * 0.05);
      // The search variant adds a magnifying glass at the lower right; the brush is cleared first
      // so that the lens stays hollow.
      if (icone == IconeImprimante::rechercheWifi) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(w * 0.76, h * 0.7), w * 0.12, w * 0.12);
        p.drawLine(QPointF(w * 0.85, h * 0.79), QPointF(w * 0.95, h * 0.92));
      }
      break;
    }
    case IconeImprimante::avancer:
      p.drawLine(QPointF(w * 0.5, h * 0.12), QPointF(w * 0.5, h * 0.82));
      p.drawLine(QPointF(w * 0.25, h * 0.58), QPointF(w * 0.5, h * 0.84));
      p.drawLine(QPointF(w * 0.75, h * 0.58), QPointF(w * 0.5, h * 0.84));
      break;
    case IconeImprimante::reglage:
      for (int i = 0; i < 3; ++i) {
        const double y = h * (0.25 + 0.25 * i);
        p.drawLine(QPointF(w * 0.12, y), QPointF(w * 0.88, y));
        p.setBrush(c);
        // The knobs are staggered: (i * 2) % 3 gives 0, 2, 1, so they sit at 0.3, 0.7 and 0.5 of
        // the width.
        p.drawEllipse(QPointF(w * (0.3 + 0.2 * ((i * 2) % 3)), y), w * 0.08, w * 0.08);
        p.setBrush(Qt::NoBrush);
      }
      break;
    case IconeImprimante::ajouter:
      p.drawLine(QPointF(w * 0.5, h * 0.18), QPointF(w * 0.5, h * 0.82));
      p.drawLine(QPointF(w * 0.18, h * 0.5), QPointF(w * 0.82, h * 0.5));
      break;
    case IconeImprimante::rafraichir: {
      const QRectF boite(w * 0.2, h * 0.2, w * 0.6, h * 0.6);
      // The arc starts at 60 degrees and sweeps 280, leaving a gap on the right; the two lines
      // that follow form the arrow head near its start.
      p.drawArc(boite, 60 * 16, 280 * 16);
      p.drawLine(QPointF(w * 0.66, h * 0.12), QPointF(w * 0.68, h * 0.28));
      p.drawLine(QPointF(w * 0.68, h * 0.28), QPointF(w * 0.52, h * 0.3));
      break;
    }
    case IconeImprimante::retirer:
      // A bin: the lid line, three strokes for the handle, then the body hanging from the lid.
      p.drawLine(QPointF(w * 0.2, h * 0.26), QPointF(w * 0.8, h * 0.26));
      p.drawLine(QPointF(w * 0.4, h * 0.26), QPointF(w * 0.42, h * 0.14));
      p.drawLine(QPointF(w * 0.42, h * 0.14), QPointF(w * 0.58, h * 0.14));
      p.drawLine(QPointF(w * 0.58, h * 0.14), QPointF(w * 0.6, h * 0.26));
      p.drawRoundedRect(QRectF(w * 0.28, h * 0.26, w * 0.44, h * 0.62), w * 0.05, w * 0.05);
      break;
    case IconeImprimante::fermer:
      p.drawLine(QPointF(w * 0.25, h * 0.25), QPointF(w * 0.75, h * 0.75));
      p.drawLine(QPointF(w * 0.75, h * 0.25), QPointF(w * 0.25, h * 0.75));
      break;
  }
}
}  // namespace

// Compound names take a hyphen, so the text is not always the enumerator's spelling:
// imprimanteBarree gives imprimante-barree. Code that compares the "icone" property depends on
// these strings.
QString nomIcone(IconeImprimante icone) {
  switch (icone) {
    case IconeImprimante::recu:
      return QStringLiteral("recu");
    case IconeImprimante::document:
      return QStringLiteral("document");
    case IconeImprimante::qr:
      return QStringLiteral("qr");
    case IconeImprimante::imprimante:
      return QStringLiteral("imprimante");
    case IconeImprimante::imprimanteBarree:
      return QStringLiteral("imprimante-barree");
    case IconeImprimante::wifi:
      return QStringLiteral("wifi");
    case IconeImprimante::rechercheWifi:
      return QStringLiteral("recherche-wifi");
    case IconeImprimante::imprimer:
      return QStringLiteral("imprimer");
    case IconeImprimante::avancer:
      return QStringLiteral("avancer");
    case IconeImprimante::reglage:
      return QStringLiteral("reglage");
    case IconeImprimante::ajouter:
      return QStringLiteral("ajouter");
    case IconeImprimante::rafraichir:
      return QStringLiteral("rafraichir");
    case IconeImprimante::retirer:
      return QStringLiteral("retirer");
    case IconeImprimante::fermer:
      return QStringLiteral("fermer");
  }
  // Reached only by a value outside the listed enumerators.
  return {};
}

QIcon iconeImprimante(IconeImprimante icone, TeinteIcone teinte) {
  // A function rather than a fixed colour, so the theme can be asked again after it changes. For
  // discret it stays empty and the colour is left to iconeTheme.
  std::function<QColor()> couleur;
  if (teinte == TeinteIcone::vert) couleur = [] { return theme::couleurs().succes; };
  if (teinte == TeinteIcone::orange) couleur = [] { return theme::couleurs().attention; };
  // The icon value is captured by copy because the drawing function may be called long after this
  // one has returned.
  return iconeTheme(
      [icone](QPainter& p, const QSizeF& t, const QColor& c) { dessinerIconeImprimante(icone, p, t, c); },
      couleur);
}

IconeCarte::IconeCarte(IconeImprimante icone, TeinteIcone teinte, QWidget* parent, int taille)
    : QWidget(parent), _icone(iconeImprimante(icone, teinte)), _taille(taille) {
  setProperty("icone", nomIcone(icone));
  // True for the green tint only; orange and discret both read as false.
  setProperty("vert", teinte == TeinteIcone::vert);
  setFixedSize(taille, taille);
}

void IconeCarte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  _icone.paint(&p, rect());
}
