#include "recus/avis_ecriture.h"

#include "sync/auto_sync_service.h"

namespace {
std::function<void(const QString&)>& notifieurHistorique() {
  static std::function<void(const QString&)> f;
  return f;
}
}  // namespace

namespace avisEcriture {
void notifier(const QString& table) {
  if (notifieurHistorique())
    notifieurHistorique()(table);
  else
    AutoSyncService::instance().notifyWrite(table);
}

void setNotifieur(std::function<void(const QString&)> notifieur) {
  notifieurHistorique() = std::move(notifieur);
}
}  // namespace avisEcriture
