#pragma once

#include <QMap>
#include <QString>
#include <optional>

// What the push engine shows: one immutable value, replaced at every change.
struct SyncStatus {
  bool running = false;
  int pendingTotal = 0;
  QMap<QString, int> pendingParTable;      // table -> rows waiting
  QMap<QString, QString> erreursParTable;  // table -> what went wrong in the last completed pass
  std::optional<qint64> lastOkMs;          // end of the last completed pass, epoch ms
  std::optional<QString> tableEnCours;     // label of the table being sent
  QMap<QString, QString> resumeParTable;   // label -> outcome in the current or last pass

  // The fields to replace; absent ones keep their value.
  struct Changements {
    std::optional<bool> running = {};
    std::optional<int> pendingTotal = {};
    std::optional<QMap<QString, int>> pendingParTable = {};
    std::optional<QMap<QString, QString>> erreursParTable = {};
    std::optional<qint64> lastOkMs = {};
    std::optional<QString> tableEnCours = {};
    bool clearTableEnCours = false;
    std::optional<QMap<QString, QString>> resumeParTable = {};
  };

  SyncStatus copyWith(const Changements& c) const {
    SyncStatus s = *this;
    if (c.running) s.running = *c.running;
    if (c.pendingTotal) s.pendingTotal = *c.pendingTotal;
    if (c.pendingParTable) s.pendingParTable = *c.pendingParTable;
    if (c.erreursParTable) s.erreursParTable = *c.erreursParTable;
    if (c.lastOkMs) s.lastOkMs = c.lastOkMs;
    if (c.tableEnCours) s.tableEnCours = c.tableEnCours;
    if (c.clearTableEnCours) s.tableEnCours.reset();
    if (c.resumeParTable) s.resumeParTable = *c.resumeParTable;
    return s;
  }

  bool operator==(const SyncStatus&) const = default;
};
