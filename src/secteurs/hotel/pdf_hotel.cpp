/*
 * Measures two texts and sets them side by side as one PDF row. rangee sizes the right-hand value
 * first and wraps the left text in what remains; RangeePdf stores the same inputs and builds that
 * row when it is given a width.
 */
#include "secteurs/hotel/pdf_hotel.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace pdfHotel {

StylePdf style(double taille, bool gras, QColor couleur, AlignementPdf alignement) {
  return {taille, gras, false, couleur, alignement};
}

double largeurNaturelle(const QString& texte, const StylePdf& style) {
  const TexteMesurePdf m = mesurerTextePdf(texte, style, 100000);
  double l = 0;
  for (int i = 0; i < m.layout->lineCount(); ++i) l = std::max(l, m.layout->lineAt(i).naturalTextWidth());
  return std::ceil(l) + 1;
}

TranchePdf rangee(const QString& gauche, const StylePdf& sg, const QString& droite, StylePdf sd,
                  double largeur, double part, double ecart, double marge) {
  sd.alignement = AlignementPdf::droite;
  // With a width of 200, a part of 0.6 and a gap of 4, a value 150 wide is held to 120 and leaves
  // 76 for the left text. That text is measured with at least 10.
  const double ld = std::min(largeurNaturelle(droite, sd), largeur * part);
  const TexteMesurePdf g = mesurerTextePdf(gauche, sg, std::max(10.0, largeur - ld - ecart));
  const TexteMesurePdf d = mesurerTextePdf(droite, sd, ld);
  TranchePdf t;
  t.hauteur = std::max(g.hauteur, d.hauteur) + 2 * marge;
  // Captured by value, since the drawing runs after this function has returned.
  t.dessiner = [g, d, ld, marge](QPainter& p, double x, double y, double w) {
    g.dessiner(p, x, y + marge);
    d.dessiner(p, x + w - ld, y + marge);
  };
  return t;
}

RangeePdf::RangeePdf(QString gauche, QString droite, StylePdf sg, StylePdf sd, double part, double ecart,
                     double marge)
    : _gauche(std::move(gauche)),
      _droite(std::move(droite)),
      _sg(std::move(sg)),
      _sd(std::move(sd)),
      _part(part),
      _ecart(ecart),
      _marge(marge) {}

DecoupePdf RangeePdf::decouper(double largeur) const {
  DecoupePdf d;
  d.tranches.push_back(rangee(_gauche, _sg, _droite, _sd, largeur, _part, _ecart, _marge));
  return d;
}

}  // namespace pdfHotel
