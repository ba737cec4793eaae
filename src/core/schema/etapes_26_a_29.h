#pragma once

#include "core/schema/etape_schema.h"

// School year of attendance records, the enrolment table (rebuilt from the register, the fee
// payments and the attendance when it is empty) and the fee columns of enrolments and other fees.
MERUVA_ETAPE_SCHEMA(26)

class MigrationV27 : public Migration {
 public:
  int version() const override { return 27; }
  QString description() const override;
  void upgrade(Executor& db, PreferencesStore& prefs) override;

  // The rebuild of the enrolments of the signed-in firm, all written together or none. Throws when
  // the pupil register cannot be read or the rows cannot be written.
  static void _backfill(Executor& db, PreferencesStore& prefs);
};

MERUVA_ETAPE_SCHEMA(28)
MERUVA_ETAPE_SCHEMA(29)
