/*
 * Adds an index to journaliers on idm, then facture, which also serves searches on idm alone.
 */
#include "core/schema/etape_127.h"

#include "core/executor.h"

QString MigrationV127::description() const {
  return QStringLiteral("Index des paiements de dette par facture");
}

void MigrationV127::upgrade(Executor& db, PreferencesStore&) {
  creerIndexSchema(db, {"idx_journaliers_facture", "journaliers", "idm, facture"});
}
