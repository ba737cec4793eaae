#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class SignalStock;

// A message handed over by the push-message service: its data map and, when it has one, its
// notification part.
struct MessagePush {
  QVariantMap data;
  std::optional<QString> titre;
  std::optional<QString> corps;
};

// The device's inbox of the messages the account server addresses to the firm, the user or the
// parent, its unread count for the bell and the e-mail warning entry. Its state is the preference
// store's; the one instance only carries the signals. Failures never reach a caller.
class PushService : public QObject {
  Q_OBJECT
 public:
  static PushService& instance();

  static const QString kChemin;  // "/meruva/mob/api_push.php"
  static constexpr qint64 kEspacementMs = 60'000;
  static constexpr int kDelaiMs = 20'000;
  static constexpr int kMaxInbox = 100;

  // Observed by the bell; unreadChange tells every change.
  static int unread();
  // Stock screens reload when it moves.
  static SignalStock& stockSignal();

  // Pulls new messages, at most once per minute unless forced; one pull at a time.
  static QCoro::Task<> syncInbox(bool force = false);
  static void archiver(const MessagePush& message);
  static bool estSignalStock(const QVariantMap& data);
  static void refreshUnread();
  static void markAllRead();
  static void setEmailWarning(bool active, const QString& message = {});
  static QCoro::Task<> unregister();
  static int _computeUnread();

  // Plugs the e-mail warning into the e-mail verification, once at start.
  static void brancher();

  // No push-message service runs on the desktop: its token is the stored one, and deleting it is
  // only recorded (tests read the count).
  static QString jetonAppareil();
  static int suppressionsJeton();

  // Tests: forget the observed values and the pull in progress.
  static void reinitialiser();
  static bool pullEnCours();

 Q_SIGNALS:
  void unreadChange(int valeur);
  // A pulled message announced a new version: the updater checks at once.
  void majAnnoncee();
  // The terminal's owner asked where it is: the anti-theft service reports.
  void demandeLocalisation();
  void pullTermine();

 private:
  friend struct FinPullPush;
  PushService() = default;
  static void _setUnread(int valeur);

  int _unread = 0;
  bool _pullEnCours = false;
  int _suppressionsJeton = 0;
};

// What the push-message service calls with a message delivered while the application is not in
// the foreground.
void gestionnaireMessageArrierePlan(const MessagePush& message);
