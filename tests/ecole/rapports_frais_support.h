#pragma once

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QStringList>

#include "support/fixtures.h"

// A report PDF read back: the text of each page, and the first page painted on white.
struct PdfRapportFrais {
  QStringList pages;
  QImage premiere;
};
inline PdfRapportFrais lirePdfRapportFrais(const QByteArray& pdf) {
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  PdfRapportFrais r;
  for (int i = 0; i < doc.pageCount(); ++i) r.pages << doc.getAllText(i).text();
  if (doc.pageCount() > 0) {
    const QSizeF pt = doc.pagePointSize(0);
    const QImage rendu = doc.render(0, QSize(qRound(pt.width() * 1.5), qRound(pt.height() * 1.5)));
    r.premiere = QImage(rendu.size(), QImage::Format_RGB32);
    r.premiere.fill(Qt::white);
    QPainter p(&r.premiere);
    p.drawImage(0, 0, rendu);
  }
  return r;
}
inline void capturerPdfRapportFrais(const PdfRapportFrais& pdf, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || pdf.premiere.isNull()) return;
  QDir().mkpath(dossier);
  pdf.premiere.save(dossier + "/ecole_pdf_" + nom + ".png");
}
// Waits for the "Rapport généré" dialog and closes it; gives whether it came.
inline bool fermerRapportGenere() {
  return attendreQue([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == "Rapport généré") {
        d->close();
        return true;
      }
    return false;
  });
}
inline bool chargementPdfOuvert() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "chargementPdf" && w->isVisible()) return true;
  return false;
}
