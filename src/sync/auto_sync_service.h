#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;

// The push engine: every local write of a synchronised table leads, 2 s after the last one,
// to one synchronisation pass.
class AutoSyncService : public QObject {
  Q_OBJECT
 public:
  static AutoSyncService& instance();

  void start();
  void kick();
  // A null table means that any table may have changed.
  void notifyWrite(const QString& table = QString());
  void syncNow(bool force = false, bool ignoreMode = false);

  // Logs "[AutoSync yyyy-MM-dd HH:mm:ss] " + message.
  static void log(const QString& message);

  bool estDemarre() const { return _demarre; }
  int passesLancees() const { return _passes; }
  const QDateTime& dernierEchec() const { return _dernierEchec; }
  const QDateTime& finBackoff() const { return _finBackoff; }

 Q_SIGNALS:
  void passeDemandee();

 private:
  AutoSyncService();
  QTimer* _timerEcriture = nullptr;
  QTimer* _timerKick = nullptr;
  bool _demarre = false;
  int _passes = 0;
  QDateTime _dernierEchec;
  QDateTime _finBackoff;
};
