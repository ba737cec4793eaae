#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "ui/theme.h"

// The hospital's documents as the tests read them back, and the captures of its screens.
namespace essaiHopital {

// Each page's text; `page`, when given, receives the first page's size in points.
inline QStringList pagesPdf(const QByteArray& pdf, QSizeF* page = nullptr) {
  const PdfLu lu(pdf);
  if (page) *page = lu.taille(0);
  return lu.textes();
}

inline QString textePdf(const QByteArray& pdf, QSizeF* page = nullptr) {
  return pagesPdf(pdf, page).join('\n');
}

// The first page on white, under MERUVA_CAPTURES.
inline void capturerPdf(const QByteArray& pdf, const QString& nom) {
  capturerPagePdf(pdf, "hopital_" + nom, 1.5);
}

// A screen in both themes, under MERUVA_CAPTURES.
inline void capturer(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  // The veils of closed pickers go with their deferred deletion, which nested loops put off.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    laisserPasserTempsReel(100);  // an image for review: fades and slides end, which no event marks
    epuiserEvenements();
    w->grab().save(dossier + "/hopital_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
  }
  theme::appliquer(false);
}

}  // namespace essaiHopital
