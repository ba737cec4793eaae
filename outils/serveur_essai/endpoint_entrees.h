#pragma once

#include <QString>

#include "core/types.h"

class ServeurEssai;

// The stock entry screen's server (api_entrees.php) and the movement history's
// (api_historique_entree.php), on the stand-in's own products and journal:
//   api_entrees.php  insert_operation (data: a journal row; its product's stock follows; new_qte).
//                    Refused, nothing written, unless the branch is the firm's, the operation known,
//                    the quantity positive (and held, for an exit), the prices finite and not
//                    negative, the row not received before. On a pushed product the row joins the
//                    firm's pushed journal, so that the branch's devices take it at their next pull.
//                    insert_transfert (data: writes "Transfert" N in the source branch and "Entree"
//                    N + "D" in the destination, together; new_qte_prov). Refused, nothing written,
//                    unless both branches are the firm's and differ, the quantity is positive and the
//                    source holds it, the prices are finite and not negative. A product the devices
//                    pushed is moved among the firm's pushed rows (the destination gets the product
//                    when it has none), so that the pulls of both branches take the transfer.
//                    get_product_count, get_produits (the stand-in's products, then the pushed ones;
//                    limit, offset, search on name or barcode), get_entrees_jour (id_produit,
//                    totalQte), get_fournisseurs, rapport_operations (type: the report's label)
//   api_historique_entree.php  get_list (empty id_suc: every branch), get_details (a pushed movement
//                    to its firm only), delete (the movement and its stock; a transfer's partner too; a
//                    pushed movement is rewritten as deleted, refused when undoing an entry takes more
//                    than its branch holds). The day's figures, the report and the history read the
//                    stand-in's journal and the firm's pushed one.
// Barcodes are text ("0012345" stays as written). A request without idm is refused.
namespace entrees_essai {
// A product of the stand-in; gives its id.
qint64 ajouterProduit(ServeurEssai& serveur, const Row& produit);
void ajouterFournisseur(ServeurEssai& serveur, const QString& idm, const QString& nom);
Rows journal(ServeurEssai& serveur);
Row produit(ServeurEssai& serveur, const QString& idm, const QString& idSuc, const QString& barcode);
}  // namespace entrees_essai
