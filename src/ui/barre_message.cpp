#include "ui/barre_message.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include "ui/theme.h"

namespace {
QString barreDernier;
}

BarreMessage::BarreMessage(QWidget* ecran, const QString& texte, int dureeMs, const QColor& fond, Forme forme)
    : QLabel(ecran), _ecran(ecran), _forme(forme), _dureeMs(dureeMs) {
  setObjectName(QStringLiteral("barre_message"));
  _fond = fond.isValid() ? fond : (theme::estSombre() ? QColor(0xE4, 0xE6, 0xEB) : QColor(0x32, 0x32, 0x32));
  setTextFormat(Qt::PlainText);
  setText(texte);
  setWordWrap(true);
  setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  setContentsMargins(forme == Forme::Flottante ? 20 : 24, 14, 20, 14);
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

void BarreMessage::placer(bool entree) {
  const bool flottante = _forme == Forme::Flottante;
  const int marge = flottante ? 16 : 0;
  const int largeur = flottante ? qMin(_ecran->width() - 2 * marge, 640) : _ecran->width();
  setFixedWidth(qMax(200, largeur));
  setFixedHeight(qMax(48, heightForWidth(width())));
  const QPoint cible((_ecran->width() - width()) / 2, _ecran->height() - height() - marge);
  if (!entree) {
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
    if (_forme == Forme::Flottante)
      p.drawRoundedRect(QRectF(rect()), 8, 8);
    else
      p.drawRect(rect());
  }
  QLabel::paintEvent(e);
}

void BarreMessage::mousePressEvent(QMouseEvent*) { fermer(); }
