#pragma once

#include <QRectF>
#include <QRgb>
#include <QString>

#include "cartes/modeles_carte.h"
#include "cartes/profil_carte.h"

class QPainter;

// The sizes of one rendering of the preset faces: the screen's in logical pixels, the PDF's in points.
// Both renderings draw the same design from the same painter.
struct ConstantesFace {
  bool pdf;
  double rayonCarte;  // rounded corners the content is clipped to; 0 for a page
  double bandeX, bandeY;
  double ouvertX, ouvertHautCourt, ouvertHautLong;  // open header: top 6 (or 7) on screen, 7 in a PDF
  double ecartSousOuvertFilet, ecartSousOuvert;     // a PDF's gap under the open header
  double logo, ecartLogo;
  double tailleEntreprise, interligneEntreprise;  // line spacing added to the font's own (PDF)
  double tailleTitre, espacementTitre;
  const char* separateurAnnee;
  double filetX;
  double corpsX, corpsY, ecartPhoto;
  double photoBase, photoMin, photoMax;
  double rayonPhotoCarree;
  double initialesFacteur, initialesFixe;  // on screen a share of the side, in a PDF a fixed size
  double tailleNom;
  bool nomHauteurLigne;  // the name's lines are exactly its size high (screen)
  double barreL, barreH;
  double colonneLibelle, tailleLibelle, tailleValeur;
  QRgb valeurClair;
  int poidsValeur;
  double espaceLigne;
  double bandeLaterale, filetLateral;
  double bordEpure, bordDoux;
  double numeroX, numeroY, tailleNumero, espacementNumero, tailleMention;
  double basDegradeX, basDegradeY;
  double barrePremium;
  double versoBandeX, versoBandeY;
  double qrBase, qrMin, qrMax, qrMarge, qrBord;
  double versoNom, versoNumero, versoPhrase, versoEntreprise;
  double versoPied;

  static const ConstantesFace& ecran();
  static const ConstantesFace& page();

  double cotePhoto(double ps) const;
  double coteQr(double qs) const;
};

// The ID-1 card: 85.60 x 53.98 mm.
namespace cartes {
inline constexpr double kRatioCarte = 85.60 / 53.98;
inline constexpr double kLargeurPagePt = 85.60 / 25.4 * 72;
inline constexpr double kHauteurPagePt = 53.98 / 25.4 * 72;

// A preset recto or the verso, drawn into the rectangle (a widget's face, an image, a PDF page).
void dessinerRecto(QPainter& p, const QRectF& carte, const DonneesCarte& d, const CardStyle& style,
                   const Palette& palette, const PresetTweak& tweak, const ConstantesFace& k);
void dessinerVerso(QPainter& p, const QRectF& carte, const DonneesCarte& d, const PresetTweak& tweak,
                   const ConstantesFace& k);
// The card title and, when there is one, the year after the rendering's separator.
QString ligneTitre(const DonneesCarte& d, const ConstantesFace& k);
// The font family of each rendering: the interface's own on screen, Liberation Sans (embedded) in a PDF.
QString famillePolice(const ConstantesFace& k);
}  // namespace cartes
