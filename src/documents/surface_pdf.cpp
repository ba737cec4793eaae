/*
 * Shows one PDF page at a time inside a scroll area, fitted to the viewport and multiplied by a
 * zoom scale. A change of document, scale or viewport size, or a move to another page, goes
 * through demanderRendu, which computes the page size, clears the view and asks the renderer for a
 * picture. The answer arrives later through pageRendered and is kept only if its id is that of the
 * latest request. Keys and sideways swipes never change the page themselves: they emit
 * pageDemandee, and the receiver calls setPage.
 */
#include "documents/surface_pdf.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "ui/anneau.h"
#include "ui/theme.h"

namespace {
// Pixels left free on each side of the fitted page, so 24 are taken from the width and 24 from the
// height.
constexpr int kMargeSurfacePdf = 12;
// Beyond this the picture is stretched rather than rendered larger: a 500 % A4 page would
// otherwise take hundreds of megabytes.
constexpr int kCoteMaxRenduPdf = 4096;
}  // namespace

VuePagePdf::VuePagePdf(QWidget* parent) : QWidget(parent), _anneau(new Anneau(40, this)) {
  _anneau->setCouleur(theme::kBleuMarque);
}

// The page counts from 1, and taille is the size asked of the renderer in device pixels, not the
// widget's size; aImage compares against both.
void VuePagePdf::setImage(const QImage& image, int page, QSize taille) {
  _image = image;
  _pageImage = page;
  _tailleImage = taille;
  _anneau->hide();
  update();
}

void VuePagePdf::effacer() {
  _image = {};
  _pageImage = 0;
  _anneau->show();
  update();
}

bool VuePagePdf::aImage(int page, QSize taille) const {
  return !_image.isNull() && _pageImage == page && _tailleImage == taille;
}

void VuePagePdf::resizeEvent(QResizeEvent*) {
  _anneau->move((width() - _anneau->width()) / 2, (height() - _anneau->height()) / 2);
}

// The picture is stretched to the widget: it has more pixels on a high-density screen, and fewer
// once kCoteMaxRenduPdf has capped it.
void VuePagePdf::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Rendered pages are transparent where the document paints nothing.
  p.fillRect(rect(), Qt::white);
  if (_image.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect(), _image);
}

SurfacePdf::SurfacePdf(QWidget* parent)
    : QScrollArea(parent), _rendu(new QPdfPageRenderer(this)), _vue(new VuePagePdf) {
  setObjectName(QStringLiteral("surfacePdf"));
  // The page widget keeps the size demanderRendu gives it, which is what lets it outgrow the
  // viewport and scroll.
  setWidgetResizable(false);
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setWidget(_vue);
  _vue->setObjectName(QStringLiteral("pagePdf"));
  // Mouse events land on the page widget, not on the scroll area, so dragging is handled in
  // eventFilter.
  _vue->installEventFilter(this);
  _rendu->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
  connect(_rendu, &QPdfPageRenderer::pageRendered, this,
          [this](int page, QSize taille, const QImage& image, QPdfDocumentRenderOptions, quint64 id) {
            // A picture asked for before the last page, zoom or size change may still arrive; its
            // older id gets it dropped.
            if (id != _demande) return;
            // The renderer counts pages from 0, this class from 1.
            _vue->setImage(image, page + 1, taille);
            Q_EMIT pageRendueChange();
          });
}

SurfacePdf::~SurfacePdf() {
  disposer();
  // Back to one thread: the renderer deletes its worker thread then, and never on its own destruction.
  _rendu->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
}

void SurfacePdf::disposer() {
  // The renderer's threads hold the document; they let go of it before it goes.
  _rendu->setDocument(nullptr);
}

void SurfacePdf::setDocument(QPdfDocument* document) {
  disposer();
  _document = document;
  _rendu->setDocument(document);
  // Set directly, because setPage(1) would return early when page 1 was already current and
  // request nothing.
  _page = 1;
  demanderRendu();
}

// The number is not checked here: taillePage returns an empty size for a page outside the
// document, and the ring is then shown.
void SurfacePdf::setPage(int page) {
  if (page == _page) return;
  _page = page;
  demanderRendu();
}

void SurfacePdf::setEchelle(double echelle) {
  _echelle = echelle;
  demanderRendu();
  // Anchored at the top-left corner: any panning offset is dropped.
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  _vue->setCursor(deplacable() ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// An empty size means there is no page to draw. Otherwise the tighter of the two ratios wins: a
// 595 x 842 point page in a 624 x 824 viewport has 600 x 800 free, so the ratio is 800 / 842 =
// 0.95 and the page measures 565 x 800 at scale 1, 1131 x 1600 at scale 2.
QSize SurfacePdf::taillePage() const {
  if (!_document || _page < 1 || _page > _document->pageCount()) return {};
  const QSizeF points = _document->pagePointSize(_page - 1);
  if (points.isEmpty()) return {};
  const QSize libre = viewport()->size() - QSize(2 * kMargeSurfacePdf, 2 * kMargeSurfacePdf);
  const double ajuste = std::min(libre.width() / points.width(), libre.height() / points.height());
  // The floor of 0.05 keeps the size positive when the viewport is smaller than the margins, and
  // expandedTo keeps rounding from reaching 0, which would read as no page.
  return (points * std::max(0.05, ajuste) * _echelle).toSize().expandedTo(QSize(1, 1));
}

bool SurfacePdf::pageRendue() const {
  const QSize t = taillePage();
  const double dpr = devicePixelRatioF();
  // Must stay the same computation as in demanderRendu, or a finished picture would never be
  // recognised.
  QSize rendu = (QSizeF(t) * dpr).toSize();
  if (std::max(rendu.width(), rendu.height()) > kCoteMaxRenduPdf)
    rendu.scale(kCoteMaxRenduPdf, kCoteMaxRenduPdf, Qt::KeepAspectRatio);
  return _vue->aImage(_page, rendu);
}

void SurfacePdf::demanderRendu() {
  const QSize t = taillePage();
  if (t.isEmpty()) {
    _vue->resize(viewport()->size());
    _vue->effacer();
    return;
  }
  _vue->resize(t);
  QSize rendu = (QSizeF(t) * devicePixelRatioF()).toSize();
  // Caps the longer side and keeps the proportions: 3000 x 6000 becomes 2048 x 4096.
  if (std::max(rendu.width(), rendu.height()) > kCoteMaxRenduPdf)
    rendu.scale(kCoteMaxRenduPdf, kCoteMaxRenduPdf, Qt::KeepAspectRatio);
  if (_vue->aImage(_page, rendu)) return;
  _vue->effacer();
  _demande = _rendu->requestPage(_page - 1, rendu);
}

void SurfacePdf::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  demanderRendu();
}

void SurfacePdf::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      // Not bounded: Left on page 1 asks for page 0, and the receiver decides what to do with it.
      Q_EMIT pageDemandee(_page - 1);
      return;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
      Q_EMIT pageDemandee(_page + 1);
      return;
    default:
      QScrollArea::keyPressEvent(e);
  }
}

void SurfacePdf::wheelEvent(QWheelEvent* e) {
  // A sideways swipe turns the page; a plain wheel only scrolls an enlarged page.
  const QPoint d = e->angleDelta();
  if (std::abs(d.x()) > std::abs(d.y()) && d.x() != 0) {
    // A negative horizontal delta goes forward: (-120, 30) on page 3 asks for page 4.
    Q_EMIT pageDemandee(_page + (d.x() < 0 ? 1 : -1));
    e->accept();
    return;
  }
  // Ctrl and wheel is swallowed, so it neither scrolls nor zooms.
  if (e->modifiers() & Qt::ControlModifier) {
    e->accept();
    return;
  }
  QScrollArea::wheelEvent(e);
}

bool SurfacePdf::eventFilter(QObject* o, QEvent* e) {
  if (o == _vue && deplacable()) {
    if (e->type() == QEvent::MouseButtonPress) {
      _glisse = true;
      // Global coordinates, because the page moves under the pointer while it is dragged and local
      // ones would shift with it.
      _dernierGlisse = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
      _vue->setCursor(Qt::ClosedHandCursor);
      return true;
    }
    if (e->type() == QEvent::MouseMove && _glisse) {
      const QPoint pos = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
      const QPoint d = pos - _dernierGlisse;
      _dernierGlisse = pos;
      // The bars move against the pointer: dragging 10 pixels to the right lowers the value by 10
      // and uncovers the left side.
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
      verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      _glisse = false;
      _vue->setCursor(Qt::OpenHandCursor);
      return true;
    }
  }
  return QScrollArea::eventFilter(o, e);
}
