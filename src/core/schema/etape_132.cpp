#include "core/schema/etape_132.h"

QString MigrationV132::description() const { return QStringLiteral("Clé d'événement des départs d'hôtel"); }

void MigrationV132::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("hotel_sejours"), QStringLiteral("cle_evenement"),
                       QStringLiteral("TEXT"));
  // Only the stays checked out with money carry a key.
  creerIndexSchema(
      db, {"idx_hotel_sejours_cle_evenement", "hotel_sejours", "cle_evenement", "cle_evenement IS NOT NULL"});
}
