#pragma once

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QSize>

namespace page_pdf_detail {
template <class Taille>
QImage rendre(const QByteArray& pdf, Taille taille) {
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  const QImage rendu = doc.render(0, taille(doc));
  QImage blanc(rendu.size(), QImage::Format_RGB32);
  blanc.fill(Qt::white);
  QPainter p(&blanc);
  p.drawImage(0, 0, rendu);
  p.end();
  return blanc;
}
}  // namespace page_pdf_detail

// A PDF's first page rendered on white, as the tests save it for review: at `taille` pixels, or at
// `echelle` times its size in points.
inline QImage premierePagePdf(const QByteArray& pdf, const QSize& taille) {
  return page_pdf_detail::rendre(pdf, [&](const QPdfDocument&) { return taille; });
}
inline QImage premierePagePdf(const QByteArray& pdf, double echelle) {
  return page_pdf_detail::rendre(
      pdf, [&](const QPdfDocument& d) { return (d.pagePointSize(0) * echelle).toSize(); });
}
