/*
 * Draws document pages with their elements, turns mouse gestures into requests to change them, and
 * holds the dialogs for drawing a signature and picking a zone. The page view owns no truth about
 * the document: setDonnees hands it copies, a gesture goes out through the callbacks in page
 * units, and the change shows once setDonnees is called again. Painting and hit-testing share the
 * same element boxes, computed in page pixels at zoom 1, with zoom and pan applied on top by a
 * single transform. Both dialogs draw on a plain child widget through an event filter and expose
 * their result after being accepted.
 */
#include "documents/calliva_vues.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "documents/calliva_polices.h"
#include "documents/icones_documents.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"

namespace {
const QColor kAmbreCalliva(0xFF, 0xB3, 0x00);
// Added on each side of a text or signature box; covers have none, so a mask hides exactly its own
// rectangle.
constexpr double kMargeElement = 2;
constexpr double kDebordPan = 60;

// Asks the reader for the size without decoding the pixels, as boite() needs it on every paint and
// press. Unreadable bytes give an invalid size with negative width, which boite() tests for.
QSizeF tailleImageCalliva(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  tampon.open(QIODevice::ReadOnly);
  QImageReader lecteur(&tampon);
  return lecteur.size();
}

QImage imageCalliva(const QByteArray& octets) {
  // Pictures placed on pages are small; the last few stay decoded for the repaints of a drag.
  static QList<QPair<QByteArray, QImage>> recents;
  // Compares buffer address and length, not content, so a lookup costs nothing even for large
  // pictures. Equal bytes held in two separate buffers are decoded twice.
  for (const auto& r : std::as_const(recents))
    if (r.first.constData() == octets.constData() && r.first.size() == octets.size()) return r.second;
  QImage image;
  image.loadFromData(octets);
  // The stored QByteArray shares the buffer and keeps it alive, so its address can't be reused by
  // other bytes while the entry is listed. A hit doesn't reorder the list: the oldest decoded
  // picture leaves first. Failed decodes are kept too, as null images.
  recents.prepend({octets, image});
  while (recents.size() > 8) recents.removeLast();
  return image;
}
}  // namespace

// ---- One element ----

QFont CallivaElementView::font() const {
  QFont f(e.police ? calliva::policeDef(*e.police).famille : familleDefaut);
  // The size is a fraction of the page height, so text keeps its proportions at any view size:
  // 0.02 on a page 800 pixels high gives 16. Qt refuses a pixel size of zero or less, hence the
  // floor of 1.
  f.setPixelSize(std::max(1, qRound(e.taille * H)));
  f.setWeight(e.gras ? QFont::Bold : QFont::Normal);
  f.setItalic(e.italique);
  return f;
}

// The box in page pixels from the page's top-left corner, before zoom. Position and width are
// fractions of the page; only covers store a height, the others derive it.
QRectF CallivaElementView::boite() const {
  const QPointF coin(e.x * W, e.y * H);
  if (e.type == QLatin1String("cover")) return {coin, QSizeF(e.largeur * W, e.hauteur * H)};
  if (e.type == QLatin1String("sign")) {
    const QSizeF t = tailleImageCalliva(e.image);
    const double l = e.largeur * W;
    // The height follows the picture's own proportions. A 300 x 100 picture at width 0.25 on a
    // page 800 wide gives 200 x 66.7, then 204 x 70.7 with margins. Without a readable size the
    // box is square.
    const double h = t.width() > 0 ? l * t.height() / t.width() : l;
    return {coin, QSizeF(l + 2 * kMargeElement, h + 2 * kMargeElement)};
  }
  const QFont f = font();
  const QFontMetricsF m(f);
  const QStringList lignes = e.texte.split(QLatin1Char('\n'));
  double largeur = 0;
  for (const QString& l : lignes) largeur = std::max(largeur, m.horizontalAdvance(l));
  // The 1.1 line spacing must match the one in peindre(), or the frame and the clickable area
  // drift from the text. Three lines at 16 pixels take 52.8, plus 4 of margin. Empty text still
  // splits into one line, so its box keeps a height.
  const double hauteur = lignes.size() * f.pixelSize() * 1.1;
  return {coin, QSizeF(largeur + 2 * kMargeElement, hauteur + 2 * kMargeElement)};
}

QRectF CallivaElementView::poignee() const {
  const QPointF c = boite().bottomRight();
  // A 20-pixel square reaching 8 pixels past the corner and 12 inside it: for a corner at (200,
  // 100) it runs from (188, 88) to (208, 108).
  return {c.x() + 8 - 20, c.y() + 8 - 20, 20, 20};
}

// Expects the painter's origin at the page's top-left corner, as paintEvent sets it up.
void CallivaElementView::peindre(QPainter& p, bool cadre) const {
  const QRectF b = boite();
  if (e.type == QLatin1String("cover")) {
    p.fillRect(b, QColor::fromRgba(e.couleur));
  } else if (e.type == QLatin1String("sign")) {
    const QImage image = imageCalliva(e.image);
    if (!image.isNull())
      p.drawImage(b.adjusted(kMargeElement, kMargeElement, -kMargeElement, -kMargeElement), image);
  } else {
    const QFont f = font();
    p.setFont(f);
    p.setPen(QColor::fromRgba(e.couleur));
    const double interligne = f.pixelSize() * 1.1;
    const QStringList lignes = e.texte.split(QLatin1Char('\n'));
    // Lines are drawn one by one in a rectangle far wider than any page, so text never wraps and
    // breaks only where the user typed a newline, just as boite() measures it.
    for (int i = 0; i < lignes.size(); ++i)
      p.drawText(
          QRectF(b.left() + kMargeElement, b.top() + kMargeElement + i * interligne, 100000, interligne),
          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lignes[i]);
  }
  if (cadre) {
    p.setPen(QPen(kAmbreCalliva, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(b);
  }
}

// ---- The page view ----

CallivaPageCanvas::CallivaPageCanvas(bool editable, QWidget* parent) : QWidget(parent), _editable(editable) {
  setObjectName(editable ? QStringLiteral("pageEdition") : QStringLiteral("pageApercu"));
  setMinimumSize(120, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  struct Bouton {
    const char* nom;
    IconeDocument icone;
    const char* aide;
  };
  // The order matters: the connections below pick the buttons by index, and placerBoutons() stacks
  // them top to bottom in this order.
  const Bouton boutons[] = {{"zoomPlus", IconeDocument::zoomPlus, "Zoom +"},
                            {"zoomMoins", IconeDocument::zoomMoins, "Zoom −"},
                            {"zoomAjuster", IconeDocument::ajuster, "Ajuster à l'écran"}};
  for (const Bouton& b : boutons) {
    auto* t = new QToolButton(this);
    // The suffix keeps the names distinct when the editable and the read-only view sit in the same
    // window.
    t->setObjectName(QString::fromLatin1(b.nom) + (editable ? QString() : QStringLiteral("Apercu")));
    t->setIcon(iconeDocumentBlanche(b.icone));
    t->setIconSize(QSize(18, 18));
    t->setToolTip(QString::fromUtf8(b.aide));
    t->setFixedSize(36, 36);
    t->setProperty("role", "icone");
    t->setAutoRaise(true);
    t->setCursor(Qt::PointingHandCursor);
    _boutons << t;
  }
  // 1.25 and 0.8 are inverses, so one step in and one step out multiply back to 1.
  connect(_boutons[0], &QToolButton::clicked, this, [this] { _zoom(1.25); });
  connect(_boutons[1], &QToolButton::clicked, this, [this] { _zoom(0.8); });
  connect(_boutons[2], &QToolButton::clicked, this, &CallivaPageCanvas::ajuster);
}

// Called after each change of the document, including every step of a drag, so the page picture is
// decoded again only when its buffer differs from the last one.
void CallivaPageCanvas::setDonnees(std::optional<calliva::DocPage> page, QList<calliva::Elem> elems,
                                   QList<int> elemsPage, std::optional<int> selection,
                                   QString familleDefaut) {
  _page = std::move(page);
  _elems = std::move(elems);
  _elemsPage = std::move(elemsPage);
  _selection = selection;
  _familleDefaut = std::move(familleDefaut);
  if (!_page) {
    _imagePage = {};
    _clePage = {};
  } else if (_clePage.constData() != _page->image.constData() || _clePage.size() != _page->image.size()) {
    // Holding the buffer keeps its address from being reused, which makes the comparison by
    // pointer above reliable.
    _clePage = _page->image;
    _imagePage.loadFromData(_clePage);
  }
  update();
}

void CallivaPageCanvas::_zoom(double facteur) {
  _echelle = calliva::zoomSuivant(_echelle, facteur);
  // Button zooms drop the pan, so the view is scaled from its top-left corner; the wheel instead
  // keeps the point under the pointer.
  _pan = {};
  update();
}

void CallivaPageCanvas::ajuster() {
  _echelle = 1;
  _pan = {};
  update();
}

QRectF CallivaPageCanvas::boitePage() const {
  const double ratio = _page && _page->ratio > 0 ? _page->ratio : 1;
  // Fits the width first, then falls back to the height. In a 600 x 400 view, a ratio of 0.5 gives
  // 600 x 1200, too tall, so the page becomes 200 x 400 with its left edge at 200.
  double W = width(), H = W / ratio;
  if (H > height()) {
    H = height();
    W = ratio * H;
  }
  return {(width() - W) / 2, (height() - H) / 2, W, H};
}

QTransform CallivaPageCanvas::transformation() const {
  // Scales first, then shifts: with zoom 2 and pan (30, -10), the point (100, 50) lands on (230,
  // 90). Pan is therefore in widget pixels, whatever the zoom.
  return QTransform::fromTranslate(_pan.x(), _pan.y()).scale(_echelle, _echelle);
}

QPointF CallivaPageCanvas::versEcran(QPointF unites) const {
  const QRectF b = boitePage();
  return transformation().map(QPointF(b.left() + unites.x() * b.width(), b.top() + unites.y() * b.height()));
}

void CallivaPageCanvas::limiterPan() {
  // The bounds come from the whole view, not the page box. At zoom 2 in a view 600 wide, the
  // horizontal pan stays between -660 and 60; at zoom 1, between -60 and 60. std::clamp needs the
  // low bound under the high one, which a zoom of at least 1 ensures.
  const double minX = width() - _echelle * width() - kDebordPan;
  const double minY = height() - _echelle * height() - kDebordPan;
  _pan.setX(std::clamp(_pan.x(), minX, kDebordPan));
  _pan.setY(std::clamp(_pan.y(), minY, kDebordPan));
}

void CallivaPageCanvas::placerBoutons() {
  int y = height() - 8;
  // Walks from the last button up, since the stack hangs from the bottom-right corner. In a view
  // 400 high the tops are 356, 314 and 272.
  for (int i = int(_boutons.size()) - 1; i >= 0; --i) {
    y -= _boutons[i]->height();
    _boutons[i]->move(width() - 8 - _boutons[i]->width(), y);
    y -= 6;
  }
}

void CallivaPageCanvas::resizeEvent(QResizeEvent*) { placerBoutons(); }

void CallivaPageCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setTransform(transformation());
  const QRectF b = boitePage();
  // White goes under the picture, so transparent parts or a page without a decoded image still
  // look like paper.
  p.fillRect(b, Qt::white);
  if (!_imagePage.isNull()) p.drawImage(b, _imagePage);
  {
    p.save();
    // Elements may hang over the page edge; only the part on the page is shown.
    p.setClipRect(b);
    p.translate(b.topLeft());
    for (int i : std::as_const(_elemsPage)) {
      if (i < 0 || i >= _elems.size()) continue;
      CallivaElementView{_elems.at(i), b.width(), b.height(), _familleDefaut}.peindre(
          p, _editable && _selection == i);
    }
    // Lifts the clip and the shift to the page corner before the resize disc, which would
    // otherwise be cut off at the page edge. That is why the disc is translated by hand below.
    p.restore();
    if (_editable && _selection && *_selection >= 0 && *_selection < _elems.size()) {
      const CallivaElementView v{_elems.at(*_selection), b.width(), b.height(), _familleDefaut};
      if (v.redimensionnable() && _elemsPage.contains(*_selection)) {
        const QRectF d = v.poignee().translated(b.topLeft());
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(kAmbreCalliva);
        p.drawEllipse(d);
        // A small diagonal arrow: the corner grows outwards.
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = d.center();
        p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        p.drawLine(c + QPointF(4, 4), c + QPointF(0, 4));
        p.drawLine(c + QPointF(4, 4), c + QPointF(4, 0));
      }
    }
  }
  // The button backgrounds belong to the widget, not the page: they must ignore zoom and pan. The
  // buttons themselves are child widgets and paint over them.
  p.resetTransform();
  // Round buttons: black at 54 %.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 138));
  for (QToolButton* t : std::as_const(_boutons)) p.drawEllipse(QRectF(t->geometry()));
}

void CallivaPageCanvas::mousePressEvent(QMouseEvent* ev) {
  if (ev->button() != Qt::LeftButton) return;
  const QRectF b = boitePage();
  // Undoes pan and zoom, then takes the page corner as origin, which puts the press in the same
  // coordinates as boite() and poignee().
  const QPointF p = transformation().inverted().map(ev->position()) - b.topLeft();
  _dernier = ev->position();
  // Panning is the default gesture: it stays in force in the read-only view and when the press
  // meets no element. The selection is then left as it was.
  _geste = Geste::panoramique;
  if (_editable) {
    // The resize disc is tested before the elements because it sticks out of its own box and may
    // lie over a neighbour.
    if (_selection && _elemsPage.contains(*_selection)) {
      const CallivaElementView v{_elems.at(*_selection), b.width(), b.height(), _familleDefaut};
      if (v.redimensionnable() && v.poignee().contains(p)) {
        _geste = Geste::redimensionner;
        _cible = *_selection;
        return;
      }
    }
    // Goes backwards because later elements are painted over earlier ones: the topmost one under
    // the pointer wins.
    for (auto it = _elemsPage.crbegin(); it != _elemsPage.crend(); ++it) {
      if (*it < 0 || *it >= _elems.size()) continue;
      if (CallivaElementView{_elems.at(*it), b.width(), b.height(), _familleDefaut}.boite().contains(p)) {
        _geste = Geste::deplacer;
        _cible = *it;
        // The callback may lead back to setDonnees, which replaces the list being walked, so the
        // target is stored first and the loop is left at once.
        if (_rappels.selectionner) _rappels.selectionner(*it);
        return;
      }
    }
  }
}

void CallivaPageCanvas::mouseMoveEvent(QMouseEvent* ev) {
  if (_geste == Geste::aucun) return;
  // Each move sends only the step since the previous one, so the receiver must add it up rather
  // than treat it as an offset from the press.
  const QPointF delta = ev->position() - _dernier;
  _dernier = ev->position();
  if (_geste == Geste::panoramique) {
    _pan += delta;
    limiterPan();
    update();
    return;
  }
  const QRectF b = boitePage();
  // From widget pixels to page fractions: 40 pixels at zoom 2 on a page box 400 wide is 0.05.
  // Without the zoom, the element would run ahead of the pointer.
  const double dx = delta.x() / _echelle / b.width();
  const double dy = delta.y() / _echelle / b.height();
  if (_geste == Geste::deplacer && _rappels.deplacer) _rappels.deplacer(_cible, dx, dy);
  if (_geste == Geste::redimensionner && _rappels.redimensionner) _rappels.redimensionner(_cible, dx, dy);
}

void CallivaPageCanvas::mouseReleaseEvent(QMouseEvent*) {
  _geste = Geste::aucun;
  _cible = -1;
}

void CallivaPageCanvas::wheelEvent(QWheelEvent* ev) {
  // A standard wheel notch is 120 units; finer devices send fractions of it, which the power below
  // handles smoothly. A purely horizontal scroll gives 0 and is ignored.
  const double crans = ev->angleDelta().y() / 120.0;
  if (crans == 0) return;
  // Zooms about the pointer.
  const QPointF ici = ev->position();
  const QPointF avant = transformation().inverted().map(ici);
  _echelle = calliva::zoomSuivant(_echelle, std::pow(1.1, crans));
  // Solves for the pan that puts the same point back under the pointer. From zoom 1 to 2 at x =
  // 300, the pan becomes 300 - 600 = -300. limiterPan() may then move it near the edges.
  _pan = ici - avant * _echelle;
  limiterPan();
  update();
}

// ---- Signature pad ----

CallivaSignaturePad::CallivaSignaturePad(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("padSignature"));
  setWindowTitle(QStringLiteral("Signer"));
  auto* col = new QVBoxLayout(this);
  auto* titre = libelle::simple(QStringLiteral("Signer"), this, "titre");
  col->addWidget(titre);
  _zone = new QWidget(this);
  _zone->setObjectName(QStringLiteral("zoneSignature"));
  _zone->setFixedSize(360, 200);
  _zone->setCursor(Qt::CrossCursor);
  _zone->installEventFilter(this);
  col->addWidget(_zone, 0, Qt::AlignHCenter);
  auto* ligne = new QHBoxLayout;
  _effacer = bouton::simple(QStringLiteral("Effacer"), this, "lien", QStringLiteral("effacerSignature"));
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annulerSignature"));
  _valider = bouton::simple(QStringLiteral("Valider"), this, "primaire", QStringLiteral("validerSignature"));
  ligne->addWidget(_effacer);
  ligne->addStretch();
  ligne->addWidget(annuler);
  ligne->addWidget(_valider);
  col->addLayout(ligne);
  connect(_effacer, &QPushButton::clicked, this, [this] {
    _traits.clear();
    _zone->update();
    majBoutons();
  });
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(_valider, &QPushButton::clicked, this, [this] {
    // Three pixels per drawing point. The dialog is accepted only with PNG bytes in hand; a null
    // picture or a failed save ends as a rejection with an empty result.
    const QImage image = capturer(3);
    QBuffer tampon(&_resultat);
    tampon.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&tampon, "PNG")) _resultat.clear();
    if (_resultat.isEmpty())
      reject();
    else
      accept();
  });
  clavier::actionPrincipale(this, _valider);
  clavier::premierFocus(this, _zone);
  majBoutons();
}

// Must run whenever the strokes go from none to some or back; a move only lengthens an existing
// stroke, so it doesn't need it.
void CallivaSignaturePad::majBoutons() { _valider->setEnabled(!_traits.isEmpty()); }

QImage CallivaSignaturePad::capturer(double echelle) const {
  // Inside the 1-pixel border.
  const QSizeF interieur(_zone->width() - 2, _zone->height() - 2);
  // The inner area of 358 x 198 at scale 3 gives 1074 x 594 pixels.
  QImage image((interieur * echelle).toSize(), QImage::Format_ARGB32);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(echelle, echelle);
  // Applied after the scale, so it shifts by one drawing point: strokes are recorded from the
  // outer corner, border included.
  p.translate(-1, -1);
  p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const auto& t : _traits) {
    // A click without a drag leaves one point and no segment; the round cap turns it into a dot,
    // as on screen.
    if (t.size() == 1) p.drawPoint(t.constFirst());
    for (int i = 1; i < t.size(); ++i) p.drawLine(t[i - 1], t[i]);
  }
  return image;
}

bool CallivaSignaturePad::eventFilter(QObject* o, QEvent* e) {
  // The filter is set on the drawing area alone; returning true there replaces the widget's own
  // handling, painting included.
  if (o != _zone) return QDialog::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      _traits.append({static_cast<QMouseEvent*>(e)->position()});
      _zone->update();
      majBoutons();
      return true;
    }
    case QEvent::MouseMove:
      // Clearing the strokes may leave nothing to extend, and last() must not be called on an
      // empty list.
      if (!_traits.isEmpty() && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
        _traits.last().append(static_cast<QMouseEvent*>(e)->position());
        _zone->update();
      }
      return true;
    case QEvent::Paint: {
      QPainter p(_zone);
      p.setRenderHint(QPainter::Antialiasing);
      p.fillRect(_zone->rect(), Qt::white);
      p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
      // The half-pixel inset centres the one-pixel border on the pixels. capturer() leaves this
      // border out.
      p.drawRect(QRectF(_zone->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
      p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      for (const auto& t : std::as_const(_traits)) {
        if (t.size() == 1) p.drawPoint(t.constFirst());
        for (int i = 1; i < t.size(); ++i) p.drawLine(t[i - 1], t[i]);
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- Zone dialog ----

CallivaZoneSelector::CallivaZoneSelector(const QByteArray& image, double ratio, QWidget* parent)
    : QDialog(parent), _ratio(ratio > 0 ? ratio : 1) {
  setObjectName(QStringLiteral("selecteurZone"));
  setWindowTitle(QStringLiteral("Dupliquer zone"));
  _image.loadFromData(image);
  auto* col = disposition::colonne(this, {12, 12, 12, 12});
  auto* titre = new QLabel(QStringLiteral("Glissez pour sélectionner la zone à dupliquer"), this);
  police::gras(titre);
  titre->setWordWrap(true);
  col->addWidget(titre);
  // 12 pixels inside the window; the picture at most 60 % of its height.
  const QWidget* fenetre = parent ? parent->window() : nullptr;
  // The second 24 below is the layout's own margins. In a 1024 x 700 window the width starts at
  // 976; with a ratio of 0.7 the height would be 1394, over the limit of 420, so the picture
  // becomes 294 x 420.
  const QSize ecran = fenetre ? fenetre->size() : QSize(1024, 700);
  resize(ecran - QSize(24, 24));
  _W = ecran.width() - 24 - 24;
  _H = _W / _ratio;
  if (_H > 0.6 * ecran.height()) {
    _H = 0.6 * ecran.height();
    _W = _ratio * _H;
  }
  _zone = new QWidget(this);
  _zone->setObjectName(QStringLiteral("imageZone"));
  _zone->setFixedSize(QSizeF(_W, _H).toSize());
  _zone->setCursor(Qt::CrossCursor);
  _zone->installEventFilter(this);
  col->addWidget(_zone, 0, Qt::AlignHCenter);
  col->addStretch();
  auto* ligne = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annulerZone"));
  auto* dupliquer =
      bouton::simple(QStringLiteral("Dupliquer"), this, "primaire", QStringLiteral("dupliquerZone"));
  ligne->addStretch();
  ligne->addWidget(annuler);
  ligne->addWidget(dupliquer);
  col->addLayout(ligne);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(dupliquer, &QPushButton::clicked, this, &CallivaZoneSelector::_valider);
  clavier::actionPrincipale(this, dupliquer);
  clavier::premierFocus(this, dupliquer);
}

void CallivaZoneSelector::_valider() {
  // Takes back the widget's real size, since setFixedSize received rounded values: the drag must
  // be measured against the area it was made on. Without a rectangle from rectangleZone the dialog
  // is rejected, so an accepted one holds a result.
  _W = _zone->width();
  _H = _zone->height();
  _resultat = calliva::rectangleZone(_debut, _fin, _W, _H);
  if (_resultat)
    accept();
  else
    reject();
}

bool CallivaZoneSelector::eventFilter(QObject* o, QEvent* e) {
  if (o != _zone) return QDialog::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      // Each press starts a new rectangle with both corners at one point, dropping the previous
      // one.
      _debut = _fin = static_cast<QMouseEvent*>(e)->position();
      _zone->update();
      return true;
    case QEvent::MouseMove:
      // Without mouse tracking, moves arrive only while a button is held, so the rectangle stays
      // in place after the release until it is confirmed.
      if (_debut) {
        _fin = static_cast<QMouseEvent*>(e)->position();
        _zone->update();
      }
      return true;
    case QEvent::Paint: {
      QPainter p(_zone);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(QRectF(_zone->rect()), _image);
      if (_debut && _fin) {
        // A drag up or to the left gives negative sizes: (100, 80) to (40, 20) becomes a 60 x 60
        // rectangle at (40, 20).
        const QRectF r = QRectF(*_debut, *_fin).normalized();
        p.setPen(QPen(QColor(0x19, 0x76, 0xD2), 2));
        p.setBrush(QColor(0x19, 0x76, 0xD2, 51));
        p.drawRect(r);
      }
      return true;
    }
    default:
      return false;
  }
}
