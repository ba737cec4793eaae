/*
 * Draws the guide's shared visual pieces and builds its rows, chips and labels. A media type
 * string picks an IconeGuide value, dessinerIconeGuide paints it with vector shapes, and
 * pixmapGuide or iconeGuide returns it in the colour asked for. A lesson row joins such a picture
 * to labels made by texteGuide inside a BoutonLigneGuide, which paints just its background and
 * focus ring and leaves the content to its child widgets. DispositionPucesGuide uses one routine
 * both to measure a height and to move its items, so the two results agree. Nothing is cached:
 * theme colours are read at the time of each call or repaint.
 */
#include "guide/guide_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <QtMath>

#include "ui/barre_titre.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace {

// Shapes are placed as fractions of the side t, so one drawing serves every size: at t = 24 the
// margin m is 3 and r is the 18 by 18 square at (3, 3). The painter comes back with its pen, brush
// and sometimes its font changed.
void dessinerIconeGuide(QPainter& p, IconeGuide icone, qreal t, const QColor& c) {
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke is a twelfth of the side but never under 1.5, so small pictures keep visible lines:
  // 24 gives 2, while 12 would give 1 and is raised to 1.5.
  QPen trait(c, qMax<qreal>(1.5, t / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(trait);
  p.setBrush(Qt::NoBrush);
  const qreal m = t / 8;
  const QRectF r(m, m, t - 2 * m, t - 2 * m);
  switch (icone) {
    case IconeGuide::Video: {
      p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.12, r.width(), r.height() * 0.64), t / 12,
                        t / 12);
      QPainterPath tri;
      // The frame covers 12% to 76% of the height, so its middle is at 44%; the origin of the
      // triangle is raised by 6% from the centre of r to match.
      const QPointF o = r.center() - QPointF(0, r.height() * 0.06);
      tri.moveTo(o + QPointF(-t * 0.1, -t * 0.14));
      tri.lineTo(o + QPointF(t * 0.16, 0));
      tri.lineTo(o + QPointF(-t * 0.1, t * 0.14));
      tri.closeSubpath();
      p.fillPath(tri, c);
      p.drawLine(QPointF(r.left() + r.width() * 0.25, r.bottom()),
                 QPointF(r.right() - r.width() * 0.25, r.bottom()));
      break;
    }
    // Both values share the headband and the two filled pads; Casque adds the microphone arm.
    case IconeGuide::Audio:
    case IconeGuide::Casque: {
      const QRectF arc(r.left() + r.width() * 0.08, r.top() + r.height() * 0.05, r.width() * 0.84,
                       r.height() * 0.9);
      // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so 0
      // to 180 is the upper half.
      p.drawArc(arc, 0, 180 * 16);
      const qreal h = r.height() * 0.34, w = r.width() * 0.2;
      p.setBrush(c);
      p.drawRoundedRect(QRectF(arc.left() - w * 0.3, r.center().y(), w, h), w / 3, w / 3);
      p.drawRoundedRect(QRectF(arc.right() - w * 0.7, r.center().y(), w, h), w / 3, w / 3);
      if (icone == IconeGuide::Casque) {
        // The pads needed a filled brush; drawPath would fill the open curve of the arm as well if
        // it stayed set.
        p.setBrush(Qt::NoBrush);
        QPainterPath micro;
        micro.moveTo(arc.right() - w * 0.2, r.center().y() + h);
        micro.quadTo(arc.right() - w * 0.2, r.bottom(), r.center().x() + w * 0.3, r.bottom());
        p.drawPath(micro);
      }
      break;
    }
    case IconeGuide::Pdf: {
      QPainterPath feuille;
      const QRectF d(r.left() + r.width() * 0.14, r.top(), r.width() * 0.72, r.height());
      const qreal coin = d.width() * 0.32;
      feuille.moveTo(d.topLeft());
      feuille.lineTo(d.right() - coin, d.top());
      feuille.lineTo(d.right(), d.top() + coin);
      feuille.lineTo(d.bottomRight());
      feuille.lineTo(d.bottomLeft());
      feuille.closeSubpath();
      p.drawPath(feuille);
      p.drawLine(QPointF(d.right() - coin, d.top()), QPointF(d.right() - coin, d.top() + coin));
      p.drawLine(QPointF(d.right() - coin, d.top() + coin), QPointF(d.right(), d.top() + coin));
      QFont f = p.font();
      // setPixelSize needs a positive size and tiny letters blur, hence the floor: at t = 24 the
      // product is 5.28, cut to 5, then raised to 6.
      f.setPixelSize(qMax(6, int(t * 0.22)));
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(d.left(), d.center().y() - t * 0.05, d.width(), t * 0.3), Qt::AlignCenter,
                 QStringLiteral("PDF"));
      break;
    }
    case IconeGuide::Image: {
      p.drawRoundedRect(r.adjusted(0, r.height() * 0.1, 0, -r.height() * 0.1), t / 14, t / 14);
      QPainterPath mont;
      mont.moveTo(r.left() + r.width() * 0.1, r.bottom() - r.height() * 0.2);
      mont.lineTo(r.left() + r.width() * 0.4, r.center().y());
      mont.lineTo(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.35);
      mont.lineTo(r.left() + r.width() * 0.72, r.bottom() - r.height() * 0.45);
      mont.lineTo(r.right() - r.width() * 0.08, r.bottom() - r.height() * 0.2);
      p.drawPath(mont);
      p.setBrush(c);
      p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.33), t * 0.07, t * 0.07);
      break;
    }
    case IconeGuide::Etapes: {
      QFont f = p.font();
      f.setPixelSize(qMax(6, int(t * 0.24)));
      f.setBold(true);
      p.setFont(f);
      for (int i = 0; i < 3; ++i) {
        // The three rows fall at 18%, 50% and 82% of the height, which keeps them symmetrical
        // around the middle.
        const qreal y = r.top() + r.height() * (0.18 + 0.32 * i);
        p.drawText(QRectF(r.left(), y - t * 0.15, t * 0.25, t * 0.3), Qt::AlignCenter,
                   QString::number(i + 1));
        p.drawLine(QPointF(r.left() + r.width() * 0.36, y), QPointF(r.right(), y));
      }
      break;
    }
    case IconeGuide::Loupe: {
      const qreal d = r.width() * 0.62;
      p.drawEllipse(QRectF(r.left(), r.top(), d, d));
      // On the diagonal a circle of diameter d ends at about 0.854 d from the corner of its box,
      // so 0.86 starts the handle at the rim and not inside the glass.
      p.drawLine(QPointF(r.left() + d * 0.86, r.top() + d * 0.86), r.bottomRight());
      break;
    }
    case IconeGuide::Micro: {
      const qreal w = r.width() * 0.36;
      p.setBrush(c);
      p.drawRoundedRect(QRectF(r.center().x() - w / 2, r.top(), w, r.height() * 0.58), w / 2, w / 2);
      p.setBrush(Qt::NoBrush);
      // Starting at 180 degrees and turning 180 more gives the lower half. The box ends at 20% +
      // 56% = 76% of the height, exactly where the stem begins.
      p.drawArc(QRectF(r.left() + r.width() * 0.16, r.top() + r.height() * 0.2, r.width() * 0.68,
                       r.height() * 0.56),
                180 * 16, 180 * 16);
      p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.76), QPointF(r.center().x(), r.bottom()));
      break;
    }
    case IconeGuide::Arret:
      p.fillRect(r.adjusted(r.width() * 0.16, r.height() * 0.16, -r.width() * 0.16, -r.height() * 0.16), c);
      break;
    case IconeGuide::Croix:
      p.drawLine(r.topLeft() + QPointF(t * 0.1, t * 0.1), r.bottomRight() - QPointF(t * 0.1, t * 0.1));
      p.drawLine(r.topRight() + QPointF(-t * 0.1, t * 0.1), r.bottomLeft() + QPointF(t * 0.1, -t * 0.1));
      break;
    case IconeGuide::SansReseau: {
      const QPointF bas(r.center().x(), r.bottom() - r.height() * 0.08);
      for (int i = 1; i <= 3; ++i) {
        // The arcs share the centre bas with radii of 18%, 36% and 54% of the width, each running
        // from 45 to 135 degrees, so they open upwards above the dot.
        const qreal rayon = r.width() * 0.18 * i;
        p.drawArc(QRectF(bas.x() - rayon, bas.y() - rayon, 2 * rayon, 2 * rayon), 45 * 16, 90 * 16);
      }
      p.setBrush(c);
      p.drawEllipse(bas, t * 0.05, t * 0.05);
      p.drawLine(r.topLeft(), r.bottomRight());
      break;
    }
    case IconeGuide::Ecole: {
      QPainterPath toque;
      toque.moveTo(r.left(), r.top() + r.height() * 0.38);
      toque.lineTo(r.center().x(), r.top() + r.height() * 0.1);
      toque.lineTo(r.right(), r.top() + r.height() * 0.38);
      toque.lineTo(r.center().x(), r.top() + r.height() * 0.66);
      toque.closeSubpath();
      p.setBrush(c);
      p.drawPath(toque);
      p.setBrush(Qt::NoBrush);
      p.drawArc(
          QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.3, r.width() * 0.6, r.height() * 0.6),
          200 * 16, 140 * 16);
      p.drawLine(QPointF(r.right() - r.width() * 0.06, r.top() + r.height() * 0.4),
                 QPointF(r.right() - r.width() * 0.06, r.bottom() - r.height() * 0.1));
      break;
    }
    case IconeGuide::Actualiser: {
      // The arc starts at 60 degrees and turns 290, leaving a gap of 70 degrees; the arrowhead is
      // drawn near its starting end.
      p.drawArc(r.adjusted(t * 0.05, t * 0.05, -t * 0.05, -t * 0.05), 60 * 16, 290 * 16);
      const QPointF bout(r.center().x() + r.width() * 0.22, r.top() + r.height() * 0.08);
      p.drawLine(bout, bout + QPointF(-t * 0.18, -t * 0.02));
      p.drawLine(bout, bout + QPointF(-t * 0.02, t * 0.18));
      break;
    }
    case IconeGuide::Grille: {
      p.setBrush(c);
      // Cells of 22% at a step of 39% fill the width exactly: the third starts at 78% and ends at
      // 100%.
      const qreal cote = r.width() * 0.22;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          p.drawRoundedRect(
              QRectF(r.left() + j * r.width() * 0.39, r.top() + i * r.height() * 0.39, cote, cote), 1, 1);
      break;
    }
    case IconeGuide::Dossier: {
      QPainterPath d;
      d.moveTo(r.left(), r.top() + r.height() * 0.16);
      d.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.16);
      d.lineTo(r.left() + r.width() * 0.48, r.top() + r.height() * 0.28);
      d.lineTo(r.right(), r.top() + r.height() * 0.28);
      d.lineTo(r.right(), r.bottom() - r.height() * 0.08);
      d.lineTo(r.left(), r.bottom() - r.height() * 0.08);
      d.closeSubpath();
      p.drawPath(d);
      break;
    }
    case IconeGuide::Etincelle: {
      QPainterPath e;
      const QPointF o = r.center();
      // The control points lie 12% from the centre while the tips lie 50% away, so each side
      // curves inwards and makes a four-pointed star.
      const qreal g = r.width() / 2, f = r.width() * 0.12;
      e.moveTo(o + QPointF(0, -g));
      e.quadTo(o + QPointF(f, -f), o + QPointF(g, 0));
      e.quadTo(o + QPointF(f, f), o + QPointF(0, g));
      e.quadTo(o + QPointF(-f, f), o + QPointF(-g, 0));
      e.quadTo(o + QPointF(-f, -f), o + QPointF(0, -g));
      p.fillPath(e, c);
      break;
    }
    case IconeGuide::Lecture: {
      QPainterPath tri;
      tri.moveTo(r.left() + r.width() * 0.2, r.top());
      tri.lineTo(r.right(), r.center().y());
      tri.lineTo(r.left() + r.width() * 0.2, r.bottom());
      tri.closeSubpath();
      p.fillPath(tri, c);
      break;
    }
  }
}

}  // namespace

// The comparison is exact and case-sensitive; an empty or unknown type, "Video" included, falls
// through to the numbered list.
IconeGuide iconeDuMedia(const QString& type) {
  if (type == QLatin1String("video")) return IconeGuide::Video;
  if (type == QLatin1String("audio")) return IconeGuide::Audio;
  if (type == QLatin1String("pdf")) return IconeGuide::Pdf;
  if (type == QLatin1String("image")) return IconeGuide::Image;
  return IconeGuide::Etapes;
}

// The pixmap holds twice the pixels in each direction for sharp screens: taille 24 gives 48 by 48
// pixels that still measure 24 in layout units.
QPixmap pixmapGuide(IconeGuide icone, int taille, const QColor& couleur) {
  const qreal ratio = 2.0;
  QPixmap px(QSize(taille, taille) * ratio);
  // Set before the painter is opened, so that drawing happens in logical units; this is why
  // taille, not its double, is passed on below.
  px.setDevicePixelRatio(ratio);
  // A new QPixmap has undefined content, so it must be cleared before a picture that leaves parts
  // of it untouched.
  px.fill(Qt::transparent);
  QPainter p(&px);
  dessinerIconeGuide(p, icone, taille, couleur);
  return px;
}

// Drawn at 24 whatever size the button will ask for; a button with an icon size of 20 gets it
// scaled down.
QIcon iconeGuide(IconeGuide icone, const QColor& couleur) { return QIcon(pixmapGuide(icone, 24, couleur)); }

QFrame* _barreMeruva(QWidget* ecran, const QString& titre) {
  QFrame* b = barreTitre(ecran, titre);
  // The selectors of the style sheet match this name, so the two must change together. Labels and
  // tool buttons added to the bar later turn white through the same rule.
  b->setObjectName(QStringLiteral("barreMeruva"));
  // The guide keeps the brand blue in both themes.
  b->setStyleSheet(
      QStringLiteral("QFrame#barreMeruva { background: #002060; }"
                     "QFrame#barreMeruva QLabel, QFrame#barreMeruva QToolButton { color: white; }"));
  return b;
}

BoutonLigneGuide::BoutonLigneGuide(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the row when the pointer enters or leaves; paintEvent depends on it, as it
  // reads underMouse() at each repaint.
  setAttribute(Qt::WA_Hover);
}

// The size follows the labels through the layout; the fixed sizes here serve a row that has no
// layout yet.
QSize BoutonLigneGuide::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(200, 48); }
QSize BoutonLigneGuide::minimumSizeHint() const {
  return layout() ? layout()->minimumSize() : QSize(100, 40);
}

void BoutonLigneGuide::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& c = theme::couleurs();
  // The focus ring is 2 wide and centred on the path, so half of it lies outside; the inset of 1
  // keeps that half from being clipped.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  // Pressed wins over hovered, and the focus ring is independent of both.
  if (isDown())
    p.setBrush(c.selection);
  else if (underMouse())
    p.setBrush(c.survol);
  else
    p.setBrush(Qt::NoBrush);
  p.setPen(hasFocus() ? QPen(c.anneau, 2) : Qt::NoPen);
  p.drawRoundedRect(r, 10, 10);
}

BoutonLigneGuide* ligneLeconGuide(QWidget* parent, const QString& id, const QString& typeMedia,
                                  const QString& titre, const QString& sousTitre) {
  auto* b = new BoutonLigneGuide(parent);
  // The id makes the name of each row distinct, while the title and subtitle labels carry the same
  // names in every row and have to be looked up inside their row.
  b->setObjectName(QStringLiteral("ligneLecon_") + id);
  b->setAccessibleName(titre);
  auto* l = disposition::ligne(b, {10, 8, 10, 8}, 12);
  auto* icone = new QLabel(b);
  icone->setPixmap(pixmapGuide(iconeDuMedia(typeMedia), 26, kRougeGuide));
  icone->setFixedSize(30, 30);
  icone->setAlignment(Qt::AlignCenter);
  l->addWidget(icone, 0, Qt::AlignTop);
  auto* textes = disposition::colonne(2);
  auto* t = texteGuide(b, titre, 15, true);
  t->setObjectName(QStringLiteral("titreLecon"));
  textes->addWidget(t);
  if (!sousTitre.isEmpty()) {
    auto* s = texteGuide(b, sousTitre, 12.5, false, true);
    s->setObjectName(QStringLiteral("sousTitreLecon"));
    textes->addWidget(s);
  }
  l->addLayout(textes, 1);
  // This must come after the last label is created, since findChildren returns just the labels
  // that exist at that moment.
  for (QLabel* lab : b->findChildren<QLabel*>()) lab->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}

DispositionPucesGuide::DispositionPucesGuide(QWidget* parent, int espace) : QLayout(parent), _espace(espace) {
  setContentsMargins(0, 0, 0, 0);
}
// A layout owns its QLayoutItem objects and QLayout does not delete them for a subclass. The
// widgets they refer to belong to their parent widget and are not deleted here.
DispositionPucesGuide::~DispositionPucesGuide() {
  while (QLayoutItem* i = takeAt(0)) delete i;
}
void DispositionPucesGuide::addItem(QLayoutItem* item) { _elements.append(item); }
int DispositionPucesGuide::count() const { return int(_elements.size()); }
// QList::value gives a null pointer outside the range, which is how Qt's own walk over a layout
// learns that it has reached the end.
QLayoutItem* DispositionPucesGuide::itemAt(int index) const { return _elements.value(index); }
// Ownership passes to the caller. The null result for a bad index also ends the loop in the
// destructor.
QLayoutItem* DispositionPucesGuide::takeAt(int index) {
  return index >= 0 && index < _elements.size() ? _elements.takeAt(index) : nullptr;
}
QSize DispositionPucesGuide::sizeHint() const { return minimumSize(); }
// The minimum is the largest width and the largest height among the items, so the layout can
// shrink to one chip per line; the height really needed comes from heightForWidth.
QSize DispositionPucesGuide::minimumSize() const {
  QSize s;
  for (QLayoutItem* i : _elements) s = s.expandedTo(i->minimumSize());
  return s;
}
// A trial run at the origin that moves nothing.
int DispositionPucesGuide::heightForWidth(int largeur) const {
  return disposer(QRect(0, 0, largeur, 0), false);
}
void DispositionPucesGuide::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  disposer(rect, true);
}
// Fills lines from left to right and returns the height used, 0 without items. Three chips of 90
// by 30 in a width of 200 with a space of 8: the first two start at 0 and 98, the third would end
// at 286 and goes to y = 38, so the result is 68.
int DispositionPucesGuide::disposer(const QRect& rect, bool appliquer) const {
  int x = rect.x(), y = rect.y(), hauteurLigne = 0;
  for (QLayoutItem* i : _elements) {
    const QSize s = i->sizeHint();
    // QRect::right() is x + width - 1, hence the + 1. The test on hauteurLigne lets the first chip
    // of a line stay even when it is wider than the rectangle; without it such a chip would leave
    // an empty line above.
    if (x + s.width() > rect.right() + 1 && hauteurLigne > 0) {
      x = rect.x();
      y += hauteurLigne + _espace;
      hauteurLigne = 0;
    }
    if (appliquer) i->setGeometry(QRect(QPoint(x, y), s));
    x += s.width() + _espace;
    hauteurLigne = qMax(hauteurLigne, s.height());
  }
  return y + hauteurLigne - rect.y();
}

QColor couleurDiscreteGuide() { return theme::couleurs().discret; }
// The brand blue is too dark to read on a dark background, so the dark theme gets a light blue.
QColor bleuIconeGuide() { return theme::estSombre() ? QColor(0x8A, 0xB4, 0xF8) : kBleuGuide; }

QLabel* texteGuide(QWidget* parent, const QString& texte, double taillePx, bool gras, bool discret) {
  auto* l = libelle::enveloppe(texte, parent, discret ? "discret" : nullptr);
  QFont f = l->font();
  // Pixel sizes are whole numbers in QFont, so a requested 12.5 becomes 13.
  f.setPixelSize(qRound(taillePx));
  f.setBold(gras);
  l->setFont(f);
  return l;
}
