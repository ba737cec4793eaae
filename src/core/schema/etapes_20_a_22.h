#pragma once

#include <QString>

#include "core/schema/etape_schema.h"

// The switch-over of stock to a journal of movements: the columns the journal and the sale lines
// need, the indexes of a product's recomputation and one opening balance per stocked product.
class MigrationV20 : public Migration {
 public:
  int version() const override { return 20; }
  QString description() const override;
  void upgrade(Executor& db, PreferencesStore& prefs) override;

  // Safe to run again: whatever already exists (column, index, opening balance) is left alone.
  // Never fails.
  static void executerBascule(Executor& db);
};

// The same switch-over once more, for what the first run left missing.
MERUVA_ETAPE_SCHEMA(21)

// The two tables of the physical inventory.
MERUVA_ETAPE_SCHEMA(22)

// The stock rule of the switch-over and of the stock repair, fixed in their own statements so that
// later changes of the stock engine do not change what these steps did. Each piece is correlated
// with the product row named by its alias.
namespace stockSchema {
extern const QString kMotifBascule;
// Live journal rows signed by operation; 0 without rows.
QString soldeJournal(const QString& produit);
// Sale lines that reduce stock; 0 without rows.
QString quantiteVendue(const QString& produit);
// A stocked, live product with a barcode, in a firm and branch.
QString produitConcerne(const QString& produit);
}  // namespace stockSchema
