/*
 * Breaks a text into lines that fit a width, then paints them. composer measures against the
 * painter's device and leaves font, lines, line height and ascent in the Bloc; dessiner works from
 * these, so both need painters of the same resolution.
 */
#include "cartes/texte_carte.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace texteCarte {
Bloc composer(QPainter& p, const QString& texte, const QFont& police, double largeur, int max,
              double hauteurLigne, double interligne) {
  Bloc b;
  b.police = police;
  const QFontMetricsF fm(police, p.device());
  b.hauteurLigne = hauteurLigne > 0 ? hauteurLigne : fm.height() + interligne;
  // A forced line height moves the baseline in proportion: 20 asked of a font 16 high with an
  // ascent of 12 gives 12 * 20 / 16 = 15.
  b.ascent = fm.ascent() * (hauteurLigne > 0 ? hauteurLigne / fm.height() : 1.0);
  if (texte.isEmpty() || largeur <= 0) return b;
  if (max <= 1) {
    b.lignes << fm.elidedText(texte, Qt::ElideRight, largeur);
  } else {
    QTextLayout lay(texte, police, p.device());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lay.setTextOption(opt);
    lay.beginLayout();
    QList<QPair<int, int>> morceaux;
    for (QTextLine l = lay.createLine(); l.isValid(); l = lay.createLine()) {
      l.setLineWidth(largeur);
      morceaux.append({l.textStart(), l.textLength()});
    }
    lay.endLayout();
    for (int i = 0; i < morceaux.size() && i < max; ++i) {
      // The last allowed line takes all the remaining text, not just its own piece, so that
      // elidedText has something to cut: with max 2 and four pieces, it gets pieces 2 to 4.
      if (i == max - 1 && morceaux.size() > max)
        b.lignes << fm.elidedText(texte.mid(morceaux[i].first), Qt::ElideRight, largeur);
      else
        b.lignes << texte.mid(morceaux[i].first, morceaux[i].second).trimmed();
    }
  }
  for (const QString& l : b.lignes) b.largeur = std::max(b.largeur, fm.horizontalAdvance(l));
  b.largeur = std::min(b.largeur, largeur);
  return b;
}

void dessiner(QPainter& p, const Bloc& b, double x, double y, double largeur, const QColor& couleur,
              Qt::Alignment align) {
  if (b.lignes.isEmpty()) return;
  p.setFont(b.police);
  p.setPen(couleur);
  const QFontMetricsF fm(b.police, p.device());
  for (int i = 0; i < b.lignes.size(); ++i) {
    const double w = fm.horizontalAdvance(b.lignes[i]);
    double dx = 0;
    if (align & Qt::AlignHCenter)
      dx = (largeur - w) / 2;
    else if (align & Qt::AlignRight)
      dx = largeur - w;
    p.drawText(QPointF(x + dx, y + i * b.hauteurLigne + b.ascent), b.lignes[i]);
  }
}
}  // namespace texteCarte
