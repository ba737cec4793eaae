#pragma once

#include <QString>

#include "core/schema/etape_schema.h"

// The hotel and apartment front office: settings, rooms, rates, reservations, stays, consumptions,
// invoices and payments, monthly tenants with their deposits and rents; then the columns later
// added to stays, reservations and rents.
class MigrationV36 : public Migration {
 public:
  int version() const override { return 36; }
  QString description() const override;
  void upgrade(Executor& db, PreferencesStore& prefs) override;

  // One hotel table and its index "idx_" + table; the table's failure fails the step, the index's
  // is only printed. Names come from this step's constants.
  static void _t(Executor& db, const QString& table, const QString& definition, const QString& colonnesIndex);
};

MERUVA_ETAPE_SCHEMA(37)
MERUVA_ETAPE_SCHEMA(38)
