#pragma once

#include <QString>

class Executor;
class PreferencesStore;

// One numbered schema step. Runs on the migration worker with its own connection; throws to fail.
// A step creates tables only when absent, adds columns only when missing and guards its data
// repairs, so that running it again changes nothing.
class Migration {
 public:
  virtual ~Migration() = default;
  virtual int version() const = 0;
  virtual QString description() const = 0;
  virtual void upgrade(Executor& db, PreferencesStore& prefs) = 0;
};
