#include "app/application.h"

#include <QApplication>
#include <QLabel>

#include "core/journal.h"
#include "sync/auto_sync_service.h"

int lancerApplication(int argc, char** argv) {
  journal::installer();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Meruva"));
  QApplication::setOrganizationName(QStringLiteral("Meruva"));
  AutoSyncService::instance().start();
  QLabel l(QStringLiteral("MERUVA"));
  l.resize(1024, 640);
  l.show();
  return app.exec();
}
