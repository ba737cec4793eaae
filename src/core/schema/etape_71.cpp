#include "core/schema/etape_71.h"

namespace {
const IndexSchema kIndexV71[] = {
    // The passengers' list of a period: without it every passenger of the branch's years is read.
    {"idx_passagers_periode", "passagers", "idm, id_suc, status, date_operation"},
    // A holder's balance in one currency, checked before every expense of the desk, from the index
    // alone: idx_cc_detenteurs names the holder before the currency, so it reads every currency.
    {"idx_cc_solde_devise", "caisse_change", "idm, id_suc, caissier_iu, devise, status, sens, montant"},
    // The open tickets of the whole car park, every branch: idx_pk_tickets_etat names the branch first.
    {"idx_pk_tickets_en_cours", "parking_tickets", "idm, etat, status, id_suc"},
};
}  // namespace

QString MigrationV71::description() const {
  return QStringLiteral(
      "Index des passagers d'une période, du solde d'un détenteur par devise et des tickets en cours");
}

void MigrationV71::upgrade(Executor& db, PreferencesStore&) { creerIndexesSchema(db, kIndexV71, 71); }
