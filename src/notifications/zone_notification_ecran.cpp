#include "notifications/zone_notification_ecran.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>

#include "ui/images.h"

namespace zoneNotification {
LocalAlertsService::Notificateur ouvrir() {
  // The icon lives with the application.
  static QPointer<QSystemTrayIcon> zone;
  if (!zone) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        !QSystemTrayIcon::isSystemTrayAvailable())
      return {};
    QIcon icone = QApplication::windowIcon();
    if (icone.isNull())
      icone = QIcon(images::pixmap(QStringLiteral("assets/images/logomeruva.png"), QSize(64, 64)));
    zone = new QSystemTrayIcon(icone, QCoreApplication::instance());
    zone->setToolTip(QStringLiteral("Meruva"));
    zone->show();
  }
  return [vue = zone](int, const QString& titre, const QString& corps) {
    if (vue) vue->showMessage(titre, corps, QSystemTrayIcon::Information, 10'000);
  };
}
}  // namespace zoneNotification
