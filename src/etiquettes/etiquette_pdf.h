#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "etiquettes/reglages_etiquette.h"

class QPainter;
class QRectF;

namespace etiquette {
// N identical pages of W x H mm. Throws ErreurMeruva when the barcode cannot be encoded.
QByteArray _buildEtiquettePdf(const MiseEnPageEtiquette& m, int* pages = nullptr);
// The content box of the page, in points (clipping area of the content).
QRectF boiteContenu(const MiseEnPageEtiquette& m);
// The barcode's height in points.
double hauteurCode(const MiseEnPageEtiquette& m);
}  // namespace etiquette
