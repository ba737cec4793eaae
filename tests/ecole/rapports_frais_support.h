#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QStringList>

#include "support/fixtures.h"
#include "support/page_pdf.h"

// A report PDF read back: the text of each page, and the first page painted on white.
struct PdfRapportFrais {
  QStringList pages;
  QImage premiere;
};
inline PdfRapportFrais lirePdfRapportFrais(const QByteArray& pdf) {
  const PdfLu lu(pdf);
  PdfRapportFrais r;
  r.pages = lu.textes();
  if (lu.pages() > 0) r.premiere = lu.image(0, 1.5);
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
