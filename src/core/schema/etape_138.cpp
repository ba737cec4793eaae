#include "core/schema/etape_138.h"

#include "core/executor.h"
#include "core/unites_mesure.h"

QString MigrationV138::description() const {
  return QStringLiteral("Clé des unités de mesure par firme et par nom");
}

void MigrationV138::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("unite_mesure"), QStringLiteral("iu"), QStringLiteral("TEXT"));
  // One row per firm and name takes the key; a name this device holds twice keeps its second row
  // apart, under the random key the push gives a row without one.
  db.rawUpdate(QStringLiteral("UPDATE unite_mesure SET iu = %1 WHERE COALESCE(iu, '') IN ('', 'no', '0', "
                              "'null') AND id = (SELECT MIN(u.id) FROM unite_mesure u WHERE COALESCE(u.idm, "
                              "'') = COALESCE(unite_mesure.idm, '') AND u.unite IS unite_mesure.unite)")
                   .arg(unitesMesure::cleSql()));
}
