#pragma once

#include <QString>

// Millimetres to PDF points (72 / 25.4).
inline constexpr double kPointsParMm = 2.834645669291339;

// A page of the PDF layout layer, in points: its size and four margins. A roll receipt has an
// open height: the page is as tall as its content.
struct FormatPdf {
  double largeur = 0;
  double hauteur = 0;  // 0 = open height
  double margeGauche = 0;
  double margeHaut = 0;
  double margeDroite = 0;
  double margeBas = 0;

  static FormatPdf a4(double marge = 20 * kPointsParMm);
  static FormatPdf a5(double marge = 20 * kPointsParMm);
  static FormatPdf a3(double marge = 20 * kPointsParMm);
  // A roll of this printable width in points, open height.
  static FormatPdf rouleau(double largeurPt, double marge = 0);
  // A label of W x H millimetres, without margins.
  static FormatPdf etiquette(double largeurMm, double hauteurMm);

  FormatPdf avecMarges(double gauche, double haut, double droite, double bas) const;
  FormatPdf avecMarge(double marge) const { return avecMarges(marge, marge, marge, marge); }
  bool hauteurOuverte() const { return hauteur <= 0; }
  double largeurUtile() const { return largeur - margeGauche - margeDroite; }
};
