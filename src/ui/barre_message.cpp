#include "ui/barre_message.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include "ui/avis.h"
#include "ui/emplacement_message.h"
#include "ui/theme.h"

namespace {
QString barreDernier;
// A failure the caller passed without a colour ("Erreur serveur : 500.") is still read as one.
bool estMessageEchec(const QString& texte) {
  const QString t = texte.trimmed();
  return t.startsWith(QStringLiteral("Erreur")) || t.startsWith(QStringLiteral("Exception")) ||
         t.startsWith(QStringLiteral("Échec"));
}
}  // namespace

BarreMessage::BarreMessage(QWidget* ecran, const QString& texte, int dureeMs, const QColor& fond, Forme forme)
    : QLabel(ecran), _ecran(ecran), _forme(forme), _dureeMs(dureeMs) {
  setObjectName(QStringLiteral("barre_message"));
  _fond = fond.isValid() ? fond : estMessageEchec(texte) ? theme::kRougeErreur : theme::couleurs().fondInfo;
  setTextFormat(Qt::PlainText);
  setText(texte);
  setWordWrap(true);
  setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  setContentsMargins(20, 14, 20, 14);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, _fond.lightnessF() > 0.6 ? QColor(0x1B, 0x1F, 0x2A) : QColor(Qt::white));
  setPalette(p);
  ecran->installEventFilter(this);
  QTimer::singleShot(qMax(300, dureeMs), this, &BarreMessage::fermer);
}

BarreMessage* BarreMessage::montrer(QWidget* ecran, const QString& texte, int dureeMs, const QColor& fond,
                                    Forme forme) {
  if (!ecran) return nullptr;
  barreDernier = texte;
  if (auto* ancienne = courante(ecran)) {
    ancienne->_fermeture = true;
    ancienne->setObjectName(QString());
    ancienne->hide();
    ancienne->deleteLater();
  }
  auto* b = new BarreMessage(ecran, texte, dureeMs, fond, forme);
  b->placer(true);
  b->show();
  b->raise();
  return b;
}

BarreMessage* BarreMessage::courante(QWidget* ecran) {
  return ecran ? ecran->findChild<BarreMessage*>(QStringLiteral("barre_message"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

QString BarreMessage::dernier() { return barreDernier; }

void BarreMessage::replacer(QWidget* fenetre) {
  if (!fenetre) return;
  for (auto* b : fenetre->findChildren<BarreMessage*>())
    if (!b->_fermeture) {
      b->placer(false);
      b->raise();  // above a veil laid since
    }
  Avis::replacer(fenetre);
}

void BarreMessage::placer(bool entree) {
  // Same card and placement as the floating messages: it never covers the screen's controls.
  const int marge = 16;
  setFixedWidth(qMax(200, qMin(_ecran->width() - 2 * marge, 576)));
  setFixedHeight(qMax(48, heightForWidth(width())));
  const QPoint cible = emplacementMessage(_ecran, size(), marge);
  if (!entree) {
    // An entrance still running would carry the bar back to its old spot.
    for (auto* a : findChildren<QPropertyAnimation*>()) a->stop();
    move(cible);
    return;
  }
  move(cible + QPoint(0, height()));
  auto* a = new QPropertyAnimation(this, "pos", this);
  a->setDuration(180);
  a->setEasingCurve(QEasingCurve::OutCubic);
  a->setEndValue(cible);
  a->start(QAbstractAnimation::DeleteWhenStopped);
}

void BarreMessage::fermer() {
  if (_fermeture) return;
  _fermeture = true;
  setObjectName(QString());
  auto* a = new QPropertyAnimation(this, "pos", this);
  a->setDuration(160);
  a->setEasingCurve(QEasingCurve::InCubic);
  a->setEndValue(pos() + QPoint(0, height() + 16));
  connect(a, &QPropertyAnimation::finished, this, &QObject::deleteLater);
  a->start();
}

bool BarreMessage::eventFilter(QObject* o, QEvent* e) {
  if (o == _ecran && e->type() == QEvent::Resize && !_fermeture) placer(false);
  return false;
}

void BarreMessage::paintEvent(QPaintEvent* e) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fond);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
  }
  QLabel::paintEvent(e);
}

void BarreMessage::mousePressEvent(QMouseEvent*) { fermer(); }
