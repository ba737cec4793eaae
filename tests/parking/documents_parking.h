#pragma once

#include <QDir>
#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <vector>

#include "support/lecture_code.h"
#include "support/page_pdf.h"

// A PDF as the tests read it back: page sizes, text and pages rendered on white.
struct PdfParking {
  std::vector<QSizeF> tailles;
  QStringList textes;
  std::vector<QImage> pages;
  QString texte() const { return textes.join(u'\n'); }
};

inline PdfParking lirePdfParking(const QByteArray& pdf, int dpi = 200) {
  const PdfLu lu(pdf);
  PdfParking r;
  r.textes = lu.textes();
  for (int i = 0; i < lu.pages(); ++i) {
    r.tailles.push_back(lu.taille(i));
    r.pages.push_back(lu.image(i, dpi / 72.0));
  }
  return r;
}

// Its pages saved as parking_<nom>_<n>.png in the folder MERUVA_CAPTURES names, for review.
inline void enregistrerPng(const PdfParking& pdf, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  for (size_t i = 0; i < pdf.pages.size(); ++i)
    pdf.pages[i].save(dossier + QStringLiteral("/parking_") + nom + QStringLiteral("_%1.png").arg(i + 1));
}
