#include "core/schema/etape_74.h"

namespace {
const IndexSchema kIndexV74[] = {
    // Only numbered lines: the branch's unnumbered sale lines stay out of it, and out of its writes.
    {"idx_ventes_payees", "ventes",
     "idm, id_suc, status, date_expiration, facture, client, devise, tot_pv, id_produit",
     "facture IS NOT NULL AND facture != ''"},
};
}  // namespace

QString MigrationV74::description() const { return QStringLiteral("Index des factures encaissées"); }

void MigrationV74::upgrade(Executor& db, PreferencesStore&) { creerIndexesSchema(db, kIndexV74, 74); }
