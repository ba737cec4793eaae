/*
 * Gives four cash tables a text cle_evenement column with a partial index over its non-null
 * values, then gives depenses a sortie_libre column.
 */
#include "core/schema/etape_134.h"

#include <QByteArray>

QString MigrationV134::description() const {
  return QStringLiteral("Clé d'événement des changes au comptoir, des dépenses et des sorties de caisse");
}

void MigrationV134::upgrade(Executor& db, PreferencesStore&) {
  // Only the rows of such an event carry a key.
  for (const char* table : {"approvisionner_caisse", "depenses", "caisse_change", "mouvements_tresorerie"}) {
    ajouterColonneSchema(db, QString::fromLatin1(table), QStringLiteral("cle_evenement"),
                         QStringLiteral("TEXT"));
    // The index name is built per table, as in idx_depenses_cle_evenement, because SQLite index
    // names are unique across a database.
    const QByteArray nom = QByteArray("idx_") + table + "_cle_evenement";
    creerIndexSchema(db, {nom.constData(), table, "cle_evenement", "cle_evenement IS NOT NULL"});
  }
  ajouterColonneSchema(db, QStringLiteral("depenses"), QStringLiteral("sortie_libre"),
                       QStringLiteral("TEXT"));
}
