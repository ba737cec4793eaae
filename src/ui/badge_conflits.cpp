#include "ui/badge_conflits.h"

#include <QPainter>

#include "core/conflits_ouverts.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

BadgeConflits::BadgeConflits(QWidget* parent, bool enLettres) : QToolButton(parent), _enLettres(enLettres) {
  setObjectName(QStringLiteral("badgeConflits"));
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(true);
  QFont f = font();
  f.setBold(true);
  setFont(f);
  connect(&ConflitsOuverts::instance(), &ConflitsOuverts::change, this, [this](int n) { suivre(n); });
  connect(this, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ConflitsScreen"));
  });
  suivre(ConflitsOuverts::nombre());
}

void BadgeConflits::suivre(int n) {
  const QString aide = n == 1 ? QStringLiteral("1 conflit entre postes à régler")
                              : QStringLiteral("%1 conflits entre postes à régler").arg(n);
  setText(QStringLiteral("⚠ ") + (_enLettres ? aide : QString::number(n)));
  setToolTip(aide);
  setAccessibleName(aide);
  setVisible(n > 0);
  updateGeometry();
}

QSize BadgeConflits::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 20, 30}; }

void BadgeConflits::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF pastille = QRectF(rect()).adjusted(1, 3, -1, -3);
  // Amber ring for the keyboard focus: it reads on the dark bars and on the light ones.
  p.setPen(hasFocus() ? QPen(QColor(0xFF, 0xC1, 0x07), 2.5) : QPen(Qt::white, 1.2));
  p.setBrush(underMouse() ? theme::kRougeErreur.darker(115) : theme::kRougeErreur);
  p.drawRoundedRect(pastille, pastille.height() / 2, pastille.height() / 2);
  p.setPen(Qt::white);
  p.drawText(pastille, Qt::AlignCenter, text());
}
