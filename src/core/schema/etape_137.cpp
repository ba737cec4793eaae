/*
 * Adds a text cle_evenement column to proforma, then a partial index over its non-null values.
 */
#include "core/schema/etape_137.h"

QString MigrationV137::description() const {
  return QStringLiteral("Clé d'événement des lignes de pro forma");
}

void MigrationV137::upgrade(Executor& db, PreferencesStore&) {
  // Only the lines of a validation carry a key.
  static constexpr IndexSchema kIndex{"idx_proforma_cle_evenement", "proforma", "cle_evenement",
                                      "cle_evenement IS NOT NULL"};
  ajouterColonneSchema(db, QStringLiteral("proforma"), QStringLiteral("cle_evenement"),
                       QStringLiteral("TEXT"));
  // Must follow the column's creation, since the index is built on it.
  creerIndexSchema(db, kIndex);
}
