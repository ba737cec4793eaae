/*
 * Paints a ring chart from a list of valued, coloured parts, with percentages on the larger
 * slices. The widget only stores the parts and repaints; the free function does the drawing and
 * works on any QPainter. Negative values count as zero both in the total and in the slices.
 */
#include "ui/graphiques/graphique_anneau.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace graphiques {

// Gives one entry per part, empty for a small one, so indexes match `parts`. Values 50, 45 and 5
// give "50%", "45%" and an empty text.
QStringList etiquettesAnneau(const QList<Part>& parts) {
  double total = 0;
  for (const Part& p : parts) total += std::max(0.0, p.valeur);
  QStringList l;
  for (const Part& p : parts) {
    const double part = total > 0 ? std::max(0.0, p.valeur) / total * 100 : 0;
    // The threshold is tested before rounding, so 5.8 gets no label. Each share is rounded alone:
    // three equal parts read 33% each, 99 in all.
    l << (part >= 6 ? QString::number(std::lround(part)) + QLatin1Char('%') : QString());
  }
  return l;
}

void peindreAnneau(QPainter& p, const QPointF& centre, double rayonExterieur, double rayonInterieur,
                   const QList<Part>& parts, double ecart) {
  double total = 0;
  for (const Part& pt : parts) total += std::max(0.0, pt.valeur);
  if (total <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF ext(centre.x() - rayonExterieur, centre.y() - rayonExterieur, 2 * rayonExterieur,
                   2 * rayonExterieur);
  const QRectF inter(centre.x() - rayonInterieur, centre.y() - rayonInterieur, 2 * rayonInterieur,
                     2 * rayonInterieur);
  const QStringList etiquettes = etiquettesAnneau(parts);
  // Only positive parts count here, because a lone slice takes no gap and must close the ring.
  const int visibles =
      int(std::count_if(parts.cbegin(), parts.cend(), [](const Part& x) { return x.valeur > 0; }));
  // The gap is an angle measured at the middle of the ring.
  const double ecartDeg =
      visibles > 1 ? ecart / ((rayonExterieur + rayonInterieur) / 2) * 180 / std::numbers::pi : 0;
  double debut = 90;  // Qt counts counter-clockwise from three o'clock
  QFont f = p.font();
  f.setBold(true);
  f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.75));
  p.setFont(f);
  for (int i = 0; i < parts.size(); ++i) {
    const double etendue = std::max(0.0, parts[i].valeur) / total * 360;
    if (etendue <= 0) continue;
    // Half the gap is cut from each end, and the negative sweep runs clockwise. With a gap of 2.76
    // degrees, a quarter slice starting at 90 is drawn from 88.62 over -87.24.
    const double a0 = debut - ecartDeg / 2, balayage = -(etendue - ecartDeg);
    QPainterPath tranche;
    tranche.arcMoveTo(ext, a0);
    tranche.arcTo(ext, a0, balayage);
    // The inner arc runs backwards from the outer arc's end; arcTo adds the straight edge between
    // them and closeSubpath the other.
    tranche.arcTo(inter, a0 + balayage, -balayage);
    tranche.closeSubpath();
    p.fillPath(tranche, parts[i].couleur);
    if (!etiquettes[i].isEmpty()) {
      const double milieu = (debut - etendue / 2) * std::numbers::pi / 180,
                   r = (rayonExterieur + rayonInterieur) / 2;
      // The sine is subtracted because y grows downwards on screen while the angle is counted
      // counter-clockwise.
      const QPointF c(centre.x() + r * std::cos(milieu), centre.y() - r * std::sin(milieu));
      p.setPen(Qt::white);
      p.drawText(QRectF(c.x() - 20, c.y() - 8, 40, 16), Qt::AlignCenter, etiquettes[i]);
    }
    // Advances by the full extent, gap included, so the slices together make exactly one turn.
    debut -= etendue;
  }
  p.restore();
}

}  // namespace graphiques

GraphiqueAnneau::GraphiqueAnneau(QWidget* parent) : QWidget(parent) { setMinimumSize(116, 116); }

void GraphiqueAnneau::setParts(const QList<graphiques::Part>& parts) {
  _parts = parts;
  update();
}

void GraphiqueAnneau::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // An outer radius of 55 makes a ring 110 wide, which leaves 3 pixels on each side at the minimum
  // size of 116.
  graphiques::peindreAnneau(p, QRectF(rect()).center(), 55, 28, _parts);
}
