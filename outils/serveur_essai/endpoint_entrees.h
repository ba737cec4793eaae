#pragma once

#include <QString>

#include "core/types.h"

class ServeurEssai;

// The stock entry screen's server (api_entrees.php) and the movement history's
// (api_historique_entree.php), on the stand-in's own products and journal:
//   api_entrees.php  insert_operation (data: a journal row; its product's stock follows; new_qte),
//                    insert_transfert (data: writes "Transfert" N in the source branch and "Entree"
//                    N + "D" in the destination; new_qte_prov), get_product_count, get_produits
//                    (limit, offset, search on name or barcode), get_entrees_jour (id_produit,
//                    totalQte), get_fournisseurs, rapport_operations (type: the report's label)
//   api_historique_entree.php  get_list (empty id_suc: every branch), get_details, delete (the
//                    movement and its stock; a transfer's partner too)
// Barcodes are text ("0012345" stays as written). A request without idm is refused.
namespace entrees_essai {
// A product of the stand-in; gives its id.
qint64 ajouterProduit(ServeurEssai& serveur, const Row& produit);
void ajouterFournisseur(ServeurEssai& serveur, const QString& idm, const QString& nom);
Rows journal(ServeurEssai& serveur);
Row produit(ServeurEssai& serveur, const QString& idm, const QString& idSuc, const QString& barcode);
}  // namespace entrees_essai
