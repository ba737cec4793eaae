#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>

// Qt writes page sizes in whole points. This sets every page box (MediaBox, CropBox, TrimBox, BleedBox,
// ArtBox) of a PDF that QPdfWriter made to the exact size, and writes the cross-reference table again so
// that the file opens without repair. A file it cannot read comes back unchanged.
QByteArray boitesPdfExactes(const QByteArray& pdf, QSizeF taillePoints);
// The same for a document its writer left in blocks, joined in order; each block is let go once copied, so
// that a large document is held about once.
QByteArray boitesPdfExactes(QList<QByteArray> blocs, QSizeF taillePoints);
