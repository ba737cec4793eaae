/*
 * Shows the inbox's unread count on a tool button and opens the notifications screen on a click.
 * The count is always read from PushService, at construction and again on each unreadChange, which
 * repaints the badge. The first show refreshes the count and the first paint after it starts the
 * inbox pull; later pulls come from the application becoming active again.
 */
#include "notifications/notification_bell.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "core/taches.h"
#include "notifications/icones_notifications.h"
#include "notifications/notifications_screen.h"
#include "notifications/push_service.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

NotificationBell::NotificationBell(QWidget* parent, QColor couleur) : QToolButton(parent), _couleur(couleur) {
  setObjectName(QStringLiteral("NotificationBell"));
  setToolTip(QStringLiteral("Notifications"));
  setAccessibleName(QStringLiteral("Notifications"));
  setProperty("role", QStringLiteral("icone"));
  setAutoRaise(true);
  setIcon(iconeNotif(IconeNotif::Cloche, [c = _couleur] { return c; }));
  setIconSize(QSize(24, 24));
  setMinimumSize(40, 40);
  _compte = PushService::unread();
  connect(&PushService::instance(), &PushService::unreadChange, this, [this](int) {
    _compte = PushService::unread();
    update();
  });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState etat) {
    // A bell that was never shown does not pull; its first show takes care of that.
    if (etat == Qt::ApplicationActive && _montree) _actualiser();
  });
  connect(this, &QToolButton::clicked, this, &NotificationBell::_ouvrir);
}

QString NotificationBell::texteBadge(int compte) {
  if (compte <= 0) return {};
  return compte > 99 ? QStringLiteral("99+") : QString::number(compte);
}

void NotificationBell::showEvent(QShowEvent* e) {
  QToolButton::showEvent(e);
  // Only the first show counts, since _montree is never reset: coming back to the page starts no
  // new pull.
  if (_montree) return;
  _montree = true;
  PushService::refreshUnread();
  _avantPremiereImage = true;
}

void NotificationBell::_actualiser() {
  PushService::refreshUnread();
  lancerTache(PushService::syncInbox(), QStringLiteral("NotificationBell"));
}

void NotificationBell::_ouvrir() {
  Navigateur* n = Navigateur::de(this);
  if (!n) return;
  auto* ecran = new NotificationsScreen;
  // Closing the screen brings the bell's count up to date.
  connect(ecran, &QObject::destroyed, &PushService::instance(), [] { PushService::refreshUnread(); });
  n->push(ecran);
}

void NotificationBell::paintEvent(QPaintEvent* e) {
  QToolButton::paintEvent(e);
  if (_avantPremiereImage) {
    // Cleared first, so repaints do not queue another pull. The zero timer runs once control is
    // back in the event loop, and is dropped if the bell is gone by then.
    _avantPremiereImage = false;
    // The first pull may open the run's first secure connection: the bar reaches the screen first.
    QTimer::singleShot(0, this,
                       [] { lancerTache(PushService::syncInbox(), QStringLiteral("NotificationBell")); });
  }
  const QString texte = badge();
  if (texte.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f = font();
  f.setPointSize(10);
  f.setBold(true);
  p.setFont(f);
  // At least as wide as high: a text 7 wide gives an 18 by 18 circle, one 20 wide gives a pill of
  // 28. The right edge stays put and the badge grows to the left.
  const int largeur = qMax(18, p.fontMetrics().horizontalAdvance(texte) + 8);
  const QRectF pastille(width() - largeur - 1, 1, largeur, 18);
  p.setPen(QPen(Qt::white, 1.2));
  p.setBrush(theme::kRougeErreur);
  p.drawRoundedRect(pastille, 10, 10);
  p.setPen(Qt::white);
  p.drawText(pastille, Qt::AlignCenter, texte);
}
