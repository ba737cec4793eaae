#pragma once

#include "notifications/local_alerts_service.h"

// The system tray's icon through which the daily reminders show as balloons.
namespace zoneNotification {
// Opens the icon (once per run) and gives its notifier; none without a tray or a widget application.
LocalAlertsService::Notificateur ouvrir();
}  // namespace zoneNotification
