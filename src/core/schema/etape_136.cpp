/*
 * Adds a text cle_evenement column and its partial index to the savings account, credit account
 * and operation tables, driven by one list.
 */
#include "core/schema/etape_136.h"

QString MigrationV136::description() const {
  return QStringLiteral("Clé d'événement des comptes et des opérations de la coopérative");
}

void MigrationV136::upgrade(Executor& db, PreferencesStore&) {
  // Only the rows of an account's opening carry a key.
  static constexpr IndexSchema kIndex[] = {
      {"idx_comptes_epargne_cle_evenement", "comptes_epargne", "cle_evenement", "cle_evenement IS NOT NULL"},
      {"idx_comptes_credit_cle_evenement", "comptes_credit", "cle_evenement", "cle_evenement IS NOT NULL"},
      {"idx_operations_cle_evenement", "operations", "cle_evenement", "cle_evenement IS NOT NULL"}};
  for (const IndexSchema& i : kIndex) {
    // The table name comes from the index entry, so a new entry in kIndex brings both its column
    // and its index.
    ajouterColonneSchema(db, QString::fromLatin1(i.table), QStringLiteral("cle_evenement"),
                         QStringLiteral("TEXT"));
    creerIndexSchema(db, i);
  }
}
