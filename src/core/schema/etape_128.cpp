/*
 * Adds a text cle_evenement column to four tables, each with a partial index that leaves out rows
 * whose key is null.
 */
#include "core/schema/etape_128.h"

#include <QByteArray>

QString MigrationV128::description() const {
  return QStringLiteral("Clé d'événement des lignes écrites ensemble");
}

void MigrationV128::upgrade(Executor& db, PreferencesStore&) {
  for (const char* table : {"sieges_engins", "passagers", "ventes", "operations_epargne_carte"}) {
    ajouterColonneSchema(db, QString::fromLatin1(table), QStringLiteral("cle_evenement"),
                         QStringLiteral("TEXT"));
    // Kept in a local because constData() points into it until creerIndexSchema returns.
    const QByteArray nom = QByteArray("idx_") + table + "_cle_evenement";
    // Only the few rows of once-only events carry a key.
    creerIndexSchema(db, {nom.constData(), table, "cle_evenement", "cle_evenement IS NOT NULL"});
  }
}
