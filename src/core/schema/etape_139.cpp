/*
 * Declares idx_produits_iu with iu first, then idm and id_suc, to serve searches that give the
 * key.
 */
#include "core/schema/etape_139.h"

QString MigrationV139::description() const { return QStringLiteral("Index des produits par clé"); }

void MigrationV139::upgrade(Executor& db, PreferencesStore&) {
  static constexpr IndexSchema kIndex{"idx_produits_iu", "produits", "iu, idm, id_suc", nullptr};
  creerIndexSchema(db, kIndex);
}
