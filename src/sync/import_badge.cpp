/*
 * Draws the cloud glyph, which the import sheet uses too, and runs the floating badge. One endless
 * animation drives the repaints and the opacity. Drags and window resizes both end in placer,
 * which applies the bounds computed by position. The mouse handlers tell a drag from a tap by the
 * distance moved, and a tap reaches the action through the button's own clicked signal.
 */
#include "sync/import_badge.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

#include "ui/theme.h"

namespace {
constexpr int kDemiPulsationMs = 1400;
// A press that moves further than this is a drag, not a tap.
constexpr int kSeuilGlisseBadge = 4;
const QColor kOrangePastille{0xFF, 0x98, 0x00};
}  // namespace

void dessinerNuageImport(QPainter& p, const QRectF& z, const QColor& c) {
  p.save();
  p.translate(z.topLeft());
  p.scale(z.width() / 24.0, z.height() / 24.0);
  p.setPen(QPen(c, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath nuage;
  // The outline is left open at the bottom, from x 7 to 18, to make room for the arrow.
  nuage.moveTo(7, 17.5);
  nuage.cubicTo(3.5, 17.5, 2, 15, 2.5, 12.8);
  nuage.cubicTo(3, 10.6, 5, 9.6, 6.6, 9.9);
  nuage.cubicTo(7.4, 6.6, 10, 4.8, 13, 5.2);
  nuage.cubicTo(16.2, 5.6, 18, 8.2, 18, 10.4);
  nuage.cubicTo(20.6, 10.6, 22, 12.6, 21.6, 14.8);
  nuage.cubicTo(21.2, 16.6, 19.8, 17.5, 18, 17.5);
  p.drawPath(nuage);
  p.drawLine(QPointF(12, 11), QPointF(12, 20.5));
  p.drawLine(QPointF(9, 17.8), QPointF(12, 20.8));
  p.drawLine(QPointF(15, 17.8), QPointF(12, 20.8));
  p.restore();
}

ImportBadge::ImportBadge(std::function<void()> action, QWidget* fenetre) : QAbstractButton(fenetre) {
  setObjectName(QStringLiteral("import_badge"));
  setFixedSize(kTaille, kTaille);
  setToolTip(QStringLiteral("Importation initiale à faire"));
  setAccessibleName(QStringLiteral("Importation initiale à faire"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    // Calling an empty std::function throws, hence the test.
    if (action) action();
  });
  // One loop goes from 0 to 1 and back in 2800 ms. Start and end values are equal, so it repeats
  // without a jump.
  _pulsation = new QVariantAnimation(this);
  _pulsation->setStartValue(0.0);
  _pulsation->setKeyValueAt(0.5, 1.0);
  _pulsation->setEndValue(0.0);
  _pulsation->setDuration(2 * kDemiPulsationMs);
  _pulsation->setLoopCount(-1);
  connect(_pulsation, &QVariantAnimation::valueChanged, this, [this] { update(); });
  _pulsation->start();
  // A child widget gets no event when its parent is resized, so the badge watches the window's
  // events.
  if (fenetre) fenetre->installEventFilter(this);
  placer();
}

// The 44 in the bounds is the badge's 40 plus a margin of 4. An 800 by 600 window with no drag and
// no insets gives (748, 464). In a very narrow window the inner max keeps the right bound from
// falling below the left one.
QPoint ImportBadge::position(const std::optional<QPoint>& glisse, const QSize& f, int hautInset,
                             int basInset) {
  int x = glisse ? glisse->x() : f.width() - 52;
  int y = glisse ? glisse->y() : f.height() - kTaille - basInset - 96;
  x = std::max(4, std::min(x, std::max(4, f.width() - 44)));
  // In a window too low for both bounds, the top one wins: the badge stays reachable.
  y = std::max(hautInset + 4, std::min(y, f.height() - 44));
  return {x, y};
}

double ImportBadge::opacite() const { return 0.72 + 0.28 * _pulsation->currentValue().toDouble(); }

bool ImportBadge::pulse() const { return _pulsation->state() == QAbstractAnimation::Running; }

void ImportBadge::placer() {
  if (!parentWidget()) return;
  move(position(_glisse, parentWidget()->size()));
  raise();
}

void ImportBadge::glisser(const QPoint& mouvement) {
  if (!parentWidget()) return;
  // The movement is added to the bounded place, so a badge pushed against an edge comes away as
  // soon as the pointer turns back. placer does not store the bounded place: after a window
  // shrinks and grows again, the badge returns to where it was dragged.
  _glisse = position(_glisse, parentWidget()->size()) + mouvement;
  placer();
}

void ImportBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacite());
  const QColor primaire = theme::couleurs().accent;
  // The disc stops 1.5 short of the bottom, which leaves just enough room for its shadow, drawn
  // 1.5 lower.
  const QRectF disque = QRectF(rect()).adjusted(1, 0.5, -1, -1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawEllipse(disque.translated(0, 1.5));
  p.setBrush(primaire);
  p.drawEllipse(disque);
  dessinerNuageImport(p, QRectF(10, 9.5, 20, 20), theme::couleurs().surAccent);
  p.setPen(QPen(primaire, 1.5));
  p.setBrush(kOrangePastille);
  p.drawEllipse(QRectF(width() - 6 - 8, 6, 8, 8));
  if (hasFocus()) {
    // The focus ring is drawn at full opacity, so it does not fade with the pulse.
    p.setOpacity(1);
    p.setPen(QPen(theme::couleurs().anneau, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void ImportBadge::mousePressEvent(QMouseEvent* e) {
  // Global coordinates are needed because the badge moves under the pointer, which would shift
  // local ones.
  _dernier = _appui = e->globalPosition().toPoint();
  _deplace = false;
  QAbstractButton::mousePressEvent(e);
}

void ImportBadge::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  const QPoint ici = e->globalPosition().toPoint();
  // The length is the sum of both axes, and a sum of 4 already starts a drag: (2, 1) is still a
  // tap, (2, 2) is not. Once started, smaller steps count too.
  if (!_deplace && (ici - _appui).manhattanLength() < kSeuilGlisseBadge) return;
  // A drag never ends as a tap.
  _deplace = true;
  // A button that is not down emits no clicked on release. The base handler is not called here, as
  // it could set the button down again.
  setDown(false);
  glisser(ici - _dernier);
  _dernier = ici;
}

bool ImportBadge::eventFilter(QObject* o, QEvent* e) {
  if (o == parentWidget() && e->type() == QEvent::Resize) placer();
  return QAbstractButton::eventFilter(o, e);
}
