/*
 * Draws a rotating arc over a faint full ring. The timer advances the angle and requests a
 * repaint, and it runs only between the show and hide events.
 */
#include "ui/anneau.h"

#include <QPainter>
#include <QTimer>

#include "ui/theme.h"

Anneau::Anneau(int diametre, QWidget* parent)
    : QWidget(parent), _diametre(diametre), _epaisseur(qMax(2.0, diametre / 9.0)), _timer(new QTimer(this)) {
  setFixedSize(diametre, diametre);
  setAttribute(Qt::WA_TranslucentBackground);
  _timer->setInterval(16);
  connect(_timer, &QTimer::timeout, this, [this] {
    _angle = (_angle + 6) % 360;
    update();
  });
}

void Anneau::setCouleur(const QColor& c) {
  _couleur = c;
  update();
}

void Anneau::setEpaisseur(qreal e) {
  _epaisseur = e;
  update();
}

QSize Anneau::sizeHint() const { return {_diametre, _diametre}; }

void Anneau::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = _couleur.isValid() ? _couleur : theme::accent();
  // Half the pen width falls outside the ellipse's path, so the inset keeps the stroke within the
  // widget.
  const qreal m = _epaisseur / 2 + 1;
  const QRectF r = QRectF(rect()).adjusted(m, m, -m, -m);
  QColor piste = c;
  piste.setAlphaF(0.15);
  p.setPen(QPen(piste, _epaisseur));
  p.drawEllipse(r);
  p.setPen(QPen(c, _epaisseur, Qt::SolidLine, Qt::RoundCap));
  // The arc breathes between a quarter and three quarters of the ring as it turns.
  const int phase = (_angle * 2) % 360;
  // At _angle 30 the arc spans 150 degrees, at 90 it peaks at 270, at 120 it is back to 210.
  const int longueur = 90 + (phase < 180 ? phase : 360 - phase);
  // Qt takes sixteenths of a degree, counter-clockwise; the negated start turns the ring
  // clockwise.
  p.drawArc(r, -_angle * 16, longueur * 16);
}

void Anneau::showEvent(QShowEvent*) { _timer->start(); }
void Anneau::hideEvent(QHideEvent*) { _timer->stop(); }
