#pragma once

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <QImage>
#include <QString>

// The code of that format zxing-cpp finds in an image, as text; empty when none. `approfondi`: the
// slower search that also finds a small or rotated code.
inline QString lireCode(const QImage& image, ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode,
                        bool approfondi = true) {
  const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                       int(gris.bytesPerLine()));
  ZXing::DecodeHints indices;
  if (approfondi) indices.setTryHarder(true);
  indices.setFormats(format);
  const auto r = ZXing::ReadBarcode(vue, indices);
  return r.isValid() ? QString::fromStdString(r.text()) : QString();
}
