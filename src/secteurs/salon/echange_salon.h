#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// The menu's export and import of the salon's hairdressers and services with the firm's server.
// Each gives the message the screen shows.
namespace echangeSalon {
inline constexpr int kDelaiImportMs = 20000;

struct Issue {
  bool succes = false;
  QString message;
};

QCoro::Task<Issue> _exporterCoiffeurs();
QCoro::Task<Issue> _importerCoiffeurs();
QCoro::Task<Issue> _exporterServices();
QCoro::Task<Issue> _importerServices();
}  // namespace echangeSalon
