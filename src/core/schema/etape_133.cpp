/*
 * Makes sure both caisse_change and mouvements_tresorerie have the text column sortie_libre, by
 * calling the shared column helper for each.
 */
#include "core/schema/etape_133.h"

QString MigrationV133::description() const { return QStringLiteral("Sorties libres des caisses"); }

void MigrationV133::upgrade(Executor& db, PreferencesStore&) {
  for (const char* table : {"caisse_change", "mouvements_tresorerie"})
    ajouterColonneSchema(db, QString::fromLatin1(table), QStringLiteral("sortie_libre"),
                         QStringLiteral("TEXT"));
}
