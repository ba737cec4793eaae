#pragma once

#include <QString>
#include <functional>

// The device's daily reminders as desktop notifications: rows waiting to be sent (15 h and 18 h),
// low stock and expiring lots (7 h), the day's takings (19 h). The sync engine hands over the latest
// texts; a minute timer raises each slot at most once a calendar day.
class LocalAlertsService {
 public:
  static constexpr int kIntervalleMs = 60'000;

  static void reprogrammerAlertesPending(int nombre);
  static void reprogrammerAlerteMatin(const QString& texte);
  static void reprogrammerAlerteRecettes(const QString& texte);

  static QString textePending(int nombre);

  // Shows one desktop notification; without one, the reminder becomes a log line.
  using Notificateur = std::function<void(int id, const QString& titre, const QString& corps)>;
  static void setNotificateur(Notificateur n);
  // The desktop's notification area, opened at the first reminder scheduled unless a notifier is set;
  // the screen side plugs it in (notifications/zone_notification_ecran.h). It gives the area's
  // notifier, or none where the desktop has no area.
  using OuvertureZone = std::function<Notificateur()>;
  static void setOuvertureZone(OuvertureZone ouverture);

  // One test of the clock (the timer calls it every minute).
  static void _tick();
  static bool timerActif();
  // Tests: the initial state, no timer.
  static void reinitialiser();

 private:
  static void _init();
  static void _ensureDesktopTimer();
};
