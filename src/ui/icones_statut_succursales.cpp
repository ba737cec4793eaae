#include "ui/icones_statut_succursales.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
QPen traitSuc(const QColor& c, double epaisseur = 1.7) {
  return QPen(c, epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
}  // namespace

namespace iconesSuc {

void boutique(QPainter& p, const QSizeF& t, const QColor& c) { boutiqueTrait(p, t, c, 1.7); }

void boutiqueTrait(QPainter& p, const QSizeF& t, const QColor& c, double epaisseur) {
  const double w = t.width();
  p.setPen(traitSuc(c, epaisseur));
  p.setBrush(Qt::NoBrush);
  // Awning, front and door.
  p.drawLine(QPointF(w * 0.15, w * 0.25), QPointF(w * 0.85, w * 0.25));
  p.drawLine(QPointF(w * 0.15, w * 0.25), QPointF(w * 0.10, w * 0.42));
  p.drawLine(QPointF(w * 0.85, w * 0.25), QPointF(w * 0.90, w * 0.42));
  p.drawLine(QPointF(w * 0.10, w * 0.42), QPointF(w * 0.90, w * 0.42));
  p.drawRect(QRectF(w * 0.18, w * 0.42, w * 0.64, w * 0.40));
  p.drawRect(QRectF(w * 0.42, w * 0.58, w * 0.16, w * 0.24));
}

void actualiser(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(traitSuc(c, 2));
  p.setBrush(Qt::NoBrush);
  const QRectF r(w * 0.2, w * 0.2, w * 0.6, w * 0.6);
  p.drawArc(r, 60 * 16, 300 * 16);
  QPainterPath fleche(QPointF(w * 0.62, w * 0.12));
  fleche.lineTo(QPointF(w * 0.66, w * 0.28));
  fleche.lineTo(QPointF(w * 0.50, w * 0.32));
  p.drawPath(fleche);
}

void fermer(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(traitSuc(c, 2));
  p.drawLine(QPointF(w * 0.28, w * 0.28), QPointF(w * 0.72, w * 0.72));
  p.drawLine(QPointF(w * 0.72, w * 0.28), QPointF(w * 0.28, w * 0.72));
}

void nuageBarre(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(traitSuc(c));
  p.setBrush(Qt::NoBrush);
  QPainterPath nuage;
  nuage.moveTo(w * 0.25, w * 0.72);
  nuage.arcTo(QRectF(w * 0.08, w * 0.42, w * 0.3, w * 0.3), 270, -180);
  nuage.arcTo(QRectF(w * 0.25, w * 0.22, w * 0.42, w * 0.42), 160, -150);
  nuage.arcTo(QRectF(w * 0.6, w * 0.42, w * 0.3, w * 0.3), 90, -180);
  nuage.closeSubpath();
  p.drawPath(nuage);
  p.drawLine(QPointF(w * 0.12, w * 0.12), QPointF(w * 0.88, w * 0.88));
}

void attention(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(traitSuc(c));
  p.setBrush(Qt::NoBrush);
  QPainterPath tri(QPointF(w * 0.5, w * 0.12));
  tri.lineTo(QPointF(w * 0.9, w * 0.85));
  tri.lineTo(QPointF(w * 0.1, w * 0.85));
  tri.closeSubpath();
  p.drawPath(tri);
  p.drawLine(QPointF(w * 0.5, w * 0.38), QPointF(w * 0.5, w * 0.6));
  p.drawPoint(QPointF(w * 0.5, w * 0.72));
}

void bascule(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(traitSuc(c, 1.9));
  p.drawLine(QPointF(w * 0.2, w * 0.36), QPointF(w * 0.8, w * 0.36));
  p.drawLine(QPointF(w * 0.66, w * 0.22), QPointF(w * 0.8, w * 0.36));
  p.drawLine(QPointF(w * 0.8, w * 0.64), QPointF(w * 0.2, w * 0.64));
  p.drawLine(QPointF(w * 0.34, w * 0.78), QPointF(w * 0.2, w * 0.64));
}

void loupe(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(traitSuc(c, 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(w * 0.18, w * 0.18, w * 0.46, w * 0.46));
  p.drawLine(QPointF(w * 0.58, w * 0.58), QPointF(w * 0.84, w * 0.84));
}

void coche(QPainter& p, const QSizeF& t, const QColor& c) {
  const double w = t.width();
  p.setPen(traitSuc(c, 2.4));
  QPainterPath chemin(QPointF(w * 0.18, w * 0.52));
  chemin.lineTo(QPointF(w * 0.42, w * 0.74));
  chemin.lineTo(QPointF(w * 0.84, w * 0.28));
  p.drawPath(chemin);
}

QLabel* tete(DessinIcone dessin, std::function<QColor()> couleur, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setPixmap(iconeTheme(std::move(dessin), std::move(couleur)).pixmap(24, 24));
  l->setFixedSize(28, 28);
  l->setAlignment(Qt::AlignCenter);
  return l;
}
}  // namespace iconesSuc
