/*
 * Draws card pages into PDF documents held in memory. pdfCartes takes a finished list of page
 * functions and gives the bytes at once, while DocumentCartes takes pages one by one and collects
 * its output in blocks. The order there is ajouter at least once, then terminer once, then
 * boitesCartes, which uses neither painter nor writer and so can run apart from the drawing;
 * fermer does the last two in one call.
 */
#include "cartes/pdf_carte.h"

#include <QBuffer>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/erreur.h"
#include "impression/boites_pdf.h"

namespace cartes {
QByteArray pdfCartes(const QList<PageCarte>& pages, const QString& titre) {
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  {
    // The writer and the painter live in this inner block, so both are gone before the buffer is
    // read.
    QPdfWriter ecrivain(&tampon);
    // At 72 dots an inch one painter unit is one point, so pages are drawn in points.
    ecrivain.setResolution(72);
    ecrivain.setCreator(QStringLiteral("Meruva"));
    ecrivain.setTitle(titre);
    const QPageSize taille(QSizeF(kLargeurPagePt, kHauteurPagePt), QPageSize::Point, QString(),
                           QPageSize::ExactMatch);
    ecrivain.setPageLayout(QPageLayout(taille, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    // Qt keeps the larger side as the height of a portrait page: landscape puts the width first again.
    if (ecrivain.pageLayout().fullRectPoints().width() < ecrivain.pageLayout().fullRectPoints().height())
      ecrivain.setPageOrientation(QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&ecrivain)) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être créé."));
    const QRectF page(0, 0, kLargeurPagePt, kHauteurPagePt);
    for (int i = 0; i < pages.size(); ++i) {
      if (i > 0) ecrivain.newPage();
      // What a page function sets on the painter, such as a clip or a transform, is undone before
      // the next page.
      p.save();
      pages[i](p, page);
      p.restore();
    }
    if (!p.end()) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être écrit."));
  }
  return boitesPdfExactes(tampon.data(), QSizeF(kLargeurPagePt, kHauteurPagePt));
}

// A side is left out only when the other is asked by name, so another text gives both: "les deux"
// with 2 copies gives recto, verso, recto, verso. Zero copies give an empty list.
QList<PageCarte> pagesImpression(const PageCarte& recto, const PageCarte& verso, const QString& face,
                                 int copies) {
  QList<PageCarte> pages;
  for (int i = 0; i < copies; ++i) {
    if (face != QStringLiteral("verso")) pages << recto;
    if (face != QStringLiteral("recto")) pages << verso;
  }
  return pages;
}

// The data and the tweak are kept inside the function, but style and palette by reference: they
// must outlive the page, which is drawn later.
PageCarte pageRecto(DonneesCarte d, const CardStyle& style, const Palette& palette, PresetTweak tweak) {
  return [d = std::move(d), &style, &palette, tweak](QPainter& p, const QRectF& r) {
    dessinerRecto(p, r, d, style, palette, tweak, ConstantesFace::page());
  };
}

PageCarte pageVerso(DonneesCarte d, PresetTweak tweak) {
  return [d = std::move(d), tweak](QPainter& p, const QRectF& r) {
    dessinerVerso(p, r, d, tweak, ConstantesFace::page());
  };
}
}  // namespace cartes

namespace pdfCarte {
constexpr qsizetype kBloc = qsizetype(1) << 20;

// The writer's output in blocks of a megabyte. One buffer of a hundred megabytes, grown as the pages come,
// is copied again and again on the interface's thread; the worker that sets the page boxes reads the blocks
// in order and lets each go once copied.
class TamponBlocs : public QIODevice {
 public:
  QList<QByteArray> blocs;
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // Fills the last block before opening another: with 6 bytes of room left, a write of 10 puts 6
  // there and 4 in a new block.
  qint64 writeData(const char* data, qint64 longueur) override {
    for (qint64 reste = longueur; reste > 0;) {
      if (blocs.isEmpty() || blocs.last().size() == kBloc) {
        blocs.append(QByteArray());
        blocs.last().reserve(kBloc);
      }
      QByteArray& b = blocs.last();
      const qsizetype n = qsizetype(std::min<qint64>(reste, kBloc - b.size()));
      b.append(data, n);
      data += n;
      reste -= n;
    }
    return longueur;
  }
};
}  // namespace pdfCarte

namespace cartes {
// Members are destroyed in reverse order, painter, writer, then buffer, so none outlives what it
// writes to.
struct DocumentCartes::Prive {
  pdfCarte::TamponBlocs tampon;
  std::unique_ptr<QPdfWriter> ecrivain;
  QPainter p;
};

DocumentCartes::DocumentCartes(const QString& titre) : _d(new Prive) {
  _d->tampon.open(QIODevice::WriteOnly);
  _d->ecrivain = std::make_unique<QPdfWriter>(&_d->tampon);
  QPdfWriter& e = *_d->ecrivain;
  e.setResolution(72);
  e.setCreator(QStringLiteral("Meruva"));
  e.setTitle(titre);
  const QPageSize taille(QSizeF(kLargeurPagePt, kHauteurPagePt), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
  e.setPageLayout(QPageLayout(taille, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
  if (e.pageLayout().fullRectPoints().width() < e.pageLayout().fullRectPoints().height())
    e.setPageOrientation(QPageLayout::Portrait);
}

DocumentCartes::~DocumentCartes() {
  if (_d->p.isActive()) _d->p.end();
  delete _d;
}

void DocumentCartes::ajouter(const PageCarte& page) {
  if (_pages == 0) {
    if (!_d->p.begin(_d->ecrivain.get()))
      throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être créé."));
  } else {
    _d->ecrivain->newPage();
  }
  // Counted before the drawing: if the page function throws, the next call opens a new page and
  // does not begin the painter again.
  ++_pages;
  _d->p.save();
  page(_d->p, QRectF(0, 0, kLargeurPagePt, kHauteurPagePt));
  _d->p.restore();
}

QByteArray DocumentCartes::fermer() { return boitesCartes(terminer()); }

QList<QByteArray> DocumentCartes::terminer() {
  if (_pages == 0) throw ErreurMeruva(QStringLiteral("Le document PDF n'a aucune page."));
  if (!_d->p.end()) throw ErreurMeruva(QStringLiteral("Le document PDF n'a pas pu être écrit."));
  // The writer goes before its output is taken, so no page can be added after this.
  _d->ecrivain.reset();
  return std::exchange(_d->tampon.blocs, {});
}

QByteArray DocumentCartes::boitesCartes(QList<QByteArray> blocs) {
  QByteArray pdf = boitesPdfExactes(std::move(blocs), QSizeF(kLargeurPagePt, kHauteurPagePt));
#if defined(__GLIBC__)
  // The allocator keeps the blocks' pages for itself; they go back to the system before the next document
  // is rewritten beside them.
  malloc_trim(0);
#endif
  return pdf;
}
}  // namespace cartes
