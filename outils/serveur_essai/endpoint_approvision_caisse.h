#pragma once

#include <QString>

#include "core/types.h"

class ServeurEssai;

// The cash entries' server; an entry or an opening balance is a pushed row of the devices' table, whichever
// wrote it:
//   api_approvision_caisse.php  get_payment_modes, get_libelles, get_approvisionnements (`id` and
//     `montant` as text), search_clients, search_provenances, add_approvision (`data`: the row as a
//     JSON object; a live number of the firm is refused), delete_approvision, get_rapport
//   sync_approvisionner_caisse.php  rows merged by iu (a row without one gets one)
//   sync_solde_caisse.php  rows merged by iu (a row without one gets one)
// A request without idm is refused, but get_libelles, which sends none.
namespace approvision_essai {
// Every cash entry, every opening balance the server holds, in the order they came, fields as kept.
Rows entrees(ServeurEssai& serveur);
Rows soldes(ServeurEssai& serveur);
void ajouterEntree(ServeurEssai& serveur, const Row& ligne);  // as a device of the row's firm pushes it
void ajouterCompte(ServeurEssai& serveur, const QString& idm, const QString& compte);
// The n-th post to either sync_ endpoint from now on (1 = the next) is refused; 0: none.
void refuserEnvoi(ServeurEssai& serveur, int n);
}  // namespace approvision_essai
