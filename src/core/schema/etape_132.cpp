/*
 * Adds the text column sortie_libre to caisse_change and mouvements_tresorerie, one table at a
 * time, through the shared column helper.
 */
#include "core/schema/etape_132.h"

QString MigrationV132::description() const { return QStringLiteral("Sorties libres des caisses"); }

void MigrationV132::upgrade(Executor& db, PreferencesStore&) {
  for (const char* table : {"caisse_change", "mouvements_tresorerie"})
    ajouterColonneSchema(db, QString::fromLatin1(table), QStringLiteral("sortie_libre"),
                         QStringLiteral("TEXT"));
}
