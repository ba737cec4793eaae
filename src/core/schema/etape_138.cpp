/*
 * Creates an index on produits led by iu, so a product look-up by key needn't scan the table.
 */
#include "core/schema/etape_138.h"

QString MigrationV138::description() const { return QStringLiteral("Index des produits par clé"); }

void MigrationV138::upgrade(Executor& db, PreferencesStore&) {
  static constexpr IndexSchema kIndex{"idx_produits_iu", "produits", "iu, idm, id_suc", nullptr};
  creerIndexSchema(db, kIndex);
}
