#pragma once

#include <QByteArray>
#include <QSizeF>

// Qt writes page sizes in whole points. This sets every page box (MediaBox, CropBox, TrimBox, BleedBox,
// ArtBox) of a PDF that QPdfWriter made to the exact size, and writes the cross-reference table again so
// that the file opens without repair. A file it cannot read comes back unchanged.
QByteArray boitesPdfExactes(const QByteArray& pdf, QSizeF taillePoints);
