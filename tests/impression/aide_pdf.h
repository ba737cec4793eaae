#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "support/page_pdf.h"

// Every code zxing-cpp finds in an image, as UTF-8 text.
QStringList lireCodes(const QImage& image);
// The text pdftotext extracts (layout kept); empty when the tool is missing.
QString texteDuPdf(const QByteArray& pdf);
bool pdftotextDisponible();
// The characters the PDF's ToUnicode maps give its glyphs: what a reader copies out of it.
// (pdftotext turns every kind of space into a plain one, so it cannot show U+202F.)
QString caracteresCopiables(const QByteArray& pdf);
// Saves an image under MERUVA_CAPTURES when set.
void capturer(const QImage& image, const QString& nom);
void capturerPdf(const QByteArray& pdf, const QString& nom);
