#include "ui/graphiques/graphique_series.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/montants.h"
#include "ui/theme.h"

namespace graphiques {

QColor couleurPalette(int i) {
  static const QColor palette[] = {QColor(0x002060), QColor(0x0057B8), QColor(0x0096C7), QColor(0x00B4D8),
                                   QColor(0x90E0EF), QColor(0x023E8A), QColor(0x48CAE4), QColor(0x1B4332),
                                   QColor(0x40916C), QColor(0xF4A261), QColor(0xE76F51), QColor(0x9D4EDD)};
  return palette[((i % 12) + 12) % 12];
}

QString compact(double v) {
  const double a = std::abs(v);
  const struct {
    double seuil;
    const char* suffixe;
  } unites[] = {{1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
  for (const auto& u : unites)
    if (a >= u.seuil)
      return montants::formatQuantiteFr(std::round(v / u.seuil * 10) / 10) + QLatin1String(u.suffixe);
  return montants::formatQuantiteFr(a < 10 ? std::round(v * 10) / 10 : std::round(v));
}

namespace {
double pasRondSeries(double etendue) {
  const double brut = etendue / 4;
  const double puissance = std::pow(10.0, std::floor(std::log10(brut)));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (brut <= m * puissance) return m * puissance;
  return 10 * puissance;
}

int positionsSeries(const DonneesSeries& d) {
  int n = int(d.etiquettesX.size());
  for (const Serie& s : d.series) n = std::max(n, int(s.valeurs.size()));
  return std::max(n, 1);
}

// A smooth curve through the points that never overshoots between two equal neighbours.
QPainterPath courbeSeries(const QList<QPointF>& pts, bool lisse) {
  QPainterPath c;
  if (pts.isEmpty()) return c;
  c.moveTo(pts[0]);
  for (int i = 1; i < pts.size(); ++i) {
    if (!lisse) {
      c.lineTo(pts[i]);
      continue;
    }
    const QPointF p0 = pts[std::max(0, i - 2)], p1 = pts[i - 1], p2 = pts[i],
                  p3 = pts[std::min(int(pts.size()) - 1, i + 1)];
    QPointF c1 = p1 + (p2 - p0) / 6.0, c2 = p2 - (p3 - p1) / 6.0;
    const double bas = std::max(p1.y(), p2.y()), haut = std::min(p1.y(), p2.y());
    c1.setY(std::clamp(c1.y(), haut, bas));
    c2.setY(std::clamp(c2.y(), haut, bas));
    c.cubicTo(c1, c2, p2);
  }
  return c;
}
}  // namespace

EchelleSeries echelle(const QRectF& cadre, const DonneesSeries& d) {
  EchelleSeries e;
  e.zone = cadre.adjusted(kReserveGauche, 8, -6, -kReserveBas);
  double mn = 0, mx = 0;
  for (const Serie& s : d.series)
    for (const double v : s.valeurs) {
      mn = std::min(mn, v);
      mx = std::max(mx, v);
    }
  if (mx - mn <= 0) mx = mn + 1;
  e.pas = pasRondSeries(mx - mn);
  e.min = std::floor(mn / e.pas) * e.pas;
  e.max = std::ceil(mx / e.pas) * e.pas;
  if (e.max - e.min <= 0) e.max = e.min + e.pas;
  return e;
}

QRectF barre(const EchelleSeries& e, const DonneesSeries& d, int s, int x) {
  const int n = positionsSeries(d), ns = std::max(1, int(d.series.size()));
  const double largeur = ns == 1 ? 9 : 5, groupe = ns * largeur + (ns - 1) * 2;
  const double pasX = e.zone.width() / n;
  const double gauche = e.zone.left() + pasX * (x + 0.5) - groupe / 2 + s * (largeur + 2);
  const double v = x < d.series[s].valeurs.size() ? d.series[s].valeurs[x] : 0;
  const double y0 = e.y(std::max(0.0, e.min)), y1 = e.y(v);
  return QRectF(QPointF(gauche, std::min(y0, y1)), QPointF(gauche + largeur, std::max(y0, y1)));
}

QPointF point(const EchelleSeries& e, const DonneesSeries& d, int s, int x) {
  const int n = positionsSeries(d);
  const double px = n == 1 ? e.zone.center().x() : e.zone.left() + e.zone.width() * x / (n - 1);
  const double v = x < d.series[s].valeurs.size() ? d.series[s].valeurs[x] : 0;
  return {px, e.y(v)};
}

void peindreSeries(QPainter& p, const QRectF& cadre, const DonneesSeries& d, bool sombre) {
  const EchelleSeries e = echelle(cadre, d);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor grille = sombre ? QColor(255, 255, 255, 26) : QColor(128, 128, 128, 31);
  const QColor texte = sombre ? QColor(0xC8, 0xC8, 0xD0) : QColor(0x5F, 0x63, 0x68);
  QFont f = p.font();
  f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.8));
  p.setFont(f);
  for (double v = e.min; v <= e.max + e.pas / 2; v += e.pas) {
    const double y = e.y(v);
    p.setPen(QPen(grille, 1));
    p.drawLine(QPointF(e.zone.left(), y), QPointF(e.zone.right(), y));
    p.setPen(texte);
    p.drawText(QRectF(cadre.left(), y - 8, kReserveGauche - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
               compact(v));
  }
  p.setPen(QPen(sombre ? QColor(255, 255, 255, 90) : QColor(128, 128, 128, 140), 1));
  p.drawLine(e.zone.bottomLeft(), e.zone.topLeft());
  p.drawLine(e.zone.bottomLeft(), e.zone.bottomRight());
  const int n = positionsSeries(d);
  const bool barres = d.type == TypeTrace::Barres;
  p.setPen(texte);
  for (int x = 0; x < n && x < d.etiquettesX.size(); ++x) {
    const double cx = barres ? e.zone.left() + e.zone.width() / n * (x + 0.5) : point(e, d, 0, x).x();
    const double l = e.zone.width() / n + 8;
    p.drawText(QRectF(cx - l / 2, e.zone.bottom() + 4, l, kReserveBas - 6), Qt::AlignHCenter | Qt::AlignTop,
               d.etiquettesX[x]);
  }
  for (int s = 0; s < d.series.size(); ++s) {
    const QColor c = d.series[s].couleur;
    if (barres) {
      p.setPen(Qt::NoPen);
      for (int x = 0; x < n; ++x) {
        const QRectF r = barre(e, d, s, x);
        if (r.height() <= 0) continue;
        QPainterPath chemin;
        const double rayon = std::min(3.0, r.height());
        chemin.moveTo(r.bottomLeft());
        chemin.lineTo(r.left(), r.top() + rayon);
        chemin.quadTo(r.topLeft(), QPointF(r.left() + rayon, r.top()));
        chemin.lineTo(r.right() - rayon, r.top());
        chemin.quadTo(r.topRight(), QPointF(r.right(), r.top() + rayon));
        chemin.lineTo(r.bottomRight());
        chemin.closeSubpath();
        p.fillPath(chemin, c);
      }
      continue;
    }
    QList<QPointF> pts;
    for (int x = 0; x < n; ++x) pts << point(e, d, s, x);
    const bool lisse = d.type == TypeTrace::Courbe || d.type == TypeTrace::Aire;
    const QPainterPath ligne = courbeSeries(pts, lisse);
    if (d.type == TypeTrace::Aire) {
      QPainterPath aire = ligne;
      const double base = e.y(std::max(0.0, e.min));
      aire.lineTo(pts.last().x(), base);
      aire.lineTo(pts.first().x(), base);
      aire.closeSubpath();
      QColor a = c;
      a.setAlphaF(0.15);
      p.fillPath(aire, a);
    }
    QPen crayon(c, 2.5);
    crayon.setCapStyle(Qt::RoundCap);
    if (d.type == TypeTrace::Pointille) {
      crayon.setCapStyle(Qt::FlatCap);
      crayon.setDashPattern({6 / 2.5, 4 / 2.5});
    }
    p.setPen(crayon);
    p.setBrush(Qt::NoBrush);
    p.drawPath(ligne);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (const QPointF& pt : pts) p.drawEllipse(pt, 2.5, 2.5);
  }
  p.restore();
}

}  // namespace graphiques

GraphiqueSeries::GraphiqueSeries(QWidget* parent) : QWidget(parent), _animation(new QVariantAnimation(this)) {
  setMouseTracking(true);
  setMinimumHeight(120);
  _animation->setDuration(150);
  _animation->setStartValue(0.0);
  _animation->setEndValue(1.0);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _avancement = v.toDouble();
    update();
  });
  _format = [](double v) { return QString::number(v); };
}

void GraphiqueSeries::setDonnees(const graphiques::DonneesSeries& d) {
  _depart = affichees();
  _cible = d;
  _infobulle.clear();
  _animation->stop();
  _avancement = 0;
  _animation->start();
  update();
}

graphiques::DonneesSeries GraphiqueSeries::affichees() const {
  graphiques::DonneesSeries d = _cible;
  if (_avancement >= 1) return d;
  for (int s = 0; s < d.series.size(); ++s)
    for (int x = 0; x < d.series[s].valeurs.size(); ++x) {
      double depart = 0;
      for (const auto& ancienne : _depart.series)
        if (ancienne.code == d.series[s].code && x < ancienne.valeurs.size()) depart = ancienne.valeurs[x];
      d.series[s].valeurs[x] = depart + (d.series[s].valeurs[x] - depart) * _avancement;
    }
  return d;
}

void GraphiqueSeries::paintEvent(QPaintEvent*) {
  QPainter p(this);
  graphiques::peindreSeries(p, rect(), affichees(), theme::estSombre());
  if (_infobulle.isEmpty()) return;
  p.setRenderHint(QPainter::Antialiasing);
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  p.setFont(f);
  const QFontMetricsF m(f);
  QRectF bulle(0, 0, m.horizontalAdvance(_infobulle) + 14, m.height() + 8);
  bulle.moveCenter(_ancre - QPointF(0, bulle.height()));
  bulle.moveLeft(std::clamp(bulle.left(), 0.0, std::max(0.0, width() - bulle.width())));
  bulle.moveTop(std::max(0.0, bulle.top()));
  QPainterPath chemin;
  chemin.addRoundedRect(bulle, 6, 6);
  p.fillPath(chemin, QColor(0x26, 0x32, 0x38, 230));
  p.setPen(Qt::white);
  p.drawText(bulle, Qt::AlignCenter, _infobulle);
}

void GraphiqueSeries::toucher(const QPointF& pos) {
  const graphiques::EchelleSeries e = graphiques::echelle(rect(), _cible);
  QString trouve;
  double meilleure = 14;
  for (int s = 0; s < _cible.series.size(); ++s)
    for (int x = 0; x < _cible.series[s].valeurs.size(); ++x) {
      double distance;
      QPointF ancre;
      if (_cible.type == graphiques::TypeTrace::Barres) {
        const QRectF r = graphiques::barre(e, _cible, s, x).adjusted(-1, -6, 1, 0);
        if (!r.contains(pos)) continue;
        distance = 0;
        ancre = QPointF(r.center().x(), r.top());
      } else {
        ancre = graphiques::point(e, _cible, s, x);
        distance = QLineF(ancre, pos).length();
      }
      if (distance < meilleure) {
        meilleure = distance;
        trouve = _format(_cible.series[s].valeurs[x]);
        _ancre = ancre;
      }
    }
  if (trouve != _infobulle) {
    _infobulle = trouve;
    update();
  }
}

void GraphiqueSeries::mousePressEvent(QMouseEvent* e) { toucher(e->position()); }
void GraphiqueSeries::mouseMoveEvent(QMouseEvent* e) { toucher(e->position()); }
void GraphiqueSeries::leaveEvent(QEvent*) {
  _infobulle.clear();
  update();
}
