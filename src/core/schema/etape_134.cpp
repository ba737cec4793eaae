#include "core/schema/etape_134.h"

QString MigrationV134::description() const {
  return QStringLiteral("Clé d'événement des dépenses et des sorties de caisse");
}

void MigrationV134::upgrade(Executor& db, PreferencesStore&) {
  // Only the rows of such an event carry a key.
  for (const auto& [table, index] : {std::pair{"depenses", "idx_depenses_cle_evenement"},
                                     {"caisse_change", "idx_caisse_change_cle_evenement"},
                                     {"mouvements_tresorerie", "idx_mouvements_tresorerie_cle_evenement"}}) {
    ajouterColonneSchema(db, QString::fromLatin1(table), QStringLiteral("cle_evenement"),
                         QStringLiteral("TEXT"));
    creerIndexSchema(db, {index, table, "cle_evenement", "cle_evenement IS NOT NULL"});
  }
}
