/*
 * Adds the text column exces_confirme to ventes, through the helper shared by the schema steps.
 */
#include "core/schema/etape_130.h"

QString MigrationV130::description() const { return QStringLiteral("Excédent confirmé des paiements"); }

void MigrationV130::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("ventes"), QStringLiteral("exces_confirme"),
                       QStringLiteral("TEXT"));
}
