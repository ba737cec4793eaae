/*
 * Adds iu_item to loc_contrats, then copies into it the iu of the loc_items row whose id matches
 * id_item.
 */
#include "core/schema/etape_141.h"

#include "core/executor.h"

QString MigrationV141::description() const {
  return QStringLiteral("Clé de l'article des contrats de location");
}

void MigrationV141::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("loc_contrats"), QStringLiteral("iu_item"), QStringLiteral("TEXT"));
  // Contracts already holding a key are left alone; one whose item no longer exists gets NULL.
  db.rawUpdate(
      QStringLiteral("UPDATE loc_contrats SET iu_item = (SELECT i.iu FROM loc_items i WHERE i.id = "
                     "loc_contrats.id_item) WHERE COALESCE(iu_item, '') = ''"));
}
