#include "sync/auto_sync_service.h"

#include <QDebug>
#include <QTimer>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/sync_registry.h"

namespace {
constexpr int kDebounceMs = 2000;
constexpr qint64 kEffacementBackoffMs = 30000;
}  // namespace

AutoSyncService& AutoSyncService::instance() {
  static AutoSyncService* s = new AutoSyncService;
  return *s;
}

AutoSyncService::AutoSyncService() {
  _timerEcriture = new QTimer(this);
  _timerEcriture->setSingleShot(true);
  connect(_timerEcriture, &QTimer::timeout, this, [this] { syncNow(); });
  _timerKick = new QTimer(this);
  _timerKick->setSingleShot(true);
  connect(_timerKick, &QTimer::timeout, this, [this] { syncNow(); });
  DatabaseService::instance().setNotifieurEcriture([this](const QString& table) { notifyWrite(table); });
}

void AutoSyncService::log(const QString& message) {
  qInfo().noquote() << QStringLiteral("[AutoSync ") +
                           horloge::maintenant().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                           QStringLiteral("] ") + message;
}

void AutoSyncService::start() {
  if (_demarre) return;
  _demarre = true;
}

void AutoSyncService::kick() {
  start();
  _timerKick->stop();
  _timerKick->start(horloge::delaiMs(kDebounceMs));
}

void AutoSyncService::notifyWrite(const QString& table) {
  if (!table.isNull() && !SyncRegistry::contient(table)) return;
  if (!_dernierEchec.isValid() || _dernierEchec.msecsTo(horloge::maintenant()) >= kEffacementBackoffMs)
    _finBackoff = QDateTime();
  _timerEcriture->stop();
  _timerEcriture->start(horloge::delaiMs(kDebounceMs));
}

void AutoSyncService::syncNow(bool force, bool ignoreMode) {
  Q_UNUSED(force);
  Q_UNUSED(ignoreMode);
  ++_passes;
  log(QStringLiteral("syncNow: passe demandée (envoi des lignes non encore disponible sur cette version)"));
  Q_EMIT passeDemandee();
}
