#pragma once

#include <QObject>
#include <QString>

// The end of a step that runs detached from the one waiting for it under a time limit.
class DashboardImportFinEtape : public QObject {
  Q_OBJECT
 public:
  bool termine = false;
  QString erreur;  // empty on success

 Q_SIGNALS:
  void fini();
};
