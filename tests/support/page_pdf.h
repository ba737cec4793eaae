#pragma once

//! le texte et les pages d'un PDF ; `spool_impression.h` : la file d'impression des essais, le PDF d'un
//! travail (`pdf(n)`) et l'impression d'un reçu (`ImpressionRecuEssai`).

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <vector>

#include "support/fichiers.h"

// What the tests read back from a PDF they made: its text page by page and its pages rendered on
// white (Qt Pdf renders them on a transparent background). A page whose text shows a stored code raw
// or a machine-written number fails the test that reads it (`support/texte_affiche.h`).

// Spaces and line breaks kept as the renderer reports them; the no-break ones of amounts read as
// plain spaces; or every kind of space taken out, for texts that the layout may break anywhere.
enum class BlancsPdf { Gardes, Ordinaires, Otes };

class PdfLu {
 public:
  // The bytes stay held: the document reads its buffer as it goes.
  explicit PdfLu(const QByteArray& octets);
  // The file at `chemin`; one that cannot be read is a document that is not open.
  explicit PdfLu(const QString& chemin);

  bool ouvert() const { return _doc.status() == QPdfDocument::Status::Ready; }
  int pages() const { return _doc.pageCount(); }
  QSizeF taille(int page) const { return _doc.pagePointSize(page); }
  QString texte(int page, BlancsPdf blancs = BlancsPdf::Gardes) const;
  QStringList textes(BlancsPdf blancs = BlancsPdf::Gardes) const;
  // Every page's text, `entrePages` between two.
  QString toutLeTexte(const QString& entrePages = {}, BlancsPdf blancs = BlancsPdf::Gardes) const;
  QString toutLeTexte(BlancsPdf blancs) const { return toutLeTexte({}, blancs); }
  // The page on white at `taille` pixels, or at `echelle` pixels a point.
  QImage image(int page, const QSize& taille) const;
  QImage image(int page, double echelle) const;
  QPdfDocument& doc() { return _doc; }

 private:
  QBuffer _tampon;
  mutable QPdfDocument _doc;
  mutable QSet<int> _lues;
};

inline QString textePdf(const QByteArray& pdf, const QString& entrePages = {},
                        BlancsPdf blancs = BlancsPdf::Gardes) {
  return PdfLu(pdf).toutLeTexte(entrePages, blancs);
}
inline QString textePdf(const QString& chemin, const QString& entrePages = {},
                        BlancsPdf blancs = BlancsPdf::Gardes) {
  return PdfLu(chemin).toutLeTexte(entrePages, blancs);
}
inline QString textePdf(const QByteArray& pdf, BlancsPdf blancs) { return textePdf(pdf, {}, blancs); }
inline QString textePdf(const QString& chemin, BlancsPdf blancs) { return textePdf(chemin, {}, blancs); }
inline QStringList textesPagesPdf(const QByteArray& pdf, BlancsPdf blancs = BlancsPdf::Gardes) {
  return PdfLu(pdf).textes(blancs);
}
inline QStringList textesPagesPdf(const QString& chemin, BlancsPdf blancs = BlancsPdf::Gardes) {
  return PdfLu(chemin).textes(blancs);
}

// Every page on white at `dpi`, and every page's size in points.
std::vector<QImage> rendrePagesPdf(const QByteArray& pdf, double dpi = 200);
std::vector<QSizeF> taillesPagesPdf(const QByteArray& pdf);

// Saves page `page` on white as `nom`.png in the folder MERUVA_CAPTURES names, for review, at
// `taille` pixels or `echelle` pixels a point; nothing when the variable is unset or there is no
// such page.
void capturerPagePdf(const QByteArray& pdf, const QString& nom, const QSize& taille, int page = 0);
void capturerPagePdf(const QByteArray& pdf, const QString& nom, double echelle, int page = 0);

// A PDF's first page rendered on white, as the tests save it for review.
inline QImage premierePagePdf(const QByteArray& pdf, const QSize& taille) {
  return PdfLu(pdf).image(0, taille);
}
inline QImage premierePagePdf(const QByteArray& pdf, double echelle) { return PdfLu(pdf).image(0, echelle); }
