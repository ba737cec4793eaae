/*
 * Lays a label out in points and draws it as a PDF held in memory. The barcode is encoded and the
 * texts are measured once, then the same layouts are painted on each copy. boiteContenu gives the
 * box that bounds the content and hauteurCode the share of it left to the code, so both the text
 * width and the vertical position depend on them.
 */
#include "etiquettes/etiquette_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>

#include "core/erreur.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "impression/polices_pdf.h"

namespace etiquettePdf {
namespace {

// QTextLayout cannot be copied; the shared pointer lets a measured line be returned and kept in a
// QList.
struct LigneMesuree {
  std::shared_ptr<QTextLayout> layout;
  double hauteur = 0;
  QColor couleur;
};

// The text wrapped within the width and cut after `max` lines, the last one ending in an ellipsis.
LigneMesuree mesurer(const TexteEtiquette& t, double largeur) {
  const QFont f = polices_pdf::police(t.taille, t.gras);
  QString texte = t.texte.trimmed();
  auto mise = [&](const QString& s) {
    auto layout = std::make_shared<QTextLayout>(s, f, appareilMesurePdf());
    QTextOption o(Qt::AlignHCenter);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(o);
    layout->beginLayout();
    double y = 0;
    int n = 0;
    bool coupe = false;
    for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
      // Tested after createLine, so a text that exactly fills its lines is not cut: with a limit
      // of 2, only a third line sets coupe.
      if (n == std::max(1, t.lignes)) {
        coupe = true;
        l.setNumColumns(0);
        break;
      }
      l.setLineWidth(largeur);
      l.setPosition(QPointF(0, y));
      y += l.height();
      ++n;
    }
    layout->endLayout();
    return std::make_tuple(layout, y, coupe);
  };
  auto [layout, h, coupe] = mise(texte);
  if (coupe) {
    // Keep the lines that fit, the last one elided.
    const QFontMetricsF m(f, appareilMesurePdf());
    const int debutDerniere = layout->lineAt(std::max(1, t.lignes) - 1).textStart();
    // Elides all the text from the start of the last allowed line, with the font and device used
    // for the layout, so the measured widths agree.
    const QString derniere = m.elidedText(texte.mid(debutDerniere), Qt::ElideRight, largeur);
    texte = texte.left(debutDerniere) + derniere;
    std::tie(layout, h, coupe) = mise(texte);
  }
  return {layout, h, QColor::fromRgba(t.couleur)};
}

}  // namespace
}  // namespace etiquettePdf

namespace etiquette {

// A 70 x 50 label with 0.5 margins and full useful width gives a box of 69 x 49 mm. Width and
// height are held to at least 1 mm when the margins would use up the page.
QRectF boiteContenu(const MiseEnPageEtiquette& m) {
  const double uc = borner(m.utile, 4, m.largeur);
  const double cw = borner(uc - 2 * m.marge, 1, uc);
  const double ch = borner(m.hauteur - m.margeHaut - m.marge, 1, m.hauteur);
  return QRectF(m.marge * kPointsParMm, m.margeHaut * kPointsParMm, cw * kPointsParMm, ch * kPointsParMm);
}

// The share applies to the page height, not the box: 0.55 of 50 mm is 27.5 mm. With texts to print
// the cap is 80% of the box, 39.2 mm of 49, which keeps room below the code.
double hauteurCode(const MiseEnPageEtiquette& m) {
  const double ch = boiteContenu(m).height();
  const double max = TexteEtiquette::imprimees(m.lignes).isEmpty() ? ch : 0.8 * ch;
  return borner(m.hauteur * m.partCode * kPointsParMm, 6, max);
}

QByteArray _buildEtiquettePdf(const MiseEnPageEtiquette& m, int* pages) {
  const DessinCode code = m.qr ? encoderCode(SymboleCode::qr, m.barcode, CorrectionQr::L)
                               : encoderCode(SymboleCode::code128, m.barcode);
  const QRectF boite = boiteContenu(m);
  const double hc = hauteurCode(m);
  QList<etiquettePdf::LigneMesuree> textes;
  double hTextes = 0;
  for (const TexteEtiquette& t : TexteEtiquette::imprimees(m.lignes)) {
    textes.append(etiquettePdf::mesurer(t, boite.width()));
    hTextes += 0.4 * kPointsParMm + textes.back().hauteur;
  }
  const double hContenu = hc + 1 * kPointsParMm + hTextes;
  // Content taller than the box starts at its top, so the excess is clipped at the bottom only.
  const double y0 = m.centrer ? boite.top() + std::max(0.0, (boite.height() - hContenu) / 2) : boite.top();

  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter ecrivain(&tampon);
  // At 72 dpi one painter unit is one point, the unit of all the lengths computed above.
  ecrivain.setResolution(72);
  ecrivain.setCreator(QStringLiteral("Meruva"));
  ecrivain.setTitle(QStringLiteral("Étiquette ") + m.barcode);
  const QPageSize taille(QSizeF(m.largeur * kPointsParMm, m.hauteur * kPointsParMm), QPageSize::Point,
                         QString(), QPageSize::ExactMatch);
  ecrivain.setPageLayout(QPageLayout(taille, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter p;
  if (!p.begin(&ecrivain)) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être créé."));
  for (int n = 0; n < m.copies; ++n) {
    // The painter's begin already opened the first page: 3 copies need 2 calls.
    if (n > 0) ecrivain.newPage();
    p.save();
    p.setClipRect(boite);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    dessinerCodePdf(
        p, code,
        m.qr ? QRectF(boite.center().x() - hc / 2, y0, hc, hc) : QRectF(boite.left(), y0, boite.width(), hc),
        m.qr);
    double y = y0 + hc + 1 * kPointsParMm;
    for (const etiquettePdf::LigneMesuree& t : textes) {
      y += 0.4 * kPointsParMm;
      p.setPen(t.couleur);
      t.layout->draw(&p, QPointF(boite.left(), y));
      y += t.hauteur;
    }
    p.restore();
  }
  // The end of the PDF is written here, so the buffer must be read after it.
  p.end();
  if (pages) *pages = m.copies;
  return tampon.data();
}

}  // namespace etiquette
