#pragma once

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QSizeF>
#include <QStringList>
#include <vector>
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

// A PDF as the tests read it back: page sizes, text and pages rendered on white.
struct PdfParking {
  std::vector<QSizeF> tailles;
  QStringList textes;
  std::vector<QImage> pages;
  QString texte() const { return textes.join(u'\n'); }
};

inline PdfParking lirePdfParking(const QByteArray& pdf, int dpi = 200) {
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  PdfParking r;
  for (int i = 0; i < doc.pageCount(); ++i) {
    const QSizeF pt = doc.pagePointSize(i);
    r.tailles.push_back(pt);
    r.textes << doc.getAllText(i).text();
    const QImage rendu = doc.render(i, QSize(qRound(pt.width() * dpi / 72), qRound(pt.height() * dpi / 72)));
    QImage blanc(rendu.size(), QImage::Format_RGB32);
    blanc.fill(Qt::white);
    QPainter p(&blanc);
    p.drawImage(0, 0, rendu);
    p.end();
    r.pages.push_back(blanc);
  }
  return r;
}

inline QString lireQrParking(const QImage& image) {
  const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                       int(gris.bytesPerLine()));
  ZXing::DecodeHints indices;
  indices.setTryHarder(true);
  indices.setFormats(ZXing::BarcodeFormat::QRCode);
  const auto r = ZXing::ReadBarcode(vue, indices);
  return r.isValid() ? QString::fromStdString(r.text()) : QString();
}
