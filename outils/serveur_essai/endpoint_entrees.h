#pragma once

#include <QString>

#include "core/types.h"

class ServeurEssai;

// The stock entry screen's server (api_entrees.php) and the movement history's
// (api_historique_entree.php), on the firm's pushed products and journal: what a route writes is a pushed
// row, which every device's next reception carries, and what the devices pushed is what it reads.
//   api_entrees.php  insert_operation (data: a journal row under its iu; new_qte). Refused, nothing
//                    written, unless the branch is the firm's, the operation known, the quantity
//                    positive (and held, for an exit), the prices finite and not negative, the row not
//                    received before.
//                    insert_transfert (data: writes "Transfert" N in the source branch and "Entree"
//                    N + "D" in the destination, together, and the product in the destination when it
//                    has none; new_qte_prov). Refused, nothing written, unless both branches are the
//                    firm's and differ, the quantity is positive and the source holds it, the prices
//                    are finite and not negative.
//                    get_product_count, get_produits (limit, offset, search on name or barcode),
//                    get_entrees_jour (id_produit, totalQte), get_fournisseurs, rapport_operations
//                    (type: the report's label)
//   api_historique_entree.php  get_list (empty id_suc: every branch), get_details (to its firm only),
//                    delete (the movement, a transfer's partner too, rewritten as deleted; refused when
//                    undoing an entry takes more than its branch holds).
// Barcodes are text ("0012345" stays as written). A request without idm is refused.
namespace entrees_essai {
// The pushed journal of every firm, in the order it came.
Rows journal(ServeurEssai& serveur);
// The firm's pushed product of that branch and barcode, its stock figured; empty when none.
Row produit(ServeurEssai& serveur, const QString& idm, const QString& idSuc, const QString& barcode);
}  // namespace entrees_essai
