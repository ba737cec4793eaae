#pragma once

#include <QString>

#include "core/types.h"

class ServeurEssai;

// The cash entries' server, on the stand-in's own tables:
//   api_approvision_caisse.php  get_payment_modes, get_libelles, get_approvisionnements (`id` and
//     `montant` as text), search_clients, search_provenances, add_approvision (`data`: the row as a
//     JSON object; a live number of the firm is refused), delete_approvision, get_rapport
//   sync_approvisionner_caisse.php  rows merged by idm and iu
//   sync_solde_caisse.php  rows merged by idm and iu
// A request without idm is refused, but get_libelles and delete_approvision, which send none.
namespace approvision_essai {
Rows entrees(ServeurEssai& serveur);  // every cash entry kept, oldest first, columns as posted
Rows soldes(ServeurEssai& serveur);   // every opening balance received
void ajouterEntree(ServeurEssai& serveur, const Row& ligne);
void ajouterCompte(ServeurEssai& serveur, const QString& idm, const QString& compte);
// The n-th post to either sync_ endpoint from now on (1 = the next) is refused; 0: none.
void refuserEnvoi(ServeurEssai& serveur, int n);
}  // namespace approvision_essai
