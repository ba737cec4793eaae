/*
 * Shows a pill over a scroll area, asks through a sheet whether the lesson helped, and hands the
 * answer to a callback. etat derives the state from three inputs: the thanks under way, the answer
 * held and the nearness of the end. Whatever changes one of them must then call changerEtat, which
 * compares the result with _etatMontre and starts the fade. A "yes" shows the thanks for a while,
 * a "no" scrolls to the end of the list. One timer serves both the late measure and the end of the
 * thanks.
 */
#include "guide/bouton_regle_flottant.h"

#include <QDialog>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "core/minuterie.h"
#include "guide/guide_widgets.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

constexpr int kSeuilFinPx = 200;
constexpr int kMesureTardiveMs = 1500;
constexpr int kMerciMs = 2500;
constexpr int kMargePilule = 16;

// Every state but "merci" gets the question's words, so "rien" too has a text to measure, and to
// paint while it fades out.
QString motPilule(const QString& etat) {
  return etat == QLatin1String("merci") ? QStringLiteral("Merci !") : QStringLiteral("C'est réglé ?");
}

// A check in a circle: filled for the thanks, outlined for the question.
void dessinerCocheRegle(QPainter& p, const QRectF& r, const QColor& c, bool plein) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by 1 because half of the 1.8 pen falls outside the circle: the 0.9 stays within r.
  const QRectF d = r.adjusted(1, 1, -1, -1);
  QPen trait(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (plein) {
    // The disc in the ink, the tick cut out of it in the pill's green.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r);
    trait.setColor(QColor(kVertGuide));
    trait.setWidthF(2.2);
  } else {
    p.setPen(trait);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(d);
  }
  p.setPen(trait);
  p.setBrush(Qt::NoBrush);
  QPainterPath coche;
  coche.moveTo(d.left() + d.width() * 0.27, d.top() + d.height() * 0.52);
  coche.lineTo(d.left() + d.width() * 0.44, d.top() + d.height() * 0.68);
  coche.lineTo(d.left() + d.width() * 0.74, d.top() + d.height() * 0.35);
  p.drawPath(coche);
  p.restore();
}

// Shared by sizeHint and paintEvent, so the text is measured in the font it is drawn with.
QFont policePilule(const QWidget* w) {
  QFont f = w->font();
  f.setPixelSize(14);
  f.setBold(true);
  return f;
}

}  // namespace

BoutonRegleFlottant::BoutonRegleFlottant(QScrollArea* controleur, std::optional<bool> regle,
                                         std::function<void(bool)> onAvis)
    : QWidget(controleur), _controleur(controleur), _regle(regle), _onAvis(std::move(onAvis)) {
  setObjectName(QStringLiteral("boutonRegleFlottant"));
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  _minuteur = new Minuterie(this);
  _apparition = new QVariantAnimation(this);
  _apparition->setDuration(220);
  connect(_apparition, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _visible = v.toDouble();
    // The widget stays shown during a fade-out and is hidden by the step that brings the opacity
    // down to nothing.
    setVisible(_visible > 0.001 || _etatMontre != QLatin1String("rien"));
    update();
  });
  if (_controleur) {
    QScrollBar* barre = _controleur->verticalScrollBar();
    // Scrolling changes the value; content that grows or shrinks changes the range, which moves
    // the end without any scroll.
    connect(barre, &QScrollBar::valueChanged, this, &BoutonRegleFlottant::_mesurer);
    connect(barre, &QScrollBar::rangeChanged, this, &BoutonRegleFlottant::_mesurer);
    _observe = controleur;
    _controleur->installEventFilter(this);
  }
  // Once after the first frame, and once later, when images and the player have settled.
  QTimer::singleShot(0, this, &BoutonRegleFlottant::_mesurer);
  // _merci tells which of its two waits the timer has finished.
  connect(_minuteur, &Minuterie::ecoulee, this, [this] {
    if (_merci) {
      _merci = false;
      changerEtat();
    } else {
      _mesurer();
    }
  });
  _minuteur->demarrer(kMesureTardiveMs);
  // Set before changerEtat, so a lesson already answered compares equal there and starts no fade.
  _etatMontre = QStringLiteral("rien");
  hide();
  changerEtat();
}

// The filter goes with this object; the list may already be half destroyed when its children go.
BoutonRegleFlottant::~BoutonRegleFlottant() = default;

void BoutonRegleFlottant::setRegle(std::optional<bool> regle) {
  _regle = regle;
  changerEtat();
}

// The order matters: the thanks win over an answer already held and over the nearness of the end,
// otherwise they would vanish as soon as setRegle brought the "yes".
QString BoutonRegleFlottant::etat() const {
  if (_merci) return QStringLiteral("merci");
  if (_regle.has_value() || _enBas) return QStringLiteral("rien");
  return QStringLiteral("question");
}

void BoutonRegleFlottant::_mesurer() {
  if (!_controleur || !_controleur->widget()) return;
  const QScrollBar* barre = _controleur->verticalScrollBar();
  // With a maximum of 1000, a value of 801 leaves 199 and counts as the end, while 800 leaves 200
  // and doesn't. A lesson that fits without scrolling has a maximum of 0, so it is at its end from
  // the start.
  const bool enBas = barre->maximum() - barre->value() < kSeuilFinPx;
  if (enBas == _enBas) return;
  _enBas = enBas;
  changerEtat();
}

void BoutonRegleFlottant::changerEtat() {
  const QString e = etat();
  if (e == _etatMontre) return;
  // Stored before placer, since sizeHint measures the words of _etatMontre.
  _etatMontre = e;
  setAccessibleName(e == QLatin1String("rien") ? QString() : motPilule(e));
  // Tab reaches the pill only while it has a question to answer.
  setFocusPolicy(e == QLatin1String("question") ? Qt::StrongFocus : Qt::NoFocus);
  setToolTip(e == QLatin1String("question") ? QStringLiteral("Ce tutoriel a-t-il résolu votre problème ?")
                                            : QString());
  placer();
  _apparition->stop();
  // Starts from the present opacity, so a fade reversed at 0.4 goes on from 0.4 without a jump.
  _apparition->setStartValue(_visible);
  _apparition->setEndValue(e == QLatin1String("rien") ? 0.0 : 1.0);
  if (e != QLatin1String("rien")) show();
  _apparition->start();
  update();
}

// The last 8 of each sum are the margins that paintEvent takes off again. A text 90 wide and 17
// high gives 14 + 18 + 6 + 90 + 14 + 8 = 150 by 18 + 18 + 8 = 44.
QSize BoutonRegleFlottant::sizeHint() const {
  const QFontMetrics fm(policePilule(this));
  const QString texte = motPilule(_etatMontre);
  // 14 + icon 18 + 6 + text + 14, 9 above and below; room for the shadow around.
  return {14 + 18 + 6 + fm.horizontalAdvance(texte) + 14 + 8, std::max(18, fm.height()) + 18 + 8};
}

// The parent is the scroll area itself, not its content, so the pill stays put while the lesson
// scrolls. In an area 800 wide with a 12 wide scroll bar, a pill of 150 lands at 800 - 150 - 16 -
// 12 = 622.
void BoutonRegleFlottant::placer() {
  resize(sizeHint());
  if (QWidget* p = parentWidget()) {
    const int droite = _controleur && _controleur->verticalScrollBar()->isVisible()
                           ? _controleur->verticalScrollBar()->width()
                           : 0;
    move(p->width() - width() - kMargePilule - droite, p->height() - height() - kMargePilule);
  }
  // Keeps the pill above its sibling widgets in the scroll area.
  raise();
}

// Resizing moves the corner and can change how much is left to scroll, so both are worked out
// again. The event is never consumed here.
bool BoutonRegleFlottant::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == _observe && (evenement->type() == QEvent::Resize || evenement->type() == QEvent::Show)) {
    placer();
    _mesurer();
  }
  return QWidget::eventFilter(objet, evenement);
}

void BoutonRegleFlottant::paintEvent(QPaintEvent*) {
  if (_visible <= 0.001) return;
  const bool plein = _etatMontre == QLatin1String("merci");
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(_visible);
  // Grows from 80 % as it fades in.
  const qreal echelle = 0.8 + 0.2 * _visible;
  const QPointF centre = QRectF(rect()).center();
  // Moving the centre to the origin and back makes the pill grow from its middle; scaling alone
  // would pull it towards the top left corner.
  p.translate(centre);
  p.scale(echelle, echelle);
  p.translate(-centre);
  // The bottom margin is the largest because the shadow falls downwards: its widest layer reaches
  // 2.1 + 1.8 = 3.9 below the shape, within the 5 left there.
  const QRectF forme = QRectF(rect()).adjusted(4, 3, -4, -5);
  const qreal rayon = forme.height() / 2;
  // Elevation: a light shadow under the stadium.
  for (int i = 3; i >= 1; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 14));
    p.drawRoundedRect(forme.translated(0, i * 0.7).adjusted(-i * 0.5, -i * 0.3, i * 0.5, i * 0.6), rayon,
                      rayon);
  }
  // On the dark surface the outlined pill takes a lighter green, to stay readable.
  const QColor vert = plein || !theme::estSombre() ? QColor(kVertGuide) : QColor(0x4C, 0xC3, 0x8A);
  QColor bord = vert;
  // Only the border is softened; the tick and the words use the full green.
  if (!plein) bord.setAlphaF(0.55);
  p.setPen(QPen(bord, 1.2));
  p.setBrush(plein ? QColor(kVertGuide) : theme::couleurs().surface);
  p.drawRoundedRect(forme, rayon, rayon);
  const QColor encre = plein ? QColor(Qt::white) : vert;
  const QRectF icone(forme.left() + 14, forme.center().y() - 9, 18, 18);
  dessinerCocheRegle(p, icone, encre, plein);
  p.setFont(policePilule(this));
  p.setPen(encre);
  p.drawText(QRectF(icone.right() + 6, forme.top(), forme.right() - icone.right() - 6, forme.height()),
             Qt::AlignVCenter | Qt::AlignLeft, motPilule(_etatMontre));
  if (hasFocus()) {
    // The focus ring is drawn at full strength even in the middle of a fade.
    p.setOpacity(1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme::couleurs().anneau, 2));
    p.drawRoundedRect(forme.adjusted(-2, -2, 2, 2), rayon + 2, rayon + 2);
  }
}

void BoutonRegleFlottant::mouseReleaseEvent(QMouseEvent* e) {
  // The release must fall inside the pill, so sliding off before letting go cancels the click.
  if (_etatMontre == QLatin1String("question") && rect().contains(e->position().toPoint())) _ouvrir();
}

void BoutonRegleFlottant::keyPressEvent(QKeyEvent* e) {
  if (_etatMontre == QLatin1String("question") &&
      (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    _ouvrir();
    return;
  }
  QWidget::keyPressEvent(e);
}

// Returns at once with the sheet open; the answer comes later through finished. The sheet deletes
// itself on closing, so the pointer must not be kept beyond that.
QDialog* BoutonRegleFlottant::_ouvrir() {
  auto* feuille = new QDialog(window(), Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(QStringLiteral("feuilleRegle"));
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setWindowTitle(QStringLiteral("C'est réglé ?"));
  auto* l = disposition::colonne(feuille, {20, 8, 20, 20}, 0);
  auto* poignee = new QLabel(feuille);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(48, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  l->addSpacing(14);
  l->addWidget(texteGuide(feuille, QStringLiteral("C'est réglé ?"), 18, true));
  l->addSpacing(4);
  l->addWidget(
      texteGuide(feuille, QStringLiteral("Ce tutoriel a-t-il résolu votre problème ?"), 14, false, true));
  l->addSpacing(16);
  auto* rangee = disposition::ligne(10);
  auto* oui =
      bouton::simple(QStringLiteral("✓  Oui, c'est réglé"), feuille, "succes", QStringLiteral("feuilleOui"));
  auto* non = bouton::simple(QStringLiteral("Non, toujours bloqué"), feuille, "secondaire",
                             QStringLiteral("feuilleNon"));
  for (QPushButton* b : {oui, non}) {
    b->setMinimumHeight(46);
    b->setAutoDefault(false);
    rangee->addWidget(b, 1);
  }
  l->addLayout(rangee);
  QPointer<BoutonRegleFlottant> self(this);
  QObject::connect(oui, &QPushButton::clicked, feuille, [feuille] { feuille->done(1); });
  // The "no" needs a code of its own: QDialog ends with 0 when it is rejected, which has to stay
  // distinct from an answer.
  QObject::connect(non, &QPushButton::clicked, feuille, [feuille] { feuille->done(2); });
  // A drag down, a tap outside or Escape closes with nothing: nothing is sent.
  QObject::connect(feuille, &QDialog::finished, this, [self](int r) {
    if (!self || (r != 1 && r != 2)) return;
    self->surReponse(r == 1);
  });
  clavier::retour(feuille);
  clavier::premierFocus(feuille, oui);
  if (QWidget* fenetre = window()) {
    // Centred on the window's bottom edge, at most 560 wide: a window of 900 leaves (900 - 560) /
    // 2 = 170 on each side.
    const int w = std::min(fenetre->width(), 560);
    feuille->resize(w, feuille->sizeHint().height());
    const QPoint origine =
        fenetre->mapToGlobal(QPoint((fenetre->width() - w) / 2, fenetre->height() - feuille->height()));
    feuille->move(origine);
  }
  poserVoile(feuille);
  feuille->open();
  return feuille;
}

// The answer isn't stored in _regle here. Unless setRegle brings it, the question can come back
// once the thanks are over.
void BoutonRegleFlottant::surReponse(bool regle) {
  if (_onAvis) _onAvis(regle);
  if (regle) {
    _merci = true;
    // Drops a late measure still pending, so that its end can't cut the thanks short.
    _minuteur->arreter();
    _minuteur->demarrer(kMerciMs);
    changerEtat();
    return;
  }
  // Waits for the next turn of the event loop, once the sheet's finished signal has been handled.
  QTimer::singleShot(0, this, &BoutonRegleFlottant::allerAuBout);
}

void BoutonRegleFlottant::allerAuBout() {
  if (!_controleur) return;
  // Created at the first "no" and reused afterwards, so the connection is made once.
  if (!_defilement) {
    _defilement = new QVariantAnimation(this);
    _defilement->setDuration(450);
    _defilement->setEasingCurve(QEasingCurve::OutCubic);
    _defilement->setStartValue(0.0);
    _defilement->setEndValue(1.0);
    // Towards the end as it is at each step: the related lessons are still being laid out.
    connect(_defilement, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      if (!_controleur) return;
      QScrollBar* barre = _controleur->verticalScrollBar();
      const int depart = _defilement->property("depart").toInt();
      // From 300 towards 1000, the halfway step gives 300 + 350 = 650. If the maximum grows to
      // 1400 meanwhile, the same step gives 850 and the last one still lands on 1400.
      barre->setValue(depart + int(std::lround((barre->maximum() - depart) * v.toDouble())));
    });
  }
  _defilement->stop();
  // Set before start, because the steps read their starting point from this property.
  _defilement->setProperty("depart", _controleur->verticalScrollBar()->value());
  _defilement->start();
}
