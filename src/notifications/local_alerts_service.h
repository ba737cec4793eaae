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

  // Shows one desktop notification; the system tray's balloon where one exists, else a log line.
  using Notificateur = std::function<void(int id, const QString& titre, const QString& corps)>;
  static void setNotificateur(Notificateur n);

  // One test of the clock (the timer calls it every minute).
  static void _tick();
  static bool timerActif();
  // Tests: the initial state, no timer.
  static void reinitialiser();

 private:
  static void _init();
  static void _ensureDesktopTimer();
};
