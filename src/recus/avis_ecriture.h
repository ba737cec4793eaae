#pragma once

#include <QString>
#include <functional>

// Where the histories tell the synchronisation engine which tables a committed change wrote; tests
// put a recorder in its place to check the tables and their order.
namespace avisEcriture {
void notifier(const QString& table);
// An empty function brings back the engine.
void setNotifieur(std::function<void(const QString&)> notifieur);
}  // namespace avisEcriture
