#include "notifications/notification_bell.h"

#include <QPainter>
#include <QPointer>

#include "auth/email_verification_service.h"
#include "ui/theme.h"

namespace {
QList<QPointer<NotificationBell>>& clochesOuvertes() {
  static QList<QPointer<NotificationBell>> l;
  return l;
}
}  // namespace

NotificationBell::NotificationBell(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("NotificationBell"));
  setText(QStringLiteral("🔔"));
  setAccessibleName(QStringLiteral("Notifications"));
  setProperty("role", QStringLiteral("icone"));
  setAutoRaise(true);
  clochesOuvertes().removeAll(nullptr);
  clochesOuvertes() << this;
  actualiser();
}

void NotificationBell::brancher() {
  EmailVerificationService::setAvertissement([](bool, const QString&) {
    clochesOuvertes().removeAll(nullptr);
    for (const auto& c : clochesOuvertes()) c->actualiser();
  });
}

int NotificationBell::compte() { return EmailVerificationService::avertissementLeve() ? 1 : 0; }

void NotificationBell::actualiser() {
  setToolTip(compte() ? EmailVerificationService::texteAvertissement()
                      : QStringLiteral("Aucune notification"));
  update();
  Q_EMIT compteChange();
}

void NotificationBell::paintEvent(QPaintEvent* e) {
  QToolButton::paintEvent(e);
  const int n = compte();
  if (!n) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF pastille(width() - 17, 2, 15, 15);
  p.setBrush(theme::kRougeErreur);
  p.setPen(Qt::NoPen);
  p.drawEllipse(pastille);
  QFont f = font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(pastille, Qt::AlignCenter, QString::number(n));
}
