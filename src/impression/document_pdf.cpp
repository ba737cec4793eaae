/*
 * Lays blocks out as a flow of slices and writes them to a PDF held in memory. produire works in
 * two passes: it first cuts the header and blocks at the usable width and assigns each slice a
 * page and a height, then paints page by page. Placing comes first because the page total, and the
 * height of an open-ended page, are known only once the slices are placed. Within a page the order
 * is header, slices, page number, then foreground.
 */
#include "impression/document_pdf.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <limits>
#include <utility>

#include "core/erreur.h"
#include "impression/polices_pdf.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr double kHauteurPiedPdf = 16;

// A slice placed on a page. The pointers lead into the vector of cut blocks in produire, which
// must not change once placing has begun.
struct PlacePdf {
  const TranchePdf* tranche;
  double y;
  const DecoupePdf* bloc;
};

// Accepts a null block, which is the state before the first slice of a page.
void finirPagePdf(QPainter& p, const DecoupePdf* bloc) {
  if (!bloc || !bloc->finirPage) return;
  p.save();
  bloc->finirPage(p);
  p.restore();
}

// Qt writes page sizes in whole points: lay out on the size it will really write.
QSizeF tailleReellePdf(double largeur, double hauteur) {
  const QPageSize ps(QSizeF(largeur, hauteur), QPageSize::Point, QString(), QPageSize::ExactMatch);
  return QSizeF(ps.sizePoints());
}

// Qt's PDF writer takes two 10 MB buffers for every page it closes. With glibc's starting
// thresholds they go back to the system at each free and fault in again at the next page, which
// cost a long document more than its drawing; the heap keeps them instead.
void garderTamponsPagesPdf() {
#if defined(__GLIBC__)
  // A static initialiser runs once per process, which suits mallopt since its settings are
  // process-wide.
  static const bool fait = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    return true;
  }();
  Q_UNUSED(fait);
#endif
}

double hauteurDecoupe(const DecoupePdf& d) {
  double h = 0;
  for (const auto& t : d.tranches) h += t.hauteur;
  return h;
}
}  // namespace

QPaintDevice* appareilMesurePdf() {
  static QImage appareil = [] {
    QImage im(1, 1, QImage::Format_ARGB32);
    // 72 dots per inch is 72 / 0.0254 = 2834.6 dots per metre, rounded to 2835.
    const int dpm = qRound(72 / 0.0254);
    im.setDotsPerMeterX(dpm);
    im.setDotsPerMeterY(dpm);
    return im;
  }();
  return &appareil;
}

DocumentPdf::DocumentPdf(FormatPdf format) : _format(format) {}
DocumentPdf::~DocumentPdf() = default;

void DocumentPdf::ajouterBloc(std::unique_ptr<BlocPdf> bloc) {
  if (bloc) _blocs.push_back(std::move(bloc));
}

void DocumentPdf::setEntete(std::unique_ptr<BlocPdf> bloc) { _entete = std::move(bloc); }

QByteArray DocumentPdf::produire() {
  garderTamponsPagesPdf();
  const bool ouverte = _format.hauteurOuverte();
  // With an open height only the width of this result is used, so the 100 does not reach the page.
  const double largeurPage = tailleReellePdf(_format.largeur, ouverte ? 100 : _format.hauteur).width();
  const double largeurUtile = std::max(1.0, largeurPage - _format.margeGauche - _format.margeDroite);

  const DecoupePdf entete = _entete ? _entete->decouper(largeurUtile) : DecoupePdf{};
  const double hEntete = hauteurDecoupe(entete);
  // Height kept free at the foot for the page number, so slices do not run into it.
  const double hPied = _pagination ? kHauteurPiedPdf : 0;
  std::vector<DecoupePdf> decoupes;
  decoupes.reserve(_blocs.size());
  for (const auto& b : _blocs) decoupes.push_back(b->decouper(largeurUtile));

  double hauteurPage = ouverte ? 0 : tailleReellePdf(_format.largeur, _format.hauteur).height();
  const double haut = _format.margeHaut + hEntete;
  // An infinite bottom means that no slice overflows; the page height is then computed from the
  // content.
  const double bas =
      ouverte ? std::numeric_limits<double>::infinity() : hauteurPage - _format.margeBas - hPied;

  std::vector<std::vector<PlacePdf>> pages(1);
  double y = haut;
  for (const auto& d : decoupes) {
    bool dejaPlacee = false;
    for (size_t i = 0; i < d.tranches.size(); ++i) {
      const TranchePdf& t = d.tranches[i];
      double besoin = t.hauteur;
      // A linked slice must fit together with the next one: with 40 left, a header of 20 tied to a
      // row of 30 needs 50, so the header moves to the new page too. The check looks one slice
      // ahead.
      if (t.lieeALaSuivante && i + 1 < d.tranches.size()) besoin += d.tranches[i + 1].hauteur;
      // A break needs something on the page already, so a slice taller than a page is placed on an
      // empty one without leaving a blank page before it. The 0.001 absorbs rounding in the summed
      // heights.
      if ((t.nouvellePage || y + besoin > bas + 0.001) && y > haut + 0.001) {
        pages.emplace_back();
        y = haut;
        // The header is repeated only if the block already has a slice on an earlier page; a block
        // that starts here brings its own first slice.
        if (dejaPlacee && d.enteteRepete) {
          pages.back().push_back({&*d.enteteRepete, y, &d});
          y += d.enteteRepete->hauteur;
        }
      }
      pages.back().push_back({&t, y, &d});
      y += t.hauteur;
      dejaPlacee = true;
    }
  }
  // Rounded up to whole points so the content is not cut: y = 300.4 with a bottom margin of 10 and
  // no page number gives 311. The 0.001 keeps a rounding residue from adding a point.
  if (ouverte) hauteurPage = std::max(1.0, std::ceil(y + hPied + _format.margeBas - 0.001));

  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter ecrivain(&tampon);
  // At 72 dpi a painter unit is one point, matching the device the text is measured on.
  ecrivain.setResolution(72);
  ecrivain.setCreator(QStringLiteral("Meruva"));
  ecrivain.setTitle(_titre);
  const QPageSize taille(QSizeF(largeurPage, hauteurPage), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
  // Margins are zero here because the layout adds the format's margins to its own coordinates.
  ecrivain.setPageLayout(QPageLayout(taille, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  _taillePage = QSizeF(taille.sizePoints());

  QPainter p;
  if (!p.begin(&ecrivain)) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être créé."));
  const QRectF page(QPointF(0, 0), _taillePage);
  const int total = int(pages.size());
  for (int n = 0; n < total; ++n) {
    // begin() has already opened the first page.
    if (n > 0) ecrivain.newPage();
    double ye = _format.margeHaut;
    for (const auto& t : entete.tranches) {
      p.save();
      t.dessiner(p, _format.margeGauche, ye, largeurUtile);
      p.restore();
      ye += t.hauteur;
    }
    finirPagePdf(p, &entete);
    const DecoupePdf* bloc = nullptr;
    for (const auto& place : pages[size_t(n)]) {
      // When the block changes, exchange stores the new one and finishes the one being left. A
      // repeated header carries its block's pointer, so it does not count as a change.
      if (place.bloc != bloc) finirPagePdf(p, std::exchange(bloc, place.bloc));
      p.save();
      place.tranche->dessiner(p, _format.margeGauche, place.y, largeurUtile);
      p.restore();
    }
    // Finishes the last block on this page, even if it continues on the next, where it is finished
    // again.
    finirPagePdf(p, bloc);
    if (_pagination) {
      p.save();
      p.setFont(polices_pdf::police(8));
      p.setPen(QColor(QRgb(_couleurPagination)));
      const QRectF zone(_format.margeGauche, _taillePage.height() - _format.margeBas - hPied, largeurUtile,
                        hPied);
      p.drawText(zone, Qt::AlignHCenter | Qt::AlignBottom, _modelePagination.arg(n + 1).arg(total));
      p.restore();
    }
    // Painted last, so it lies over the page's content.
    if (_premierPlan) {
      p.save();
      _premierPlan(p, page);
      p.restore();
    }
  }
  // Ending the painter completes the PDF, so this must come before the buffer is read.
  if (!p.end()) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être écrit."));
  _nombrePages = total;
  return tampon.data();
}
