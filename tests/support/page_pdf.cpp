/*
 * Loads a PDF into a Qt document and gives back its text or its pages drawn on white. Text reads
 * all pass through `texte`, which checks each page and then treats its spaces. Renders all end in
 * the `image` overload that takes a pixel size. The free functions build their own PdfLu, so the
 * record of pages already checked starts afresh with each call.
 */
#include "support/page_pdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPdfSelection>

#include "support/fichiers.h"
#include "support/texte_affiche.h"

PdfLu::PdfLu(const QByteArray& octets) {
  // The buffer is filled before it is opened, since an open QBuffer refuses new data. Declared
  // ahead of the document, it is also destroyed after it.
  _tampon.setData(octets);
  _tampon.open(QIODevice::ReadOnly);
  _doc.load(&_tampon);
}

PdfLu::PdfLu(const QString& chemin) : PdfLu(octetsFichier(chemin)) {}

QString PdfLu::texte(int page, BlancsPdf blancs) const {
  QString t = _doc.getAllText(page).text();
  // Every document a test reads is checked for what no user should read, once a page.
  if (!_lues.contains(page)) {
    // Noted before the checks, so rereading a page does not report it twice. The checks see the
    // text before any space is changed, whatever `blancs` asks for.
    _lues.insert(page);
    const QStringList codes = texteAffiche::codesBruts(t);
    const QStringList nombres = texteAffiche::nombresBruts(t);
    if (!codes.isEmpty())
      ADD_FAILURE() << "Code gardé montré brut : " << codes.join(u", ").toStdString() << "\n"
                    << t.toStdString();
    if (!nombres.isEmpty())
      ADD_FAILURE() << "Nombre écrit à la façon des machines : " << nombres.join(u", ").toStdString() << "\n"
                    << t.toStdString();
  }
  if (blancs == BlancsPdf::Ordinaires) t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
  if (blancs == BlancsPdf::Otes) t.removeIf([](QChar c) { return c.isSpace(); });
  return t;
}

QStringList PdfLu::textes(BlancsPdf blancs) const {
  QStringList r;
  for (int i = 0; i < pages(); ++i) r << texte(i, blancs);
  return r;
}

// The separator follows the last page too: pages A and B with "|" give "A|B|".
QString PdfLu::toutLeTexte(const QString& entrePages, BlancsPdf blancs) const {
  QString t;
  for (int i = 0; i < pages(); ++i) t += texte(i, blancs) + entrePages;
  return t;
}

QImage PdfLu::image(int page, const QSize& taille) const {
  const QImage rendu = _doc.render(page, taille);
  // RGB32 has no transparency, so whatever the render leaves clear shows the white fill.
  QImage blanc(rendu.size(), QImage::Format_RGB32);
  blanc.fill(Qt::white);
  QPainter p(&blanc);
  p.drawImage(0, 0, rendu);
  p.end();
  return blanc;
}

// At 2 pixels a point, a page of 595 by 842 points gives 1190 by 1684 pixels.
QImage PdfLu::image(int page, double echelle) const { return image(page, (taille(page) * echelle).toSize()); }

std::vector<QImage> rendrePagesPdf(const QByteArray& pdf, double dpi) {
  const PdfLu lu(pdf);
  std::vector<QImage> pages;
  // A point is 1/72 inch: 200 dpi is about 2.78 pixels a point, and 595 points become 1653 pixels.
  for (int i = 0; i < lu.pages(); ++i) pages.push_back(lu.image(i, dpi / 72));
  return pages;
}

std::vector<QSizeF> taillesPagesPdf(const QByteArray& pdf) {
  const PdfLu lu(pdf);
  std::vector<QSizeF> tailles;
  for (int i = 0; i < lu.pages(); ++i) tailles.push_back(lu.taille(i));
  return tailles;
}

namespace {
// The type of `taille` picks the `image` overload: a QSize is in pixels, a double is a scale.
template <class Taille>
void capturerPagePdfEn(const QByteArray& pdf, const QString& nom, Taille taille, int page) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  const PdfLu lu(pdf);
  if (page >= lu.pages()) return;
  QDir().mkpath(dossier);
  lu.image(page, taille).save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
}
}  // namespace

void capturerPagePdf(const QByteArray& pdf, const QString& nom, const QSize& taille, int page) {
  capturerPagePdfEn(pdf, nom, taille, page);
}
void capturerPagePdf(const QByteArray& pdf, const QString& nom, double echelle, int page) {
  capturerPagePdfEn(pdf, nom, echelle, page);
}
