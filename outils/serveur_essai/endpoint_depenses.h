#pragma once

#include <QString>

#include "core/types.h"

class ConnexionSqlite;
class ServeurEssai;
struct RequeteHttp;
struct ReponseHttp;

// The expenses' server; an expense is a pushed row of the devices' table, whichever wrote it:
//   api_depenses.php  add_depense (every field posted is kept; a row without a key gets one),
//                     get_travailleurs (the firm's pushed workers), get_depenses
//                     (empty id_suc: every branch; `montant` and `id` sent as text), update_status,
//                     get_report (the rows of the expense report, by currency)
//   api_budget_depenses.php  get_budget: sums per category and currency
//   sync_depenses.php  rows merged by iu (one is drawn for a row without); the n-th post can be refused
//                      (refuserEnvoi)
//   api_categories_depenses.php  get (an empty list when the firm has none), add (a key is drawn for a
//                                category sent without one), delete
//   api_caisse_change.php  get_soldes, add_mouvement, delete_operation; the others in
//                          endpoint_caisse_change.h
// A request without idm is refused.
namespace depenses_essai {
// Every expense the server holds: those an older stand-in kept as its own, then the pushed rows in the order
// they came, each with its fields as kept (`champs`) and, when pushed, its auto_sync_lignes rowid (`rang`).
Rows depenses(ServeurEssai& serveur);
// The exchange till's rows the server holds: the stand-in's own, then the pushed ones in the order they
// came, as the devices' columns.
Rows mouvementsCaisse(ServeurEssai& serveur);
// The n-th post to sync_depenses.php from now on (1 = the next) is refused; 0: none.
void refuserEnvoi(ServeurEssai& serveur, int n);
int lotsRecus(ServeurEssai& serveur);  // posts to sync_depenses.php accepted or refused since started
// get_budget answers each `total` as text instead of a number.
void budgetTotalEnTexte(ServeurEssai& serveur, bool oui);
}  // namespace depenses_essai
