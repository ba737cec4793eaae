#pragma once

#include "core/schema/etape_schema.h"

// The stock repair after the switch-over: purge of opening balances contradicted by live
// movements, an adjusting balance where the journal would leave a product below zero, then every
// product's quantity and stock values recomputed from the journal.
class MigrationV39 : public Migration {
 public:
  int version() const override { return 39; }
  QString description() const override;
  void upgrade(Executor& db, PreferencesStore& prefs) override;

  // Acts at most once per run of the application, whichever step calls it first. Never fails.
  static void executerReparationStock(Executor& db);
  // Tests: behave as a new run of the application.
  static void oublierReparationEffectuee();
};
