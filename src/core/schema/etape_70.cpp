#include "core/schema/etape_70.h"

namespace {
// Once made by the pages at their first opening, on the interface thread (seconds on a large
// ledger); the migration makes them on its worker.
const IndexSchema kIndexV70[] = {
    // Every holder's balance from the index alone.
    {"idx_cc_detenteurs", "caisse_change",
     "idm, id_suc, caissier_iu, caissier_nom, devise, sens, status, montant, date_operation"},
    // A branch's cash entries, newest first.
    {"idx_approvisionner_caisse_liste", "approvisionner_caisse", "idm, id_suc, status, date_operation"},
};
}  // namespace

QString MigrationV70::description() const {
  return QStringLiteral("Index des soldes de la caisse de change et de la liste des entrées de caisse");
}

void MigrationV70::upgrade(Executor& db, PreferencesStore&) { creerIndexesSchema(db, kIndexV70, 70); }
