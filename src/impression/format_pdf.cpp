/*
 * Makes page formats in points from millimetre sizes: the sheet and roll factories set a bare size
 * and then apply one margin to all four sides, while labels keep zero margins.
 */
#include "impression/format_pdf.h"

FormatPdf FormatPdf::a4(double marge) {
  return FormatPdf{210 * kPointsParMm, 297 * kPointsParMm}.avecMarge(marge);
}
FormatPdf FormatPdf::a5(double marge) {
  return FormatPdf{148 * kPointsParMm, 210 * kPointsParMm}.avecMarge(marge);
}
FormatPdf FormatPdf::a3(double marge) {
  return FormatPdf{297 * kPointsParMm, 420 * kPointsParMm}.avecMarge(marge);
}

// The height of 0 is what hauteurOuverte recognises as open.
FormatPdf FormatPdf::rouleau(double largeurPt, double marge) {
  return FormatPdf{largeurPt, 0}.avecMarge(marge);
}

FormatPdf FormatPdf::etiquette(double largeurMm, double hauteurMm) {
  return FormatPdf{largeurMm * kPointsParMm, hauteurMm * kPointsParMm};
}

// Works on a copy, so the format it is called on stays as it was; the given margins replace the
// old ones rather than add to them.
FormatPdf FormatPdf::avecMarges(double gauche, double haut, double droite, double bas) const {
  FormatPdf f = *this;
  f.margeGauche = gauche;
  f.margeHaut = haut;
  f.margeDroite = droite;
  f.margeBas = bas;
  return f;
}
