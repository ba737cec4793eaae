#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "etiquettes/reglages_etiquette.h"

class QPainter;
class QRectF;

// What a label is made of, lengths in millimetres.
struct MiseEnPageEtiquette {
  bool centrer = false;
  QList<TexteEtiquette> lignes;
  QString barcode;
  int copies = 1;
  double partCode = 0.55;
  double hauteur = 50;
  double utile = 70;
  double marge = 0.5;
  double margeHaut = 0.5;
  double largeur = 70;
  bool qr = false;  // a square QR code in place of the Code 128
};

namespace etiquette {
// N identical pages of W x H mm. Throws ErreurMeruva when the barcode cannot be encoded.
QByteArray _buildEtiquettePdf(const MiseEnPageEtiquette& m, int* pages = nullptr);
// The content box of the page, in points (clipping area of the content).
QRectF boiteContenu(const MiseEnPageEtiquette& m);
// The barcode's height in points.
double hauteurCode(const MiseEnPageEtiquette& m);
}  // namespace etiquette
