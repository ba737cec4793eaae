#pragma once

#include <QString>
#include <optional>

class ConnexionSqlite;
struct RequeteHttp;
struct ReponseHttp;

// The exchange till's actions of api_caisse_change.php beyond the expenses' three (get_soldes,
// add_mouvement, delete_operation), on the same stand-in ledger `depenses_caisse_essai`, with the
// device's own queries so that a page read online and one read locally agree:
//   set_initial, ligne_libre, mouvement_banque, dispatch, restitution (the pairs the device's forms
//   write; "insufficient" with `solde`, in cents, when check_funds is "1"), get_caissiers (the firm's
//   users), get_history (`tous` "1": one holder's every movement; else the forms' history),
//   get_report (`ouverture` and `mouvements`), get_niveaux (bank, branches and holders),
//   sync_import (the firm's rows of a period) and sync_export (rows merged by iu).
namespace caisse_change_essai {
// Adds the columns the actions below write; idempotent.
void creerColonnes(ConnexionSqlite& b);
// The answer refusing a holder's exit beyond its till's balance in the currency ("insufficient" with
// `solde`), the firm's ceiling read through its declaration; none when it fits.
std::optional<ReponseHttp> refusFonds(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                                      const QString& caissier, const QString& devise, double montant);
// Nothing when the action is none of these.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r);
}  // namespace caisse_change_essai
