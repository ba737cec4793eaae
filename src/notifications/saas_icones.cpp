#include "notifications/saas_icones.h"

#include <QPainter>
#include <QPainterPath>

#include "notifications/icones_notifications.h"
#include "ui/icone_theme.h"
#include "ui/theme.h"

namespace {
void personneSaas(QPainter& p, double x, double y, double r) {
  p.drawEllipse(QPointF(x, y), r, r);
  p.drawArc(QRectF(x - r * 1.9, y + r * 1.4, r * 3.8, r * 3.6), 0, 180 * 16);
}

void cercleSaas(QPainter& p, double w, double h) {
  p.drawEllipse(QRectF(w * 0.12, h * 0.12, w * 0.76, h * 0.76));
}
}  // namespace

void dessinerIconeSaas(QPainter& p, IconeSaas icone, const QSizeF& taille, const QColor& couleur) {
  const double w = taille.width(), h = taille.height();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(couleur, qMax(1.4, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (icone) {
    case IconeSaas::Recherche:
      p.drawEllipse(QRectF(w * 0.15, h * 0.15, w * 0.5, h * 0.5));
      p.drawLine(QPointF(w * 0.58, h * 0.58), QPointF(w * 0.85, h * 0.85));
      break;
    case IconeSaas::Croix:
      p.drawLine(QPointF(w * 0.25, h * 0.25), QPointF(w * 0.75, h * 0.75));
      p.drawLine(QPointF(w * 0.75, h * 0.25), QPointF(w * 0.25, h * 0.75));
      break;
    case IconeSaas::Parents:
      personneSaas(p, w * 0.36, h * 0.3, w * 0.12);
      personneSaas(p, w * 0.68, h * 0.36, w * 0.09);
      break;
    case IconeSaas::Groupe:
      personneSaas(p, w * 0.5, h * 0.3, w * 0.11);
      personneSaas(p, w * 0.22, h * 0.4, w * 0.07);
      personneSaas(p, w * 0.78, h * 0.4, w * 0.07);
      break;
    case IconeSaas::Campagne:
      p.restore();
      dessinerIconeNotif(p, IconeNotif::Megaphone, taille, couleur);
      return;
    case IconeSaas::Cloche:
      p.restore();
      dessinerIconeNotif(p, IconeNotif::Cloche, taille, couleur);
      return;
    case IconeSaas::Envoyer: {
      QPainterPath a;
      a.moveTo(w * 0.12, h * 0.2);
      a.lineTo(w * 0.88, h * 0.5);
      a.lineTo(w * 0.12, h * 0.8);
      a.lineTo(w * 0.24, h * 0.5);
      a.closeSubpath();
      p.drawPath(a);
      p.drawLine(QPointF(w * 0.24, h * 0.5), QPointF(w * 0.55, h * 0.5));
      break;
    }
    case IconeSaas::Info:
      cercleSaas(p, w, h);
      p.drawLine(QPointF(w * 0.5, h * 0.45), QPointF(w * 0.5, h * 0.7));
      p.drawPoint(QPointF(w * 0.5, h * 0.32));
      break;
    case IconeSaas::Titre:
      p.drawLine(QPointF(w * 0.2, h * 0.22), QPointF(w * 0.8, h * 0.22));
      p.drawLine(QPointF(w * 0.5, h * 0.22), QPointF(w * 0.5, h * 0.8));
      break;
    case IconeSaas::Lien:
      p.drawRoundedRect(QRectF(w * 0.08, h * 0.36, w * 0.46, h * 0.28), h * 0.14, h * 0.14);
      p.drawRoundedRect(QRectF(w * 0.46, h * 0.36, w * 0.46, h * 0.28), h * 0.14, h * 0.14);
      break;
    case IconeSaas::Telephone: {
      p.drawRoundedRect(QRectF(w * 0.3, h * 0.1, w * 0.4, h * 0.8), w * 0.08, w * 0.08);
      p.drawLine(QPointF(w * 0.45, h * 0.78), QPointF(w * 0.55, h * 0.78));
      break;
    }
    case IconeSaas::CercleMoins:
      cercleSaas(p, w, h);
      p.drawLine(QPointF(w * 0.32, h * 0.5), QPointF(w * 0.68, h * 0.5));
      break;
    case IconeSaas::CercleCoche:
      cercleSaas(p, w, h);
      p.drawPolyline(
          QPolygonF({QPointF(w * 0.32, h * 0.52), QPointF(w * 0.45, h * 0.65), QPointF(w * 0.7, h * 0.38)}));
      break;
    case IconeSaas::CercleCroix:
      cercleSaas(p, w, h);
      p.drawLine(QPointF(w * 0.37, h * 0.37), QPointF(w * 0.63, h * 0.63));
      p.drawLine(QPointF(w * 0.63, h * 0.37), QPointF(w * 0.37, h * 0.63));
      break;
    case IconeSaas::Calendrier:
      p.drawRoundedRect(QRectF(w * 0.14, h * 0.2, w * 0.72, h * 0.66), w * 0.08, w * 0.08);
      p.drawLine(QPointF(w * 0.14, h * 0.4), QPointF(w * 0.86, h * 0.4));
      p.drawLine(QPointF(w * 0.34, h * 0.12), QPointF(w * 0.34, h * 0.26));
      p.drawLine(QPointF(w * 0.66, h * 0.12), QPointF(w * 0.66, h * 0.26));
      break;
  }
  p.restore();
}

QIcon iconeSaas(IconeSaas icone, std::function<QColor()> couleur) {
  return iconeTheme(
      [icone](QPainter& p, const QSizeF& t, const QColor& c) { dessinerIconeSaas(p, icone, t, c); },
      std::move(couleur));
}

IconeVueSaas::IconeVueSaas(IconeSaas icone, int taille, std::function<QColor()> couleur, QWidget* parent)
    : QWidget(parent), _icone(icone), _couleur(std::move(couleur)) {
  setFixedSize(taille, taille);
}

void IconeVueSaas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  dessinerIconeSaas(p, _icone, QSizeF(size()), _couleur ? _couleur() : theme::texteDiscret());
}
