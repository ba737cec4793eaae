#pragma once

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>

#include "documents/calliva_polices.h"
#include "support/dossier_build.h"

// A PDF of one page per size (points), each saying its number unless `contenu` is false.
inline QByteArray pdfEssaiCalliva(const QList<QSizeF>& tailles, bool contenu = true) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setResolution(72);
  auto mise = [](QSizeF t) {
    return QPageLayout(QPageSize(t, QPageSize::Point), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Point);
  };
  w.setPageLayout(mise(tailles.constFirst()));
  QPainter p(&w);
  for (int i = 0; i < tailles.size(); ++i) {
    if (i > 0) {
      w.setPageLayout(mise(tailles[i]));
      w.newPage();
    }
    if (contenu) p.drawText(QPointF(20, 40), QStringLiteral("Page %1").arg(i + 1));
  }
  p.end();
  return octets;
}

inline QByteArray encoderCalliva(const QImage& image, const char* format, int qualite = -1) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, format, qualite);
  return octets;
}
inline QByteArray pngCalliva(const QImage& image) { return encoderCalliva(image, "PNG"); }

// A signature in dark ink on paper-white (a touch of grey, as a photo of paper gives).
inline QImage signatureEssai(QSize taille = QSize(300, 120)) {
  QImage image(taille, QImage::Format_RGB32);
  image.fill(qRgb(246, 245, 240));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 30, 90), 5));
  p.drawLine(QPointF(20, taille.height() - 30), QPointF(taille.width() - 20, 30));
  p.drawEllipse(QPointF(taille.width() / 2.0, taille.height() / 2.0), 40, 25);
  return image;
}

// The shipped font folder as the catalogue names it: the files the build ships, and for a family it
// could not ship, Liberation Sans under that family's file names. `sauf` files are left out.
inline void dossierPolicesEssai(const QString& dossier, const QStringList& sauf = {}) {
  QDir().mkpath(dossier);
  const QStringList sources = {
      QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
      QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"),
      QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf"),
      QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf")};
  for (const QString& f : calliva::fichiersCatalogue()) {
    if (sauf.contains(f)) continue;
    const int style = f.contains(QLatin1String("BoldItalic")) ? 3
                      : f.contains(QLatin1String("Bold"))     ? 1
                      : f.contains(QLatin1String("Italic"))   ? 2
                                                              : 0;
    const QString livree = QDir(dossierDuBuild(MERUVA_POLICES_LIVREES)).filePath(f);
    QFile::copy(QFile::exists(livree) ? livree : sources[style], QDir(dossier).filePath(f));
  }
}
