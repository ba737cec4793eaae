/*
 * Adds a text cle_evenement column and its partial index to the admission, patient and
 * consultation tables, driven by one list of index definitions.
 */
#include "core/schema/etape_135.h"

QString MigrationV135::description() const { return QStringLiteral("Clé d'événement des admissions"); }

void MigrationV135::upgrade(Executor& db, PreferencesStore&) {
  // Only the rows an admission wrote carry a key.
  static constexpr IndexSchema kIndex[] = {
      {"idx_admissionHopital_cle_evenement", "admissionHopital", "cle_evenement",
       "cle_evenement IS NOT NULL"},
      {"idx_patients_cle_evenement", "patients", "cle_evenement", "cle_evenement IS NOT NULL"},
      {"idx_consultations_cle_evenement", "consultations", "cle_evenement", "cle_evenement IS NOT NULL"}};
  for (const IndexSchema& i : kIndex) {
    // The column comes first, since the index names it in both its key and its condition.
    ajouterColonneSchema(db, QString::fromLatin1(i.table), QStringLiteral("cle_evenement"),
                         QStringLiteral("TEXT"));
    creerIndexSchema(db, i);
  }
}
