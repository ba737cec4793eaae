#include "core/schema/etape_72.h"

namespace {
const IndexSchema kIndexV72[] = {
    // The local-network sales summary of a product (bench_serveur_local_routes): without it every
    // sale line of the table is read, seconds on a product of 300 000 lines.
    {"idx_ventes_produit_statut", "ventes", "id_produit, status"},
};
}  // namespace

QString MigrationV72::description() const {
  return QStringLiteral("Index des lignes de panier d'un produit");
}

void MigrationV72::upgrade(Executor& db, PreferencesStore&) { creerIndexesSchema(db, kIndexV72, 72); }
