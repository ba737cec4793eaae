/*
 * Makes sure ventes has the text column exces_confirme, using the shared column helper for schema
 * steps.
 */
#include "core/schema/etape_131.h"

QString MigrationV131::description() const { return QStringLiteral("Excédent confirmé des paiements"); }

void MigrationV131::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("ventes"), QStringLiteral("exces_confirme"),
                       QStringLiteral("TEXT"));
}
