#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <functional>

class DatabaseService;
class Executor;
class PreferencesService;

// The process-wide holder of the services the start-up opens: the preference store, then the
// database (with its migration), then the business-day settings copied for the triggers.
class ServiceLocator {
 public:
  static ServiceLocator& instance();

  DatabaseService& database();
  PreferencesService& preferences();

  // Throws when the preference store or the database cannot be opened.
  QCoro::Task<> init();

  // Copies the business-day settings into the open database; its failure is logged only.
  using RecopieJournee = std::function<QCoro::Task<>(Executor& db)>;
  void setRecopieJournee(RecopieJournee f);
  // Work a stopped process left unfinished, run once the database is open; its failure is logged only.
  using Reprise = std::function<QCoro::Task<>()>;
  void ajouterReprise(Reprise f);

 private:
  ServiceLocator() = default;
  RecopieJournee _recopieJournee;
  QList<Reprise> _reprises;
};
